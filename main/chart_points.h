// Chart points: a market's name with up to four resistance and four support
// levels read off a chart, typed in and printed at once as a short sheet.
#pragma once

namespace qv {
class Console;

// Runs the chart points screens from main-menu choice 14 and returns when
// the flow goes back to the main menu (after a printed sheet, or "M").
void run_chart_points(Console& con);

}  // namespace qv
