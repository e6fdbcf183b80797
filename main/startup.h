// What QVMAIN shows from its start until the main menu first appears.
#pragma once

namespace qv {
class Console;

// Runs the start-up batch file, waits for a key with its output still on the
// screen, shows the contents screen and the disclaimer (a key each) and the
// latest entries of all currencies; returns where the main menu follows.
void run_startup(Console& con);

// What a killed program or a power cut left in the data folder, put right
// before any screen reads a file (tidy_data_folder, with the R.S.I. pairs
// as the files replaced together). A commit note the program did not write
// moves nothing, and the start says so in one framed line before its first
// screen, in the colours in force.
void tidy_data_folder_at_start(Console& con);

}  // namespace qv
