// Spot converter arithmetic.
#include "levels/spot.h"

#include <cmath>
#include <limits>

namespace qv {

std::optional<float> futures_equivalent(float spot, float adjustment) {
  if (spot == 0.0f) return std::nullopt;
  const float r = 1.0f / spot;
  const float futures = r + adjustment;
  if (!std::isfinite(r) || !std::isfinite(futures)) return std::nullopt;
  return futures;
}

std::optional<SpotLine> next_spot_line(float& spot, float adjustment) {
  if (!(spot > 0.0f)) return std::nullopt;
  const std::optional<float> futures = futures_equivalent(spot, adjustment);
  if (!futures) return std::nullopt;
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
