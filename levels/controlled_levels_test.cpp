// The controlled support and resistance screen through the headless console.
#include "levels/controlled_levels.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/model/cp437.h"
#include "console/testing/golden.h"
#include "console/testing/headless.h"
#include "levels/sheet_test_support.h"
#include "marketdata/records.h"

namespace qv {
namespace {

using test::blanks;
using test::Figures;
using test::level_label;

// The forward 20 stands for 0.0020, which comes off a level before it is turned over. The middle
// line is the example: 1 / (0.6550 - 0.0020) = 1.5314.
const Figures kWorked = {"0.6750      1.4859", "0.6700      1.4970", "0.6650      1.5083",
                         "0.6600      1.5198", "0.6550      1.5314", "0.6500      1.5432",
                         "0.6450      1.5552", "0.6400      1.5674", "0.6350      1.5798"};

class ControlledLevels : public testing::Test {
 protected:
  // The result is false when the typed keys run out while the screen still waits, and true when
  // the sheet has returned to its caller. A test ending in EXPECT_FALSE therefore looks at the
  // screen as it stood at that wait.
  bool run(Headless& h) {
    return h.run([&] { run_controlled_levels(h.console(), state); });
  }
  // R4 to S4 as the sheet shows them, two rows higher than the daily sheet.
  static std::vector<std::string> shown_levels(const Headless& h) {
    std::vector<std::string> rows;
    // Rows 10 and 12 are left out because they hold the blank lines on both sides of the middle
    // level. The order matches the nine entries of Figures, so the two lists can be compared
    // directly.
    for (int r : {6, 7, 8, 9, 11, 13, 14, 15, 16}) rows.push_back(h.trimmed(r));
    return rows;
  }
  static std::vector<std::string> expected_levels(const Figures& f) {
    return test::screen_levels(f);
  }
  // A test that runs several sheets keeps one record across them. That does no harm here, as the
  // scripts type their own high, low and close before a sheet is worked out.
  SharedRecords state;
};

TEST_F(ControlledLevels, InputScreenTitleMovesToRowFive) {
  Headless h("0.66\r0.65\r0.655\r");
  EXPECT_FALSE(run(h));  // waits for the forward
  EXPECT_EQ(h.trimmed(4), "");
  // The untrimmed row is compared, so the blanks count too: 23 + 33 + 24 = 80 columns.
  EXPECT_EQ(h.row(5), blanks(23) + "CONTROLLED SUPPORT AND RESISTANCE" + blanks(24));
  EXPECT_EQ(h.trimmed(6), blanks(23) + cp437::repeat(cp437::kHLine, 33));
  EXPECT_EQ(h.trimmed(9), blanks(29) + "ENTER HIGH? 0.66");
  EXPECT_EQ(h.trimmed(10), blanks(29) + "ENTER LOW? 0.65");
  EXPECT_EQ(h.trimmed(11), blanks(29) + "ENTER CLOSE? 0.655");
  EXPECT_EQ(h.trimmed(13), blanks(29) + "ENTER FORWARD?");
  // The typed day is in the current record; the rest of it is untouched.
  EXPECT_EQ(state.current.high, 0.66f);
  EXPECT_EQ(state.current.low, 0.65f);
  EXPECT_EQ(state.current.close, 0.655f);
  EXPECT_EQ(state.current.date, 0.0f);
}

TEST_F(ControlledLevels, ZeroStartsTheInputAgain) {
  // The 0 comes at the high, the low and the close in turn. The input must start over from the
  // high in the three cases, not just repeat the question that got the 0.
  const char* scripts[] = {"0\r", "0.66\r0\r", "0.66\r0.65\r0\r"};
  for (const char* keys : scripts) {
    SCOPED_TRACE(keys);
    Headless h(keys);
    EXPECT_FALSE(run(h));
    EXPECT_EQ(h.trimmed(9), blanks(29) + "ENTER HIGH?");
    // An empty row below the first question shows that the answers given before the 0 were wiped
    // from the screen.
    EXPECT_EQ(h.trimmed(10), "");
    EXPECT_EQ(h.trimmed(5), blanks(23) + "CONTROLLED SUPPORT AND RESISTANCE");
  }
  // The first high, 0.7, is given up by the 0 at the low. Had it been kept, the levels would
  // differ from kWorked, which belongs to a high of 0.66.
  Headless h("0.7\r0\r0.66\r0.65\r0.655\r20\r");
  EXPECT_FALSE(run(h));
  EXPECT_EQ(shown_levels(h), expected_levels(kWorked));
}

TEST_F(ControlledLevels, SheetRowByRow) {
  Headless h("0.66\r0.65\r0.655\r20\r");
  EXPECT_FALSE(run(h));  // waits at the copy prompt
  test::expect_golden_screen(h, "controlled_levels_sheet");
}

// The keys are the high, the low, the close and the forward, with \r as the Enter key after each
// number.
struct TypedSheet {
  const char* name;
  const char* keys;
  Figures figures;
};

// A % in front marks a number too wide for its print mask, as in BASIC's PRINT USING. Forwards are
// taken off whatever their sign: for sterling -15 gives 1 / (1.8500 + 0.0015) = 0.5401. In
// "forward 0" the last \r is a bare Enter, which counts as 0, so 1 / 0.6950 = 1.4388.
const TypedSheet kSheets[] = {
    // Points are taken as typed: levels near 65, cash near 0.0154.
    {"points",
     "66\r65\r65.5\r0\r",
     {"%67.5000      0.0148", "%67.0000      0.0149", "%66.5000      0.0150",
      "%66.0000      0.0152", "%65.5000      0.0153", "%65.0000      0.0154",
      "%64.5000      0.0155", "%64.0000      0.0156", "%63.5000      0.0157"}},
    // Sterling prices are still turned over as reciprocals.
    {"sterling",
     "1.86\r1.84\r1.85\r-15\r",
     {"1.8900      0.5287", "1.8800      0.5315", "1.8700      0.5343", "1.8600      0.5372",
      "1.8500      0.5401", "1.8400      0.5430", "1.8300      0.5460", "1.8200      0.5490",
      "1.8100      0.5520"}},
    // A high below the low: resistance comes out below support.
    {"high below low",
     "0.65\r0.66\r0.655\r20\r",
     {"0.6350      1.5798", "0.6400      1.5674", "0.6450      1.5552", "0.6500      1.5432",
      "0.6550      1.5314", "0.6600      1.5198", "0.6650      1.5083", "0.6700      1.4970",
      "0.6750      1.4859"}},
    {"forward 0",
     "0.7\r0.69\r0.695\r\r",
     {"0.7150      1.3986", "0.7100      1.4085", "0.7050      1.4184", "0.7000      1.4286",
      "0.6950      1.4388", "0.6900      1.4493", "0.6850      1.4599", "0.6800      1.4706",
      "0.6750      1.4815"}},
    {"flat at one",
     "1\r1\r1\r0\r",
     {"1.0000      1.0000", "1.0000      1.0000", "1.0000      1.0000", "1.0000      1.0000",
      "1.0000      1.0000", "1.0000      1.0000", "1.0000      1.0000", "1.0000      1.0000",
      "1.0000      1.0000"}},
};

TEST_F(ControlledLevels, TypedSheets) {
  for (const TypedSheet& s : kSheets) {
    SCOPED_TRACE(s.name);
    Headless h(s.keys);
    EXPECT_FALSE(run(h));
    EXPECT_EQ(shown_levels(h), expected_levels(s.figures));
  }
}

TEST_F(ControlledLevels, PrintedCopyWithoutHeading) {
  // The lower-case p is taken as P. The script stops there, so the run ends at the wait that
  // follows the printout.
  Headless h("0.66\r0.65\r0.655\r20\rp");
  EXPECT_FALSE(run(h));  // waits at PRESS.......<ANY KEY>
  std::vector<std::string> copy = {"", blanks(7) + "DAILY SUPPORT AND RESISTANCE",
                                   blanks(19) + "FUTURES       CASH"};
  for (int i = 0; i < 9; ++i) {
    // The blank lines come before entries 4 and 5, which sets the middle level apart from the four
    // above and the four below it.
    if (i == 4 || i == 5) copy.push_back("");
    copy.push_back(std::string(level_label(i, true)) + kWorked[static_cast<std::size_t>(i)]);
  }
  copy.push_back("**************QUOVANT*****************");
  EXPECT_EQ(h.printer.lines, copy);
  // The copy prompt has to be gone once the paper is printed, leaving just the line that asks for
  // a key.
  EXPECT_EQ(h.trimmed(21), "");
  EXPECT_EQ(h.trimmed(22), "");
  EXPECT_EQ(h.trimmed(23), blanks(31) + "PRESS.......<ANY KEY>");

  // The blank after P answers the wait for a key, and with that the screen returns.
  Headless done("0.66\r0.65\r0.655\r20\rP ");
  EXPECT_TRUE(run(done));
}

TEST_F(ControlledLevels, CopyPromptReprintsItsChoiceLine) {
  // A is neither P nor M, so nothing is printed and the choice line appears once more.
  Headless h("0.66\r0.65\r0.655\r20\rA");
  EXPECT_FALSE(run(h));
  EXPECT_EQ(h.trimmed(21), blanks(20) + "IF SO, PRESS....<P> IF NOT, PRESS....<M>");
  Headless done("0.66\r0.65\r0.655\r20\rAm");
  EXPECT_TRUE(run(done));
  EXPECT_TRUE(done.printer.lines.empty());
}

TEST_F(ControlledLevels, FailuresShowAMessageAndReturn) {
  // 10000 x 0.0001 is 1, so a level of 1 leaves a divisor of 0. 1E-45 is near the smallest number
  // a float can hold, and its reciprocal lies far beyond the largest, about 3.4E+38.
  struct Case {
    const char* keys;
    bool printer_ready;
    const char* message;
  } cases[] = {
      {"1\r1\r1\r10000\r", true, "CASH VALUE CANNOT BE COMPUTED FOR FORWARD 10000"},
      {"1E-45\r1E-45\r1E-45\r0\r", true, "CASH VALUES TOO LARGE FOR FORWARD 0"},
      {"0.66\r0.65\r0.655\r20\rP", false, "PRINTER NOT READY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Headless shown(c.keys);
    // The printer's state must be set before the run, since the script reaches the printout within
    // it.
    shown.printer.ready = c.printer_ready;
    EXPECT_FALSE(run(shown));
    EXPECT_NE(shown.trimmed(12).find(c.message), std::string::npos) << shown.trimmed(12);
    EXPECT_EQ(shown.text().find("inf"), std::string::npos);

    // A blank added to the same keys answers the message, so the second run shows that the screen
    // returns after it.
    Headless h(std::string(c.keys) + " ");
    h.printer.ready = c.printer_ready;
    EXPECT_TRUE(run(h));
    EXPECT_TRUE(h.printer.lines.empty());
  }
}

}  // namespace
}  // namespace qv
