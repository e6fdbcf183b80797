// The help page of the spot converter, started as SPOT.EXE.
#include "console/app.h"
#include "helppages/pages.h"

int main(int argc, char** argv) {
  return qv::run_program("spot", argc, argv,
                         [](qv::Console& con) { qv::show_help_page(con, qv::spot_help_page()); });
}
