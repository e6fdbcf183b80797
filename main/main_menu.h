// The main menu of QVMAIN: its screen and its dispatch on the menu choice.
// Its rows, each choice's number, label and flow, are one table,
// main/menu_flows.cpp.
#pragma once

#include <functional>
#include <span>
#include <vector>

#include "console/kit/screen_kit.h"
#include "main/program_state.h"

namespace qv {
class Console;

// Where the main menu goes after a flow.
enum class AfterFlow {
  MainMenu,    // the menu again
  SameChoice,  // the flow again with the same choice (more data entries)
  EndProgram,  // EXIT QUOVANT
};

// A flow of the main menu's table (main/menu_flows.cpp).
using MainFlow = AfterFlow (*)(Console&, ProgramState&);
// A flow a main-menu choice leads to as the program runs it.
using MenuFlow = std::function<AfterFlow(Console&, ProgramState&)>;

// The main menu's rows as the program runs them, in the order the menu
// shows them: each choice's number, label and flow, and the lines of text
// between them. A test puts a flow of its own in place of a screen's; an
// empty flow is a screen this version does not have.
class MenuFlows {
 public:
  MenuFlows() = default;
  explicit MenuFlows(std::span<const MenuRow<MainFlow>> rows);

  // The flow of choice `number`; std::out_of_range for a number no row has.
  MenuFlow& operator[](int number);
  std::span<const MenuRow<MenuFlow>> rows() const { return rows_; }
  std::span<const char* const> labels() const { return labels_; }

 private:
  std::vector<MenuRow<MenuFlow>> rows_;
  std::vector<const char*> labels_;
};

// The resting state of the program: draws the menu, reads a choice and
// dispatches, until a flow ends the program (EXIT QUOVANT: white on black,
// cleared).
void run_main_menu(Console& con, ProgramState& state, const MenuFlows& flows);

}  // namespace qv
