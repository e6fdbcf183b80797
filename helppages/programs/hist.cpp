// The help page of the data history, started as hist.exe.
#include "console/app.h"
#include "helppages/pages.h"

int main(int argc, char** argv) {
  return qv::run_program("hist", argc, argv,
                         [](qv::Console& con) { qv::show_help_page(con, qv::hist_help_page()); });
}
