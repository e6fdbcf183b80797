// Spot converter arithmetic.
#include "levels/spot.h"

#include <cmath>
#include <limits>

namespace qv {

Calculated<float> futures_equivalent(float spot, float adjustment) {
  const Calculated<float> r = quotient(1.0f, spot);
  if (!r) return r;
  return finite_value(*r + adjustment);
}

Calculated<SpotLine> next_spot_line(float& spot, float adjustment) {
  if (!(spot > 0.0f)) return ArithmeticFailure::DivisionByZero;
  const Calculated<float> futures = futures_equivalent(spot, adjustment);
  if (!futures) return futures.failure();
  spot = spot + 0.001f;
  return SpotLine{spot - 0.001f, *futures};
}

std::int64_t spot_list_lines(float count) {
  if (!(count >= 1.0f)) return 0;
  // A count beyond what a 64-bit counter holds is as good as endless.
  if (count >= 9.2e18f) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(std::floor(count));
}

}  // namespace qv
