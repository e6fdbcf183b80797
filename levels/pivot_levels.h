// The daily pivot with its four resistance and four support levels, the
// forward adjustment and the conversion of a futures level into cash terms.
// Pure single-precision arithmetic shared by the daily and the controlled
// support and resistance sheets.
#pragma once

#include <optional>

namespace qv {

// The nine levels of a sheet, in the order the sheet lists them.
struct LevelSheet {
  float r4, r3, r2, r1, p, s1, s2, s3, s4;
};

// Pivot, resistance and support levels from a day's high, low and close.
// Every step is stored in single precision, in the order the traders' sheet
// has always been worked: P first, then R1, R2, S1, S2, the pivot-to-support
// distance D and its double, R4, R3, S3, S4.
LevelSheet compute_levels(float high, float low, float close);

// True when all nine levels are ordinary numbers (no overflow to infinity).
bool all_finite(const LevelSheet& sheet);

// The forward is typed in points of 0.0001: 20 means 0.0020.
float forward_adjustment(float forward);

// How a futures level X becomes a cash quotation after the forward
// adjustment F: units per dollar 1 / (X - F) for the currencies quoted that
// way (and for the controlled sheet), dollars per unit X + F for STERLING
// and the AUSSIE dollar.
enum class CashForm { Reciprocal, Additive };

// The cash value of one level; none when X - F is zero or the result is not
// an ordinary number.
std::optional<float> cash_value(float level, float adjustment, CashForm form);

// The cash values of all nine levels; none when any one cannot be computed.
std::optional<LevelSheet> cash_levels(const LevelSheet& futures, float adjustment, CashForm form);

}  // namespace qv
