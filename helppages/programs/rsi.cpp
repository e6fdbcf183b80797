// RSI, the help page of the relative strength index screen.
#include "console/platform/app.h"
#include "helppages/pages.h"

constexpr qv::ProgramUsage kUsage{"rsi", "RSI, the one-page help of the relative strength index.\n",
                                  "rsi"};

int main(int argc, char** argv) {
  return qv::run_program(kUsage, argc, argv,
                         [](qv::Console& con) { qv::show_help_page(con, qv::rsi_help_page()); });
}
