// qvdata levels: every level and indicator of one day of a currency's daily
// file, or the levels of a pivot method for the next day, week or month,
// their history and how often they held, on standard output as text, CSV or
// JSON.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/command_line.h"
#include "levels/pivot_methods.h"
#include "marketdata/calendar.h"
#include "marketdata/currency.h"
#include "qvdata/levels_report.h"  // LevelsFormat

namespace qv::data {

// What the command line of `qvdata levels` asks for.
struct LevelsOptions {
  const Currency* currency = nullptr;
  std::optional<float> date;  // YYMMDD; none: the last day
  float forward = 0;
  std::size_t days = 20;  // of the moving averages
  LevelsFormat format = LevelsFormat::Text;
  bool ma_given = false;
  // The methods and periods beside the day's sheet.
  std::optional<PivotMethod> method;  // none: the sheet
  bool all_methods = false;
  std::optional<TradingPeriod> period;  // none: the day
  std::optional<float> new_open;        // Woodie's, typed as the daily file keeps prices
  std::optional<int> from, to;          // YYYYMMDD
  bool stats = false;
  // Whether anything but the day's sheet is asked for.
  bool beyond_sheet() const {
    return all_methods || (method && *method != PivotMethod::Sheet) ||
           (period && *period != TradingPeriod::Day) || new_open || from || to || stats;
  }
};

// Adds `levels` to qvdata's command line, its options read into `o`, the
// daily files in `dir` (empty: the current folder). Its exit status: 0, 1
// for a daily file that cannot be read or has no such day.
void add_levels_command(cli::Command& qvdata, LevelsOptions& o, const std::filesystem::path& dir,
                        std::FILE* out, std::FILE* err);

}  // namespace qv::data
