// The weekly pivot.
#include "levels/weekly_pivot.h"

namespace qv {

float weekly_pivot(float high, float low, float close) {
  const float sum = high + low + close;
  return sum / 3.0f;
}

}  // namespace qv
