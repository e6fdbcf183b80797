// The weekly pivot screen of the daily support and resistance menu.
#pragma once

namespace qv {
class Console;

// Asks for the week's high, low and close and shows the pivot until a key.
void run_weekly_pivot(Console& con);

}  // namespace qv
