// The main menu: its choices compared exactly with the typed number.
#include "main/main_menu.h"

#include <stdexcept>
#include <string>

#include "console/kit/message.h"
#include "console/kit/screen_kit.h"
#include "console/model/console.h"
#include "console/records/failure.h"

namespace qv {

namespace {

constexpr PlacedText kHeadings[] = {{2, 21, "              DATA ENTRY"}};

// The title sits in the top edge of the frame, with no rule; the prompt in
// the bottom edge; the choices are the labels of the table's rows.
constexpr MenuLayout kMenu{.title = {1, 37, " MENU "},
                           .ruled = false,
                           .first_row = 3,
                           .col = 18,
                           .notes = kHeadings,
                           .prompt = {25, 31, " MAKE A SELECTION"}};

// Runs one flow; a failure it did not handle itself shows its message and
// leads back to the main menu with no file left open.
AfterFlow run_flow(Console& con, ProgramState& state, const MenuFlow& flow) {
  try {
    return flow(con, state);
  } catch (const ConsoleError& err) {
    con.abandon_files();
    use_colors(con, kScreenColors);
    show_failure(con, err);
    return AfterFlow::MainMenu;
  }
}

// The dispatch step, on state.menu_choice: the flow of the row whose number
// the choice equals exactly, if any. Returns false when the program ends.
bool dispatch_main_menu(Console& con, ProgramState& state, const MenuFlows& flows) {
  const MenuRow<MenuFlow>* row = row_for_choice(flows.rows(), state.menu_choice);
  if (!row) return true;
  if (!row->flow) {
    show_message(con, "THIS SCREEN IS NOT PART OF THIS VERSION OF QUOVANT");
    return true;
  }
  AfterFlow next = AfterFlow::SameChoice;
  while (next == AfterFlow::SameChoice) next = run_flow(con, state, row->flow);
  return next != AfterFlow::EndProgram;
}

}  // namespace

MenuFlows::MenuFlows(std::span<const MenuRow<MainFlow>> rows) {
  for (const MenuRow<MainFlow>& row : rows) {
    rows_.push_back({row.number, row.label, row.flow ? MenuFlow(row.flow) : MenuFlow()});
    labels_.push_back(row.label);
  }
}

MenuFlow& MenuFlows::operator[](int number) {
  for (MenuRow<MenuFlow>& row : rows_) {
    if (row.number == number && number != kTextLine) return row.flow;
  }
  throw std::out_of_range("the main menu has no choice " + std::to_string(number));
}

void run_main_menu(Console& con, ProgramState& state, const MenuFlows& flows) {
  MenuLayout menu = kMenu;
  menu.choices = flows.labels();
  do {
    state.menu_choice = read_menu_choice(con, menu);
  } while (dispatch_main_menu(con, state, flows));
}

}  // namespace qv
