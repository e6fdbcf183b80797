// The help page of the Fibonacci screen, started as FIB.EXE.
#include "console/app.h"
#include "helppages/pages.h"

int main() {
  return qv::run_program("fib", [](qv::Console& con) {
    qv::show_help_page(con, qv::fib_help_page());
  });
}
