// Display scaling of the latest entries of all currencies.
#include "history/latest_scaling.h"

#include "marketdata/currency.h"
#include "marketdata/daily_file.h"

namespace qv {

void scale_latest_entry(DailyRecord& rec) {
  scale_prices(rec);
  if (rec.volume > 100000) rec.volume = rec.volume * 0.1f;
}

float copy_volume(const Currency& currency, float shown_volume) {
  if (currency.latest.copy_volume_in_tens) return shown_volume * 0.1f;
  return shown_volume;
}

}  // namespace qv
