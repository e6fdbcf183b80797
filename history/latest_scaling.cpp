// Display scaling of the latest entries and of the data history screens.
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

DailyRecord history_view(int currency_number, DailyRecord stored) {
  scale_latest_entry(stored);
  stored.volume = copy_volume(currency_number, stored.volume);
  return stored;
}

DailyRecord sterling_correction_view(DailyRecord stored) {
  scale_prices(stored);
  stored.volume = stored.volume * 0.1f;
  return stored;
}

}  // namespace qv
