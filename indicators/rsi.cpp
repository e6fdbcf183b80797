// The relative strength index arithmetic.
#include "indicators/rsi.h"

#include <cmath>

namespace qv {

float nine_day_average(const NineDaySlots& slots) {
  float sum = 0;
  for (float change : slots) sum = sum + change;
  return sum / static_cast<float>(kRsiDays);
}

namespace {
// An average of 6.666667 and a change of 15 give 53.33333, then 68.33333, then 7.592593.
float smoothed(float average, float change) {
  const float times8 = average * 8.0f;
  const float sum = times8 + change;
  return sum / 9.0f;
}
}  // namespace

// NoChange matches neither test, so both averages come back as given and the change is ignored.
RsiAverages update_averages(RsiAverages averages, DayMove move, float change) {
  if (move == DayMove::Up) averages.up = smoothed(averages.up, change);
  if (move == DayMove::Down) averages.down = smoothed(averages.down, change);
  return averages;
}

Calculated<RsiFigures> compute_rsi(RsiAverages averages) {
  // A sum that overflowed earlier arrives here as inf; it is caught before the division, where inf
  // / inf would give nan.
  if (!std::isfinite(averages.up) || !std::isfinite(averages.down)) {
    return ArithmeticFailure::Overflow;
  }
  if (averages.down == 0) return ArithmeticFailure::NoDownMove;
  const float ratio = averages.up / averages.down;
  const float rs1 = ratio + 1.0f;
  if (!std::isfinite(rs1)) return ArithmeticFailure::Overflow;
  // This needs averages of opposite sign: 2 and -2 give a ratio of -1.
  if (rs1 == 0) return ArithmeticFailure::DivisionByZero;
  const float x = 100.0f / rs1;
  const float rsi = 100.0f - x;
  if (!std::isfinite(x) || !std::isfinite(rsi)) return ArithmeticFailure::Overflow;
  return RsiFigures{rs1, x, rsi};
}

}  // namespace qv
