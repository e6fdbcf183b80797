// The main menu of QVMAIN: its screen and its dispatch on the menu choice.
// What each choice 1 to 18 leads to is one table, main/menu_flows.cpp.
#pragma once

#include <array>
#include <functional>

#include "main/program_state.h"

namespace qv {
class Console;

// The main menu's choices that are not a screen of QVMAIN itself.
inline constexpr int kHelpGuideChoice = 15;
inline constexpr int kDosShellChoice = 16;
inline constexpr int kProfitChoice = 17;  // P and S
inline constexpr int kExitChoice = 18;

// Where the main menu goes after a flow.
enum class AfterFlow {
  MainMenu,    // the menu again
  SameChoice,  // the flow again with the same choice (more data entries)
  EndProgram,  // EXIT QUOVANT
};

// A flow a main-menu choice leads to.
using MenuFlow = std::function<AfterFlow(Console&, ProgramState&)>;

// The flows of choices 1 to 18, index 0 unused. An empty entry is a screen
// this version does not have.
using MenuFlows = std::array<MenuFlow, kExitChoice + 1>;

// The resting state of the program: draws the menu, reads a choice and
// dispatches, until a flow ends the program (choice 18: white on black,
// cleared).
void run_main_menu(Console& con, ProgramState& state, const MenuFlows& flows);

// The dispatch step alone, on state.menu_choice: the flow of the whole
// number the choice equals exactly, if any. Returns false when the program
// ends.
bool dispatch_main_menu(Console& con, ProgramState& state, const MenuFlows& flows);

}  // namespace qv
