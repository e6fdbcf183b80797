// The help page of data entry, started as DATA.EXE.
#include "console/app.h"
#include "helppages/pages.h"

int main() {
  return qv::run_program("data", [](qv::Console& con) {
    qv::show_help_page(con, qv::data_help_page());
  });
}
