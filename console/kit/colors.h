// The colours of the screens by their role: every menu and screen, the DOS
// shell's screen, and what the main program leaves behind.
#pragma once

namespace qv {
class Console;

// A foreground, background and border colour set together.
struct ColorRole {
  int fg;
  int bg;
  int border;
};

// Bright white on blue: every menu and screen.
inline constexpr ColorRole kScreenColors{15, 1, 0};
// Bright white on black: the screen the DOS shell runs on, and the cleared
// screen QVPNL ends on when the user wants no more calculations.
inline constexpr ColorRole kShellColors{15, 0, 0};
// White on black: what the main program leaves behind when it ends.
inline constexpr ColorRole kLeavingColors{7, 0, 0};

void use_colors(Console& con, const ColorRole& role);

}  // namespace qv
