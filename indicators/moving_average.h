// The arithmetic of the moving averages of a currency's settles: the window
// of the newest N settles read from its daily file, the simple and the
// linear average over it, and the trading bands a percentage above and below.
// Every value is a float, stored at each step in the order the trader's
// rules give.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "console/arithmetic/calculated.h"

namespace qv {

// The newest `length` settles of a file read oldest first, in memory that
// grows to at most `length` prices however long the file is: once full, each
// new settle takes the place of the oldest.
class SettleWindow {
 public:
  explicit SettleWindow(std::size_t length) : length_(length) {}
  void push(float settle);
  // How many settles were pushed in all (the records of the file).
  std::size_t count() const { return count_; }
  // True once `length` settles are held.
  bool full() const { return prices_.size() == length_; }
  std::size_t size() const { return prices_.size(); }
  // The i-th settle held, 0 the oldest.
  float oldest_first(std::size_t i) const { return prices_[(head_ + i) % prices_.size()]; }

 private:
  std::size_t length_;
  std::size_t count_ = 0;
  std::size_t head_ = 0;  // where the oldest settle stands once full
  std::vector<float> prices_;
};

// A number of days typed as N: whole and at least 1, as a count (huge values
// beyond any file are taken as the largest count). Fractions, negatives, 0
// and values beyond the float range give none.
std::optional<std::size_t> whole_days(float n);

// S = price + S for each settle from the oldest to the newest; M = S / N.
float simple_average(const SettleWindow& window);

// WS = price x K + WS, W = W + K, K = K + 1 from the oldest (weight 1) to the
// newest (weight N); M = WS / W.
float linear_average(const SettleWindow& window);

// The band digit P (1 to 9) as a fraction: P x 0.01.
float band_fraction(float digit);

// The average M with its trading bands: band width = M x fraction, upper
// band M + width, lower band M - width.
struct AverageFigures {
  float average;
  float upper;
  float lower;
};
// Overflow when the average or a band lies beyond the float range (settles
// near the largest float), so no screen ever shows one.
Calculated<AverageFigures> with_trading_bands(float average, float fraction);

}  // namespace qv
