// The spot converter of the main program: a spot rate in units per dollar
// turned into its futures equivalent in dollars per unit, once or as a
// reference list kept in SPOT.ASC and printed from it.
#pragma once

#include <string>

namespace qv {
class Console;

// Shows the spot converter menu and runs its choices until the user goes
// back to the main menu (from the menu or from the menu after a result).
// A printer that is not ready, a SPOT.ASC that cannot be written or read
// back, or a list that reaches a spot price of 0 or below is shown as a
// one-line message with a key, and the menu after a result comes back.
// `commodity` is the name of the last single conversion, kept by the
// program from one visit to the next for "FOR A NEW CALCULATION".
void run_spot_converter(Console& con, std::string& commodity);

}  // namespace qv
