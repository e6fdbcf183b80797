// The daily pivot with its four resistance and four support levels, the
// forward adjustment and the conversion of a futures level into cash terms.
// Pure single-precision arithmetic shared by the daily and the controlled
// support and resistance sheets.
#pragma once

#include "console/arithmetic/calculated.h"
#include "marketdata/currency.h"

namespace qv {

// The nine levels of a sheet, in the order the sheet lists them.
struct LevelSheet {
  float r4, r3, r2, r1, p, s1, s2, s3, s4;
};

// Pivot, resistance and support levels from a day's high, low and close.
// Every step is stored in single precision, in the order the traders' sheet
// has always been worked: P first, then R1, R2, S1, S2, the pivot-to-support
// distance D and its double, R4, R3, S3, S4. Overflow when prices so large
// leave any level beyond the float range.
Calculated<LevelSheet> compute_levels(float high, float low, float close);

// The forward is typed in points of 0.0001: 20 means 0.0020.
float forward_adjustment(float forward);

// The cash value of one level X after the forward adjustment F, in the
// currency's cash form (the controlled sheet takes the reciprocal):
// DivisionByZero when X - F is zero under the reciprocal, Overflow when the
// result is not an ordinary number.
Calculated<float> cash_value(float level, float adjustment, CashForm form);

// The cash values of all nine levels; the first failure when any one cannot
// be computed.
Calculated<LevelSheet> cash_levels(const LevelSheet& futures, float adjustment, CashForm form);

}  // namespace qv
