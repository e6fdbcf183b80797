// The levels of one day through the sheets' own calculators.
#include "chart/day_figures.h"

#include "marketdata/daily_file.h"

namespace qv::chart {

namespace {

DayFigures figures(const Currency& currency, const DailyRecord& pivot_day,
                   const DailyRecord& fib_day, float forward) {
  Calculated<LevelSheet> pivot = compute_levels(pivot_day.high, pivot_day.low, pivot_day.close);
  Calculated<LevelSheet> cash =
      pivot ? cash_levels(*pivot, forward_adjustment(forward), currency.cash) : pivot;
  return DayFigures{pivot, cash, daily_fibonacci(fib_day.close, forward, currency.cash)};
}

}  // namespace

DayFigures sheet_figures(const Currency& currency, const DailyRecord& stored, float forward) {
  DailyRecord scaled = stored;
  scale_prices(scaled);
  return figures(currency, currency.in_points ? scaled : stored, scaled, forward);
}

DayFigures shown_figures(const Currency& currency, const DailyRecord& shown, float forward) {
  return figures(currency, shown, shown, forward);
}

}  // namespace qv::chart
