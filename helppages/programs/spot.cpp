// The help page of the spot converter, started as SPOT.EXE.
#include "console/platform/app.h"
#include "helppages/pages.h"

constexpr qv::ProgramUsage kUsage = qv::menu_help_usage("spot");

int main(int argc, char** argv) {
  return qv::run_program(kUsage, argc, argv,
                         [](qv::Console& con) { qv::show_help_page(con, qv::spot_help_page()); });
}
