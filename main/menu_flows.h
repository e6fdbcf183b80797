// The flow each main-menu choice 1 to 14 leads to.
#pragma once

#include "main/main_menu.h"

namespace qv {

// Choices 1 to 6 data entry, 7 contract highs and lows, 8 daily support and

// "not part of this version" message.
MenuFlows main_menu_flows();

}  // namespace qv
