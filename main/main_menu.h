// The main menu of QVMAIN: its screen and its dispatch on the menu choice.
// The flows of choices 1 to 14 are listed in main/menu_flows.cpp.
#pragma once

#include <array>
#include <functional>

#include "main/program_state.h"

namespace qv {
class Console;

// A flow a main-menu choice leads to. It returns true when the menu's
// dispatch must run again with the same choice (more data entries), false
// to go back to the main menu.
using MenuFlow = std::function<bool(Console&, ProgramState&)>;

// The flows of choices 1 to 14, index 0 unused. An empty entry is a screen
// this version does not have.
using MenuFlows = std::array<MenuFlow, 15>;

// Draws the menu screen (clear, colours, frame, texts) without reading.
void draw_main_menu(Console& con);

// The resting state of the program: draws the menu, reads a choice and
// dispatches, until choice 18 ends the program (white on black, cleared).
void run_main_menu(Console& con, ProgramState& state, const MenuFlows& flows);

// The dispatch step alone, on state.menu_choice. Returns false for choice 18.
bool dispatch_main_menu(Console& con, ProgramState& state, const MenuFlows& flows);

}  // namespace qv
