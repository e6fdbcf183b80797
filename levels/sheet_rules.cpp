// The scaling and cash rules the sheets and the tools share.
#include "levels/sheet_rules.h"

#include "marketdata/daily_file.h"

namespace qv {

void scale_for_pivots(const Currency& currency, DailyRecord& day) {
  if (currency.in_points) scale_prices(day);
}

void scale_for_fibonacci(DailyRecord& day) { scale_prices(day); }

Calculated<float> cash_for_forward(float level, float forward, CashForm form) {
  return cash_value(level, forward_adjustment(forward), form);
}

Calculated<LevelSheet> cash_for_forward(const LevelSheet& futures, float forward, CashForm form) {
  return cash_levels(futures, forward_adjustment(forward), form);
}

}  // namespace qv
