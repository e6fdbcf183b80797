// The layout of the guide's texts: every page's whole screen as its golden
// file holds it, every line inside the frame, and the shared help texts
// within their lengths.
#include "guide/guide_pages.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "console/testing/golden.h"
#include "console/testing/headless.h"
#include "guide/page_screen.h"
#include "helptext/shared_pages.h"

namespace qv {
namespace {

using Positions = std::vector<std::pair<int, int>>;  // (row, col) of each text line

// Lines on every row from `first` to `last` at column `col`.
void add_rows(Positions& p, int col, int first, int last, int step = 1) {
  // Both ends count, so equal ends give one row: add_rows(want, 6, 14, 14) adds just (14, 6).
  for (int r = first; r <= last; r += step) p.emplace_back(r, col);
}

int length(const char* text) { return static_cast<int>(std::string(text).size()); }

// Inside the frame: columns 2 to 79, rows 2 to 24.
void expect_inside_frame(const PageLine& line, const std::string& where) {
  EXPECT_GE(line.row, 2) << where;
  EXPECT_LE(line.row, 24) << where;
  EXPECT_GE(line.col, 2) << where;
  // The last character stands at col + length - 1, because the first one takes up col itself. The
  // title prompt, thirteen characters at column 34, ends at 34 + 13 - 1 = 46.
  EXPECT_LE(line.col + length(line.text) - 1, 79) << where << ": \"" << line.text << "\"";
}

// Every page as the guide draws it: its whole screen against its golden file
// (tests/golden/guide_NAME.txt), in the guide's order of pages.
TEST(GuidePages, EveryPageDrawsAsItsGoldenScreen) {
  struct Named {
    Place place;
    const char* golden;
  };
  // The order of this table is part of the check: entry i must be entry i of guide_pages(), so a
  // new page goes in here at its place in page order.
  const Named pages[] = {
      {Place::Contents, "guide_contents"},
      {Place::GettingStarted, "guide_getting_started"},
      {Place::DataEntry1, "guide_data_entry_1"},
      {Place::DataEntry2, "guide_data_entry_2"},
      {Place::DataEntry3, "guide_data_entry_3"},
      {Place::MovingAverages, "guide_moving_averages"},
      {Place::RelativeStrength, "guide_rsi"},
      {Place::SupportResistance, "guide_support_resistance"},
      {Place::Fibonacci, "guide_fibonacci"},
      {Place::SpotConverter, "guide_spot_converter"},
      {Place::Miscellaneous1, "guide_miscellaneous_1"},
      {Place::ProfitAndSale, "guide_p_and_s"},
      {Place::Miscellaneous2, "guide_miscellaneous_2"},
      {Place::MoreSuggestions, "guide_more_suggestions"},
      {Place::Disclaimer, "guide_disclaimer"},
  };
  // The sizes must agree before the loop, which uses one index for both lists; ASSERT ends the
  // test here if they differ.
  ASSERT_EQ(guide_pages().size(), std::size(pages));
  for (std::size_t i = 0; i < std::size(pages); ++i) {
    SCOPED_TRACE(pages[i].golden);
    const GuidePage& page = guide_pages()[i];
    EXPECT_EQ(page.place, pages[i].place);
    // The addresses are compared, so guide_page() has to hand out the element of the page table
    // itself; an equal copy would fail.
    EXPECT_EQ(&guide_page(pages[i].place), &page);
    // A new console for each page keeps what one page drew from showing up in the next one's
    // golden screen.
    Headless h;
    h.console().set_colors(15, 1, 0);
    draw_page(h.console(), page);
    test::expect_golden_screen(h, pages[i].golden);
  }
}

TEST(GuidePages, EveryScreenTextFitsInsideTheFrame) {
  for (const GuidePage& page : guide_pages()) {
    const std::string where = page.title.text;
    expect_inside_frame(page.title, where);
    expect_inside_frame(page.navigation, where);
    for (const PageLine& line : page.lines) {
      expect_inside_frame(line, where);
      EXPECT_NE(line.row, 3) << where << ": row 3 holds the double rule";
      // A text line on the navigation row would share that row with the key line, so the two are
      // kept apart.
      EXPECT_NE(line.row, page.navigation.row) << where;
    }
  }
  for (const PageLine& line : title_lines()) expect_inside_frame(line, "title page");
  expect_inside_frame(kTitlePrompt, "title page");
  for (const PageLine& line : subscription_lines()) expect_inside_frame(line, "subscription");
  expect_inside_frame(kSubscriptionPrompt, "subscription");
}

TEST(GuidePages, SubscriptionPageHasTenLinesTheHeadingAndFiveContactLines) {
  Positions got;
  for (const PageLine& line : subscription_lines()) got.emplace_back(line.row, line.col);
  Positions want;
  // Ten text lines on rows 3 to 12, the heading on row 14 and the five contact lines on rows 16 to
  // 20: sixteen positions, compared in order.
  add_rows(want, 4, 3, 12);
  add_rows(want, 6, 14, 14);
  add_rows(want, 6, 16, 20);
  EXPECT_EQ(got, want);
  EXPECT_EQ(printed_subscription().size(), 10u);
  ASSERT_EQ(contact_lines().size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_STREQ(subscription_lines()[11 + i].text, contact_lines()[i]);
  }
}

TEST(GuidePages, BannerIsSevenRowsOfStarsAndBlanksWithinItsWidth) {
  ASSERT_EQ(title_banner().size(), 7u);
  for (const char* row : title_banner()) {
    const std::string text = row;
    // The width is only an upper limit; a row may be shorter.
    EXPECT_LE(static_cast<int>(text.size()), kBannerMaxWidth) << text;
    EXPECT_EQ(text.find_first_not_of("* "), std::string::npos) << text;
    // An empty row or one of blanks alone would pass the check above, so at least one star is
    // asked for.
    EXPECT_NE(text.find('*'), std::string::npos) << text;
  }
}

TEST(GuidePages, PrintDifferencesNameRowsOfTheirPage) {
  for (const GuidePage& page : guide_pages()) {
    for (const PrintDifference& d : page.differences) {
      bool found = false;
      // printed_page() looks up differences by the row of each text line. One that names a row
      // without a line would be ignored silently, so it is caught here.
      for (const PageLine& line : page.lines) found = found || line.row == d.row;
      EXPECT_TRUE(found) << page.title.text << " row " << d.row;
      // This holds both ways: printed_page() prints the text of a Replaced line without testing it
      // for null, and a text given with another kind would not be used.
      EXPECT_EQ(d.as == PrintAs::Replaced, d.text != nullptr) << page.title.text;
    }
  }
}

TEST(SharedPages, TheTwoHelpPagesKeepToTheirLengths) {
  ASSERT_EQ(kProfitHelpLines.size(), 7u);
  EXPECT_EQ(kProfitHelpLines[0].row, 8);
  EXPECT_EQ(kProfitHelpLines[0].col, 3);
  EXPECT_STREQ(kProfitHelpLines[0].text, "   ");
  for (const PageLine& line : kProfitHelpLines) EXPECT_LE(length(line.text), 76) << line.text;
  ASSERT_EQ(kRsiHelpLines.size(), 5u);
  for (const PageLine& line : kRsiHelpLines) EXPECT_LE(length(line.text), 75) << line.text;
  // The guide shows the very same texts.
  EXPECT_EQ(guide_page(Place::ProfitAndSale).lines.data(), kProfitHelpLines.data());
  // Comparing the data pointers shows that the page refers to the shared array; a second table
  // with the same wording would fail.
  EXPECT_EQ(guide_page(Place::RelativeStrength).lines.data(), kRsiHelpLines.data());
}

}  // namespace
}  // namespace qv
