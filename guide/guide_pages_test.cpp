// The layout of the guide's texts: every line at the row and column its page
// gives it, inside the frame, and the shared help texts within their lengths.
#include "guide/guide_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "guide/shared_pages.h"

namespace qv {
namespace {

using Positions = std::vector<std::pair<int, int>>;  // (row, col) of each text line

// Lines on every row from `first` to `last` at column `col`.
void add_rows(Positions& p, int col, int first, int last, int step = 1) {
  for (int r = first; r <= last; r += step) p.emplace_back(r, col);
}

struct ExpectedLayout {
  Place place;
  const char* name;
  Positions lines;
  int navigation_row;
};

std::vector<ExpectedLayout> expected_layouts() {
  std::vector<ExpectedLayout> all;
  auto add = [&](Place place, const char* name, int nav_row, auto build) {
    Positions p;
    build(p);
    all.push_back({place, name, p, nav_row});
  };
  add(Place::Contents, "contents", 23, [](Positions& p) { add_rows(p, 2, 5, 21, 2); });
  add(Place::GettingStarted, "getting started", 23, [](Positions& p) { add_rows(p, 4, 4, 21); });
  add(Place::DataEntry1, "data entry 1", 22, [](Positions& p) {
    add_rows(p, 4, 5, 7);
    add_rows(p, 25, 10, 11);
    add_rows(p, 25, 13, 18);
  });
  add(Place::DataEntry2, "data entry 2", 20, [](Positions& p) { add_rows(p, 3, 8, 15); });
  add(Place::DataEntry3, "data entry 3", 23, [](Positions& p) {
    add_rows(p, 3, 5, 13);
    add_rows(p, 3, 15, 21);
  });
  add(Place::MovingAverages, "moving averages", 20, [](Positions& p) { add_rows(p, 4, 8, 15); });
  add(Place::RelativeStrength, "R.S.I.", 20, [](Positions& p) { add_rows(p, 3, 8, 12); });
  add(Place::SupportResistance, "support and resistance", 20,
      [](Positions& p) { add_rows(p, 3, 7, 17); });
  add(Place::Fibonacci, "Fibonacci", 20, [](Positions& p) { add_rows(p, 3, 7, 14); });
  add(Place::SpotConverter, "spot converter", 20, [](Positions& p) { add_rows(p, 3, 7, 15); });
  add(Place::Miscellaneous1, "miscellaneous 1", 22, [](Positions& p) {
    add_rows(p, 30, 5, 5);
    add_rows(p, 3, 7, 9);
    add_rows(p, 33, 11, 11);
    add_rows(p, 3, 13, 14);
    add_rows(p, 35, 16, 16);
    add_rows(p, 3, 18, 19);
  });
  add(Place::ProfitAndSale, "P and S", 22, [](Positions& p) { add_rows(p, 3, 8, 14); });
  add(Place::Miscellaneous2, "miscellaneous 2", 21, [](Positions& p) {
    add_rows(p, 34, 5, 5);
    add_rows(p, 3, 7, 9);
    add_rows(p, 29, 11, 11);
    add_rows(p, 3, 13, 17);
  });
  add(Place::MoreSuggestions, "more suggestions", 21, [](Positions& p) { add_rows(p, 3, 5, 17); });
  add(Place::Disclaimer, "disclaimer", 21, [](Positions& p) { add_rows(p, 3, 8, 15); });
  return all;
}

int length(const char* text) { return static_cast<int>(std::string(text).size()); }

// Inside the frame: columns 2 to 79, rows 2 to 24.
void expect_inside_frame(const PageLine& line, const std::string& where) {
  EXPECT_GE(line.row, 2) << where;
  EXPECT_LE(line.row, 24) << where;
  EXPECT_GE(line.col, 2) << where;
  EXPECT_LE(line.col + length(line.text) - 1, 79) << where << ": \"" << line.text << "\"";
}

TEST(GuidePages, EveryPageHasItsLinesAtTheirRowsAndColumns) {
  const std::vector<ExpectedLayout> layouts = expected_layouts();
  ASSERT_EQ(guide_pages().size(), layouts.size());
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    const ExpectedLayout& want = layouts[i];
    const GuidePage& page = guide_pages()[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(page.place, want.place);
    EXPECT_EQ(&guide_page(want.place), &page);
    Positions got;
    for (const PageLine& line : page.lines) got.emplace_back(line.row, line.col);
    EXPECT_EQ(got, want.lines);
    EXPECT_EQ(page.title.row, 2);
    EXPECT_EQ(page.navigation.row, want.navigation_row);
    EXPECT_EQ(page.navigation.col, 2);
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
    EXPECT_LE(static_cast<int>(text.size()), kBannerMaxWidth) << text;
    EXPECT_EQ(text.find_first_not_of("* "), std::string::npos) << text;
    EXPECT_NE(text.find('*'), std::string::npos) << text;
  }
}

TEST(GuidePages, PrintDifferencesNameRowsOfTheirPage) {
  for (const GuidePage& page : guide_pages()) {
    for (const PrintDifference& d : page.differences) {
      bool found = false;
      for (const PageLine& line : page.lines) found = found || line.row == d.row;
      EXPECT_TRUE(found) << page.title.text << " row " << d.row;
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
  EXPECT_EQ(guide_page(Place::RelativeStrength).lines.data(), kRsiHelpLines.data());
}

}  // namespace
}  // namespace qv
