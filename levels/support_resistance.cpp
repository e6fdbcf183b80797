// The daily support and resistance menu and its dispatch.
#include "levels/support_resistance.h"

#include "console/console.h"
#include "console/frame.h"
#include "console/screen_kit.h"
#include "levels/controlled_levels.h"
#include "levels/daily_levels.h"
#include "marketdata/currency.h"

namespace qv {

namespace {

constexpr float kControlled = 7;
constexpr float kDosShell = 8;
constexpr float kHelp = 9;
constexpr float kMainMenu = 10;

float show_menu(Console& con) {
  open_menu_screen(con);
  print_underlined(con, 5, 26, "DAILY SUPPORT AND RESISTANCE");
  const int row =
      print_rows(con, 9, 28, currency_lines([](const Currency& c) { return c.levels.menu_line; }));
  print_rows(con, row, 28,
             {
                 "CONTROLED S/R......  7.)",
                 "DOS SHELL..........  8.)",
                 "HELP...............  9.)",
                 "MAIN MENU.......... 10.)",
             });
  con.locate(22, 25);
  return con.read_number("MAKE A SELECTION.......<ENTER>");
}

}  // namespace

void run_support_resistance(Console& con, SharedRecords& state) {
  for (;;) {
    const float choice = show_menu(con);
    // Tested in this order; after the controlled sheet none of the later
    // tests match, so the menu comes back.
    if (const Currency* currency = currency_for_choice(choice)) {
      run_daily_levels(con, state, *currency);
    } else if (choice == kControlled) {
      run_controlled_levels(con, state);
    } else if (choice == kMainMenu) {
      return;
    } else if (choice == kHelp) {
      run_outside_program(con, "Support.EXE");
    } else if (choice == kDosShell) {
      dos_shell_action(con);
    }
  }
}

}  // namespace qv
