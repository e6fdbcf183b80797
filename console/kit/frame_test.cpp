// The screen frame: corners, sides and edges for the frames the programs
// draw, the bottom row without scrolling, and titles printed over the edges.
#include "console/kit/frame.h"

#include <gtest/gtest.h>

#include "console/model/console.h"
#include "console/testing/headless.h"

namespace qv {
namespace {

// Checks the frame functions by drawing on a Headless console and comparing its rows, cells and
// cursor with the expected characters. The first test walks a table of frame sizes, each drawn on
// a console of its own. The others look at the whole-screen frame, a frame one column and one row
// smaller, and a title printed over the top edge.
struct FrameCase {
  int left, right, top, bottom;
  std::vector<std::string> rows;  // the rows from `top`, trimmed
};

TEST(Frame, DrawsCornersSidesAndEdges) {
  const std::string e78(78, '\xCD'), e77(77, '\xCD');
  const std::string side80 = "\xBA" + std::string(78, ' ') + "\xBA";
  const std::string side79 = "\xBA" + std::string(77, ' ') + "\xBA";
  // The two large frames list just their top row and first side row; the two small ones list every
  // row down to the bottom edge.
  const FrameCase cases[] = {
      {1, 80, 1, 25, {"\xC9" + e78 + "\xBB", side80}},
      {1, 79, 1, 24, {"\xC9" + e77 + "\xBB", side79}},
      {3, 6, 2, 3, {"  \xC9\xCD\xCD\xBB", "  \xC8\xCD\xCD\xBC"}},  // adjacent rows: no sides
      {3, 4, 2, 4, {"  \xC9\xBB", "  \xBA\xBA", "  \xC8\xBC"}},    // adjacent columns: empty edges
  };
  for (const FrameCase& c : cases) {
    Headless h;
    h.console().clear_screen();
    draw_frame(h.console(), c.left, c.right, c.top, c.bottom);
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(h.trimmed(c.top + static_cast<int>(i)), c.rows[i]) << c.right << " row " << i;
    }
  }
}

TEST(Frame, TheWholeScreenFrameLeavesRowTwentyFiveUnscrolled) {
  Headless h;
  Console& con = h.console();
  con.set_colors(15, 1, 0);
  con.clear_screen();
  draw_full_frame(con);
  EXPECT_EQ(h.row(1), "\xC9" + std::string(78, '\xCD') + "\xBB");
  for (int r = 2; r <= 24; ++r) EXPECT_EQ(h.row(r), "\xBA" + std::string(78, ' ') + "\xBA");
  EXPECT_EQ(h.row(25), "\xC8" + std::string(78, '\xCD') + "\xBC");
  EXPECT_EQ(con.screen().row(), 25);
  // The bottom edge is printed last, over columns 2 to 79 with Stay, so the cursor comes to rest
  // on the corner at column 80.
  EXPECT_EQ(con.screen().col(), 80);
  EXPECT_EQ(h.cell(25, 80).fg, 15);
  EXPECT_EQ(h.cell(13, 1).bg, 1);
}

TEST(Frame, AFrameShortOfTheScreenLeavesColumnEightyAndRowTwentyFiveBlank) {
  Headless h;
  draw_frame(h.console(), 1, 79, 1, 24);
  EXPECT_EQ(h.row(25), std::string(80, ' '));
  // Row strings count from 0, so index 79 is column 80.
  for (int r = 1; r <= 24; ++r) EXPECT_EQ(h.row(r)[79], ' ');
  EXPECT_EQ(h.row(24), "\xC8" + std::string(77, '\xCD') + "\xBC ");
}

TEST(Frame, ATitleOverTheTopEdgeReplacesOnlyItsColumns) {
  Headless h;
  draw_full_frame(h.console());
  h.console().locate(1, 37);
  h.console().print_text(" MENU ");
  // Index 34 is column 35: two edge characters, the six of the title in columns 37 to 42, then two
  // more of the edge.
  EXPECT_EQ(h.row(1).substr(34, 10), "\xCD\xCD MENU \xCD\xCD");
}

}  // namespace
}  // namespace qv
