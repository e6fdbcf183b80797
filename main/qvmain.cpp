// QVMAIN: the start-up screens, then the main menu until the user leaves.
#include "console/app.h"
#include "console/console.h"
#include "history/data_history.h"
#include "levels/support_resistance.h"
#include "main/chart_points.h"
#include "main/main_menu.h"
#include "main/startup.h"
#include "marketdata/contract_entry.h"
#include "marketdata/data_entry.h"

int main() {
  return qv::run_program("qvmain", [](qv::Console& con) {
    using namespace qv;
    ProgramState state;
    MenuFlows flows;
    for (int n = 1; n <= 6; ++n) {
      flows[n] = [](Console& c, ProgramState& s) {
        return run_data_entry(c, s) == DataEntryEnd::MoreEntries;
      };
    }
    flows[7] = [](Console& c, ProgramState& s) {
      run_contract_highs_lows(c, s);
      return false;
    };
    flows[8] = [](Console& c, ProgramState& s) {
      run_support_resistance(c, s);
      return false;
    };
    flows[13] = [](Console& c, ProgramState& s) {
      run_data_history(c, s);
      return false;
    };
    flows[14] = [](Console& c, ProgramState&) {
      run_chart_points(c);
      return false;
    };
    con.set_colors(15, 1, 0);
    run_startup(con);
    run_main_menu(con, state, flows);
  });
}
