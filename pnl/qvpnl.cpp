// QVPNL, the purchase and sale calculator program.
#include "console/app.h"
#include "pnl/pnl_flow.h"

int main(int argc, char** argv) {
  return qv::run_program("qvpnl", argc, argv, [](qv::Console& con) { qv::run_pnl(con); });
}
