// The arithmetic of the relative strength index over a smoothing period of
// nine days: the up and down averages of a nine-day start, their daily
// update on the side of the day's move, and the index itself. Every value is
// a float, stored at each step in the order the trader's rules give, and an
// index that cannot be computed is reported, never carried as inf or nan.
#pragma once

#include <array>
#include <optional>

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

// Why an index cannot be computed from two averages.
enum class RsiError {
  NoDownMove,     // D is 0: U / D has no value
  NotComputable,  // an average or a step beyond the float range, or U / D + 1 of 0
};

// RS1 = U / D + 1, X = 100 / RS1, RSI = 100 - X, each stored as a float.
struct RsiFigures {
  float rs1;
  float x;
  float rsi;
};

// The index, or why it cannot be computed: either every figure is finite or
// there are none.
struct RsiResult {
  std::optional<RsiFigures> figures;
  RsiError error = RsiError::NotComputable;
};
RsiResult compute_rsi(RsiAverages averages);

}  // namespace qv
