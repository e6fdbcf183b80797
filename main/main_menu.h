// The main menu of QVMAIN: its screen, its dispatch on the menu choice, and
// the DOS shell that several menus offer.
#pragma once

#include <array>
#include <functional>

#include "marketdata/state.h"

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

// The interactive command interpreter visit: clear, white on black, clear,
// the shell until the user types EXIT. The caller redraws its screen.
void dos_shell_action(Console& con);

}  // namespace qv
