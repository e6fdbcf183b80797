// QVPNLH, the help page of the purchase and sale calculator.
#include "console/platform/app.h"
#include "helppages/pages.h"

constexpr qv::ProgramUsage kUsage{
    "qvpnlh", "QVPNLH, the one-page help of the purchase and sale calculator.\n", "qvpnlh"};

int main(int argc, char** argv) {
  return qv::run_program(kUsage, argc, argv,
                         [](qv::Console& con) { qv::show_help_page(con, qv::pnl_help_page()); });
}
