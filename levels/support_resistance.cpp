// The daily support and resistance menu and its dispatch.
#include "levels/support_resistance.h"

#include "console/console.h"
#include "console/cp437.h"
#include "console/failure.h"
#include "console/frame.h"
#include "console/message.h"
#include "levels/controlled_levels.h"
#include "levels/daily_levels.h"
#include "levels/level_currencies.h"

namespace qv {

namespace {

constexpr float kControlled = 7;
constexpr float kDosShell = 8;
constexpr float kHelp = 9;
constexpr float kMainMenu = 10;

float show_menu(Console& con) {
  open_menu_screen(con);
  print_underlined(con, 5, 26, "DAILY SUPPORT AND RESISTANCE");
  int row = 9;
  for (const LevelCurrency& c : level_currencies()) {
    con.locate(row++, 28);
    con.print_text(c.menu_line);
  }
  for (const char* line : {"CONTROLED S/R......  7.)", "DOS SHELL..........  8.)",
                           "HELP...............  9.)", "MAIN MENU.......... 10.)"}) {
    con.locate(row++, 28);
    con.print_text(line);
  }
  con.locate(22, 25);
  return con.read_number("MAKE A SELECTION.......<ENTER>");
}

const LevelCurrency* currency_chosen(float choice) {
  for (const LevelCurrency& c : level_currencies()) {
    if (choice == static_cast<float>(c.number)) return &c;
  }
  return nullptr;
}

// A help program or the shell that cannot be started is reported, and the
// menu comes back.
void run_outside(Console& con, const char* command_line) {
  try {
    con.run_command(command_line);
  } catch (const ConsoleError& err) {
    show_failure(con, err);
  }
}

}  // namespace

void run_support_resistance(Console& con, ProgramState& state) {
  for (;;) {
    const float choice = show_menu(con);
    // Tested in this order; after the controlled sheet none of the later
    // tests match, so the menu comes back.
    if (const LevelCurrency* currency = currency_chosen(choice)) {
      run_daily_levels(con, state, *currency);
    } else if (choice == kControlled) {
      run_controlled_levels(con, state);
    } else if (choice == kMainMenu) {
      return;
    } else if (choice == kHelp) {
      con.clear_screen();
      run_outside(con, "Support.EXE");
    } else if (choice == kDosShell) {
      con.set_colors(15, 0, 0);
      con.clear_screen();
      run_outside(con, "");
    }
  }
}

}  // namespace qv
