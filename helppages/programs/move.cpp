// The help page of moving averages, started as MOVE.EXE.
#include "console/platform/app.h"
#include "helppages/pages.h"

constexpr qv::ProgramUsage kUsage = qv::menu_help_usage("move");

int main(int argc, char** argv) {
  return qv::run_program(kUsage, argc, argv,
                         [](qv::Console& con) { qv::show_help_page(con, qv::move_help_page()); });
}
