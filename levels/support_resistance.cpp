// The daily support and resistance menu and its dispatch.
#include "levels/support_resistance.h"

#include "console/kit/frame.h"
#include "console/kit/screen_kit.h"
#include "console/model/console.h"
#include "levels/controlled_levels.h"
#include "levels/daily_levels.h"
#include "marketdata/currency.h"

namespace qv {

namespace {

// Loops over a numbered menu and hands control to whatever the typed figure picks, until the main
// menu choice returns. The figure is a float compared with whole numbers, so 2.5 or 11 matches
// nothing and the menu is drawn again. The shared records go by reference into the currency sheets
// and the controlled sheet, so the current day left by one is there for the next.
constexpr float kControlledChoice = 7;
constexpr float kDosShellChoice = 8;
constexpr float kHelpChoice = 9;
constexpr float kMainMenuChoice = 10;

constexpr const char* kChoices[] = {
    "CONTROLED S/R......  7.)",
    "DOS SHELL..........  8.)",
    "HELP...............  9.)",
    "MAIN MENU.......... 10.)",
};

constexpr MenuLayout kMenu{.title = {5, 26, "DAILY SUPPORT AND RESISTANCE"},
                           .first_row = 9,
                           .col = 28,
                           .choices = kChoices,
                           .prompt = {22, 25, "MAKE A SELECTION.......<ENTER>"}};

float show_menu(Console& con) {
  // The currency lines are built from the currency table and stand above the fixed ones, so
  // kChoices has to go on numbering where the table stops, at 7.
  return read_menu_choice(con, kMenu,
                          currency_lines([](const Currency& c) { return c.levels.menu_line; }));
}

}  // namespace

void run_support_resistance(Console& con, SharedRecords& state) {
  for (;;) {
    const float choice = show_menu(con);
    // Tested in this order; after the controlled sheet none of the later
    // tests match, so the menu comes back.
    if (const Currency* currency = currency_for_choice(choice)) {
      run_daily_levels(con, state, *currency);
    } else if (choice == kControlledChoice) {
      run_controlled_levels(con, state);
    } else if (choice == kMainMenuChoice) {
      return;
    } else if (choice == kHelpChoice) {
      run_outside_program(con, "Support.EXE");
    } else if (choice == kDosShellChoice) {
      dos_shell_action(con);
    }
  }
}

}  // namespace qv
