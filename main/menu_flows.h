// The main menu's table: each choice's number, label and flow.
#pragma once

#include "main/main_menu.h"

namespace qv {

// The rows of main/menu_flows.cpp, from the currencies' data entry to EXIT
// QUOVANT. A choice left without a flow shows the "not part of this
// version" message.
MenuFlows main_menu_flows();

}  // namespace qv
