// The Fibonacci support and resistance screen of the main program: a
// currency's daily levels around its last settlement and the long-term
// retracements of a typed move, on the screen and on paper, with a DOS
// shell, the help program and the way back to the main menu.
#pragma once

namespace qv {
class Console;
struct SharedRecords;

// Shows the Fibonacci menu and runs its choices until the user picks the
// main menu. A failure on a currency path (a daily file that cannot be
// read, the printer not ready, a cash value that cannot be computed) is
// shown as a one-line message with a key, and the menu comes back with no
// file left open. The error route this screen installs for a currency path
// is taken away again when the user leaves it.
void run_fibonacci(Console& con, SharedRecords& records);

}  // namespace qv
