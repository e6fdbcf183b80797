// The guide's screens as the trader moves through them: the title page, the
// subscription page, the contents page and a few topic pages, the unframed
// P and S page, and the thank-you screen.
#include "guide/page_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "console/model/console.h"
#include "console/testing/golden.h"
#include "console/testing/headless.h"
#include "console/testing/test_support.h"
#include "guide/help_guide.h"

namespace qv {
namespace {

using test::plain_row;

// Runs the guide on `keys` until the script runs out (the screen then shows
// the page that waits for the next key).
void run_until_waiting(Headless& h) {
  // run() gives true only if the guide itself returns, so false means it stopped at a key wait
  // with the script used up. A failed ASSERT leaves just this helper; the calling test carries on.
  ASSERT_FALSE(h.run([&] { run_help_guide(h.console()); }));
}

// Blank cells count too, so a clear done in the wrong colours shows up. ASSERT stops at the first
// differing cell instead of reporting up to 2000.
void expect_colours(const Headless& h, int fg, int bg) {
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(h.cell(r, c).fg, fg) << r << "," << c;
      ASSERT_EQ(h.cell(r, c).bg, bg) << r << "," << c;
    }
  }
}

TEST(GuideScreens, TitlePageShowsBannerAndTitleInWhiteOnBlue) {
  Headless h;
  run_until_waiting(h);
  test::expect_golden_screen(h, "guide_title");
  expect_colours(h, 15, 1);
  EXPECT_EQ(h.console().border(), 0);
}

TEST(GuideScreens, TitleTextsWithoutThePromptStandWhileTheGuidePrints) {
  Headless h;
  Console& con = h.console();
  // draw_title_texts neither clears nor sets colours, so the test prepares the screen itself. No
  // frame is drawn either, which is why whole rows can be compared with plain_row.
  con.set_colors(15, 1, 0);
  con.clear_screen();
  draw_title_texts(con, false);
  EXPECT_EQ(h.trimmed(22), "");
  EXPECT_EQ(h.row(18), plain_row({{32, "H E L P   G U I D E"}}));
  EXPECT_EQ(h.row(5), plain_row({{7, title_banner()[0]}}));
}

TEST(GuideScreens, SubscriptionPageShowsItsHeadingAndPrompt) {
  Headless h("T");
  run_until_waiting(h);
  test::expect_golden_screen(h, "guide_subscription");
  // String indexes run one behind screen columns: substr(1, 2) is columns 2 and 3, and index 3 is
  // column 4.
  for (int r = 3; r <= 12; ++r) EXPECT_EQ(h.row(r).substr(1, 2), "  ") << "text from column 4";
  for (int r = 3; r <= 12; ++r) EXPECT_NE(h.row(r)[3], ' ') << "row " << r;
}

TEST(GuideScreens, ContentsPageRowByRow) {
  // T and S are arbitrary keys that dismiss the title and subscription pages; page keys count only
  // from the third key on.
  Headless h("TS");
  run_until_waiting(h);
  test::expect_golden_screen(h, "guide_contents");
}

TEST(GuideScreens, GettingStartedHasItsTitleAtColumnSevenAndEndsWithGoodLuck) {
  Headless h("TSN");
  run_until_waiting(h);
  test::expect_golden_screen(h, "guide_getting_started");
  for (int r = 4; r <= 20; ++r) EXPECT_NE(h.row(r)[3], ' ') << "row " << r << " starts at column 4";
}

TEST(GuideScreens, FirstDataEntryPageShowsTheCurrencyTable) {
  Headless h("TSNN");
  run_until_waiting(h);
  test::expect_golden_screen(h, "guide_data_entry_1");
}

TEST(GuideScreens, ThirdDataEntryPageShowsTheMessageNumbers) {
  Headless h("TSNNNN");
  run_until_waiting(h);
  test::expect_golden_screen(h, "guide_data_entry_3");
  EXPECT_NE(h.row(13).find("list of message numbers that you will need to know. "),
            std::string::npos);
}

TEST(GuideScreens, FirstMiscellaneousPageShowsItsThreeSections) {
  // Contents is page 0 in page order, so ten N's pass getting started (1), data entry (2 to 4) and
  // the spot converter (9) to reach page 10.
  Headless h("TS" + std::string(10, 'N'));
  run_until_waiting(h);
  test::expect_golden_screen(h, "guide_miscellaneous_1");
}

TEST(GuideScreens, ProfitAndSalePageHasNoFrameAndSetsItsOwnColours) {
  // Drawn directly, because leafing here would inherit white on blue from the title page and hide
  // a missing colour setup.
  Headless h;  // colours as a program starts: 7 on 0
  draw_page(h.console(), guide_page(Place::ProfitAndSale));
  test::expect_golden_screen(h, "guide_p_and_s");
  // A frame would put its side in column 1, so two leading blanks also show that there is none.
  for (int r = 9; r <= 14; ++r) {
    EXPECT_EQ(h.row(r).substr(0, 2), "  ") << "row " << r;
    EXPECT_NE(h.row(r)[2], ' ') << "row " << r << " starts at column 3";
  }
  expect_colours(h, 15, 1);
  EXPECT_EQ(h.console().border(), 0);
}

TEST(GuideScreens, DisclaimerOffersExitAndPrintOut) {
  Headless h("TS" + std::string(14, 'N'));
  run_until_waiting(h);
  test::expect_golden_screen(h, "guide_disclaimer");
}

TEST(GuideScreens, LeavingShowsTheThanksAndEndsTheProgram) {
  Headless h("TS" + std::string(14, 'N') + "e");
  EXPECT_TRUE(h.run([&] { run_help_guide(h.console()); }));
  // Rows 1 and 25 are included, so a leftover frame edge would fail as well.
  for (int r = 1; r <= 25; ++r) {
    if (r == 12) {
      EXPECT_EQ(h.row(r), plain_row({{26, "WE THANK YOU FOR SUBSCRIBING!!!!"}}));
    } else {
      EXPECT_EQ(h.trimmed(r), "") << "row " << r;
    }
  }
  EXPECT_GT(h.terminal.paused_ms, 0);
  // Leaving and printing both make the guide return; the empty printer tells them apart.
  EXPECT_TRUE(h.printer.lines.empty());
}

}  // namespace
}  // namespace qv
