// Daily data entry: main-menu choices 1 to 6 take one trading day for that
// currency, show it for checking, append it to the currency's daily file and
// offer more entries and a printout.
#pragma once

namespace qv {
class Console;
struct SharedRecords;
struct Currency;

enum class DataEntryEnd { MainMenu, MoreEntries };

// Runs the flow for `currency` (the main-menu choice 1 to 6). MoreEntries:
// the user asked for another day, and the main menu runs its dispatch again
// with the same choice. Failures show a message and end with MainMenu, no
// file open.
DataEntryEnd run_data_entry(Console& con, SharedRecords& state, const Currency& currency);

}  // namespace qv
