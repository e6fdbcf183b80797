// QVPNL, the purchase and sale calculator program.
#include "console/platform/app.h"
#include "pnl/pnl_flow.h"

constexpr qv::ProgramUsage kUsage{
    "qvpnl", "QVPNL, the QUOVANT purchase and sale calculator (main-menu choice 17).\n", "qvpnl"};

int main(int argc, char** argv) {
  return qv::run_program(kUsage, argc, argv, [](qv::Console& con) { qv::run_pnl(con); });
}
