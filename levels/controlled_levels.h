// The controlled support and resistance sheet: the daily sheet worked out
// from a high, a low and a close the user types, for no particular currency.
#pragma once

namespace qv {
class Console;
struct SharedRecords;

// Asks for the high, low and close (0 starts the input again) and stores
// them in the current record, asks for the forward and shows the sheet with
// its copy prompt, the cash values always as reciprocals. Returns to the
// support and resistance menu however it ends.
void run_controlled_levels(Console& con, SharedRecords& state);

}  // namespace qv
