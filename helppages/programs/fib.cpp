// The help page of the Fibonacci screen, started as FIB.EXE.
#include "console/app.h"
#include "helppages/pages.h"

int main(int argc, char** argv) {
  return qv::run_program("fib", argc, argv,
                         [](qv::Console& con) { qv::show_help_page(con, qv::fib_help_page()); });
}
