// Every level QUOVANT works out for one day, from the same calculators and
// in the same scaling as the sheets: the pivot with R1-R4 and S1-S4 as the
// daily support and resistance sheet shows them, the daily Fibonacci levels
// as the Fibonacci sheet shows them, both in futures and cash terms for a
// forward typed in points.
#pragma once

#include "console/arithmetic/calculated.h"
#include "levels/fibonacci.h"
#include "levels/pivot_levels.h"
#include "marketdata/currency.h"
#include "marketdata/records.h"

namespace qv::chart {

struct DayFigures {
  Calculated<LevelSheet> pivot;       // futures levels
  Calculated<LevelSheet> pivot_cash;  // their cash values for the forward
  FibCalculated<DailyFib> fibonacci;  // futures and cash
};

// From a day as the daily file stores it, each sheet's prices scaled as that
// sheet scales them (levels/sheet_rules.h).
DayFigures sheet_figures(const Currency& currency, const DailyRecord& stored, float forward);

// From a day already in the display scaling (a chart's candle), so that the
// levels stand on the chart's price axis.
DayFigures shown_figures(const Currency& currency, const DailyRecord& shown, float forward);

}  // namespace qv::chart
