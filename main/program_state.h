// The state of the main program: the shared records every screen works on
// and the menu choices. Screens below the main program take the part they
// use (SharedRecords&, or one choice); only the main menu and its table of
// flows see the whole.
#pragma once

#include <string>

#include "marketdata/records.h"

namespace qv {

struct ProgramState : SharedRecords {
  float menu_choice = 0;       // last number typed at the main menu
  float history_choice = 0;    // last number typed at the data history menu
  std::string spot_commodity;  // the name of the last single spot conversion
};

}  // namespace qv
