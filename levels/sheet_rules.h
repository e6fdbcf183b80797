// The rules every sheet of levels and every tool showing a day's levels go
// by: which of a stored day's prices a sheet scales from points to the
// quotation, and the step from a sheet's futures levels to their cash
// values for a forward typed in points. The sheets, the chart and qvdata
// take them from here, so a pivot worked out anywhere stands where the
// trader's sheet puts it.
#pragma once

#include "console/arithmetic/calculated.h"
#include "levels/pivot_levels.h"
#include "marketdata/currency.h"
#include "marketdata/records.h"

namespace qv {

// The support and resistance sheets work the pivots in the quotation of the
// currencies kept in points (65.43 becomes .6543); STERLING's prices stay as
// stored.
void scale_for_pivots(const Currency& currency, DailyRecord& day);

// The Fibonacci sheet scales every currency's prices, STERLING's included.
void scale_for_fibonacci(DailyRecord& day);

// The cash value of one futures level for the forward typed in points (20
// means 0.0020), in the currency's cash form: DivisionByZero where the level
// equals the forward adjustment under the reciprocal, Overflow where the
// cash value is beyond the float range.
Calculated<float> cash_for_forward(float level, float forward, CashForm form);

// The cash values of a sheet's nine levels for the forward typed in points;
// the first level's failure where any one cannot be worked out.
Calculated<LevelSheet> cash_for_forward(const LevelSheet& futures, float forward, CashForm form);

}  // namespace qv
