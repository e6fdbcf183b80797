// The daily support and resistance menu of the main program: a currency's
// sheet from its latest day, the controlled sheet, a DOS shell, the help
// program and the way back to the main menu.
#pragma once

namespace qv {
class Console;
struct SharedRecords;

// Shows the menu and runs its choices until the user picks the main menu.
void run_support_resistance(Console& con, SharedRecords& state);

}  // namespace qv
