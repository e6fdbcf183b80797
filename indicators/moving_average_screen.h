// The moving averages menu of the main program: a currency's simple or
// linear average of its settles with optional trading bands, a DOS shell,
// the help program and the way back to the main menu.
#pragma once

namespace qv {
class Console;
struct SharedRecords;

// Shows the menu and runs its choices until the user picks the main menu.
// Every daily file read leaves its last record, prices scaled, in the
// current record.
void run_moving_averages(Console& con, SharedRecords& records);

}  // namespace qv
