// The double-line screen frame drawn right after clearing on nearly every screen.
#pragma once

namespace qv {
class Console;

// Draws the box with the current colours: corners, sides and edges, the
// bottom row printed without scrolling. Leaves the cursor where the last
// character went; callers locate again before printing.
void draw_frame(Console& con, int left, int right, int top, int bottom);

// The whole-screen frame used by nearly every screen: 1, 80, 1, 25.
void draw_full_frame(Console& con);

}  // namespace qv
