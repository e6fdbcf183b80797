// Printing the levels of a period by one method or all of them, their
// history period by period, and how often each level held: as text, CSV or
// JSON.
#pragma once

#include <array>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "levels/pivot_methods.h"
#include "marketdata/currency.h"
#include "qvdata/levels_report.h"  // LevelsFormat
#include "qvdata/period_levels.h"

namespace qv::data {

// A pivot method's level as the text report shows it: six places
// ("0.674667").
std::string level_figure(float v);

// What a report is about.
struct PeriodSubject {
  const Currency* currency = nullptr;
  std::string file;  // the daily file as found
  TradingPeriod kind = TradingPeriod::Day;
  std::vector<PivotMethod> methods;  // one, or every method for `all`
  std::optional<float> new_open;     // Woodie's, in the shown scaling
};

// The levels for the period after `made_from`, in futures and cash terms for
// the forward (typed in points). Returns false, after a line on `err`, when
// the levels cannot be computed (prices too large); a cash value that cannot
// be computed is left out with a line on `err`.
bool print_period_levels(const PeriodSubject& s, const PeriodDays& made_from, float forward,
                         LevelsFormat format, std::FILE* out, std::FILE* err);

// The history: one row (CSV), a block (text) or one object (JSON) per
// period, streamed as the periods come.
class HistoryPrinter {
 public:
  HistoryPrinter(const PeriodSubject& s, LevelsFormat format, std::FILE* out);
  void add(const PeriodDays& before, const PeriodDays& period);
  void finish();
  long periods() const { return periods_; }

 private:
  const PeriodSubject& s_;
  LevelsFormat format_;
  std::FILE* out_;
  long periods_ = 0;
};

// How often each method's levels were reached and settled beyond.
class LevelStats {
 public:
  explicit LevelStats(const PeriodSubject& s) : s_(s) {}
  void add(const PeriodDays& before, const PeriodDays& period);
  long periods() const { return periods_; }
  void print(LevelsFormat format, std::FILE* out) const;

 private:
  struct Count {
    long periods = 0, reached = 0, beyond = 0;
  };
  const PeriodSubject& s_;
  std::array<std::array<Count, kLevelCount>, kPivotMethods.size()> counts_{};
  long periods_ = 0;
  int first_ = 0, last_ = 0;  // the first and the last day of the periods counted
};

}  // namespace qv::data
