// The main menu: eighteen choices compared exactly with the typed number.
#include "main/main_menu.h"

#include "console/kit/message.h"
#include "console/kit/screen_kit.h"
#include "console/model/console.h"
#include "console/records/failure.h"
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

constexpr PlacedText kHeadings[] = {{2, 21, "              DATA ENTRY"}};

// The title sits in the top edge of the frame, with no rule; the prompt in
// the bottom edge.
constexpr MenuLayout kMenu{.title = {1, 37, " MENU "},
                           .ruled = false,
                           .first_row = 3,
                           .col = 18,
                           .choices = kMenuLines,
                           .notes = kHeadings,
                           .prompt = {25, 31, " MAKE A SELECTION"}};

std::array<const char*, kCurrencyCount> main_menu_lines() {
  return currency_lines([](const Currency& c) { return c.main_menu_line; });
}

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

}  // namespace

bool dispatch_main_menu(Console& con, ProgramState& state, const MenuFlows& flows) {
  const float choice = state.menu_choice;
  for (int n = 1; n < static_cast<int>(flows.size()); ++n) {
    if (choice != static_cast<float>(n)) continue;
    const MenuFlow& flow = flows[static_cast<std::size_t>(n)];
    if (!flow) {
      show_message(con, "THIS SCREEN IS NOT PART OF THIS VERSION OF QUOVANT");
      return true;
    }
    AfterFlow next = AfterFlow::SameChoice;
    while (next == AfterFlow::SameChoice) next = run_flow(con, state, flow);
    return next != AfterFlow::EndProgram;
  }
  return true;
}

void run_main_menu(Console& con, ProgramState& state, const MenuFlows& flows) {
  do {
    state.menu_choice = read_menu_choice(con, kMenu, main_menu_lines());
  } while (dispatch_main_menu(con, state, flows));
}

}  // namespace qv
