// The Fibonacci screen through the headless console: the menu and its
// dispatch, the path choice, the daily and long-term sheets row by row, the
// copies line by line and the failures.
#include "levels/fibonacci_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/model/cp437.h"
#include "console/testing/golden.h"
#include "console/testing/headless.h"
#include "console/testing/test_support.h"
#include "marketdata/records.h"

namespace qv {
namespace {

using test::blanks;
using test::FramedScreen;
std::string rule(int n) { return cp437::repeat(cp437::kHLine, n); }

// `n` empty rows, then `rows`.
std::vector<std::string> after_blank_rows(int n, std::vector<std::string> rows) {
  rows.insert(rows.begin(), static_cast<std::size_t>(n), "");
  return rows;
}

const std::string kMenuPrompt = "MAKE A SELECTION..........<ENTER>? ";

class Fibonacci : public testing::Test {
 protected:
  // The result is true once the menu has been left with 9, and false when the keys run out while
  // some screen is waiting. Most tests end on such a wait and then look at the screen.
  bool run(Headless& h) {
    return h.run([&] { run_fibonacci(h.console(), state); });
  }
  // Index 19 is screen row 20, where the menu has its prompt. Comparing that single row with the
  // stored menu is enough to tell it from the sheets and messages.
  static bool at_menu(const Headless& h) {
    return test::screen_lines(h)[19] == test::golden_lines("fibonacci_menu")[19];
  }
  // Rows count from 1 and both ends are included. Trailing blanks are dropped, so an expected row
  // needs just the blanks in front.
  static std::vector<std::string> rows(const Headless& h, int from, int to) {
    std::vector<std::string> out;
    for (int r = from; r <= to; ++r) out.push_back(h.trimmed(r));
    return out;
  }
  // The record lives as long as the test, across several consoles. Loops that depend on a known
  // starting record set it anew for each case.
  SharedRecords state;
};

TEST_F(Fibonacci, MenuRowsAndColours) {
  // With no keys typed, the run stops at the first prompt, so the screen is the menu as first
  // drawn.
  Headless h;
  EXPECT_FALSE(run(h));
  test::expect_golden_screen(h, "fibonacci_menu");
  EXPECT_EQ(h.cell(9, 27).fg, 15);
  EXPECT_EQ(h.cell(9, 27).bg, 1);
  EXPECT_EQ(h.console().border(), 0);
}

TEST_F(Fibonacci, MainMenuLeavesAndNoChoiceShowsTheMenuAgain) {
  // 2.5 is no currency: refused at the menu like every other fraction.
  Headless h("0\r10\r-1\r2.5\r6.5\rX\r9\r");
  EXPECT_TRUE(run(h));
  // An empty list also shows that fractions are not rounded: 6.5 taken as 7 would have started the
  // DOS shell.
  EXPECT_TRUE(h.launcher.commands.empty());
  EXPECT_NE(h.text().find("Redo from start"), std::string::npos);
}

TEST_F(Fibonacci, HelpRunsOverTheMenuAndTheShellOnBlack) {
  Headless h("8\r7\r");
  std::vector<std::string> seen;
  std::vector<std::pair<int, int>> colours;
  // The hook runs as a program starts, so it catches the screen and colours the program would
  // find. They cannot be read later, because the menu is drawn again when the program ends.
  h.launcher.on_run = [&](const std::string&) {
    seen.push_back(h.trimmed(5));
    colours.emplace_back(h.console().fg(), h.console().bg());
  };
  EXPECT_FALSE(run(h));
  EXPECT_EQ(h.launcher.commands, (std::vector<std::string>{"FIB.EXE", ""}));
  // ASSERT stops the test here if a start is missing, as the lines below index both entries.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_NE(seen[0].find("FIBONACCI SUPPORT AND RESISTANCE NUMBERS"), std::string::npos);
  EXPECT_EQ(seen[1], "");  // the shell starts on a cleared screen
  EXPECT_EQ(colours[1], std::make_pair(15, 0));
  test::expect_golden_screen(h, "fibonacci_menu");  // white on blue again
  EXPECT_EQ(h.cell(5, 21).bg, 1);
}

TEST_F(Fibonacci, PathChoiceScreenAndItsKeys) {
  // X is not among D, L and M. The redraw clears the screen first, so the rows must be the same as
  // after a single drawing.
  Headless h("1\rX");
  EXPECT_FALSE(run(h));  // a wrong key shows the same screen again
  const std::vector<std::string> want = {"",
                                         "",
                                         "",
                                         "",
                                         blanks(20) + "FIBONACCI SUPPORT AND RESISTANCE NUMBERS",
                                         blanks(20) + rule(40),
                                         "",
                                         "",
                                         "",
                                         "",
                                         "",
                                         blanks(24) + "FOR DAILY FIB. PRESS...........<D>",
                                         blanks(22) + "FOR LONG TERM FIB. PRESS...........<L>",
                                         blanks(19) + "FOR FIBONACCI MENU PRESS................<M>",
                                         ""};
  EXPECT_EQ(rows(h, 1, 15), want);
  EXPECT_EQ(h.row(5).size(), 80u);
  // Lower-case m is taken as M. The run is still false, since M leads back to the menu, which then
  // waits for a choice.
  Headless back("1\rXm");
  EXPECT_FALSE(run(back));
  EXPECT_TRUE(at_menu(back));
}

// ---- Daily ----

const std::vector<std::string> kSwissLevels = {
    "0.7875      1.2642", "0.7753      1.2841", "0.7677      1.2966", "0.7631      1.3045",
    "0.7602      1.3095", "0.7584      1.3125", "0.7573      1.3144", "0.7555      1.3175",
    "0.7537      1.3206", "0.7526      1.3226", "0.7508      1.3257", "0.7479      1.3308",
    "0.7433      1.3391", "0.7357      1.3528", "0.7235      1.3755"};
// The forward is added here: 1.855 + 12 x 0.0001 = 1.8562 on the settlement line. The top line is
// 1.855 x 0.04236 + 1.855 = 1.9336.
const std::vector<std::string> kSterlingLevels = {
    "1.9336      1.9348", "1.9036      1.9048", "1.8850      1.8862", "1.8735      1.8747",
    "1.8665      1.8677", "1.8621      1.8633", "1.8594      1.8606", "1.8550      1.8562",
    "1.8506      1.8518", "1.8479      1.8491", "1.8435      1.8447", "1.8364      1.8376",
    "1.8250      1.8262", "1.8064      1.8076", "1.7764      1.7776"};

// For a reciprocal currency take the SWISS case: the close 75.55 of the last record becomes
// 0.7555, the forward -35 becomes -0.0035, and the settlement's cash value is 1 / (0.7555 +
// 0.0035) = 1.3175. The first record's close of 75.2 must play no part.
struct DailyCase {
  const char* choice;
  const char* file;
  const char* records;
  const char* forward;
  const char* heading;
  const std::vector<std::string>* levels;
};

// A reciprocal currency from prices in points, and STERLING, whose close of
// 185.50 is scaled to 1.855 on this screen.
const DailyCase kDaily[] = {
    {"2", "SF.ASC", "910610,75.1,75.5,74.9,75.2,1,1\r\n910611,75.5,75.77,75.20,75.55,2,2\r\n",
     "-35", "SWISS", &kSwissLevels},
    {"5", "BP.ASC", "910611,185.1,186.2,184.9,185.50,1,1\r\n", "12", "STERLING", &kSterlingLevels},
};

// The fifteen level lines with the blank lines around the settlement, on
// the screen (21 blanks in front) or on paper (five blanks between the
// columns instead of six).
void add_levels(std::vector<std::string>& rows, const DailyCase& c, bool paper) {
  const std::vector<std::string>& l = *c.levels;
  for (std::size_t i = 0; i < l.size(); ++i) {
    // Entry 7 is the settlement, so a blank line goes before it and before the first support line.
    if (i == 7 || i == 8) rows.push_back("");
    const char* label = i < 7    ? "RESISTANCE..........."
                        : i == 7 ? "SETTLEMENT..........."
                                 : "SUPPORT..............";
    std::string figures = l[i];
    // The futures figure fills the first six characters, as in 0.7875, so position 6 is the first
    // of the six blanks between the columns. Removing it leaves the five used on paper. A wider
    // figure would lose a digit instead.
    if (paper) figures.erase(6, 1);
    rows.push_back((paper ? "" : blanks(21)) + label + figures);
  }
}

// The sheet's rows 1 to 25 as trimmed text.
std::vector<std::string> daily_sheet(const DailyCase& c) {
  std::vector<std::string> want = {blanks(29) + "FIBONACCI SUPP./RESIST.", blanks(2) + c.heading,
                                   blanks(42) + "FUTURES      CASH"};
  add_levels(want, c, false);
  // The two empty strings stand for rows 24 and 25, which makes the list 25 rows long: 3 of
  // heading, 17 of levels, 3 of prompt and these 2. A comparison of the whole screen then also
  // notices stray text at the bottom.
  want.insert(want.end(), {"", blanks(31) + "DO YOU WANT A COPY?",
                           blanks(24) + "IF SO, PRESS <P> IF NOT PRESS <M>", "", ""});
  return want;
}

// Printer lines are compared untrimmed, unlike screen rows, so the blanks after "REST." and "CASH"
// belong to the expected text.
std::vector<std::string> daily_copy(const DailyCase& c) {
  std::vector<std::string> want = {"", blanks(12) + "FIBONACCI SUPP./REST. ", c.heading,
                                   blanks(21) + "FUTURES      CASH "};
  add_levels(want, c, true);
  want.push_back("***************QUOVANT****************");
  return want;
}

TEST_F(Fibonacci, DailySheetsRowByRow) {
  for (const DailyCase& c : kDaily) {
    SCOPED_TRACE(c.file);
    // The first case leaves its last record in the shared state. Starting from an empty one keeps
    // the second case from passing on old prices.
    state = SharedRecords{};
    // The keys stop after D, so the console is caught while it asks for the forward.
    Headless prompt(std::string(c.choice) + "\rD");
    prompt.write_file(c.file, c.records);
    EXPECT_FALSE(run(prompt));  // waits for the forward
    EXPECT_EQ(rows(prompt, 1, 10), after_blank_rows(8, {blanks(32) + "ENTER FORWARD?", ""}));
    // The daily file is read to its end and closed before the forward is asked, so nothing stays
    // open during the wait.
    EXPECT_FALSE(prompt.console().is_open(1));

    Headless h(std::string(c.choice) + "\rD" + c.forward + "\r");
    h.write_file(c.file, c.records);
    EXPECT_FALSE(run(h));  // waits at the copy prompt
    EXPECT_EQ(rows(h, 1, 25), daily_sheet(c));
    // Row 12 is the settlement: 3 heading rows, 7 resistance lines and a blank come first. Its
    // figure starts after 21 blanks and a 21-character label, at offset 42, the same as the
    // FUTURES heading.
    EXPECT_EQ(h.row(12).substr(42, 6), (*c.levels)[7].substr(0, 6));  // under FUTURES
  }
}

TEST_F(Fibonacci, DailyReadLeavesTheLastRecordScaled) {
  // No forward is typed, which shows that the prices are scaled in the shared record before the
  // question is asked.
  Headless h("5\rD");
  h.write_file("BP.ASC", kDaily[1].records);
  EXPECT_FALSE(run(h));
  // The date can be compared exactly, as a float holds whole numbers up to 16777216 without loss.
  EXPECT_EQ(state.current.date, 910611.0f);
  // The expected value repeats the multiplication in single precision. A literal such as 1.851f
  // could differ in the last bit and fail an exact comparison.
  EXPECT_EQ(state.current.open, 185.1f * 0.01f);
  EXPECT_EQ(state.current.high, 186.2f * 0.01f);
  EXPECT_EQ(state.current.close, 185.5f * 0.01f);
  // The volume is not a price and must come through unscaled.
  EXPECT_EQ(state.current.volume, 1.0f);
}

TEST_F(Fibonacci, DailyCopyLineByLineThenAKey) {
  for (const DailyCase& c : kDaily) {
    SCOPED_TRACE(c.file);
    Headless h(std::string(c.choice) + "\rD" + c.forward + "\rp");
    h.write_file(c.file, c.records);
    EXPECT_FALSE(run(h));  // waits at PRESS.....<ANY KEY>
    EXPECT_EQ(h.printer.lines, daily_copy(c));
    // The copy has to go out as one printout, ended once after its last line.
    EXPECT_EQ(h.printer.printouts, 1);
    // The sheet is cleared away before the wait, which leaves the key prompt alone on row 13.
    EXPECT_EQ(rows(h, 1, 14),
              after_blank_rows(12, {blanks(24) + "PRESS................<ANY KEY>", ""}));
    // The x just answers the wait. It is used up there and does not reach the menu as a choice.
    Headless back(std::string(c.choice) + "\rD" + c.forward + "\rpx");
    back.write_file(c.file, c.records);
    EXPECT_FALSE(run(back));
    EXPECT_TRUE(at_menu(back));
  }
}

TEST_F(Fibonacci, DailyWrongKeyRedrawsTheWholeSheet) {
  const DailyCase& c = kDaily[0];
  // X and Q are both refused, and each brings a redraw that starts by clearing the screen. Without
  // the clearing, the second and third sheets would scroll the rows away from their places.
  Headless h(std::string(c.choice) + "\rD" + c.forward + "\rXQ");
  h.write_file(c.file, c.records);
  EXPECT_FALSE(run(h));
  EXPECT_EQ(rows(h, 1, 25), daily_sheet(c));  // no line added under it
  Headless back(std::string(c.choice) + "\rD" + c.forward + "\rXQm");
  back.write_file(c.file, c.records);
  EXPECT_FALSE(run(back));
  EXPECT_TRUE(at_menu(back));
  // Leaving with M prints nothing, even after refused keys.
  EXPECT_TRUE(back.printer.lines.empty());
}

// ---- Long-term ----

const std::vector<std::string> kCanadaLevels = {"0.8022      1.2481", "0.8029      1.2470",
                                                "0.8040      1.2453", "0.8058      1.2425",
                                                "0.8088      1.2380", "0.8135      1.2307"};
// A below B: from B downward, the last level below A.
const std::vector<std::string> kAussieLevels = {"0.7630      0.7608", "0.7614      0.7592",
                                                "0.7589      0.7567", "0.7548      0.7526",
                                                "0.7482      0.7460", "0.7374      0.7352"};

// The points are typed as .8123 but expected as 0.8123, because the sheet prints them through a
// mask with four decimals.
struct LongTermCase {
  const char* choice;
  const char* keys;  // forward, A, B
  int heading_blanks;
  const char* heading;
  const char* a;
  const char* b;
  const std::vector<std::string>* levels;
};

// For CANADA the forward 7 is first reduced by 1, so F' = 0.0006. The first level is (0.8123 -
// 0.8011) x 0.1 + 0.8011 = 0.8022, and its cash value 1 / (0.80222 - 0.0006) + 0.0006 = 1.2481.
// For AUSSIE F' = -23 x 0.0001 = -0.0023, and the first cash value is 0.76297 + 0.0001 - 0.0023 =
// 0.7608.
const LongTermCase kLongTerm[] = {
    {"4", "7\r.8123\r.8011\r", 13, "CANADA", "0.8123", "0.8011", &kCanadaLevels},
    {"6", "-22\r.7402\r.7655\r", 13, "AUSSIE", "0.7402", "0.7655", &kAussieLevels},
};

std::vector<std::string> long_term_sheet(const LongTermCase& c) {
  std::vector<std::string> want = {"",
                                   "",
                                   blanks(32) + "FIBONACCI NUMBERS",
                                   blanks(32) + rule(17),
                                   "",
                                   "",
                                   blanks(c.heading_blanks) + c.heading,
                                   "",
                                   blanks(13) + c.a,
                                   blanks(13) + c.b,
                                   blanks(46) + "FUTURES      CASH"};
  for (const std::string& l : *c.levels) {
    want.push_back(blanks(13) + "RETRACEMENT......................" + l);
  }
  // Four blank rows part the retracements from the prompt, and two empty ones below it fill the
  // list up to row 25.
  want.insert(want.end(), {"", "", "", "", blanks(31) + "DO YOU WANT A COPY?",
                           blanks(22) + "IF SO, PRESS.....<P> IF NOT PRESS <M>", "", ""});
  return want;
}

TEST_F(Fibonacci, LongTermSheetsRowByRow) {
  for (const LongTermCase& c : kLongTerm) {
    SCOPED_TRACE(c.heading);
    // The path key is typed in lower case here and in capitals in the tests below, so both forms
    // are covered. No daily file is written, because the long-term path works from typed numbers
    // alone.
    Headless h(std::string(c.choice) + "\rl" + c.keys);
    EXPECT_FALSE(run(h));
    EXPECT_EQ(rows(h, 1, 25), long_term_sheet(c));
  }
}

TEST_F(Fibonacci, LongTermHeadingsOfEveryCurrency) {
  const std::pair<const char*, std::string> headings[] = {
      {"1", blanks(13) + "D MARK"}, {"2", blanks(13) + "SWISS"},    {"3", blanks(14) + "YEN"},
      {"4", blanks(13) + "CANADA"}, {"5", blanks(12) + "STERLING"}, {"6", blanks(13) + "AUSSIE"}};
  for (const auto& [choice, heading] : headings) {
    SCOPED_TRACE(choice);
    Headless h(std::string(choice) + "\rL20\r.7\r.6\r");
    EXPECT_FALSE(run(h));
    // One character beyond the name is compared as well, so a longer word starting with the same
    // letters would fail.
    EXPECT_EQ(h.row(7).substr(0, heading.size() + 1), heading + " ");
  }
}

TEST_F(Fibonacci, LongTermInputsAskAgain) {
  // 3.0001 is refused with ENTER AGAIN, 0 without a word, 3 itself taken;
  // the second point's ENTER AGAIN has no blanks in front.
  Headless h("1\rL20\r3.0001\r0\r3\r4\r0\r");
  EXPECT_FALSE(run(h));
  const std::string ask = blanks(13) + "ENTER HIGH OR LOW OF MOVE DEPENDING ON TREND DIRECTION?";
  const std::vector<std::string> want = {blanks(26) + "LONG TERM FIBONACCI NUMBERS",
                                         blanks(26) + rule(27),
                                         "",
                                         "",
                                         "",
                                         "",
                                         blanks(32) + "ENTER FORWARD? 20",
                                         ask + " 3.0001",
                                         blanks(20) + "ENTER AGAIN",
                                         ask + " 0",
                                         ask + " 3",
                                         ask + " 4",
                                         "ENTER AGAIN",
                                         ask + " 0",
                                         ask};
  // The five blank lines above the title are left out, so the list starts at row 6.
  EXPECT_EQ(rows(h, 6, 20), want);
  Headless sheet("1\rL20\r3.0001\r0\r3\r4\r0\r2.5\r");
  EXPECT_FALSE(run(sheet));  // A 3, B 2.5
  EXPECT_EQ(sheet.trimmed(9), blanks(13) + "3.0000");
  EXPECT_EQ(sheet.trimmed(10), blanks(13) + "2.5000");
  // With A 3 and B 2.5 the first level is 0.5 x 0.1 + 2.5 = 2.55. The forward 20 gives F' =
  // 0.0019, and 1 / (2.55 - 0.0019) + 0.0019 = 0.3943. A refused entry taken as a point would
  // change these figures.
  EXPECT_EQ(sheet.trimmed(12), blanks(13) + "RETRACEMENT......................2.5500      0.3943");
}

TEST_F(Fibonacci, LongTermCopyPromptRepeatsItsLineAndTheCopyReturnsAtOnce) {
  const LongTermCase& c = kLongTerm[0];
  Headless prompt(std::string(c.choice) + "\rL" + c.keys + "x");
  EXPECT_FALSE(run(prompt));
  const std::string choice = blanks(22) + "IF SO, PRESS.....<P> IF NOT PRESS <M>";
  // Unlike the daily sheet, a refused key adds a second choice line on row 24 and leaves the rest
  // standing.
  EXPECT_EQ(rows(prompt, 21, 25),
            (std::vector<std::string>{"", blanks(31) + "DO YOU WANT A COPY?", choice, choice, ""}));
  // The title still on row 3 shows that the added line did not make the screen scroll.
  EXPECT_EQ(prompt.trimmed(3), blanks(32) + "FIBONACCI NUMBERS");

  Headless h(std::string(c.choice) + "\rL" + c.keys + "xP");
  EXPECT_FALSE(run(h));
  // The daily copy waits for a key after printing, but the long-term one goes straight back, so P
  // is the last key needed to reach the menu.
  EXPECT_TRUE(at_menu(h));  // no key asked for
  std::vector<std::string> copy = {
      "", "FIBONACCI NUMBERS", "CANADA", "0.8123", "0.8011", "", blanks(21) + "FUTURES      CASH "};
  // The paper keeps the six blanks between the columns here, so the screen's figures are used
  // unchanged after a shorter label.
  for (const std::string& l : kCanadaLevels) copy.push_back("RETRACEMENT.........." + l);
  copy.push_back("****************QUOVANT****************");
  EXPECT_EQ(h.printer.lines, copy);
}

// ---- Failures ----

struct Failing {
  const char* name;
  const char* keys;
  const char* file;  // DM.ASC, or none at all
  bool printer_ready;
  // Part of the message is enough. Where it goes on with a long number, the expected text stops
  // before it.
  const char* message;
};

// The largest float is about 3.4028E+38. The daily level -3.3E+38 x 1.04236 passes it, while 1E-39
// gives a small level whose reciprocal is too large. In the long-term levels case the last ratio
// does it: -3.4E+38 x 1.108815. In the last case the level -3.4025E+38 still fits, and adding F' =
// -3.4E+34 takes the cash value over the limit.
const Failing kFailures[] = {
    {"missing file", "1\rD", nullptr, true, "CANNOT OPEN DM.ASC"},
    {"not a number", "1\rD", "910611,.65,.66,.64,.65,1,1\r\n910612,.65,x,.64,.65,1,1\r\n", true,
     "BAD VALUE IN DM.ASC"},
    {"short last record", "1\rD", "910611,.65,.66,.64,.65,1,1\r\n910612,.65,.66\r\n", true,
     "THE LAST RECORD OF DM.ASC IS INCOMPLETE"},
    {"daily printer", "1\rD20\rP", "910612,.65,.66,.64,.655,1,1\r\n", false, "PRINTER NOT READY"},
    {"long-term printer", "1\rL20\r.7\r.6\rP", nullptr, false, "PRINTER NOT READY"},
    // A settlement equal to the forward adjustment 20 x 0.0001 in single precision.
    {"daily divisor 0", "1\rD20\r", "910612,.002,.002,.002,.00199999986,1,1\r\n", true,
     "CASH VALUE CANNOT BE COMPUTED FOR SETTLEMENT .002 AND FORWARD 20"},
    // Both points on F' = (20 - 1) x 0.0001.
    {"long-term divisor 0", "1\rL20\r.00189999992\r.00189999992\r", nullptr, true,
     "CASH VALUE CANNOT BE COMPUTED FOR THESE POINTS AND FORWARD 20"},
    // The message names what overflowed: the levels, or only their cash values.
    {"daily levels too large", "1\rD0\r", "910612,1,1,1,-3.3E+38,1,1\r\n", true,
     "LEVELS TOO LARGE FOR SETTLEMENT"},
    {"daily cash too large", "1\rD0\r", "910612,1,1,1,1E-39,1,1\r\n", true,
     "CASH VALUES TOO LARGE FOR SETTLEMENT"},
    {"long-term levels too large", "5\rL0\r-3.4E+38\r3\r", nullptr, true,
     "LEVELS TOO LARGE FOR THESE POINTS AND FORWARD 0"},
    {"long-term cash too large", "5\rL-3.4E+38\r-3.4025E+38\r-3.4025E+38\r", nullptr, true,
     "CASH VALUES TOO LARGE FOR THESE POINTS AND FORWARD"},
};

TEST_F(Fibonacci, FailuresShowAMessageAKeyAndTheMenu) {
  for (const Failing& f : kFailures) {
    SCOPED_TRACE(f.name);
    state = SharedRecords{};
    // A record with known values is put in first, so that a failed read which changes part of it
    // can be noticed.
    state.current = DailyRecord{910101, 0.5f, 0.6f, 0.4f, 0.55f, 7, 8};
    Headless h(f.keys);
    // A null file means that DM.ASC does not exist at all, which differs from an empty file.
    if (f.file) h.write_file("DM.ASC", f.file);
    h.printer.ready = f.printer_ready;
    EXPECT_FALSE(run(h));  // waits at the message
    EXPECT_NE(h.trimmed(12).find(f.message), std::string::npos) << h.trimmed(12);
    EXPECT_NE(h.trimmed(14).find("PRESS ANY KEY"), std::string::npos);
    // File 1 must be closed by the time the message is shown, also when the read broke off in the
    // middle.
    EXPECT_FALSE(h.console().is_open(1));
    // The record must be untouched where nothing could be read or the read itself failed, which
    // the file's name in the message tells. In the remaining cases the read succeeded and the
    // record rightly holds the new day.
    if (!f.file || std::string(f.message).find("DM.ASC") != std::string::npos) {
      EXPECT_EQ(state.current.date, 910101.0f);  // the current record as it was
      EXPECT_EQ(state.current.close, 0.55f);
    }
    // A value that is not an ordinary number must end in the message and not reach the screen as
    // text.
    EXPECT_EQ(h.text().find("inf"), std::string::npos);
    EXPECT_EQ(h.text().find("nan"), std::string::npos);
    // The same keys with one more blank answer the message, and the menu must then be waiting
    // again.
    Headless back(std::string(f.keys) + " ");
    if (f.file) back.write_file("DM.ASC", f.file);
    back.printer.ready = f.printer_ready;
    EXPECT_FALSE(run(back));
    EXPECT_TRUE(at_menu(back));
    EXPECT_FALSE(back.console().is_open(1));
  }
}

TEST_F(Fibonacci, AfterACutShortRecordTheNextReadWorks) {
  // The record is completed while the help program runs.
  Headless h("1\rD 8\r1\rD20\r");
  h.write_file("DM.ASC", "910612,.65,.66\r\n");
  h.launcher.on_run = [&](const std::string&) {
    h.write_file("DM.ASC", "910612,.65,.66,.64,.655,1,1\r\n");
  };
  EXPECT_FALSE(run(h));
  // The settlement comes from the completed record: 1 / (0.655 - 0.0020) = 1.5314. Reaching it
  // shows that the failed read left nothing behind that hinders the next one.
  EXPECT_EQ(h.trimmed(12), blanks(21) + "SETTLEMENT...........0.6550      1.5314");
}

}  // namespace
}  // namespace qv
