// RSI, the help page of the relative strength index screen.
#include "console/app.h"
#include "helppages/pages.h"

int main(int argc, char** argv) {
  return qv::run_program("rsi", argc, argv,
                         [](qv::Console& con) { qv::show_help_page(con, qv::rsi_help_page()); });
}
