// One page of help shown by a small program of its own: its frame, a title
// over a double rule from side to side, the page text, and the exit line.
// The page stays until E is pressed; any other key draws it again.
#pragma once

#include <span>

#include "console/platform/program_options.h"
#include "helptext/shared_pages.h"

namespace qv {
class Console;

// Where a page's frame stands: left and right column, top and bottom row.
struct PageFrame {
  int left, right, top, bottom;
};
// The whole screen, as every other screen is framed.
inline constexpr PageFrame kWholeScreenFrame{1, 80, 1, 25};
// One column and one row short of the screen, as QVPNLH and RSI draw it:
// column 80 and row 25 stay blank.
inline constexpr PageFrame kOneShortFrame{1, 79, 1, 24};

inline constexpr int kPageTitleRow = 2;
inline constexpr int kPageRuleRow = 3;
inline constexpr int kPageExitRow = 20;

// A page: its title (at row 2) and its texts, each at its row and column.
// PageLine is the help guide's, so that the pages the guide shares with the
// one-page programs are one copy.
struct HelpPage {
  PageLine title;
  std::span<const PageLine> lines;
  PageFrame frame = kWholeScreenFrame;
};

// Shows the page until the user presses E (or e).
void show_help_page(Console& con, const HelpPage& page);

// What the help page program `name`, started by name from QVMAIN's menus,
// says of itself in its --help.
constexpr ProgramUsage menu_help_usage(const char* name) {
  return {name, "A one-page QUOVANT help screen, started by name from QVMAIN's menus.\n", "qvmain"};
}

}  // namespace qv
