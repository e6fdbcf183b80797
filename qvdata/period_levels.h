// The levels of a day, a week or a month by every pivot method, made from
// the period before, and their history: how each period's range and settle
// met the levels made for it, and how often each level held.
//
// The days are taken as the chart shows them: a price typed in points is
// scaled, STERLING's too. The last complete period is found from the end of
// the daily file, reading only as far back as it reaches; the history reads
// the file from its start, one period at a time.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "levels/pivot_methods.h"
#include "levels/trading_periods.h"
#include "marketdata/calendar.h"
#include "marketdata/currency.h"
#include "marketdata/records.h"

namespace qv::data {

// A day of a daily file as the chart shows it, with the calendar day it
// stands for: a date that names no calendar day fails the reading, naming
// its line.
struct ShownDay {
  int day = 0;
  DailyRecord shown;
};

// The newest day of a daily file, the period it falls in (as far as the file
// holds it) and the period before that, whose levels are in force for it.
struct NewestPeriods {
  ShownDay newest;                 // when `last` is set
  std::optional<PeriodDays> last;  // none for a file without a day
  std::optional<PeriodDays> before;
};
// Read from the end of the file as far back as the two periods reach; a
// damaged record in that stretch is refused with its line. Throws ToolError:
// no such file.
NewestPeriods newest_periods(const std::filesystem::path& dir, const std::string& file,
                             TradingPeriod kind);

// The last complete period of the currency's daily file (`file` as found in
// `dir`), read from the end of the file as far back as it reaches; a
// damaged record in that stretch is refused with its line. Throws ToolError:
// no such file, no day, no complete period.
PeriodDays last_complete_period(const std::filesystem::path& dir, const std::string& file,
                                TradingPeriod kind);

// Every complete period holding a day from `from` to `to` (YYYYMMDD, both
// included) that has a period before it in the file, in order, with that
// period before: one streaming pass from the start of the file. Throws
// ToolError for a damaged record (with its line), a range without a day.
using PeriodPair = std::function<void(const PeriodDays& before, const PeriodDays& period)>;
void each_period_in(const std::filesystem::path& dir, const std::string& file, TradingPeriod kind,
                    int from, int to, const PeriodPair& each);

}  // namespace qv::data
