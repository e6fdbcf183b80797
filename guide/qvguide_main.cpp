// QVGUIDE: the paged, printable help guide to the whole system.
#include "console/platform/app.h"
#include "guide/help_guide.h"

constexpr qv::ProgramUsage kUsage{
    "qvguide", "QVGUIDE, the paged, printable QUOVANT help guide (main-menu choice 15).\n",
    "qvguide"};

int main(int argc, char** argv) {
  return qv::run_program(kUsage, argc, argv, [](qv::Console& con) { qv::run_help_guide(con); });
}
