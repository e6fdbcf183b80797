// QVGUIDE: the paged, printable help guide to the whole system.
#include "console/app.h"
#include "guide/help_guide.h"

int main(int argc, char** argv) {
  return qv::run_program("qvguide", argc, argv, [](qv::Console& con) { qv::run_help_guide(con); });
}
