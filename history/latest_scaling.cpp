// Display scaling of the latest entries and of the data history screens.
#include "history/latest_scaling.h"

#include "marketdata/currency.h"
#include "marketdata/daily_file.h"

namespace qv {

void scale_latest_entry(DailyRecord& rec) {
  scale_prices(rec);
  if (rec.volume > 100000) rec.volume = rec.volume * 0.1f;
}

namespace {
// Whether the copy shows the currency's volume in tens once more, in menu
// order: CANADA and AUSSIE.
constexpr bool kCopyVolumeInTens[] = {false, false, false, true, false, true};
}  // namespace

float copy_volume(const Currency& currency, float shown_volume) {
  if (for_currency(kCopyVolumeInTens, currency)) return shown_volume * 0.1f;
  return shown_volume;
}

DailyRecord history_view(const Currency& currency, DailyRecord stored) {
  // The order matters: AUSSIE's 200000 becomes 20000, then 2000. Taken in tens first, it would be
  // under the limit and stay at 20000.
  scale_latest_entry(stored);
  stored.volume = copy_volume(currency, stored.volume);
  return stored;
}

DailyRecord sterling_correction_view(DailyRecord stored) {
  scale_prices(stored);
  // No limit is tested here: 100000 becomes 10000, though scale_latest_entry would leave it alone.
  stored.volume = stored.volume * 0.1f;
  return stored;
}

}  // namespace qv
