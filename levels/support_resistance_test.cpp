// The daily support and resistance menu and the currency sheets, driven
// through the headless console.
#include "levels/support_resistance.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "console/testing/golden.h"
#include "console/testing/headless.h"
#include "levels/sheet_test_support.h"
#include "marketdata/records.h"

namespace qv {
namespace {

using test::blanks;
using test::framed;
using test::level_label;
using test::screen_levels;

// Runs the menu and the currency sheets on a console fed with prepared keys and compares the
// screen, the printed copy and the shared record with expected figures. A case typically writes a
// price file, types a choice and a forward, and lets the keys run out where the wanted screen
// stands. Several cases run twice, because the key that moves on also replaces the screen to be
// read. The record in state outlives a single run, so the loops over tables reset it for each
// entry.
class SupportResistance : public testing::Test {
 protected:
  // True when the menu returned by itself, false when the keys ran out while the program was still
  // waiting for one.
  bool run(Headless& h) {
    return h.run([&] { run_support_resistance(h.console(), state); });
  }
  // The rows the level lines land on: R4 to R1, P, S1 to S4.
  static std::vector<int> level_rows() { return {8, 9, 10, 11, 13, 15, 16, 17, 18}; }
  static std::vector<std::string> shown_levels(const Headless& h) {
    std::vector<std::string> rows;
    for (int r : level_rows()) rows.push_back(h.trimmed(r));
    return rows;
  }
  SharedRecords state;
};

const char kDMark[] =
    "910611,.6500,.6700,.6400,.6600,20000,60000\r\n"
    "910612,.6560,.6600,.6500,.6550,24561,67890\r\n";

const std::array<const char*, 9> kDMarkFigures = {
    "0.6750      1.4859", "0.6700      1.4970", "0.6650      1.5083",
    "0.6600      1.5198", "0.6550      1.5314", "0.6500      1.5432",
    "0.6450      1.5552", "0.6400      1.5674", "0.6350      1.5798"};

TEST_F(SupportResistance, MenuRows) {
  Headless h;
  EXPECT_FALSE(run(h));  // waits at the selection prompt
  test::expect_golden_screen(h, "support_resistance_menu");
  EXPECT_EQ(h.cell(9, 28).fg, 15);
  EXPECT_EQ(h.cell(9, 28).bg, 1);
}

TEST_F(SupportResistance, NoChoiceShowsTheMenuAgain) {
  // Numbers outside 1 to 10, a fraction, a letter and an empty entry. 2.5 must not be rounded or
  // cut to a neighbouring choice.
  Headless h("0\r11\r2.5\r-1\rX\r\r");
  EXPECT_FALSE(run(h));
  EXPECT_TRUE(h.launcher.commands.empty());
  EXPECT_TRUE(h.printer.lines.empty());
  EXPECT_EQ(h.row(22), framed(25, "MAKE A SELECTION.......<ENTER>? "));
  // Still zero, so no sheet has read a record.
  EXPECT_EQ(state.current.high, 0.0f);
}

TEST_F(SupportResistance, MainMenuLeaves) {
  Headless h("10\r");
  EXPECT_TRUE(run(h));
}

TEST_F(SupportResistance, DosShellAndHelpProgram) {
  Headless h("8\r9\r");
  std::vector<std::pair<int, int>> colours;
  // The colours are noted at the moment of the launch, because the menu sets its own again
  // afterwards.
  h.launcher.on_run = [&](const std::string&) {
    colours.emplace_back(h.console().fg(), h.console().bg());
  };
  EXPECT_FALSE(run(h));
  EXPECT_EQ(h.launcher.commands, (std::vector<std::string>{"", "Support.EXE"}));
  ASSERT_EQ(colours.size(), 2u);
  EXPECT_EQ(colours[0], std::make_pair(15, 0));  // the shell on white on black
  EXPECT_EQ(colours[1], std::make_pair(15, 1));
  EXPECT_EQ(h.row(5), framed(26, "DAILY SUPPORT AND RESISTANCE"));
  EXPECT_EQ(h.cell(5, 26).bg, 1);  // the menu again in white on blue
}

TEST_F(SupportResistance, ShellThatCannotStartIsReportedWhiteOnBlue) {
  Headless h("8\r");
  h.launcher.on_run = [](const std::string&) {
    throw ConsoleError(Failure::InterpreterMissing, "COMMAND.COM");
  };
  EXPECT_FALSE(run(h));  // the message waits for its key
  EXPECT_EQ(h.row(12), framed(29, "CANNOT START COMMAND.COM"));
  EXPECT_EQ(h.cell(12, 29).fg, 15);
  EXPECT_EQ(h.cell(12, 29).bg, 1);

  // One more key than before: the first run stops at the message, this one dismisses it.
  Headless after_key("8\rx");
  after_key.launcher.on_run = h.launcher.on_run;
  EXPECT_FALSE(run(after_key));  // the menu again
  EXPECT_EQ(after_key.row(5), framed(26, "DAILY SUPPORT AND RESISTANCE"));
}

TEST_F(SupportResistance, DMarkSheetRowByRow) {
  Headless prompt("1\r");
  prompt.write_file("DM.ASC", kDMark);
  EXPECT_FALSE(prompt.run([&] { run_support_resistance(prompt.console(), state); }));
  EXPECT_EQ(prompt.row(10), framed(33, "ENTER FORWARD? "));
  // The menu's selection line is wiped before the forward is asked for.
  EXPECT_EQ(prompt.row(22), framed(1, ""));

  Headless h("1\r20\r");
  h.write_file("DM.ASC", kDMark);
  EXPECT_FALSE(run(h));  // waits at the copy prompt
  test::expect_golden_screen(h, "support_resistance_sheet_1");
  // Futures under FUTURES, cash under CASH.
  EXPECT_EQ(h.row(13).substr(41, 6), "0.6550");
  EXPECT_EQ(h.row(13).substr(53, 6), "1.5314");
}

// Each currency from its own file: the heading, the scaling of prices kept
// in points, and the cash form (reciprocal for 1 to 4, additive for 5, 6).
struct CurrencySheet {
  // Typed at the menu, and also the ending of the golden screen's name.
  const char* choice;
  const char* file;
  const char* record;
  // Typed in points, so 20 means .0020. The empty answer for CANADA counts as 0: its pivot of
  // .8101 gives 1 / .8101 = 1.2344.
  const char* forward;
  std::string printer_heading;
  std::array<const char*, 9> figures;
};

// SWISS shows both steps: 75.77, 75.20 and 75.55 become .7577, .7520 and .7555 with a pivot of
// .7551, and a forward of -35 gives 1 / (.7551 + .0035) = 1.3183. STERLING adds instead: 1.8900 -
// .0042 = 1.8858.
const CurrencySheet kCurrencySheets[] = {
    {"1", "DM.ASC", "910612,66,66,65,65.5,1,1", "20", blanks(18) + "D MARK", kDMarkFigures},
    {"2",
     "SF.ASC",
     "910612,75.5,75.77,75.20,75.55,1,1",
     "-35",
     blanks(18) + "SWISS'",
     {"0.7669      1.2980", "0.7638      1.3032", "0.7608      1.3084", "0.7581      1.3130",
      "0.7551      1.3183", "0.7524      1.3229", "0.7494      1.3283", "0.7467      1.3329",
      "0.7441      1.3376"}},
    {"3",
     "JY.ASC",
     "910612,73.5,73.88,73.10,73.61,1,1",
     "12",
     blanks(19) + "YEN",
     {"0.7517      1.3324", "0.7474      1.3401", "0.7431      1.3479", "0.7396      1.3543",
      "0.7353      1.3622", "0.7318      1.3687", "0.7275      1.3768", "0.7240      1.3835",
      "0.7205      1.3902"}},
    {"4",
     "CD.ASC",
     "910612,.81,.8123,.8071,.8110,1,1",
     "",
     blanks(18) + "CANADA",
     {"0.8214      1.2174", "0.8184      1.2219", "0.8153      1.2265", "0.8132      1.2298",
      "0.8101      1.2344", "0.8080      1.2377", "0.8049      1.2423", "0.8028      1.2457",
      "0.8006      1.2491"}},
    {"5",
     "BP.ASC",
     "910612,1.89,1.8988,1.8810,1.8902,1,1",
     "-42",
     blanks(17) + "STERLING",
     {"1.9258      1.9216", "1.9168      1.9126", "1.9078      1.9036", "1.8990      1.8948",
      "1.8900      1.8858", "1.8812      1.8770", "1.8722      1.8680", "1.8634      1.8592",
      "1.8546      1.8504"}},
    {"6",
     "AD.ASC",
     "910612,74.1,74.33,73.95,74.01,1,1",
     "-8",
     blanks(18) + "AUSSIE",
     {"0.7477      0.7469", "0.7462      0.7454", "0.7448      0.7440", "0.7424      0.7416",
      "0.7410      0.7402", "0.7386      0.7378", "0.7372      0.7364", "0.7348      0.7340",
      "0.7325      0.7317"}},
};

TEST_F(SupportResistance, EachCurrencySheetAndCopy) {
  for (const CurrencySheet& c : kCurrencySheets) {
    SCOPED_TRACE(c.file);
    state = SharedRecords{};
    // P asks for the copy, and the space answers the key prompt that follows it.
    Headless h(std::string(c.choice) + "\r" + c.forward + "\rP ");
    h.write_file(c.file, c.record);
    EXPECT_FALSE(run(h));  // back at the menu
    EXPECT_EQ(h.row(22), framed(25, "MAKE A SELECTION.......<ENTER>? "));
    EXPECT_FALSE(h.console().is_open(1));
    std::vector<std::string> copy = {c.printer_heading, "",
                                     blanks(7) + "DAILY SUPPORT AND RESISTANCE",
                                     blanks(19) + "FUTURES       CASH"};
    for (int i = 0; i < 9; ++i) {
      // The pivot, at index 4, stands between two blank lines.
      if (i == 4 || i == 5) copy.push_back("");
      copy.push_back(std::string(level_label(i, true)) + c.figures[static_cast<std::size_t>(i)]);
    }
    copy.push_back("**************QUOVANT*****************");
    EXPECT_EQ(h.printer.lines, copy);
    EXPECT_EQ(h.printer.printouts, 1);

    // The same sheet on the screen, with its heading and date.
    Headless s(std::string(c.choice) + "\r" + c.forward + "\r");
    // No P this time, so the run ends with the sheet still on the screen.
    s.write_file(c.file, c.record);
    EXPECT_FALSE(s.run([&] { run_support_resistance(s.console(), state); }));
    test::expect_golden_screen(s, std::string("support_resistance_sheet_") + c.choice);
  }
}

TEST_F(SupportResistance, PointsAndDecimalsGiveTheSameSheet) {
  Headless points("1\r20\r");
  points.write_file("DM.ASC", "910612,65.6,66,65,65.5,1,1\r\n");
  EXPECT_FALSE(run(points));
  // Copied because the second run overwrites the record.
  SharedRecords after_points = state;
  Headless decimals("1\r20\r");
  decimals.write_file("DM.ASC", "910612,.656,.66,.65,.655,1,1\r\n");
  EXPECT_FALSE(run(decimals));
  EXPECT_EQ(points.text(), decimals.text());
  // The expected value repeats the multiplication in single precision; writing 0.656f could differ
  // in the last bit.
  EXPECT_EQ(after_points.current.open, 65.6f * 0.01f);  // the open is scaled too
  EXPECT_EQ(after_points.current.high, 66 * 0.01f);

  // STERLING takes the same figures as they stand: levels near 65.
  Headless sterling("5\r0\r");
  sterling.write_file("BP.ASC", "910612,65.6,66,65,65.5,1,1\r\n");
  EXPECT_FALSE(run(sterling));
  // The high, low and close give a pivot of 65.5 and a range of 1, which puts R4 at 67.5. The
  // percent sign marks a number too wide for its mask, and with a forward of 0 both columns agree.
  EXPECT_EQ(sterling.trimmed(8), blanks(21) + "RESISTANCE..........%67.5000      %67.5000");
  EXPECT_EQ(state.current.open, 65.6f);
}

TEST_F(SupportResistance, PriceOfTwoIsNotScaled) {
  Headless h("4\r0\r");
  h.write_file("CD.ASC", "910612,2,2.5,2,2,1,1\r\n");
  EXPECT_FALSE(run(h));
  EXPECT_EQ(state.current.open, 2.0f);
  // Each price is judged by itself: 2.5 is taken as points and becomes .025, while the 2s beside
  // it stay. The date is far above 2 and is not scaled either.
  EXPECT_EQ(state.current.high, 2.5f * 0.01f);
  EXPECT_EQ(state.current.low, 2.0f);
  EXPECT_EQ(state.current.close, 2.0f);
  EXPECT_EQ(state.current.date, 910612.0f);
  EXPECT_EQ(state.current.volume, 1.0f);
}

TEST_F(SupportResistance, CopyPromptTakesOnlyPOrM) {
  Headless h("1\r20\rXQm");
  h.write_file("DM.ASC", kDMark);
  const std::string choice = blanks(20) + "IF SO, PRESS....<P> IF NOT, PRESS....<M>";
  Headless shown("1\r20\rXQ");
  shown.write_file("DM.ASC", kDMark);
  EXPECT_FALSE(shown.run([&] { run_support_resistance(shown.console(), state); }));
  // The question is first asked on row 22, and the refused X and Q each bring it up again one row
  // lower.
  EXPECT_EQ(shown.trimmed(22), choice);
  EXPECT_EQ(shown.trimmed(23), choice);
  EXPECT_EQ(shown.trimmed(24), choice);

  EXPECT_FALSE(run(h));  // lower-case m: the menu, no copy
  EXPECT_TRUE(h.printer.lines.empty());
  EXPECT_EQ(h.row(22), framed(25, "MAKE A SELECTION.......<ENTER>? "));
  EXPECT_FALSE(h.console().is_open(1));
}

TEST_F(SupportResistance, PrintedCopyWaitsForAKey) {
  Headless h("1\r20\rp");
  h.write_file("DM.ASC", kDMark);
  EXPECT_FALSE(run(h));  // waits at PRESS.......<ANY KEY>
  // Four heading lines, nine levels, the two blanks around the pivot and the closing line.
  EXPECT_EQ(h.printer.lines.size(), 16u);
  // The two blank screen lines come after the choice line; the sheet stays.
  EXPECT_EQ(h.trimmed(23), "");
  EXPECT_EQ(h.trimmed(24), "");
  EXPECT_EQ(h.trimmed(25), blanks(31) + "PRESS.......<ANY KEY>");
  EXPECT_EQ(h.trimmed(4), "DATE 910612");
  EXPECT_FALSE(h.console().is_open(1));
}

TEST_F(SupportResistance, OnlyTheLastRecordCounts) {
  Headless h("1\r20\r");
  // An older day at much higher prices goes in front; any use of it would shift the levels.
  h.write_file("DM.ASC", std::string("900101,.9,.95,.85,.9,1,1\r\n") + kDMark);
  EXPECT_FALSE(run(h));
  EXPECT_EQ(shown_levels(h), screen_levels(kDMarkFigures));
}

TEST_F(SupportResistance, EmptyFileKeepsTheCurrentRecord) {
  // Already in decimals and equal to the last day's prices in kDMark, so the same figures are
  // expected although the file gives nothing.
  state.current = DailyRecord{910611, 0.656f, 0.66f, 0.65f, 0.655f, 1, 1};
  Headless h("1\r20\r");
  h.write_file("DM.ASC", "");
  EXPECT_FALSE(run(h));
  EXPECT_EQ(h.trimmed(4), "DATE 910611");
  EXPECT_EQ(shown_levels(h), screen_levels(kDMarkFigures));
}

TEST_F(SupportResistance, NoRecordEverReadShowsZeros) {
  Headless h("6\r20\r");
  h.write_file("AD.ASC", "");
  EXPECT_FALSE(run(h));
  EXPECT_EQ(h.trimmed(4), "DATE 0");
  // AUSSIE adds the forward, so a zero pivot gives .0020. D MARK below takes the reciprocal, 1 /
  // (0 - .0020) = -500, which is too wide for the mask.
  EXPECT_EQ(h.trimmed(13), blanks(21) + "DAILY PIVOT.........0.0000      0.0020");

  Headless reciprocal("1\r20\r");
  reciprocal.write_file("DM.ASC", "");
  EXPECT_FALSE(run(reciprocal));
  EXPECT_EQ(reciprocal.trimmed(13), blanks(21) + "DAILY PIVOT.........0.0000      %-500.0000");
}

// The failures: a message, a key, the menu again, no file left open, the
// current record untouched.
struct Failing {
  const char* name;
  // These end where the message appears; the second run adds the key that dismisses it.
  const char* keys;
  const char* file;  // written to DM.ASC unless null
  bool printer_ready;
  const char* message;  // on row 12
};

// Two rows aim at a zero divisor: zero prices with forward 0, and equal prices of .6550 with 6550
// points, which is also .6550. For 1E-45 the divisor is not zero, but its reciprocal exceeds
// single precision.
const Failing kFailures[] = {
    {"missing file", "1\r", nullptr, true, "CANNOT OPEN DM.ASC"},
    {"not a number", "1\r", "910611,.65,.66,.64,.65,1,1\r\n910612,.65,abc,.64,.65,1,1\r\n", true,
     "BAD VALUE IN DM.ASC"},
    {"short last record", "1\r", "910612,.65,.66\r\n", true,
     "THE LAST RECORD OF DM.ASC IS INCOMPLETE"},
    {"zero divisor", "1\r0\r", "", true, "CASH VALUE CANNOT BE COMPUTED FOR FORWARD 0"},
    {"level equals forward", "1\r6550\r", "910612,.6550,.6550,.6550,.6550,1,1\r\n", true,
     "CASH VALUE CANNOT BE COMPUTED FOR FORWARD 6550"},
    {"cash values overflow", "1\r0\r", "910612,1E-45,1E-45,1E-45,1E-45,1,1\r\n", true,
     "CASH VALUES TOO LARGE FOR FORWARD 0"},
    {"printer not ready", "1\r20\rP", kDMark, false, "PRINTER NOT READY"},
};

TEST_F(SupportResistance, FailuresShowAMessageAndReturnToTheMenu) {
  for (const Failing& f : kFailures) {
    SCOPED_TRACE(f.name);
    // The zero divisor row has an empty file and depends on zero prices, so nothing may be left
    // from an earlier row.
    state = SharedRecords{};
    Headless shown(f.keys);
    if (f.file) shown.write_file("DM.ASC", f.file);
    shown.printer.ready = f.printer_ready;
    EXPECT_FALSE(shown.run([&] { run_support_resistance(shown.console(), state); }));
    EXPECT_NE(shown.trimmed(12).find(f.message), std::string::npos) << shown.trimmed(12);
    EXPECT_NE(shown.trimmed(14).find("PRESS ANY KEY"), std::string::npos);
    // A failed division must end in the message, never as a figure on the sheet.
    EXPECT_EQ(shown.text().find("inf"), std::string::npos);
    EXPECT_EQ(shown.text().find("nan"), std::string::npos);

    Headless h(std::string(f.keys) + " ");
    if (f.file) h.write_file("DM.ASC", f.file);
    h.printer.ready = f.printer_ready;
    EXPECT_FALSE(run(h));
    EXPECT_EQ(h.row(22), framed(25, "MAKE A SELECTION.......<ENTER>? "));
    EXPECT_FALSE(h.console().is_open(1));
    EXPECT_TRUE(h.printer.lines.empty());
  }
}

TEST_F(SupportResistance, UnreadableFileLeavesTheCurrentRecord) {
  state.current = DailyRecord{910611, 0.656f, 0.66f, 0.65f, 0.655f, 1, 1};
  const DailyRecord before = state.current;
  Headless h("1\r ");
  // The first line is good and the second is not. The good one must not reach the current record
  // either, so nothing may be stored until the reading has succeeded.
  h.write_file("DM.ASC", "910612,.70,.71,.69,.70,1,1\r\n910613,.70,x,.69,.70,1,1\r\n");
  EXPECT_FALSE(run(h));
  EXPECT_EQ(state.current.date, before.date);
  EXPECT_EQ(state.current.high, before.high);
  EXPECT_EQ(state.current.close, before.close);
}

TEST_F(SupportResistance, ControlledSheetReturnsToThisMenu) {
  // The figures after 7 answer the controlled sheet's prompts, and M leaves it.
  Headless h("7\r1\r1\r1\r0\rM");
  EXPECT_FALSE(run(h));
  EXPECT_EQ(h.row(5), framed(26, "DAILY SUPPORT AND RESISTANCE"));
  EXPECT_EQ(h.row(22), framed(25, "MAKE A SELECTION.......<ENTER>? "));
  // The controlled sheet puts its typed high into the same shared record that the daily sheets
  // use.
  EXPECT_EQ(state.current.high, 1.0f);
}

}  // namespace
}  // namespace qv
