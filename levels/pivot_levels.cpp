// Level arithmetic of the support and resistance sheets.
#include "levels/pivot_levels.h"

#include <cmath>

namespace qv {

namespace {
// Computes the nine futures levels from a day's prices and converts them one by one into cash
// values. Failures travel as results: compute_levels checks all nine at the end, since an overflow
// in an early step carries through as infinity or NaN, while cash_levels stops at the first value
// that fails.
bool all_finite(const LevelSheet& s) {
  for (float v : {s.r4, s.r3, s.r2, s.r1, s.p, s.s1, s.s2, s.s3, s.s4}) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}
}  // namespace

Calculated<LevelSheet> compute_levels(float high, float low, float close) {
  const float h = high;
  const float l = low;
  const float c = close;
  const float p = ((h + l) + c) / 3.0f;
  const float r1 = p * 2.0f - l;
  const float r2 = (p + h) - l;
  const float s1 = p * 2.0f - h;
  const float s2 = (p + l) - h;
  // In exact terms d is the high less the pivot. For 0.66, 0.65, 0.655 it is 0.6550 - 0.6500 =
  // 0.0050, so s3 = 0.6450 - 0.0050 = 0.6400 and s4 = 0.6350.
  const float d = p - s1;
  const float d2 = d * 2.0f;
  const float r4 = (r1 - p) * 2.0f + r2;
  const float r3 = (r1 - p) + r2;
  const float s3 = s2 - d;
  const float s4 = s2 - d2;
  const LevelSheet sheet{r4, r3, r2, r1, p, s1, s2, s3, s4};
  if (!all_finite(sheet)) return ArithmeticFailure::Overflow;
  return sheet;
}

float forward_adjustment(float forward) { return forward * 0.0001f; }

Calculated<float> cash_value(float level, float adjustment, CashForm form) {
  if (form == CashForm::Additive) return finite_value(level + adjustment);
  return quotient(1.0f, level - adjustment);
}

Calculated<LevelSheet> cash_levels(const LevelSheet& f, float adjustment, CashForm form) {
  LevelSheet cash{};
  // The member pointers let one loop read a futures level and write the cash field of the same
  // name; their order decides which failure is returned first.
  float LevelSheet::*const fields[] = {&LevelSheet::r4, &LevelSheet::r3, &LevelSheet::r2,
                                       &LevelSheet::r1, &LevelSheet::p,  &LevelSheet::s1,
                                       &LevelSheet::s2, &LevelSheet::s3, &LevelSheet::s4};
  for (auto field : fields) {
    const Calculated<float> v = cash_value(f.*field, adjustment, form);
    if (!v) return v.failure();
    cash.*field = *v;
  }
  return cash;
}

}  // namespace qv
