// Days put together into the periods traders make levels for (a day, a
// week, a month of the calendar): each period's first open, highest high,
// lowest low and last settle, the prices a pivot method works from. One
// home for qvdata levels and the chart's levels over time alike.
#pragma once

#include <optional>
#include <string_view>

#include "levels/pivot_methods.h"
#include "marketdata/calendar.h"
#include "marketdata/records.h"

namespace qv {

// "day", "week", "month" as the command line names them.
const char* period_name(TradingPeriod kind);
std::optional<TradingPeriod> period_named(std::string_view name);

// One period as the daily file holds it.
struct PeriodDays {
  PeriodOf period;
  int first_day = 0;  // YYYYMMDD of the first and the last day held
  int last_day = 0;
  long days = 0;
  PeriodPrices prices;  // first open, highest high, lowest low, last settle
};

// Puts days (oldest first) together into periods.
class PeriodBuilder {
 public:
  explicit PeriodBuilder(TradingPeriod kind) : kind_(kind) {}
  // Adds a day (YYYYMMDD, prices as shown); gives the period before it
  // when the day starts a new one.
  std::optional<PeriodDays> add(int day, const DailyRecord& shown);
  // The period in progress, if any, handed over.
  std::optional<PeriodDays> finish();

 private:
  TradingPeriod kind_;
  std::optional<PeriodDays> open_;
};

}  // namespace qv
