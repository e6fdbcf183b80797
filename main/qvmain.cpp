// QVMAIN: the start-up screens, then the main menu until the user leaves.
#include "console/kit/screen_kit.h"
#include "console/model/console.h"
#include "console/platform/app.h"
#include "main/main_menu.h"
#include "main/menu_flows.h"
#include "main/program_state.h"
#include "main/startup.h"

// Hands run_program the usage text and one lambda that holds the whole session. The state and the
// table of flows are its locals, so both last until run_main_menu returns.
constexpr qv::ProgramUsage kUsage{
    "qvmain",
    "QVMAIN, the main program of QUOVANT, a trading aid for the six currency\n"
    "futures: daily data entry, support and resistance, the relative strength\n"
    "index, moving averages, Fibonacci levels, the spot converter, chart points.\n",
    "qvmain"};

int main(int argc, char** argv) {
  return qv::run_program(kUsage, argc, argv, [](qv::Console& con) {
    using namespace qv;
    ProgramState state;
    const MenuFlows flows = main_menu_flows();
    // Set before the tidy-up, whose message about a foreign commit note appears in the colours in
    // force.
    use_colors(con, kScreenColors);
    tidy_data_folder_at_start(con);
    run_startup(con);
    run_main_menu(con, state, flows);
  });
}
