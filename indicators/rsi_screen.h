// The relative strength index menu of the main program: a currency's
// nine-day start or daily update with its results, yesterday's index, a DOS
// shell, the help program and the way back to the main menu.
#pragma once

#include "console/records/commit_note.h"

namespace qv {
class Console;

// Shows the menu and runs its choices until the user picks the main menu.
void run_relative_strength(Console& con);

// The files the menu replaces together: each currency's averages and
// yesterday's index, the only sets a commit note in the data folder may name.
FileSets rsi_file_pairs();

}  // namespace qv
