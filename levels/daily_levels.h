// The daily support and resistance sheet of one currency, from the last
// record of its daily file and a forward the user types.
#pragma once

namespace qv {
class Console;
struct SharedRecords;
struct Currency;

// Reads the currency's daily file to its last record into the current
// record, scales the prices kept in points, asks for the forward and shows
// the sheet with its copy prompt. Returns to the caller's menu however it
// ends; the daily file is closed on every way out.
void run_daily_levels(Console& con, SharedRecords& state, const Currency& currency);

}  // namespace qv
