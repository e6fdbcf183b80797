// The guide's screens row by row: the title page, the subscription page, the
// contents page and a few topic pages, the unframed P and S page, and the
// thank-you screen.
#include "guide/page_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/model/console.h"
#include "console/model/cp437.h"
#include "console/testing/headless.h"
#include "console/testing/test_support.h"
#include "guide/help_guide.h"

namespace qv {
namespace {

using test::bottom_edge;
using test::framed;
using test::plain_row;
using test::top_edge;

// The 77 characters from column 2 end at column 78, so column 79 stays blank before the right side
// of the frame.
std::string double_rule() { return framed({{2, cp437::repeat(cp437::kDHLine, 77)}}); }

// Runs the guide on `keys` until the script runs out (the screen then shows
// the page that waits for the next key).
void run_until_waiting(Headless& h) {
  // run gives false when the keys run out and true when the guide returns. A failed ASSERT leaves
  // only this helper, so the calling test still goes on to its row checks.
  ASSERT_FALSE(h.run([&] { run_help_guide(h.console()); }));
}

// Compares whole rows, blanks and frame sides included, and reports each one that differs. Rows
// not listed go unchecked.
void expect_rows(const Headless& h, const std::vector<std::pair<int, std::string>>& rows) {
  for (const auto& [r, text] : rows) EXPECT_EQ(h.row(r), text) << "row " << r;
}

// Looks at all 25 by 80 cells, blank ones too. ASSERT stops at the first wrong cell, since a wrong
// colour would otherwise be reported up to 2000 times.
void expect_colours(const Headless& h, int fg, int bg) {
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(h.cell(r, c).fg, fg) << r << "," << c;
      ASSERT_EQ(h.cell(r, c).bg, bg) << r << "," << c;
    }
  }
}

// The leading blanks belong to the page's own text, which is printed from column 2. Pages with
// different spacing between the two keys spell out their line instead of using this one.
const char* const kNavTopic = "                        <N>EXT PAGE  <P>REVIOUS PAGE";

// With no keys in the script, the run stops at the first wait, right after the title page is
// drawn.
TEST(GuideScreens, TitlePageShowsBannerAndTitleInWhiteOnBlue) {
  Headless h;
  run_until_waiting(h);
  std::vector<std::pair<int, std::string>> rows = {
      {1, top_edge()},
      {4, framed()},
      {12, framed()},
      {15, framed({{27, "C   U   R   R   E   N   C   Y"}})},
      {16, framed({{31, "T   R   A   D   E   R"}})},
      {17, framed()},
      {18, framed({{32, "H E L P   G U I D E"}})},
      {20, framed({{30, title_notice()}})},
      {22, framed({{34, "PRESS ANY KEY"}})},
      {25, bottom_edge()},
  };
  // The seven banner rows fill rows 5 to 11, so the empty rows 4 and 12 in the list above also
  // show that the banner does not spill over.
  for (int i = 0; i < 7; ++i) rows.emplace_back(5 + i, framed({{7, title_banner()[i]}}));
  expect_rows(h, rows);
  expect_colours(h, 15, 1);
  EXPECT_EQ(h.console().border(), 0);
}

TEST(GuideScreens, TitleTextsWithoutThePromptStandWhileTheGuidePrints) {
  Headless h;
  Console& con = h.console();
  // draw_title_texts neither clears nor sets colours, so the test prepares the screen itself. No
  // frame is drawn either, which is why the rows are compared with plain_row.
  con.set_colors(15, 1, 0);
  con.clear_screen();
  draw_title_texts(con, false);
  EXPECT_EQ(h.trimmed(22), "");
  EXPECT_EQ(h.row(18), plain_row({{32, "H E L P   G U I D E"}}));
  EXPECT_EQ(h.row(5), plain_row({{7, title_banner()[0]}}));
}

