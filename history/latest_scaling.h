// The display scaling of the data history: prices typed in points become
// their decimal quotation, a volume over 100000 is shown in tens, and the
// CANADA and AUSSIE volumes are shown in tens once more where a screen says
// so. Only what is shown or printed is scaled, never what is stored.
#pragma once

#include "marketdata/records.h"

namespace qv {
struct Currency;

// Open, high, low and close greater than 2 times 0.01; a volume greater than
// 100000 times 0.1. The date and the open interest are left as stored. The
// latest entries table and the main correction form show a day so.
void scale_latest_entry(DailyRecord& rec);

// The volume printed on the copy for `currency`, from the volume the table
// shows: times 0.1 again for the currencies whose copy shows it in tens
// (CANADA and AUSSIE), the others unchanged.
float copy_volume(const Currency& currency, float shown_volume);

// A stored day as the listing, the latest-entry view and the history
// printout show it for `currency`: the scaling of the latest entries, then
// the volume as the latest entries' copy prints it (CANADA's and AUSSIE's
// in tens again).
DailyRecord history_view(const Currency& currency, DailyRecord stored);

// A stored STERLING day as its correction form shows it: prices over 2
// times 0.01, the volume always in tens.
DailyRecord sterling_correction_view(DailyRecord stored);

}  // namespace qv
