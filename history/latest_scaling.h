// The display scaling of the latest entries table: prices typed in points
// become their decimal quotation, a volume over 100000 is shown in tens, and
// on the printed copy the CANADA and AUSSIE volumes are shown in tens once
// more.
#pragma once

#include "marketdata/state.h"

namespace qv {

// Open, high, low and close greater than 2 times 0.01; a volume greater than
// 100000 times 0.1. The date and the open interest are left as stored.
void scale_latest_entry(DailyRecord& rec);

// The volume printed on the copy for the currency numbered `currency_number`,
// from the volume the table shows: CANADA (4) and AUSSIE (6) times 0.1 again,
// the others unchanged.
float copy_volume(int currency_number, float shown_volume);

}  // namespace qv
