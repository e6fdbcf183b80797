// The table of the main menu: one row per choice, its number, its label as
// the menu shows it and the flow it leads to, with the lines of text between
// the choices. Wiring a new screen into the main program is one row here
// (and its library in main/CMakeLists.txt).
#include "main/menu_flows.h"

#include <type_traits>

#include "console/kit/screen_kit.h"
#include "console/model/console.h"
#include "history/data_history.h"
#include "indicators/moving_average_screen.h"
#include "indicators/rsi_screen.h"
#include "levels/fibonacci_screen.h"
#include "levels/spot_converter.h"
#include "levels/support_resistance.h"
#include "main/chart_points.h"
#include "marketdata/contract_entry.h"
#include "marketdata/currency.h"
#include "marketdata/data_entry.h"

namespace qv {

namespace {

// A screen that ends by going back to the main menu. `run` takes the
// console alone, or the console and the part of the program state it works
// on (SharedRecords&, or the whole ProgramState&).
template <auto run>
AfterFlow then_main_menu(Console& con, ProgramState& state) {
  if constexpr (std::is_invocable_v<decltype(run), Console&>) {
    run(con);
  } else {
    run(con, state);
  }
  return AfterFlow::MainMenu;
}

// The currencies' choices: the currency of the choice; the answer Y to more entries
// runs the dispatch again with the same choice.
AfterFlow data_entry(Console& con, ProgramState& state) {
  const Currency* currency = currency_for_choice(state.menu_choice);
  const bool more = currency && run_data_entry(con, state, *currency) == DataEntryEnd::MoreEntries;
  return more ? AfterFlow::SameChoice : AfterFlow::MainMenu;
}

// The data history keeps its own choice in the program state.
void data_history(Console& con, ProgramState& state) {
  run_data_history(con, state, state.history_choice);
}

// The spot converter keeps the name of its last single conversion for the
// whole run of the program.
void spot_converter(Console& con, ProgramState& state) {
  run_spot_converter(con, state.spot_commodity);
}

// The help guide and the purchase and sale calculator are programs of their
// own, started on a cleared screen.
void help_guide(Console& con) { run_outside_program(con, "qvguide.exe"); }
void profit_calculator(Console& con) { run_outside_program(con, "QVPNL.EXE"); }

// EXIT QUOVANT: white on black, cleared.
AfterFlow exit_quovant(Console& con, ProgramState&) {
  use_colors(con, kLeavingColors);
  con.clear_screen();
  return AfterFlow::EndProgram;
}

constexpr MenuRow<MainFlow> kMenuRows[] = {
    {1, "D MARK....................................1.)", data_entry},
    {2, "SWISS.....................................2.)", data_entry},
    {3, "YEN.......................................3.)", data_entry},
    {4, "CANADA....................................4.)", data_entry},
    {5, "STERLING..................................5.)", data_entry},
    {6, "AUSSIE DOLLAR.............................6.)", data_entry},
    {7, "CONTRACT HIGHS AND LOWS ..................7.)", then_main_menu<run_contract_highs_lows>},
    {kTextLine, "                                             "},
    {kTextLine, "                  FORMULAS                   "},
    {8, "SUPP/RES NUMBERS..........................8.)", then_main_menu<run_support_resistance>},
    {9, "R.S.I.....................................9.)", then_main_menu<run_relative_strength>},
    {10, "MOVING AVERAGES..........................10.)", then_main_menu<run_moving_averages>},
    {11, "FIBONACCI SUPP/RES.......................11.)", then_main_menu<run_fibonacci>},
    {12, "SPOT CONVERTER...........................12.)", then_main_menu<spot_converter>},
    {kTextLine, "                DATA HISTORY                 "},
    {13, "DATA FILES...............................13.)", then_main_menu<data_history>},
    {14, "CHART POINTS.............................14.)", then_main_menu<run_chart_points>},
    {15, "HELP GUIDE...............................15.)", then_main_menu<help_guide>},
    {16, "DOS SHELL................................16.)", then_main_menu<dos_shell_action>},
    {17, "P and S..................................17.)", then_main_menu<profit_calculator>},
    {18, "EXIT QUOVANT.............................18.)", exit_quovant},
};
static_assert(labels_show_their_numbers(kMenuRows));

}  // namespace

MenuFlows main_menu_flows() { return MenuFlows(kMenuRows); }

}  // namespace qv
