// The levels of one day through the sheets' own calculators and rules.
#include "chart/day_figures.h"

#include "levels/sheet_rules.h"

namespace qv::chart {

namespace {

// Only the close of `fib_day` is used, so its high and low never matter here.
DayFigures figures(const Currency& currency, const DailyRecord& pivot_day,
                   const DailyRecord& fib_day, float forward) {
  Calculated<LevelSheet> pivot = compute_levels(pivot_day.high, pivot_day.low, pivot_day.close);
  // A pivot that could not be calculated is passed on as the cash result too, its failure
  // unchanged.
  Calculated<LevelSheet> cash = pivot ? cash_for_forward(*pivot, forward, currency.cash) : pivot;
  return DayFigures{pivot, cash, daily_fibonacci(fib_day.close, forward, currency.cash)};
}

}  // namespace

DayFigures sheet_figures(const Currency& currency, const DailyRecord& stored, float forward) {
  DailyRecord pivot_day = stored;
  scale_for_pivots(currency, pivot_day);
  // Copied afresh from `stored`, since the pivot scaling has already changed `pivot_day` in place.
  DailyRecord fib_day = stored;
  scale_for_fibonacci(fib_day);
  return figures(currency, pivot_day, fib_day, forward);
}

// One record serves both calculators, with no scaling step, because its prices are already scaled.
DayFigures shown_figures(const Currency& currency, const DailyRecord& shown, float forward) {
  return figures(currency, shown, shown, forward);
}

}  // namespace qv::chart