TEST(GuideScreens, SubscriptionPageShowsItsHeadingAndPrompt) {
  // One key answers the title page; which key it is makes no difference.
  Headless h("T");
  run_until_waiting(h);
  expect_rows(h, {
                     {1, top_edge()},
                     {2, framed()},
                     {13, framed()},
                     {14, framed({{6, "                  Please send subscription fee to:"}})},
                     {15, framed()},
                     {21, framed()},
                     {22, framed({{8, "                         PRESS ANY KEY"}})},
                     {25, bottom_edge()},
                 });
  // Row strings count from 0, so positions 1 and 2 are columns 2 and 3, and position 3 in the next
  // loop is column 4.
  for (int r = 3; r <= 12; ++r) EXPECT_EQ(h.row(r).substr(1, 2), "  ") << "text from column 4";
  for (int r = 3; r <= 12; ++r) EXPECT_NE(h.row(r)[3], ' ') << "row " << r;
}

TEST(GuideScreens, ContentsPageRowByRow) {
  // T passes the title page and S the subscription page, so the run waits on the contents page.
  // The later tests add one N for each page beyond it.
  Headless h("TS");
  run_until_waiting(h);
  expect_rows(h,
              {
                  {1, top_edge()},
                  {2, framed({{31, "QUOVANT HELP GUIDE"}})},
                  {3, double_rule()},
                  {4, framed()},
                  {5, framed({{2, "                                   FORMULAS"}})},
                  {6, framed()},
                  {7, framed({{2, "                      DAILY INFORMATION (O/H/L/C/V/OP.INT)"}})},
                  {9, framed({{2, "                        SUPPORT and RESISTANCE  NUMBERS "}})},
                  {11, framed({{2, "                                     R.S.I."}})},
                  {13, framed({{2, "                                MOVING AVERAGES"}})},
                  {15, framed({{2, "                         FIBONACCI SUPPORT/RESISTANCE"}})},
                  {17, framed({{2, "                                 SPOT CONVERTER"}})},
                  {19, framed({{2, "                                  DATA HISTORY"}})},
                  {21, framed({{2, "                                     P and S"}})},
                  {22, framed()},
                  {23, framed({{2, "                           <N>EXT PAGE  <P>REVIOUS PAGE"}})},
                  {24, framed()},
                  {25, bottom_edge()},
              });
}

TEST(GuideScreens, GettingStartedHasItsTitleAtColumnSevenAndEndsWithGoodLuck) {
  Headless h("TSN");
  run_until_waiting(h);
  expect_rows(h, {
                     {2, framed({{7, "                         GETTING STARTED"}})},
                     {3, double_rule()},
                     {21, framed({{4, "                      Good luck and happy trading!!!!"}})},
                     {22, framed()},
                     {23, framed({{2, "                        <N>EXT PAGE <P>REVIOUS PAGE"}})},
                 });
  // Each row from 4 to 20 must hold text beginning exactly at column 4; a blank row in between
  // would fail.
  for (int r = 4; r <= 20; ++r) EXPECT_NE(h.row(r)[3], ' ') << "row " << r << " starts at column 4";
}

TEST(GuideScreens, FirstDataEntryPageShowsTheCurrencyTable) {
  Headless h("TSNN");
  run_until_waiting(h);
  expect_rows(h, {
                     {2, framed({{34, "DATA ENTRY"}})},
                     {8, framed()},
                     {9, framed()},
                     {10, framed({{25, "CURRENCY     FILE NAME   EXAMPLE"}})},
                     {11, framed({{25, "========     =========   ======="}})},
                     {12, framed()},
                     {13, framed({{25, " D-MARK       DM.ASC      .6544"}})},
                     {14, framed({{25, " SWISS        SF.ASC      .7577"}})},
                     {15, framed({{25, "  YEN         JY.ASC      .7388"}})},
                     {16, framed({{25, "STERLING      BP.ASC     1.8988"}})},
                     {17, framed({{25, " CANADA       CD.ASC      .8123"}})},
                     {18, framed({{25, " AUSSIE       AD.ASC      .7433 "}})},
                     {22, framed({{2, kNavTopic}})},
                 });
}

