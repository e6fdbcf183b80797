// The moving averages screens through the headless console: the MA menu
// and its dispatch, every currency's kind menu, the questions, the simple
// and linear results with and without bands row by row, their copies, the
// scaling of the settles, and each failure.
#include "indicators/moving_average_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/model/cp437.h"
#include "console/testing/golden.h"
#include "console/testing/headless.h"
#include "console/testing/test_support.h"
#include "indicators/screen_test_support.h"
#include "marketdata/currency.h"
#include "marketdata/records.h"

namespace qv {
namespace {

using test::expect_screen;
using test::FramedScreen;
using test::row_of;

// Drives the moving averages screens with typed keys and compares the screen, printer, launcher
// and file state they leave. Each run starts at the MA menu, so a key string begins with a menu
// choice; a currency is followed by the kind, the name, the days and the band answers. Numbers and
// names end with \r, while single-key answers such as Y, N and P do not. The result is true where
// the menu was left by choice 9; the other key strings run out at a menu, question or message,
// which is then examined. Files and printouts stay in a Headless from one run to the next.
bool run(Headless& h, SharedRecords& records, const std::string& keys) {
  h.type(keys);
  return h.run([&] { run_moving_averages(h.console(), records); });
}

// For tests that do not look at the current record afterwards.
bool run(Headless& h, const std::string& keys) {
  SharedRecords records;
  return run(h, records, keys);
}

// Older days first; the last three settles are .65, .66 (typed in points)
// and .67.
const char kDMark[] =
    "910603,.7000,.7100,.6900,.9000,100,200\r\n"
    "910604,.6400,.6600,.6300,.6500,110,210\r\n"
    "910605,64.00,67.00,63.00,66.00,120,220\r\n"
    "910606,.6600,.6800,.6550,.6700,130,230\r\n";

// Checks the listed rows only, each over its whole text, so a row expected to be empty has to be
// listed too.
void expect_rows(const Headless& h, const std::vector<std::pair<int, std::string>>& rows) {
  for (const auto& [r, text] : rows) EXPECT_EQ(h.row(r), text) << "row " << r;
}

TEST(MovingAverageScreen, MenuAndDispatch) {
  Headless h;
  EXPECT_FALSE(run(h, "0\r10\r2.5\r-1\r"));
  test::expect_golden_screen(h, "moving_average_menu");
  EXPECT_EQ(h.cell(7, 31).bg, 1);

  std::vector<std::pair<int, int>> colours;
  std::vector<std::string> seen;  // the title row as each command starts
  h.launcher.on_run = [&](const std::string&) {
    colours.emplace_back(h.console().fg(), h.console().bg());
    seen.push_back(h.trimmed(4));
  };
  EXPECT_FALSE(run(h, "7\r8\r"));
  EXPECT_EQ(h.launcher.commands, (std::vector<std::string>{"", "MOVE.EXE"}));
  EXPECT_EQ(colours, (std::vector<std::pair<int, int>>{{15, 0}, {15, 1}}));
  // The shell starts on a cleared screen, the help program over the menu.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "");
  EXPECT_NE(seen[1].find("MOVING AVERAGES"), std::string::npos) << seen[1];
  test::expect_golden_screen(h, "moving_average_menu");
  EXPECT_TRUE(run(h, "9\r"));
}

// Each currency's heading and blank lines above the rule, which stays at
// row 5; 3 leads back to the MA menu, other numbers show the kind menu again.
TEST(MovingAverageScreen, KindMenuOfEveryCurrency) {
  // Each currency's heading as the kind menu shows it, blanks included.
  const char* const headings[] = {
      "                                     D MARK ",
      "                                  SWISS FRANK",
      "                                      YEN ",
      "                                     CANADA",
      "                                    STERLING",
      "                                     AUSSIE",
  };
  for (const Currency& c : currencies()) {
    SCOPED_TRACE(c.name);
    Headless h;
    h.write_file(c.daily_file, kDMark);
    EXPECT_FALSE(run(h, std::to_string(c.number) + "\r7\r"));
    const int heading = c.number == 1 ? 3 : 1;
    std::vector<std::pair<int, std::string>> rows = {
        {heading, row_of(0, headings[c.number - 1])},
        {heading + 1, row_of(33, "MOVING AVERAGES")},
        {5, row_of(33).replace(33, 15, cp437::repeat(cp437::kHLine, 15))},
        {9, row_of(26, "SIMPLE MA................ 1.)")},
        {10, row_of(26, "LINEAR MA................ 2.)")},
        {11, row_of(26, "MA. MENU................. 3.)")},
        {16, row_of(30, "MAKE A SELECTION? ")}};
    for (int r : {6, 7, 8, 12, 13, 14, 15, 17, 25}) rows.emplace_back(r, row_of(0));
    if (c.number != 1) rows.emplace_back(3, row_of(0));
    expect_rows(h, rows);
    EXPECT_FALSE(run(h, std::to_string(c.number) + "\r3\r"));
    test::expect_golden_screen(h, "moving_average_menu");
    EXPECT_FALSE(h.console().is_open(1));
  }
}

// One path through the questions: the keys typed after the currency, the rows expected at the copy
// question, and every line the printer must receive, the blank first one included.
struct ResultCase {
  const char* name;
  std::string keys;  // after the currency and the kind
  std::vector<std::pair<int, std::string>> rows;
  std::vector<std::string> copy;
};

TEST(MovingAverageScreen, ResultsAndCopies) {
  const ResultCase cases[] = {
      {"simple with bands",
       "1\rD MARK JUNE\r3\rY5\r",
       {{5, row_of(30, "SIMPLE MOVING AVERAGE")},
        {10, row_of(26, "COMMODITY.................. D MARK JUNE")},
        {11, row_of(0)},
        {12, row_of(26, "NUMBER OF DAYS FOR MA...... 3 ")},
        {13, row_of(26, "SIMPLE MA.................. 0.6600")},
        {14, row_of(26, "UPPER TRADING BAND......... 0.6930")},
        {15, row_of(26, "LOWER TRADING BAND......... 0.6270")},
        {16, row_of(26, "PERCENTAGE USED............ .05")},
        {17, row_of(0)},
        {18, row_of(0)},
        {19, row_of(31, "DO YOU WANT A COPY? ")},
        {20, row_of(25, "IF SO, PRESS <P> IF NOT PRESS <M>")}},
       {"", "COMMODITY................... D MARK JUNE", "NUMBER OF DAYS FOR MA....... 3 ",
        "SIMPLE MA................... 0.6600", "UPPER TRADING BAND.......... 0.6930",
        "LOWER TRADING BAND.......... 0.6270", "BAND PERCENTAGE ............  .05",
        "**************QUOVANT**************"}},
      {"simple without bands",
       "1\rDM\r4\rN",
       {{12, row_of(26, "NUMBER OF DAYS FOR MA...... 4 ")},
        {13, row_of(26, "SIMPLE MA.................. 0.7200")},
        {14, row_of(0)},
        {15, row_of(0)},
        {16, row_of(31, "DO YOU WANT A COPY? ")},
        {17, row_of(25, "IF SO, PRESS <P> IF NOT PRESS <M>")}},
       {"", "COMMODITY................... DM", "NUMBER OF DAYS FOR MA....... 4 ",
        "SIMPLE MA................... 0.7200", "**************QUOVANT**************"}},
      {"linear with bands",
       "2\rD MARK JUNE\r3\rY5\r",
       {{5, row_of(31, "LINEAR MOVING AVERAGE")},
        {8, row_of(26, "COMMODITY.................... D MARK JUNE")},
        {9, row_of(0)},
        {10, row_of(26, "NUMBER OF DAYS FOR MA........ 3 ")},
        {11, row_of(26, "LINEAR MA.................... 0.6633")},
        {12, row_of(26, "UPPER TRADING BAND........... 0.6965")},
        {13, row_of(26, "LOWER TRADING BAND........... 0.6302")},
        {14, row_of(26, "BAND PERCENTAGE.............. .05")},
        {15, row_of(0)},
        {17, row_of(0)},
        {18, row_of(33, "DO YOU WANT A COPY?")},
        {19, row_of(26, "IF SO, PRESS <P> IF NOT PRESS <M>")}},
       {"", "COMMODITY.................... D MARK JUNE", "NUMBER OF DAYS FOR MA........ 3 ",
        "LINEAR MA.................... 0.6633 ", "UPPER TRADING BAND........... 0.6965",
        "LOWER TRADING BAND........... 0.6302", "BAND PERCENTAGE.............. .05",
        "**************QUOVANT**************"}},
      {"linear, one day, band digit 0",
       "2\rDM\r1\ry0\r",
       {{10, row_of(26, "NUMBER OF DAYS FOR MA........ 1 ")},
        {11, row_of(26, "LINEAR MA.................... 0.6700")},
        {12, row_of(26, "UPPER TRADING BAND........... 0.6700")},
        {13, row_of(26, "LOWER TRADING BAND........... 0.6700")},
        {14, row_of(26, "BAND PERCENTAGE.............. .00")}},
       {"", "COMMODITY.................... DM", "NUMBER OF DAYS FOR MA........ 1 ",
        "LINEAR MA.................... 0.6700 ", "UPPER TRADING BAND........... 0.6700",
        "LOWER TRADING BAND........... 0.6700", "BAND PERCENTAGE.............. .00",
        "**************QUOVANT**************"}},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string keys = "1\r" + c.keys;
    Headless h;
    h.write_file("DM.ASC", kDMark);
    EXPECT_FALSE(run(h, keys));  // at the copy question
    expect_rows(h, c.rows);
    EXPECT_FALSE(h.console().is_open(1));
    // P prints the copy and shows the MA menu at once; M shows it without.
    SharedRecords records;
    EXPECT_FALSE(run(h, records, keys + "p"));
    test::expect_golden_screen(h, "moving_average_menu");
    EXPECT_EQ(h.printer.lines, c.copy);
    EXPECT_EQ(h.printer.printouts, 1);
    EXPECT_EQ(records.current.date, 910606.0f);  // the last record, its prices scaled
    EXPECT_EQ(records.current.close, .67f);
    EXPECT_FALSE(run(h, keys + "M"));
    test::expect_golden_screen(h, "moving_average_menu");
    EXPECT_EQ(h.printer.printouts, 1);
  }
}

TEST(MovingAverageScreen, SimpleQuestions) {
  Headless h;
  h.write_file("DM.ASC", kDMark);
  // N = 0 asks again below; a key other than Y or N repeats the choice
  // line; a band digit above 9 is asked again.
  EXPECT_FALSE(run(h, "1\r1\rDM\r0\r2\rXy12\r"));
  // Each answer for the days is followed by three blank lines, a refused 0 included, so the second
  // prompt stands in row 9 + 1 + 3 = 13. X costs one more choice line, and the refused 12 leaves
  // its prompt in row 20 with a fresh one below.
  expect_rows(h, {{5, row_of(30, "SIMPLE MOVING AVERAGE")},
                  {8, row_of(30, "ENTER COMMODITY NAME? DM")},
                  {9, row_of(24, "ENTER NUMBER OF DAYS FOR MA.....? 0")},
                  {10, row_of(0)},
                  {12, row_of(0)},
                  {13, row_of(24, "ENTER NUMBER OF DAYS FOR MA.....? 2")},
                  {16, row_of(0)},
                  {17, row_of(30, "DO YOU WANT TRADING BANDS?")},
                  {18, row_of(21, "IF SO, PRESS.....<Y> IF NOT, PRESS.....<N>")},
                  {19, row_of(21, "IF SO, PRESS.....<Y> IF NOT, PRESS.....<N>")},
                  {20, row_of(21, "ENTER A NUMBER (1-9) FOR BAND PERCENTAGE? 12")},
                  {21, row_of(21, "ENTER A NUMBER (1-9) FOR BAND PERCENTAGE? ")}});
}

TEST(MovingAverageScreen, LinearQuestions) {
  Headless h;
  h.write_file("DM.ASC", kDMark);
  // N = 0 clears the screen and asks for the name again.
  EXPECT_FALSE(run(h, "1\r2\rFIRST\r0\rSECOND\r2\rX"));
  // Here the blank lines follow only an accepted number of days, and there are two. The title has
  // 30 blanks before it on this screen but 31 on the results screen.
  expect_rows(h, {{5, row_of(30, "LINEAR MOVING AVERAGE")},
                  {8, row_of(30, "ENTER COMMODITY NAME? SECOND")},
                  {9, row_of(25, "ENTER NUMBER OF DAYS FOR MA....? 2")},
                  {10, row_of(0)},
                  {11, row_of(0)},
                  {12, row_of(28, "DO YOU WANT TRADING BANDS?")},
                  {13, row_of(21, "IF SO,PRESS.....<Y> IF NOT, PRESS.....<N>")},
                  {14, row_of(21, "IF SO,PRESS.....<Y> IF NOT, PRESS.....<N>")},
                  {15, row_of(0)}});
}

// Every price above 2 is taken as points, STERLING included; 2 itself stays.
TEST(MovingAverageScreen, SettlesScaled) {
  // 2.05 and 2 lie on either side of the limit: the first is divided by 100, the second is kept.
  // 1500 becomes 15, too wide for the single place before the point in the mask, so it is printed
  // in full behind a % sign.
  struct Case {
    const char* settle;
    const char* shown;
  } cases[] = {{"2.05", "0.0205"},
               {"2", "2.0000"},
               {"66", "0.6600"},
               {".66", "0.6600"},
               {"1500", "%15.0000"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settle);
    Headless h;
    // With one record and one day asked for, the average is the settle itself, so the row shows
    // the scaling alone.
    h.write_file("BP.ASC", std::string("910606,1.9,1.95,1.85,") + c.settle + ",10,20\r\n");
    EXPECT_FALSE(run(h, "5\r1\rBP\r1\rN"));
    EXPECT_EQ(h.row(13), row_of(26, std::string("SIMPLE MA.................. ") + c.shown));
  }
}

// Days the file does not hold, a number of days that is not whole and
// positive, a missing daily file and a printer not ready: a message, a key,
// and the kind menu (for the days) or the MA menu; nothing is printed.
TEST(MovingAverageScreen, Failures) {
  struct Case {
    const char* name;
    const char* file;  // DM.ASC, if any
    std::string keys;
    const char* message;
    bool kind_menu_after;
    bool printer_ready;
  } cases[] = {
      {"more days than records", kDMark, "1\r1\rDM\r5\rN",
       "DM.ASC HOLDS ONLY 4 DAYS: ENTER FEWER DAYS FOR MA", true, true},
      {"an empty file", "", "1\r2\rDM\r1\rN", "DM.ASC HOLDS NO DAYS YET", true, true},
      {"negative days", kDMark, "1\r1\rDM\r-3\r",
       "THE NUMBER OF DAYS FOR MA MUST BE A WHOLE NUMBER ABOVE 0", true, true},
      {"fractional days", kDMark, "1\r2\rDM\r2.5\r",
       "THE NUMBER OF DAYS FOR MA MUST BE A WHOLE NUMBER ABOVE 0", true, true},
      {"no daily file", nullptr, "1\r", "CANNOT OPEN DM.ASC", false, true},
      {"a bad value in the file", "910606,.65,.66,.64,X,1,2\r\n", "1\r1\rDM\r1\rN",
       "BAD VALUE IN DM.ASC", false, true},
      {"a last record cut short", "910606,.65,.66,.64,.65,1,2\r\n910607,.65,.66\r\n",
       "1\r1\rDM\r1\rN", "THE LAST RECORD OF DM.ASC IS INCOMPLETE", false, true},
      {"printer not ready", kDMark, "1\r1\rDM\r2\rNP", "PRINTER NOT READY", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* after : {"", " "}) {
      Headless h;
      h.printer.ready = c.printer_ready;
      if (c.file) h.write_file("DM.ASC", c.file);
      EXPECT_FALSE(run(h, c.keys + after));
      EXPECT_TRUE(h.printer.lines.empty() || !c.printer_ready);
      if (*after == '\0') {
        EXPECT_NE(h.row(12).find(c.message), std::string::npos) << h.text();
        continue;
      }
      if (c.kind_menu_after) {
        EXPECT_EQ(h.row(9), row_of(26, "SIMPLE MA................ 1.)"));
      } else {
        test::expect_golden_screen(h, "moving_average_menu");
        EXPECT_FALSE(h.console().is_open(1));
      }
    }
  }
}

}  // namespace
}  // namespace qv
