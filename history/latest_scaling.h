// The display scaling of the latest entries table: prices typed in points
// become their decimal quotation, a volume over 100000 is shown in tens, and
// on the printed copy the CANADA and AUSSIE volumes are shown in tens once
// more.
#pragma once

#include "marketdata/records.h"

namespace qv {
struct Currency;

// Open, high, low and close greater than 2 times 0.01; a volume greater than
// 100000 times 0.1. The date and the open interest are left as stored.
void scale_latest_entry(DailyRecord& rec);

// The volume printed on the copy for `currency`, from the volume the table
// shows: times 0.1 again for the currencies whose copy shows it in tens
// (CANADA and AUSSIE), the others unchanged.
float copy_volume(const Currency& currency, float shown_volume);

}  // namespace qv
