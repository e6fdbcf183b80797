// The purchase and sale calculator program: title screens, the start screen,
// the buys and the sells as typed, and the result screen with the open
// position and the gross result.
#pragma once

namespace qv {
class Console;

// Runs the calculator until the trader leaves it. An arithmetic failure (a
// side whose contracts add up to 0, a result too large) or a console failure
// after the title screens shows a one-line message naming the cause and ends
// the program.
void run_pnl(Console& con);

}  // namespace qv
