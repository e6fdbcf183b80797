// The moving average arithmetic.
#include "indicators/moving_average.h"

#include <cmath>
#include <limits>

namespace qv {

// Keeps the newest settles in a ring and turns them into an average with bands. Pushes fill the
// window up to its length; from then on head_ marks the oldest slot, which the next settle
// overwrites. Both averages walk the ring from oldest to newest, and the bands step refuses any
// figure that is not finite.
void SettleWindow::push(float settle) {
  ++count_;
  if (length_ == 0) return;
  if (prices_.size() < length_) {
    prices_.push_back(settle);
    return;
  }
  prices_[head_] = settle;
  head_ = (head_ + 1) % length_;
}

std::optional<std::size_t> whole_days(float n) {
  if (!std::isfinite(n) || n < 1 || std::floor(n) != n) return std::nullopt;
  // 2^64: every float from here on is beyond any count of records.
  constexpr float kBeyondAnyCount = 18446744073709551616.0f;
  // The cast below is undefined for a float too large for the count, so the cap comes first.
  if (n >= kBeyondAnyCount) return std::numeric_limits<std::size_t>::max();
  return static_cast<std::size_t>(n);
}

float simple_average(const SettleWindow& window) {
  float sum = 0;
  for (std::size_t i = 0; i < window.size(); ++i) sum = window.oldest_first(i) + sum;
  return sum / static_cast<float>(window.size());
}

// Settles .60 and .70 give (.60 + 1.40) / 3 = .6667.
float linear_average(const SettleWindow& window) {
  float weighted = 0;
  float weights = 0;
  float k = 1;
  for (std::size_t i = 0; i < window.size(); ++i) {
    const float term = window.oldest_first(i) * k;
    weighted = term + weighted;
    weights = weights + k;
    k = k + 1;
  }
  return weighted / weights;
}

float band_fraction(float digit) { return digit * 0.01f; }

Calculated<AverageFigures> with_trading_bands(float average, float fraction) {
  const float width = average * fraction;
  const AverageFigures figures{average, average + width, average - width};
  for (float v : {figures.average, figures.upper, figures.lower}) {
    if (!std::isfinite(v)) return ArithmeticFailure::Overflow;
  }
  return figures;
}

}  // namespace qv
