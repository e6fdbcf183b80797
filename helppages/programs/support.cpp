// The help page of the daily support and resistance screen, started as
// Support.EXE.
#include "console/platform/app.h"
#include "helppages/pages.h"

constexpr qv::ProgramUsage kUsage = qv::menu_help_usage("support");

int main(int argc, char** argv) {
  return qv::run_program(kUsage, argc, argv, [](qv::Console& con) {
    qv::show_help_page(con, qv::support_help_page());
  });
}
