// Display scaling of the latest entries of all currencies.
#include "history/latest_scaling.h"

#include "marketdata/daily_file.h"

namespace qv {

void scale_latest_entry(DailyRecord& rec) {
  scale_prices(rec);
  if (rec.volume > 100000) rec.volume = rec.volume * 0.1f;
}

float copy_volume(int currency_number, float shown_volume) {
  constexpr int kCanada = 4;
  constexpr int kAussie = 6;
  if (currency_number == kCanada || currency_number == kAussie) return shown_volume * 0.1f;
  return shown_volume;
}

}  // namespace qv
