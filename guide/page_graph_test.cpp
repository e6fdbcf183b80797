// The page graph of the help guide: where every key leads from every page,
// checked on the table and by leafing through the running guide.
#include "guide/page_graph.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/testing/headless.h"
#include "guide/help_guide.h"

namespace qv {
namespace {

using P = Place;

// Where N, P and any other key lead, page by page, in page order; E and O
// lead elsewhere only on the disclaimer.
struct Expected {
  Place page;
  const char* name;
  Place n;
  Place p;
  Place other;
};

// clang-format off
const Expected kExpected[] = {
    {P::Contents,          "contents",               P::GettingStarted,    P::Subscription,      P::Contents},
    {P::GettingStarted,    "getting started",        P::DataEntry1,        P::Contents,          P::GettingStarted},
    {P::DataEntry1,        "data entry 1",           P::DataEntry2,        P::GettingStarted,    P::DataEntry1},
    {P::DataEntry2,        "data entry 2",           P::DataEntry3,        P::DataEntry1,        P::MovingAverages},
    {P::DataEntry3,        "data entry 3",           P::MovingAverages,    P::DataEntry2,        P::MovingAverages},
    {P::MovingAverages,    "moving averages",        P::RelativeStrength,  P::DataEntry3,        P::MovingAverages},
    {P::RelativeStrength,  "R.S.I.",                 P::SupportResistance, P::MovingAverages,    P::RelativeStrength},
    {P::SupportResistance, "support and resistance", P::Fibonacci,         P::RelativeStrength,  P::SupportResistance},
    {P::Fibonacci,         "Fibonacci",              P::SpotConverter,     P::SupportResistance, P::Fibonacci},
    {P::SpotConverter,     "spot converter",         P::Miscellaneous1,    P::Fibonacci,         P::SpotConverter},
    {P::Miscellaneous1,    "miscellaneous 1",        P::ProfitAndSale,     P::SpotConverter,     P::Miscellaneous1},
    {P::ProfitAndSale,     "P and S",                P::Miscellaneous2,    P::Miscellaneous1,    P::ProfitAndSale},
    {P::Miscellaneous2,    "miscellaneous 2",        P::MoreSuggestions,   P::ProfitAndSale,     P::Miscellaneous2},
    {P::MoreSuggestions,   "more suggestions",       P::Disclaimer,        P::Miscellaneous2,    P::MoreSuggestions},
    {P::Disclaimer,        "disclaimer",             P::Disclaimer,        P::MoreSuggestions,   P::Disclaimer},
};
// clang-format on

// Keys that are no page key anywhere but the disclaimer's E and O: a letter,
// Enter, a blank, a digit, and the first code of an arrow key.
const int kOtherKeys[] = {'X', '\r', ' ', '1', 0};

Place expected_e(const Expected& row) { return row.page == P::Disclaimer ? P::Leave : row.other; }
Place expected_o(const Expected& row) {
  return row.page == P::Disclaimer ? P::PrintGuide : row.other;
}

TEST(PageGraph, EveryKeyOnEveryPageLeadsWhereTheGuideSays) {
  ASSERT_EQ(page_graph().size(), std::size(kExpected));
  for (const Expected& row : kExpected) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(next_place(row.page, 'N'), row.n);
    EXPECT_EQ(next_place(row.page, 'P'), row.p);
    EXPECT_EQ(next_place(row.page, 'E'), expected_e(row));
    EXPECT_EQ(next_place(row.page, 'O'), expected_o(row));
    for (int key : kOtherKeys) EXPECT_EQ(next_place(row.page, key), row.other) << "key " << key;
  }
}

// ---------------------------------------------------------------------------
// The same graph through the running guide.

// What the screen shows, told apart by the title on row 2 and the row of the
// navigation line (the three data entry pages and the two miscellaneous
// pages share their titles).
struct Signature {
  Place place;
  const char* title;
  int nav_row;
};

const Signature kSignatures[] = {
    {P::Contents, "QUOVANT HELP GUIDE", 23},
    {P::GettingStarted, "GETTING STARTED", 23},
    {P::DataEntry1, "DATA ENTRY", 22},
    {P::DataEntry2, "DATA ENTRY", 20},
    {P::DataEntry3, "DATA ENTRY", 23},
    {P::MovingAverages, "MOVING AVERAGES", 20},
    {P::RelativeStrength, "R.S.I.", 20},
    {P::SupportResistance, "SUPPORT AND RESISTANCE NUMBERS", 20},
    {P::Fibonacci, "FIBONACCI NUMBERS", 20},
    {P::SpotConverter, "SPOT CONVERTER", 20},
    {P::Miscellaneous1, "MISCELLANEOUS", 22},
    {P::ProfitAndSale, "P AND S", 22},
    {P::Miscellaneous2, "MISCELLANEOUS", 21},
    {P::MoreSuggestions, "MORE SUGGESTIONS", 21},
    {P::Disclaimer, "DISCLAIMER", 21},
};

std::string strip(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool has_navigation(const Headless& h, int row) {
  return h.row(row).find("PAGE") != std::string::npos ||
         h.row(row).find("<E>XIT") != std::string::npos;
}

// The page on the screen, or Subscription for the subscription page.
Place shown_place(const Headless& h) {
  if (h.row(14).find("Please send subscription fee to:") != std::string::npos) {
    return P::Subscription;
  }
  const std::string title = strip(h.row(2).substr(1, 78));
  for (const Signature& s : kSignatures) {
    if (title == s.title && has_navigation(h, s.nav_row)) return s.place;
  }
  ADD_FAILURE() << "no page recognised; row 2 reads \"" << h.trimmed(2) << "\"";
  return P::Leave;
}

// Keys from the start of the program to the page `index` in page order: one
// key for the title page, one for the subscription page, then N.
std::string keys_to(std::size_t index) { return "  " + std::string(index, 'N'); }

// Runs the guide on `keys` until the key script runs out and tells where it
// stands; Leave or PrintGuide when the program ended.
Place run_to_end(Headless& h) {
  if (h.run([&] { run_help_guide(h.console()); })) {
    return h.printer.lines.empty() ? P::Leave : P::PrintGuide;
  }
  return shown_place(h);
}

TEST(PageGraph, LeafingThroughTheGuideFollowsTheGraph) {
  for (std::size_t i = 0; i < std::size(kExpected); ++i) {
    const Expected& row = kExpected[i];
    SCOPED_TRACE(row.name);
    {
      Headless h(keys_to(i));
      EXPECT_EQ(run_to_end(h), row.page) << "reached by N";
    }
    struct Case {
      std::string key;
      Place want;
    };
    const Case cases[] = {
        {"N", row.n},     {"n", row.n},      {"P", row.p},           {"p", row.p},
        {"X", row.other}, {"\r", row.other}, {"E", expected_e(row)}, {"o", expected_o(row)},
    };
    for (const Case& c : cases) {
      Headless h(keys_to(i) + c.key);
      EXPECT_EQ(run_to_end(h), c.want) << "key " << static_cast<int>(c.key[0]);
    }
  }
}

TEST(PageGraph, TitleAndSubscriptionPagesTakeAnyKeyOnTheWayToTheContents) {
  {
    Headless h("");
    EXPECT_FALSE(h.run([&] { run_help_guide(h.console()); }));
    EXPECT_EQ(h.trimmed(22).find("PRESS ANY KEY"), 33u) << "the title page waits";
  }
  {
    Headless h("Q");
    EXPECT_EQ(run_to_end(h), P::Subscription);
  }
  {
    Headless h("QP");
    EXPECT_EQ(run_to_end(h), P::Contents) << "P on the subscription page is any key";
  }
  {
    // P on the contents page shows the subscription page, and one more key
    // comes back to the contents.
    Headless h("  P");
    EXPECT_EQ(run_to_end(h), P::Subscription);
  }
  {
    Headless h("  PX");
    EXPECT_EQ(run_to_end(h), P::Contents);
  }
  {
    Headless h("  PXN");
    EXPECT_EQ(run_to_end(h), P::GettingStarted);
  }
}

TEST(PageGraph, FourteenTimesNFromTheContentsReachesTheDisclaimerAndStaysThere) {
  for (const char* more : {"", "N", "NNN"}) {
    Headless h(keys_to(14) + more);
    EXPECT_EQ(run_to_end(h), P::Disclaimer) << "N after the fourteenth: " << more;
  }
  Headless h(keys_to(14) + "NNNE");
  EXPECT_EQ(run_to_end(h), P::Leave);
}

TEST(PageGraph, ArrowKeyCountsAsTwoKeys) {
  // The down arrow sends 0 and then "P" (its scan code): on the second data
  // entry page the 0 skips to the moving averages, and the "P" goes back from
  // there to the third data entry page.
  Headless h(keys_to(3) + std::string("\0P", 2));
  EXPECT_EQ(run_to_end(h), P::DataEntry3);
}

}  // namespace
}  // namespace qv
