// QVPNL, the purchase and sale calculator program.
#include "console/app.h"
#include "pnl/pnl_flow.h"

int main() {
  return qv::run_program("qvpnl", [](qv::Console& con) { qv::run_pnl(con); });
}
