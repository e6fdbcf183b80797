// The main menu: eighteen choices compared exactly with the typed number.
#include "main/main_menu.h"

#include "console/console.h"
#include "console/failure.h"
#include "console/frame.h"
#include "console/message.h"
#include "console/screen_kit.h"
#include "marketdata/currency.h"

namespace qv {

namespace {

// The lines under the six currencies.
constexpr const char* kMenuLines[] = {
    "CONTRACT HIGHS AND LOWS ..................7.)",
    "                                             ",
    "                  FORMULAS                   ",
    "SUPP/RES NUMBERS..........................8.)",
    "R.S.I.....................................9.)",
    "MOVING AVERAGES..........................10.)",
    "FIBONACCI SUPP/RES.......................11.)",
    "SPOT CONVERTER...........................12.)",
    "                DATA HISTORY                 ",
    "DATA FILES...............................13.)",
    "CHART POINTS.............................14.)",
    "HELP GUIDE...............................15.)",
    "DOS SHELL................................16.)",
    "P and S..................................17.)",
    "EXIT QUOVANT.............................18.)",
};

constexpr int kExit = 18;

// Runs one flow; a failure it did not handle itself shows its message and
// leads back to the main menu with no file left open.
bool run_flow(Console& con, ProgramState& state, const MenuFlow& flow) {
  try {
    return flow(con, state);
  } catch (const ConsoleError& err) {
    con.abandon_files();
    use_colors(con, kScreenColors);
    show_failure(con, err);
    return false;
  }
}

}  // namespace

void draw_main_menu(Console& con) {
  open_menu_screen(con);
  con.locate(1, 37);
  con.print_text(" MENU ");
  con.locate(2, 21);
  con.print_text("              DATA ENTRY");
  const int row =
      print_rows(con, 3, 18, currency_lines([](const Currency& c) { return c.main_menu_line; }));
  print_rows(con, row, 18, kMenuLines);
}

bool dispatch_main_menu(Console& con, ProgramState& state, const MenuFlows& flows) {
  const float choice = state.menu_choice;
  for (int n = 1; n <= 14; ++n) {
    if (choice != static_cast<float>(n)) continue;
    if (!flows[n]) {
      show_message(con, "THIS SCREEN IS NOT PART OF THIS VERSION OF QUOVANT");
      return true;
    }
    // A flow that asks for the dispatch again runs again with the same choice.
    while (run_flow(con, state, flows[n])) {
    }
    return true;
  }
  if (choice == 15) {
    run_outside_program(con, "qvguide.exe");
  } else if (choice == 16) {
    dos_shell_action(con);
  } else if (choice == 17) {
    run_outside_program(con, "QVPNL.EXE");
  } else if (choice == kExit) {
    use_colors(con, kLeavingColors);
    con.clear_screen();
    return false;
  }
  return true;
}

void run_main_menu(Console& con, ProgramState& state, const MenuFlows& flows) {
  do {
    draw_main_menu(con);
    con.locate(25, 31);
    state.menu_choice = con.read_number(" MAKE A SELECTION");
  } while (dispatch_main_menu(con, state, flows));
}

}  // namespace qv
