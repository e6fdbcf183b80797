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

// Turns the ten menu choices into handler calls. The rows hold number, label and handler; the
// layout draws its labels from those same rows, and run_menu picks the handler by number. The
// sheet handlers return MenuAgain, so the menu comes back after them. The help program's name is a
// namespace-scope array because it is passed as a template argument.
constexpr char kHelpProgram[] = "Support.EXE";

// The choice number doubles as the currency number, so rows 1 to 6 must keep the order currency()
// expects.
AfterChoice daily_sheet(Console& con, SharedRecords& state, int choice) {
  run_daily_levels(con, state, currency(choice));
  return AfterChoice::MenuAgain;
}

// After the controlled sheet the menu comes back.
AfterChoice controlled_sheet(Console& con, SharedRecords& state, int) {
  run_controlled_levels(con, state);
  return AfterChoice::MenuAgain;
}

constexpr MenuRow<MenuStep<SharedRecords>> kMenuRows[] = {
    {1, "D MARK.............  1.)", daily_sheet},
    {2, "SWISS..............  2.)", daily_sheet},
    {3, "YEN................  3.)", daily_sheet},
    {4, "CANADA.............  4.)", daily_sheet},
    {5, "STERLING...........  5.)", daily_sheet},
    {6, "AUSSIE DOLLAR......  6.)", daily_sheet},
    {7, "CONTROLED S/R......  7.)", controlled_sheet},
    dos_shell_row<SharedRecords>(8, "DOS SHELL..........  8.)"),
    help_row<SharedRecords, kHelpProgram>(9, "HELP...............  9.)"),
    main_menu_row<SharedRecords>(10, "MAIN MENU.......... 10.)"),
};
// A label whose printed number differs from its row's number stops the build.
static_assert(labels_show_their_numbers(kMenuRows));

constexpr auto kLabels = menu_labels(kMenuRows);

constexpr MenuLayout kMenu{.title = {5, 26, "DAILY SUPPORT AND RESISTANCE"},
                           .first_row = 9,
                           .col = 28,
                           .choices = kLabels,
                           .prompt = {22, 25, "MAKE A SELECTION.......<ENTER>"}};

}  // namespace

void run_support_resistance(Console& con, SharedRecords& state) {
  run_menu(con, kMenu, kMenuRows, state);
}

}  // namespace qv
