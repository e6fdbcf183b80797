// The data correction: one currency's daily file walked from its first day
// to its last, any field of any day corrected, and the daily file rebuilt.
#pragma once

#include "marketdata/records.h"

namespace qv {
class Console;

enum class CorrectionEnd {
  HistoryMenu,  // choice 7, back to the data history menu
  MainMenu,     // choice 8
  Completed,    // a run was completed and the daily file rebuilt
};

// The correction menu and the run it starts. Every field the user leaves
// alone is written back exactly as it was stored; a typed correction is
// stored as typed. A daily file that cannot be read, a temporary file that
// cannot be written or a full disk shows a message naming the file, waits
// for a key and shows the correction menu again, the daily file untouched.
CorrectionEnd run_correction(Console& con, SharedRecords& records);

}  // namespace qv