TEST(GuideScreens, ThirdDataEntryPageShowsTheMessageNumbers) {
  // The four Ns lead through getting started and the first two data entry pages to the third. N is
  // needed on the second one, as any key but N and P skips the third.
  Headless h("TSNNNN");
  run_until_waiting(h);
  expect_rows(h, {
                     {14, framed()},
                     {15, framed({{3, "                     O/H/L/C/CHG          VOL./OP.INT."}})},
                     {16, framed({{3, "              D MARK     345                   346"}})},
                     {17, framed({{3, "              SWISS      349                   350"}})},
                     {18, framed({{3, "               YEN       347                   348"}})},
                     {19, framed({{3, "              CANADA     343                   344"}})},
                     {20, framed({{3, "             STERLING    341                   342"}})},
                     {21, framed({{3, "              AUSSIE     355                   356"}})},
                     {22, framed()},
                     {23, framed({{2, "                        <N>EXT PAGE   <P>REVIUOS PAGE "}})},
                 });
  // Looks for this part anywhere in row 13, so neither its column nor the words before it are
  // checked.
  EXPECT_NE(h.row(13).find("list of message numbers that you will need to know. "),
            std::string::npos);
}

TEST(GuideScreens, FirstMiscellaneousPageShowsItsThreeSections) {
  // Ten Ns from the contents, which counts as 0, reach Miscellaneous1 at index 10 of the page
  // order.
  Headless h("TS" + std::string(10, 'N'));
  run_until_waiting(h);
  expect_rows(h, {
                     {2, framed({{34, "MISCELLANEOUS"}})},
                     {5, framed({{30, "CONTRACT HIGH AND LOW"}})},
                     {11, framed({{33, "CHART POINTS"}})},
                     {16, framed({{35, "DOS SHELL"}})},
                     {22, framed({{2, kNavTopic}})},
                 });
}

TEST(GuideScreens, ProfitAndSalePageHasNoFrameAndSetsItsOwnColours) {
  Headless h;  // colours as a program starts: 7 on 0
  // Drawn directly rather than by leafing there, because the title page would already have set
  // white on blue. Starting from 7 on 0, the colours found below must come from draw_page's
  // unframed branch.
  draw_page(h.console(), guide_page(Place::ProfitAndSale));
  const std::string blank(80, ' ');
  expect_rows(h, {
                     {1, blank},
                     {2, plain_row({{36, "P AND S"}})},
                     {3, plain_row({{2, cp437::repeat(cp437::kDHLine, 77)}})},
                     {8, blank},
                     {22, plain_row({{2, kNavTopic}})},
                     {24, blank},
                     {25, blank},
                 });
  // Position 2 is column 3, so these rows start one column further left than the column 4 text of
  // the framed pages tested above.
  for (int r = 9; r <= 14; ++r) {
    EXPECT_EQ(h.row(r).substr(0, 2), "  ") << "row " << r;
    EXPECT_NE(h.row(r)[2], ' ') << "row " << r << " starts at column 3";
  }
  // Cells without text count as well, so the page has to clear the screen again after choosing its
  // colours, not only before.
  expect_colours(h, 15, 1);
  EXPECT_EQ(h.console().border(), 0);
}

TEST(GuideScreens, DisclaimerOffersExitAndPrintOut) {
  // Fourteen Ns reach the last page. Its navigation line offers no N, in step with the graph,
  // where N only shows this page again.
  Headless h("TS" + std::string(14, 'N'));
  run_until_waiting(h);
  expect_rows(h,
              {
                  {2, framed({{35, "DISCLAIMER"}})},
                  {21, framed({{2, "                       <P>REVIOUS PAGE <E>XIT PRINT <O>UT"}})},
              });
}

TEST(GuideScreens, LeavingShowsTheThanksAndEndsTheProgram) {
  // The small e also covers the upper-casing of keys, since next_place knows only 'E'. The guide
  // returns here, so run must give true and run_until_waiting would not fit.
  Headless h("TS" + std::string(14, 'N') + "e");
  EXPECT_TRUE(h.run([&] { run_help_guide(h.console()); }));
  for (int r = 1; r <= 25; ++r) {
    if (r == 12) {
      EXPECT_EQ(h.row(r), plain_row({{26, "WE THANK YOU FOR SUBSCRIBING!!!!"}}));
    } else {
      EXPECT_EQ(h.trimmed(r), "") << "row " << r;
    }
  }
  // Any pause above zero passes, so the length of the pause in show_thanks can change without
  // touching this test.
  EXPECT_GT(h.terminal.paused_ms, 0);
  // Printing the guide also ends the program; the empty printer shows that E took the other way
  // out.
  EXPECT_TRUE(h.printer.lines.empty());
}

}  // namespace
}  // namespace qv
