// Fibonacci price levels: seven resistance and seven support levels around a
// day's settlement, and six retracements of a move between two price points,
// each with its cash value after the forward adjustment. Pure
// single-precision arithmetic; every value is stored as a float in the order
// the trader's sheet works it.
#pragma once

#include <array>
#include <cstddef>

#include "console/arithmetic/calculated.h"
#include "levels/pivot_levels.h"

namespace qv {

// The daily ratios in the order of the resistance lines (the support lines
// take them the other way round).
inline constexpr std::array<float, 7> kDailyFibRatios = {0.04236f, 0.02618f, 0.01618f, 0.01f,
                                                         0.00618f, 0.00382f, 0.00236f};
// The ratio of the daily sheet's resistance line `line` (0 the widest, F+7)
// and of its support line `line` (0 the narrowest, F-1, next to the
// settlement): the support lines take the ratios the other way round.
constexpr float resistance_fib_ratio(std::size_t line) { return kDailyFibRatios[line]; }
constexpr float support_fib_ratio(std::size_t line) {
  return kDailyFibRatios[kDailyFibRatios.size() - 1 - line];
}
// The long-term ratios, each about 1.618 times the one before.
inline constexpr std::array<float, 6> kLongTermFibRatios = {0.1f,    0.1618f, 0.2618f,
                                                            0.4236f, 0.6853f, 1.108815f};

// Why a sheet cannot be worked out: a cash value's divisor is 0, a futures
// level is beyond the float range, or a cash value is.
enum class FibFailure { DivisionByZero, LevelsTooLarge, CashTooLarge };

template <typename T>
using FibCalculated = Calculated<T, FibFailure>;

// A futures level and its cash value.
struct FibLevel {
  float futures;
  float cash;
};

// The daily sheet: resistance from the widest ratio down, the settlement,
// support from the narrowest ratio down.
struct DailyFib {
  std::array<FibLevel, 7> resistance;
  FibLevel settlement;
  std::array<FibLevel, 7> support;
};

// From the settlement C and the forward typed in points (F = forward x
// 0.0001): resistance C x k + C, support C - C x k. Cash values for the
// reciprocal currencies are 1 / ((C x k) + (C - F)), 1 / (C - F) and
// 1 / ((C - C x k) - F); for the additive ones the level plus F.
// DivisionByZero when a divisor is zero, LevelsTooLarge or CashTooLarge when
// a level or a cash value is not an ordinary number.
FibCalculated<DailyFib> daily_fibonacci(float close, float forward, CashForm form);

// The long-term sheet: one retracement per long-term ratio.
using LongTermFib = std::array<FibLevel, 6>;

// From the points A and B of the move and the typed forward: the forward is
// first reduced by 1, F' = forward x 0.0001; each level L = (A - B) x k + B;
// its cash value is 1 / (L - F') + F' for the reciprocal currencies and
// (L + 0.0001) + F' for the additive ones. DivisionByZero when a divisor is
// zero, LevelsTooLarge or CashTooLarge when a level or a cash value is not an
// ordinary number.
FibCalculated<LongTermFib> long_term_fibonacci(float a, float b, float forward, CashForm form);

}  // namespace qv
