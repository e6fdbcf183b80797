// The table of the main menu's flows: one row per choice 1 to 18. Wiring a
// new screen into the main program is one row here (and its library in
// main/CMakeLists.txt).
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

// Choices 1 to 6: the currency of the choice; the answer Y to more entries
// runs the dispatch again with the same choice.
AfterFlow data_entry(Console& con, ProgramState& state) {
  const Currency* currency = currency_for_choice(state.menu_choice);
  const bool more = currency && run_data_entry(con, state, *currency) == DataEntryEnd::MoreEntries;
  return more ? AfterFlow::SameChoice : AfterFlow::MainMenu;
}

// Choice 13: the data history keeps its own choice in the program state.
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

}  // namespace

MenuFlows main_menu_flows() {
  MenuFlows flows;
  flows[1] = data_entry;                               // D MARK
  flows[2] = data_entry;                               // SWISS
  flows[3] = data_entry;                               // YEN
  flows[4] = data_entry;                               // CANADA
  flows[5] = data_entry;                               // STERLING
  flows[6] = data_entry;                               // AUSSIE DOLLAR
  flows[7] = then_main_menu<run_contract_highs_lows>;  // CONTRACT HIGHS AND LOWS
  flows[8] = then_main_menu<run_support_resistance>;   // SUPP/RES NUMBERS
  flows[9] = then_main_menu<run_relative_strength>;    // R.S.I.
  flows[10] = then_main_menu<run_moving_averages>;     // MOVING AVERAGES
  flows[11] = then_main_menu<run_fibonacci>;           // FIBONACCI SUPP/RES
  flows[12] = then_main_menu<spot_converter>;          // SPOT CONVERTER
  flows[13] = then_main_menu<data_history>;            // DATA FILES
  flows[14] = then_main_menu<run_chart_points>;        // CHART POINTS
  flows[kHelpGuideChoice] = then_main_menu<help_guide>;
  flows[kDosShellChoice] = then_main_menu<dos_shell_action>;
  flows[kProfitChoice] = then_main_menu<profit_calculator>;
  flows[kExitChoice] = exit_quovant;
  return flows;
}

}  // namespace qv
