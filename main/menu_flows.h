// The flow each main-menu choice 1 to 18 leads to.
#pragma once

#include "main/main_menu.h"

namespace qv {

// Choices 1 to 6 data entry, 7 contract highs and lows, 8 daily support and
// resistance, 9 R.S.I., 10 moving averages, 11 Fibonacci, 12 the spot
// converter, 13 the data history, 14 chart points, 15 the help guide, 16 the
// DOS shell, 17 P and S, 18 the end of the program. A choice left empty
// shows the "not part of this version" message.
MenuFlows main_menu_flows();

}  // namespace qv
