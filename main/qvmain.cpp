// QVMAIN: the start-up screens, then the main menu until the user leaves.
#include "console/app.h"
#include "console/console.h"
#include "console/record_file.h"
#include "console/screen_kit.h"
#include "main/main_menu.h"
#include "main/menu_flows.h"
#include "main/program_state.h"
#include "main/startup.h"

int main(int argc, char** argv) {
  return qv::run_program("qvmain", argc, argv, [](qv::Console& con) {
    using namespace qv;
    ProgramState state;
    const MenuFlows flows = main_menu_flows();
    // What a killed program or a power cut left in the data folder is put
    // right before any screen reads a file.
    tidy_data_folder(con.data_dir());
    use_colors(con, kScreenColors);
    run_startup(con);
    run_main_menu(con, state, flows);
  });
}
