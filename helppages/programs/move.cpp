// The help page of moving averages, started as MOVE.EXE.
#include "console/app.h"
#include "helppages/pages.h"

int main(int argc, char** argv) {
  return qv::run_program("move", argc, argv,
                         [](qv::Console& con) { qv::show_help_page(con, qv::move_help_page()); });
}
