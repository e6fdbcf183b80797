// The double-line screen frame drawn right after clearing on nearly every screen.
#pragma once

#include <string_view>

namespace qv {
class Console;

// Draws the box with the current colours: corners, sides and edges, the
// bottom row printed without scrolling. Leaves the cursor where the last
// character went; callers locate again before printing.
void draw_frame(Console& con, int left, int right, int top, int bottom);

// The whole-screen frame used by nearly every screen: 1, 80, 1, 25.
void draw_full_frame(Console& con);

// The start of every menu screen: clear, bright white on blue (border 0),
// clear again, and the whole-screen frame.
void open_menu_screen(Console& con);

// A title at (row, col) with a rule of character 196 of the same length on
// the row below it.
void print_underlined(Console& con, int row, int col, std::string_view title);

}  // namespace qv
