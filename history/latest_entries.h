// The table of every currency's latest entry: the last record of each of the
// six daily files on one screen, with a printed copy on request.
#pragma once

namespace qv {
class Console;

// Reads the six daily files, shows the table and asks for a copy; returns
// when the user is done (M, or after the copy). A daily file that is missing
// or damaged leaves its currency's column empty; a printer that is not ready
// is reported and the procedure ends as after the copy.
void show_latest_entries(Console& con);

}  // namespace qv
