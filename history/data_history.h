// The data history of the main program: a currency's stored days leafed
// through one at a time or its latest day alone, either printed, the latest
// entries of all currencies, the correction of stored days, the DOS shell and
// the help program.
#pragma once

#include "marketdata/records.h"

namespace qv {
class Console;

// Main-menu choice 13: the data history menu and the flows it leads to,
// until its choice 10 (or the correction menu's 8) goes back to the main
// menu. `history_choice` holds the number last typed at the menu. A daily or contract file that
// cannot be read, or a printer that is not ready, is reported with a message and a key, and the
// data history menu comes back with no file left open.
void run_data_history(Console& con, SharedRecords& records, float& history_choice);

// The history printout the printout question's "P" starts: every stored day
// of the currency numbered `history_choice`, scaled as the screens show it,
// then the closing screen and a key. A history choice that is no currency
// prints the headings alone. The daily and contract files are read anew and
// closed again; a failure is left to the caller.
void print_history(Console& con, SharedRecords& records, float history_choice);

}  // namespace qv
