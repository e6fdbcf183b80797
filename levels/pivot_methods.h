// The pivot methods traders compare: the sheet's own, classic, Woodie,
// Camarilla, Fibonacci and DeMark, each from a period's open, high, low and
// settle. Pure single-precision arithmetic: every operation in the order the
// method's formula is written and stored as a float after it, so that
// P + (H - L) is never worked as (P + H) - L and two runs, or two machines,
// give the same figures.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "console/arithmetic/calculated.h"
#include "levels/pivot_levels.h"
#include "marketdata/currency.h"

namespace qv {

enum class PivotMethod { Sheet, Classic, Woodie, Camarilla, Fibonacci, Demark };

// Every method in the order `all` lists them side by side.
inline constexpr std::array<PivotMethod, 6> kPivotMethods = {
    PivotMethod::Sheet,     PivotMethod::Classic,   PivotMethod::Woodie,
    PivotMethod::Camarilla, PivotMethod::Fibonacci, PivotMethod::Demark};

// "sheet", "classic", ... as a command line names them.
std::string_view method_name(PivotMethod m);
std::optional<PivotMethod> method_named(std::string_view name);

// The levels a method can give, from the highest resistance to the lowest
// support, as the sheet lists them.
inline constexpr std::size_t kLevelCount = 9;
inline constexpr std::array<const char*, kLevelCount> kLevelNames = {"r4", "r3", "r2", "r1", "p",
                                                                     "s1", "s2", "s3", "s4"};
inline constexpr std::size_t kPivotIndex = 4;  // "p"
// Which side of the market a level stands on: resistance above, support below.
constexpr bool is_resistance(std::size_t level) { return level < kPivotIndex; }
constexpr bool is_support(std::size_t level) { return level > kPivotIndex; }
// "r1", "P", "S2" as a level's index; none for another name.
std::optional<std::size_t> level_named(std::string_view name);

// A period's prices: the first open, the highest high, the lowest low and
// the last settle.
struct PeriodPrices {
  float open = 0;
  float high = 0;
  float low = 0;
  float close = 0;
};

// One method's levels; a level the method does not give stays unset.
struct MethodLevels {
  std::array<float, kLevelCount> level{};
  std::uint16_t present = 0;  // bit i set: level i is given
  bool has(std::size_t i) const { return (present >> i & 1u) != 0; }
};

// Which levels a method gives (bit i for level i).
std::uint16_t levels_of(PivotMethod m);

// The method's levels made from `made_from` (the period before):
//   sheet      the support and resistance sheet's nine levels (compute_levels)
//   classic    P = (H + L + C) / 3; R1 = 2P - L, S1 = 2P - H; R2 = P + (H - L),
//              S2 = P - (H - L); R3 = H + 2(P - L), S3 = L - 2(H - P)
//   woodie     P = (H + L + 2C) / 4, with `new_open` (the new period's open)
//              in C's place when given; R1, S1, R2, S2 as classic
//   camarilla  R1-R4 = C + (H - L) x 1.1 / 12, / 6, / 4, / 2; S1-S4 = C - the same
//   fibonacci  P as classic; R1-R3 = P + 0.382, 0.618, 1.000 x (H - L); S1-S3 = P - the same
//   demark     X = H + 2L + C when C < O, 2H + L + C when C > O, H + L + 2C
//              when equal; P = X / 4, R1 = X / 2 - L, S1 = X / 2 - H
// Overflow when prices so large leave a level beyond the float range.
Calculated<MethodLevels> method_levels(PivotMethod m, const PeriodPrices& made_from,
                                       std::optional<float> new_open = std::nullopt);

// How a period's prices met a level made for it: its range reached the level
// (a high equal to a resistance, a low equal to a support counts; the pivot
// when it lies within the range), and it settled beyond it (above a
// resistance, below a support; never for the pivot).
struct LevelOutcome {
  bool reached = false;
  bool settled_beyond = false;
};
LevelOutcome level_outcome(std::size_t level, float value, const PeriodPrices& period);

}  // namespace qv
