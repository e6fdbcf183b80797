// The arithmetic of the relative strength index over a smoothing period of
// nine days: the up and down averages of a nine-day start, their daily
// update on the side of the day's move, and the index itself. Every value is
// a float, stored at each step in the order the trader's rules give, and an
// index that cannot be computed is reported, never carried as inf or nan.
#pragma once

#include <array>

#include "console/arithmetic/calculated.h"

namespace qv {

inline constexpr int kRsiDays = 9;

// The net changes typed for the nine-day start; slots not reached stay 0.
using NineDaySlots = std::array<float, kRsiDays>;

// The mean of the nine slots: added in slot order, divided by 9 however many
// changes were typed (three entries of 9 give 3).
float nine_day_average(const NineDaySlots& slots);

// The smoothed up average U and down average D.
struct RsiAverages {
  float up = 0;
  float down = 0;
};

// Which side today's net change was on.
enum class DayMove { Up, Down, NoChange };

// The average on the side of the day's move becomes (average x 8 + C) / 9,
// the product and the sum each stored before the division; the other
// average stays as it was.
RsiAverages update_averages(RsiAverages averages, DayMove move, float change);

// RS1 = U / D + 1, X = 100 / RS1, RSI = 100 - X, each stored as a float.
struct RsiFigures {
  float rs1;
  float x;
  float rsi;
};

// The index, or why it cannot be computed: NoDownMove when D is 0 (U / D
// has no value), DivisionByZero when U / D + 1 is 0, Overflow when an
// average or a step lies beyond the float range. Every figure given is an
// ordinary number.
Calculated<RsiFigures> compute_rsi(RsiAverages averages);

}  // namespace qv
