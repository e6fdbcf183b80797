// The help page of the daily support and resistance screen, started as
// Support.EXE.
#include "console/app.h"
#include "helppages/pages.h"

int main() {
  return qv::run_program("support", [](qv::Console& con) {
    qv::show_help_page(con, qv::support_help_page());
  });
}
