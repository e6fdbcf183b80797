// The printed guide: its title block, the pages in order without P and S,
// the differences of the paper copy, the closing block, and a printer that
// is not ready.
#include "guide/guide_printout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/testing/headless.h"
#include "guide/help_guide.h"
#include "helptext/shared_pages.h"

namespace qv {
namespace {

using Lines = std::vector<std::string>;

// Takes off blanks at both ends and nothing else. For "  AB " the first letter is at 2 and the
// last at 3, so 3 - 2 + 1 = 2 characters are kept. A line of blanks has no first letter and gives
// an empty string.
std::string strip(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool ends_with(const std::string& s, const std::string& tail) {
  // The length is compared first, since the unsigned subtraction after it would wrap round for a
  // text shorter than the tail.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// One printed page: from its rule to the line before the next rule.
struct Section {
  // Filled in by sections() once all lines have been handed out.
  std::string title;  // stripped
  Lines lines;        // all of it, rule included
  // The text between the empty lines after the title and the empty lines at
  // the end.
  Lines body() const {
    std::size_t from = 4;
    while (from < lines.size() && lines[from].empty()) ++from;
    // One past the last line kept, moved back over the empty lines that end the page.
    std::size_t to = lines.size();
    while (to > from && lines[to - 1].empty()) --to;
    return Lines(lines.begin() + static_cast<long>(from), lines.begin() + static_cast<long>(to));
  }
  // Counts back from the last line and stops at the first one with text.
  int empty_at_end() const {
    int n = 0;
    for (auto it = lines.rbegin(); it != lines.rend() && it->empty(); ++it) ++n;
    return n;
  }
};

// Cuts the printout at each full rule of 77 signs; the shorter rule under the currency table does
// not match. Lines before the first rule, the title block and subscription text, belong to no
// section and are dropped.
std::vector<Section> sections(const Lines& printed) {
  std::vector<Section> out;
  for (const std::string& line : printed) {
    if (line == std::string(77, '=')) out.emplace_back();
    if (!out.empty()) out.back().lines.push_back(line);
  }
  // The title is the fourth line of a section, so it can be read only after the lines are
  // collected. A section too short to have one gets an empty title.
  for (Section& s : out) s.title = s.lines.size() > 3 ? strip(s.lines[3]) : "";
  return out;
}

const Section* find_section(const std::vector<Section>& all, const std::string& title,
                            int nth = 1) {
  for (const Section& s : all) {
    // The count goes down only on a matching title, because && skips the decrement otherwise. With
    // nth = 2 the first DATA ENTRY leaves 1 and the second reaches 0. The pointer leads into the
    // caller's vector and lasts no longer than that.
    if (s.title == title && --nth == 0) return &s;
  }
  return nullptr;
}

class PrintedGuide : public ::testing::Test {
 protected:
  // Must stay ahead of pages, whose initializer reads it; members are initialized in the order
  // they are declared.
  Lines guide = printed_guide();
  std::vector<Section> pages = sections(guide);
};

TEST_F(PrintedGuide, TitleBlockAndSubscriptionTextComeFirst) {
  Lines want;
  // The expected lines are spelled out with plain strings and not with indented(), so that a wrong
  // indent shows up here.
  for (const char* row : title_banner()) want.push_back("     " + std::string(row));
  for (int i = 0; i < 4; ++i) want.emplace_back();
  want.emplace_back("                           C   U   R   R   E   N   C   Y");
  want.emplace_back();
  want.emplace_back("                               T   R   A   D   E   R");
  want.emplace_back();
  want.emplace_back();
  want.emplace_back("                                H E L P   G U I D E");
  want.emplace_back();
  want.push_back(std::string(30, ' ') + title_notice());
  for (int i = 0; i < 7; ++i) want.emplace_back();
  for (const char* line : printed_subscription()) want.emplace_back(line);
  want.emplace_back();
  want.emplace_back("                    Please send subscription fee to:");
  want.emplace_back();
  for (const char* line : contact_lines()) want.emplace_back(line);
  for (int i = 0; i < 6; ++i) want.emplace_back();
  // The rule of the contents page closes the block, which pins the number of empty lines before it
  // to exactly six.
  want.push_back(std::string(77, '='));

  ASSERT_GE(guide.size(), want.size());
  EXPECT_EQ(Lines(guide.begin(), guide.begin() + static_cast<long>(want.size())), want);
}

TEST_F(PrintedGuide, PagesComeInPageOrderWithoutPAndS) {
  std::vector<std::string> titles;
  for (const Section& s : pages) titles.push_back(s.title);
  const std::vector<std::string> want = {
      "QUOVANT HELP GUIDE", "GETTING STARTED", "DATA ENTRY",    "DATA ENTRY",
      "DATA ENTRY",         "MOVING AVERAGES", "R.S.I.",        "SUPPORT AND RESISTANCE NUMBERS",
      "FIBONACCI NUMBERS",  "SPOT CONVERTER",  "MISCELLANEOUS", "MISCELLANEOUS",
      "MORE SUGGESTIONS",   "DISCLAIMER",
  };
  // Fourteen titles for fifteen pages: the two MISCELLANEOUS pages follow each other on paper,
  // though P and S stands between them on the screen.
  EXPECT_EQ(titles, want);
  for (const std::string& line : guide) {
    EXPECT_NE(strip(line), "P AND S");
    for (const PageLine& help : kProfitHelpLines) {
      // Searching for a help line of blanks, such as the first one, would find it in any indented
      // line, so those are passed over.
      if (strip(help.text).empty()) continue;
      EXPECT_EQ(line.find(help.text), std::string::npos) << "P and S text printed: " << line;
    }
  }
}

TEST_F(PrintedGuide, EveryPageIsRuledTitledAndSpaced) {
  // Pages that share a title are told apart by nth, counted from 1 in page order. A null
  // printed_title leaves the exact title line unchecked; its centring is tested in either case.
  struct Case {
    const char* title;
    int nth;
    const char* printed_title;
    int empty_after_title;  // and before the text (a heading has two more)
    int empty_at_end;
  };
  const Case cases[] = {
      {"QUOVANT HELP GUIDE", 1, "                               QUOVANT HELP GUIDE", 2, 8},
      {"GETTING STARTED", 1, "                                 GETTING STARTED", 2, 6},
      {"DATA ENTRY", 1, "                                  DATA ENTRY", 2, 6},
      {"DATA ENTRY", 2, "                                  DATA ENTRY", 2, 6},
      {"DATA ENTRY", 3, "                                  DATA ENTRY", 0, 6},
      {"MOVING AVERAGES", 1, nullptr, 2, 6},
      {"R.S.I.", 1, nullptr, 2, 6},
      {"SUPPORT AND RESISTANCE NUMBERS", 1, nullptr, 2, 6},
      {"FIBONACCI NUMBERS", 1, nullptr, 2, 6},
      {"SPOT CONVERTER", 1, nullptr, 2, 6},
      {"MISCELLANEOUS", 1, nullptr, 4, 6},
      {"MISCELLANEOUS", 2, nullptr, 4, 6},
      {"MORE SUGGESTIONS", 1, nullptr, 2, 6},
      {"DISCLAIMER", 1, nullptr, 2, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.title) + " " + std::to_string(c.nth));
    const Section* s = find_section(pages, c.title, c.nth);
    ASSERT_NE(s, nullptr);
    ASSERT_GT(s->lines.size(), 6u);
    EXPECT_EQ(s->lines[1], "");
    EXPECT_EQ(s->lines[2], "");
    if (c.printed_title) {
      EXPECT_EQ(s->lines[3], c.printed_title);
    }
    // Centred about the middle of the 80-column line, as on the screen.
    const std::size_t lead = s->lines[3].find_first_not_of(' ');
    // The middle is the leading blanks plus half the title's length. A title of ten letters after
    // 35 blanks gives 40; after 33 it gives 38 and still passes, after 32 it gives 37 and fails.
    const double middle =
        static_cast<double>(lead) + static_cast<double>(strip(s->lines[3]).size()) / 2.0;
    EXPECT_NEAR(middle, 40.0, 2.5) << s->lines[3];
    for (int i = 0; i < c.empty_after_title; ++i) EXPECT_EQ(s->lines[4 + i], "");
    EXPECT_NE(s->lines[4 + c.empty_after_title], "") << "text follows at once";
    EXPECT_EQ(s->empty_at_end(), c.empty_at_end);
  }
}

TEST_F(PrintedGuide, ContentsHasItsLinesTwoApartWithoutPAndS) {
  const Section* s = find_section(pages, "QUOVANT HELP GUIDE");
  ASSERT_NE(s, nullptr);
  // Eight lines with two empty ones in each of the seven gaps, 22 in all. The omitted P and S line
  // must not widen its gap: with TwoEmptyLines the spacing does not depend on screen rows.
  const Lines want = {
      "                                   FORMULAS",
      "",
      "",
      "                      DAILY INFORMATION (O/H/L/C/V/OP.INT)",
      "",
      "",
      "                        SUPPORT AND RESISTANCE  NUMBERS ",
      "",
      "",
      "                                     R.S.I.",
      "",
      "",
      "                                MOVING AVERAGES",
      "",
      "",
      "                         FIBONACCI SUPPORT/RESISTANCE",
      "",
      "",
      "                                 SPOT CONVERTER",
      "",
      "",
      "                                  DATA HISTORY",
  };
  EXPECT_EQ(s->body(), want);
}

TEST_F(PrintedGuide, ScreenOnlyLinesAreLeftOutAndPagesEndWhereTheyShould) {
  struct Case {
    const char* title;
    int nth;
    const char* last_line_ends_with;
    const char* absent;  // a screen text that must not be printed
  };
  // Trailing blanks in the endings count, as body() takes off whole empty lines but leaves each
  // line as printed.
  const Case cases[] = {
      {"GETTING STARTED", 1, "                      Good luck and happy trading!!!!",
       "planned for a later version"},
      {"DATA ENTRY", 3, "list of message numbers that you will need to know. ", "345"},
      {"FIBONACCI NUMBERS", 1, "Results will be in both futures and cash values.",
       "short-term view"},
      {"SPOT CONVERTER", 1, "prices in the range in which you are interested. ",
       "expressed in futures terms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    const Section* s = find_section(pages, c.title, c.nth);
    ASSERT_NE(s, nullptr);
    const Lines body = s->body();
    ASSERT_FALSE(body.empty());
    EXPECT_TRUE(ends_with(body.back(), c.last_line_ends_with)) << body.back();
    for (const std::string& line : body) EXPECT_EQ(line.find(c.absent), std::string::npos) << line;
  }
  // Everything else on those pages is printed, in the screen's order.
  const GuidePage& getting_started = guide_page(Place::GettingStarted);
  const Lines gs = find_section(pages, "GETTING STARTED")->body();
  // Two screen lines are left out, and since body() keeps empty lines between texts, one extra
  // would break the count. An omitted line still moves previous_row on: with rows 5, 6 and 7 and
  // row 6 omitted, row 7 gets 7 - 6 - 1 = 0 empty lines.
  EXPECT_EQ(gs.size(), getting_started.lines.size() - 2);
  // The first line stands at the page's left margin, so it is printed without an indent and equals
  // the screen text.
  EXPECT_EQ(gs.front(), getting_started.lines[0].text);
}

TEST_F(PrintedGuide, CurrencyTableKeepsItsAlignmentAndEmptyRow) {
  const Lines body = find_section(pages, "DATA ENTRY", 1)->body();
  // Three lines of text, two empty lines, then nine for the table: its heading, the rule under it,
  // an empty row and six currencies, at 5 to 13.
  ASSERT_EQ(body.size(), 3u + 2u + 9u);
  EXPECT_EQ(body[3], "");
  EXPECT_EQ(body[4], "");
  const std::string indent(21, ' ');  // column 25 against the text's column 4
  EXPECT_EQ(body[5], indent + "CURRENCY     FILE NAME   EXAMPLE");
  EXPECT_EQ(body[6], indent + "========     =========   =======");
  EXPECT_EQ(body[7], "");
  EXPECT_EQ(body[8], indent + " D-MARK       DM.ASC      .6544");
  EXPECT_EQ(body[13], indent + " AUSSIE       AD.ASC      .7433 ");
}

TEST_F(PrintedGuide, MiscellaneousHeadingsAreCentredOrInline) {
  const Lines first = find_section(pages, "MISCELLANEOUS", 1)->body();
  const Lines second = find_section(pages, "MISCELLANEOUS", 2)->body();
  // An ASSERT that fails in here leaves only the lambda; the calls for the other headings still
  // run.
  auto expect_centred = [](const Lines& body, const std::string& heading) {
    SCOPED_TRACE(heading);
    std::size_t i = 0;
    while (i < body.size() && strip(body[i]) != heading) ++i;
    ASSERT_LT(i, body.size());
    const std::size_t lead = body[i].find_first_not_of(' ');
    EXPECT_NEAR(static_cast<double>(lead) + static_cast<double>(heading.size()) / 2.0, 40.0, 2.0)
        << body[i];
    EXPECT_EQ(body[i + 1], "");
    EXPECT_EQ(body[i + 2], "");
    // A line with text in third place shows that there are two empty lines and no more.
    EXPECT_NE(body[i + 3], "");
    if (i > 0) {  // the first heading opens the text
      EXPECT_EQ(body[i - 1], "");
      EXPECT_EQ(body[i - 2], "");
      EXPECT_NE(body[i - 3], "");
    }
  };
  // The body starts after the title's empty lines, so the first heading's own
  // two empty lines before it are not part of it.
  expect_centred(first, "CONTRACT HIGH AND LOW");
  expect_centred(first, "CHART POINTS");
  expect_centred(first, "DOS SHELL");
  expect_centred(second, "DATA HISTORY");
  const Section* s = find_section(pages, "MISCELLANEOUS", 1);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(s->lines[static_cast<std::size_t>(i)], "") << i;

  // Compared without strip(), so the line must also be flush with the left edge.
  std::size_t i = 0;
  while (i < second.size() && second[i] != "BACK UP YOUR DATA!!!!!") ++i;
  ASSERT_LT(i, second.size());
  ASSERT_GT(i, 0u);
  EXPECT_NE(second[i - 1], "");
  // No empty line may follow either: an inline line is not plain, so previous_plain is false after
  // it and printed_page() adds no spacing before the next text.
  EXPECT_NE(second[i + 1], "");
}

TEST_F(PrintedGuide, NoLineIsWiderThanThePrinter) {
  for (const std::string& line : guide) EXPECT_LE(line.size(), 80u) << line;
  for (const std::string& line : printed_closing()) EXPECT_LE(line.size(), 80u) << line;
}

// ---------------------------------------------------------------------------
// Printing from the disclaimer page.

const std::string kToDisclaimer = "TS" + std::string(14, 'N');

TEST(PrintingTheGuide, OPrintsTheGuideAndTheClosingBlockThenEnds) {
  // Two keys pass the title and subscription pages, then fourteen N lead from the contents page to
  // the disclaimer, the fifteenth page. O is the key under test.
  Headless h(kToDisclaimer + "O");
  EXPECT_TRUE(h.run([&] { run_help_guide(h.console()); }));
  Lines want = printed_guide();
  const Lines closing = printed_closing();
  want.insert(want.end(), closing.begin(), closing.end());
  EXPECT_EQ(h.printer.lines, want);
  // Guide and closing block must reach the printer as one job.
  EXPECT_EQ(h.printer.printouts, 1);
  // The screen was cleared for the closing block.
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(h.trimmed(r), "") << "row " << r;
}

// While the guide is printed the title page stands on the screen, without
// its key line: a slow printer never leaves the disclaimer page showing.
TEST(PrintingTheGuide, TheTitlePageWithoutItsKeyLineStandsWhileTheGuidePrints) {
  Headless h(kToDisclaimer + "O");
  int under_title = 0;
  // Called as lines are printed, so it sees the screen as it stands at that moment; it has to be
  // set before the run starts.
  h.printer.on_line = [&](const std::string&) {
    const Screen& s = h.terminal.shown;
    const bool title = s.row_trimmed(18).find("H E L P   G U I D E") != std::string::npos;
    // Row 22 is where kTitlePrompt stands on the title page.
    const bool key_line = s.row_text(22).find("PRESS ANY KEY") != std::string::npos;
    if (title && !key_line) ++under_title;
  };
  EXPECT_TRUE(h.run([&] { run_help_guide(h.console()); }));
  // Without this, a run that printed nothing would pass the next check with 0 equal to 0.
  EXPECT_FALSE(h.printer.lines.empty());
  // Each printed line has to be counted, those of the closing block included.
  EXPECT_EQ(under_title, static_cast<int>(h.printer.lines.size()));
}

TEST(PrintingTheGuide, ClosingBlockEndsWithTheThanks) {
  const Lines closing = printed_closing();
  // Seven lines follow the contact lines, six empty ones and the thanks. The check comes first
  // because the unsigned subtractions below would wrap on a shorter block.
  ASSERT_GE(closing.size(), 7u + contact_lines().size());
  EXPECT_EQ(closing.back(), "                         WE THANK YOU FOR SUBSCRIBING!!!!");
  for (std::size_t i = closing.size() - 7; i < closing.size() - 1; ++i) EXPECT_EQ(closing[i], "");
  const std::size_t contacts = closing.size() - 7 - contact_lines().size();
  for (std::size_t i = 0; i < contact_lines().size(); ++i) {
    EXPECT_EQ(closing[contacts + i], contact_lines()[i]);
  }
}

TEST(PrintingTheGuide, PrinterNotReadyShowsAMessageAndThenEnds) {
  {
    Headless h(kToDisclaimer + "O");
    h.printer.ready = false;
    EXPECT_FALSE(h.run([&] { run_help_guide(h.console()); })) << "the message waits for a key";
    // Takes columns 2 to 79, leaving out the two edge columns, so that only the message remains
    // after strip().
    EXPECT_EQ(strip(h.row(12).substr(1, 78)),
              "PRINTER NOT READY - THE GUIDE WAS NOT PRINTED IN FULL");
    EXPECT_TRUE(h.printer.lines.empty());
  }
  {
    // The blank after O is the key that answers the message, which lets the program run to its
    // end.
    Headless h(kToDisclaimer + "O ");
    h.printer.ready = false;
    EXPECT_TRUE(h.run([&] { run_help_guide(h.console()); })) << "ends as after printing";
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(h.trimmed(r), "") << "row " << r;
  }
}

}  // namespace
}  // namespace qv
