// The help page of the Fibonacci screen, started as FIB.EXE.
#include "console/platform/app.h"
#include "helppages/pages.h"

constexpr qv::ProgramUsage kUsage = qv::menu_help_usage("fib");

int main(int argc, char** argv) {
  return qv::run_program(kUsage, argc, argv,
                         [](qv::Console& con) { qv::show_help_page(con, qv::fib_help_page()); });
}
