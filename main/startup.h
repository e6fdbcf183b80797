// What QVMAIN shows from its start until the main menu first appears.
#pragma once

namespace qv {
class Console;

// Runs the start-up batch file, waits for a key with its output still on the
// screen, shows the contents screen and the disclaimer (a key each) and the
// latest entries of all currencies; returns where the main menu follows.
void run_startup(Console& con);

}  // namespace qv
