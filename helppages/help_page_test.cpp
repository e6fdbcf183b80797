// Tests of the one-page help programs: the QVPNLH and RSI pages row by row
// inside their frame one short of the screen (row 25 and column 80 blank),
// the exit key and the redraw on any other key, and the layout of every page
// the menus start by name.
#include "helppages/help_page.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "console/model/console.h"
#include "console/model/cp437.h"
#include "console/testing/golden.h"
#include "console/testing/headless.h"
#include "console/testing/test_support.h"
#include "helppages/pages.h"

namespace qv {
namespace {

using cp437::kDHLine;
using cp437::kDVLine;
using cp437::repeat;

const std::string kExitLine = "                                   <E>XIT ";

// A row of a frame with nothing inside it yet, to the screen's right edge.
std::string framed_row(const PageFrame& f = kWholeScreenFrame) {
  return kDVLine + std::string(static_cast<std::size_t>(f.right - f.left - 1), ' ') + kDVLine +
         std::string(static_cast<std::size_t>(80 - f.right), ' ');
}

// The top or the bottom row of a frame, to the screen's right edge.
std::string edge_row(const PageFrame& f, char left_corner, char right_corner) {
  return left_corner + repeat(kDHLine, f.right - f.left - 1) + right_corner +
         std::string(static_cast<std::size_t>(80 - f.right), ' ');
}

struct ProgramPage {
  const char* name;
  const HelpPage& (*page)();
  const char* title;
  int title_col;
  int first_text_row;
  int last_text_row;
  std::size_t longest_line;
};

const ProgramPage kProgramPages[] = {
    // QVPNLH: three blanks at row 8, then six lines at rows 9 to 14.
    {"QVPNLH", pnl_help_page, "P AND S", 36, 9, 14, 76},
    {"RSI", rsi_help_page, "R.S.I.", 37, 8, 12, 75},
};

TEST(ProgramHelpPage, ShowsTheFrameTitleRuleTextAndExitLineRowByRow) {
  for (const auto& p : kProgramPages) {
    SCOPED_TRACE(p.name);
    Headless h;
    EXPECT_FALSE(h.run([&] { show_help_page(h.console(), p.page()); }));

    // The frame one short of the screen: corners at rows 1 and 24 in columns
    // 1 and 79, the rule of 77 from column 2; row 25 and column 80 blank.
    const PageFrame& f = kOneShortFrame;
    EXPECT_EQ(h.row(1), edge_row(f, cp437::kDTopLeft, cp437::kDTopRight));
    EXPECT_EQ(h.row(2), test::put_text(framed_row(f), p.title_col, p.title));
    EXPECT_EQ(h.row(3), kDVLine + repeat(kDHLine, 77) + kDVLine + " ");
    for (int r = 4; r <= 23; ++r) {
      SCOPED_TRACE("row " + std::to_string(r));
      const std::string row = h.row(r);
      EXPECT_EQ(row[0], kDVLine);
      EXPECT_EQ(row[78], kDVLine);
      if (r == 20) {
        EXPECT_EQ(row, test::put_text(framed_row(f), 2, kExitLine));
      } else if (r >= p.first_text_row && r <= p.last_text_row) {
        EXPECT_EQ(row[1], ' ');  // the text starts at column 3
        EXPECT_NE(row[2], ' ');
        const std::size_t end = row.find_last_not_of(' ', 77);
        EXPECT_LE(end - 2 + 1, p.longest_line);
      } else {
        EXPECT_EQ(row, framed_row(f));
      }
    }
    EXPECT_EQ(h.row(24), edge_row(f, cp437::kDBottomLeft, cp437::kDBottomRight));
    EXPECT_EQ(h.row(25), std::string(80, ' '));
    for (int r = 1; r <= 25; ++r) {
      EXPECT_EQ(h.cell(r, 80).ch, ' ') << "row " << r;
      EXPECT_EQ(h.cell(r, 80).fg, 15);
      EXPECT_EQ(h.cell(r, 80).bg, 1);
    }
    EXPECT_EQ(h.cell(12, 40).fg, 15);
    EXPECT_EQ(h.cell(12, 40).bg, 1);
    EXPECT_EQ(h.console().border(), 0);
  }
}

TEST(ProgramHelpPage, PnlPageStartsWithThreeBlanksAtRow8) {
  const HelpPage& page = pnl_help_page();
  ASSERT_FALSE(page.lines.empty());
  EXPECT_EQ(page.lines[0].row, 8);
  EXPECT_EQ(page.lines[0].col, 3);
  EXPECT_EQ(std::string(page.lines[0].text), "   ");
}

// A terminal that notes the screen's version each time it is shown, so that a
// drawing made afresh can be told from a page left standing.
class VersionRecorder : public ScriptedTerminal {
 public:
  void present(const Screen& s, int) override { versions.push_back(s.version()); }
  std::vector<std::uint64_t> versions;
};

struct KeyCase {
  std::string keys;
  bool ends;
  std::size_t drawings;  // times the page was drawn before the last key read
};

TEST(ProgramHelpPage, EEndsThePageAndAnyOtherKeyDrawsItAgain) {
  static const KeyCase cases[] = {
      {"E", true, 1},     {"e", true, 1},
      {"N", false, 2},    {"\r", false, 2},
      {"X0\re", true, 4}, {std::string("\0H", 2) + "E", true, 3},  // an arrow key is two keys
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    Headless h;
    VersionRecorder term;
    Console con(Platform{term, h.printer, h.launcher, h.dir()});
    term.keys = to_keys(c.keys);
    bool ended = false;
    try {
      show_help_page(con, rsi_help_page());
      ended = true;
    } catch (const ScriptExhausted&) {
    }
    EXPECT_EQ(ended, c.ends);
    EXPECT_TRUE(term.keys.empty());
    ASSERT_EQ(term.versions.size(), c.drawings);
    for (std::size_t i = 1; i < term.versions.size(); ++i) {
      EXPECT_GT(term.versions[i], term.versions[i - 1]) << "drawing " << i;
    }
    EXPECT_EQ(con.screen().row_text(2), test::put_text(framed_row(kOneShortFrame), 37, "R.S.I."));
  }
}

struct NamedPage {
  const char* name;
  const HelpPage& (*page)();
  PageFrame frame;
};

// QVPNLH and RSI draw their frame one short of the screen; the pages the
// menus start by name stand in the whole-screen frame of every other screen.
const NamedPage kAllPages[] = {
    {"QVPNLH", pnl_help_page, kOneShortFrame},         {"RSI", rsi_help_page, kOneShortFrame},
    {"DATA", data_help_page, kWholeScreenFrame},       {"MISC", misc_help_page, kWholeScreenFrame},
    {"Support", support_help_page, kWholeScreenFrame}, {"FIB", fib_help_page, kWholeScreenFrame},
    {"SPOT", spot_help_page, kWholeScreenFrame},       {"MOVE", move_help_page, kWholeScreenFrame},
    {"hist", hist_help_page, kWholeScreenFrame},
};

// Every help program's page, whole, against its golden file
// (tests/golden/help_NAME.txt): the 80 x 25 frame, the title and rule, the
// text and the exit line.
TEST(HelpPages, EveryPageDrawsAsItsGoldenScreen) {
  for (const auto& named : kAllPages) {
    SCOPED_TRACE(named.name);
    Headless h;
    EXPECT_FALSE(h.run([&] { show_help_page(h.console(), named.page()); }));
    std::string name = named.name;
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    test::expect_golden_screen(h, "help_" + name);
  }
}

TEST(HelpPages, EveryTextStaysInsideTheFrameAndOffTheExitLine) {
  for (const auto& named : kAllPages) {
    SCOPED_TRACE(named.name);
    const HelpPage& page = named.page();
    const std::string title = page.title.text;
    EXPECT_FALSE(title.empty());
    EXPECT_EQ(page.title.row, kPageTitleRow);
    EXPECT_GE(page.title.col, 2);
    EXPECT_LE(page.title.col + static_cast<int>(title.size()) - 1, 78);
    ASSERT_FALSE(page.lines.empty());
    int previous_row = kPageRuleRow;
    for (const PageLine& line : page.lines) {
      const std::string text = line.text;
      SCOPED_TRACE(text);
      EXPECT_GT(line.row, previous_row);  // one text per row, top to bottom
      EXPECT_LT(line.row, kPageExitRow);
      EXPECT_GE(line.col, 2);
      EXPECT_LE(line.col + static_cast<int>(text.size()) - 1, 78);
      previous_row = line.row;
    }
  }
}

TEST(HelpPages, EveryPageIsDrawnInTheSameFrameWithItsExitLine) {
  for (const auto& named : kAllPages) {
    SCOPED_TRACE(named.name);
    Headless h("e");
    EXPECT_TRUE(h.run([&] { show_help_page(h.console(), named.page()); }));
    const PageFrame& f = named.frame;
    EXPECT_EQ(named.page().frame.right, f.right);
    EXPECT_EQ(named.page().frame.bottom, f.bottom);
    EXPECT_EQ(h.row(3), kDVLine + repeat(kDHLine, f.right - 2) + kDVLine +
                            std::string(static_cast<std::size_t>(80 - f.right), ' '));
    EXPECT_EQ(h.row(20), test::put_text(framed_row(f), 2, kExitLine));
    EXPECT_EQ(h.row(f.bottom), edge_row(f, cp437::kDBottomLeft, cp437::kDBottomRight));
    if (f.bottom < 25) {
      EXPECT_EQ(h.row(25), std::string(80, ' '));
    }
    const HelpPage& page = named.page();
    const std::string title = page.title.text;
    const auto title_at = static_cast<std::size_t>(page.title.col - 1);
    EXPECT_EQ(h.row(page.title.row).substr(title_at, title.size()), title);
    for (const PageLine& line : page.lines) {
      const std::string text = line.text;
      EXPECT_EQ(h.row(line.row).substr(static_cast<std::size_t>(line.col - 1), text.size()), text);
    }
  }
}

}  // namespace
}  // namespace qv
