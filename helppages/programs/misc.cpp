// The help page of chart points, contract highs and lows and the DOS shell,
// started as MISC.EXE.
#include "console/platform/app.h"
#include "helppages/pages.h"

constexpr qv::ProgramUsage kUsage = qv::menu_help_usage("misc");

int main(int argc, char** argv) {
  return qv::run_program(kUsage, argc, argv,
                         [](qv::Console& con) { qv::show_help_page(con, qv::misc_help_page()); });
}
