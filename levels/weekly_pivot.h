// The weekly pivot: the middle of a week's high, low and close.
#pragma once

namespace qv {

// (high + low + close) / 3, every intermediate a float.
float weekly_pivot(float high, float low, float close);

}  // namespace qv
