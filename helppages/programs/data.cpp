// The help page of data entry, started as DATA.EXE.
#include "console/platform/app.h"
#include "helppages/pages.h"

constexpr qv::ProgramUsage kUsage = qv::menu_help_usage("data");

int main(int argc, char** argv) {
  return qv::run_program(kUsage, argc, argv,
                         [](qv::Console& con) { qv::show_help_page(con, qv::data_help_page()); });
}
