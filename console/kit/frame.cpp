// The double-line screen frame, drawn in the order that keeps row 25 from
// scrolling: corners, sides, then the edges.
#include "console/kit/frame.h"

#include "console/kit/colors.h"
#include "console/model/console.h"
#include "console/model/cp437.h"

namespace qv {

// Places every piece with its own locate, so it does not matter where the cursor stood before. The
// menu opening sets its colours ahead of the frame because the box is printed in whatever colours
// are in force.
void draw_frame(Console& con, int left, int right, int top, int bottom) {
  using namespace cp437;
  con.locate(top, left);
  con.print_text(std::string(1, kDTopLeft), Ending::Newline);
  con.locate(top, right);
  con.print_text(std::string(1, kDTopRight), Ending::Newline);
  con.locate(bottom, left);
  con.print_text(std::string(1, kDBottomLeft), Ending::Stay);
  con.locate(bottom, right);
  con.print_text(std::string(1, kDBottomRight), Ending::Stay);
  for (int r = top + 1; r <= bottom - 1; ++r) {
    con.locate(r, left);
    con.print_text(std::string(1, kDVLine), Ending::Stay);
    con.locate(r, right);
    con.print_text(std::string(1, kDVLine), Ending::Stay);
  }
  // Only the columns between the corners are filled: for 1 and 80 that is 80 - 1 - 1 = 78
  // characters, columns 2 to 79.
  const std::string edge = repeat(kDHLine, right - left - 1);
  con.locate(top, left + 1);
  con.print_text(edge, Ending::Newline);
  con.locate(bottom, left + 1);
  con.print_text(edge, Ending::Stay);
}

void draw_full_frame(Console& con) { draw_frame(con, 1, 80, 1, 25); }

void open_menu_screen(Console& con) {
  con.clear_screen();
  use_colors(con, kScreenColors);
  // Clearing again after the colour change gives the blank cells the new background too.
  con.clear_screen();
  draw_full_frame(con);
}

void print_underlined(Console& con, int row, int col, std::string_view title) {
  con.locate(row, col);
  con.print_text(title);
  con.locate(row + 1, col);
  // One rule character per byte of the title, so "A MENU" gets 6.
  con.print_text(cp437::repeat(cp437::kHLine, static_cast<int>(title.size())));
}

}  // namespace qv
