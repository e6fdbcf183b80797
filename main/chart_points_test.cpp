// Tests of the chart points screens: the screen and its keys, the entry
// screen with its prompts from column 1, the rule that Enter alone (0) ends a
// list, the fourteen lines of the printed sheet, and a printer that is not
// ready bringing back the chart points screen.
#include "main/chart_points.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/model/console.h"
#include "console/model/cp437.h"
#include "console/model/terminal.h"
#include "console/testing/golden.h"
#include "console/testing/headless.h"
#include "console/testing/test_support.h"

namespace qv {
namespace {

using cp437::kDVLine;
using test::framed;

// Drives run_chart_points with scripted keys and checks what reaches the screen, the printer and
// the launcher. The fixture holds one headless console per test, so printed lines and the
// printer's setting carry over between runs; the table of sheets takes a fresh console for each
// case, and the last test puts in its own printer. run gives true when the flow returned and false
// when the keys ran out while it still waited, which is how a test stops on a screen to look at
// it.
class ChartPoints : public ::testing::Test {
 protected:
  bool run(const std::string& keys) {
    h.type(keys);
    return h.run([&] { run_chart_points(h.console()); });
  }
  bool shows_chart_points_screen() const {
    return h.row(7) == framed(34, "CHART POINTS") &&
           h.row(10) == framed(17, "ENTER IN KEY CHART AREAS OF SUPPORT AND RESISTANCE.");
  }
  Headless h;
};

TEST_F(ChartPoints, ScreenShowsItsTextsInTheFrame) {
  EXPECT_FALSE(run(""));
  test::expect_golden_screen(h, "chart_points");
  EXPECT_EQ(h.cell(25, 80).ch, static_cast<std::uint8_t>(cp437::kDBottomRight));
}

TEST_F(ChartPoints, MainMenuKeyReturnsWithoutPrinting) {
  EXPECT_TRUE(run("m"));
  EXPECT_TRUE(h.printer.lines.empty());
  EXPECT_TRUE(h.launcher.commands.empty());
}

// H starts the program, X and Enter are not offered and start nothing, small h counts as H, and M
// leaves: two starts in all.
TEST_F(ChartPoints, HelpStartsMiscAndOtherKeysShowTheScreenAgain) {
  EXPECT_TRUE(run("HX\rhM"));
  EXPECT_EQ(h.launcher.commands, (std::vector<std::string>{"MISC.EXE", "MISC.EXE"}));
  EXPECT_TRUE(h.printer.lines.empty());
}

TEST_F(ChartPoints, EntryPromptsFollowFromColumnOneOfEachNextRow) {
  EXPECT_FALSE(run("cDM\r1.8025\r"));
  EXPECT_EQ(h.row(5), framed(33, "CHART POINTS"));
  EXPECT_EQ(h.row(6), framed(33, cp437::repeat(cp437::kHLine, 12)));
  EXPECT_EQ(h.row(8), framed(36, "ENTER COMMODITY? DM"));
  const std::string first = "RESISTANCE.....? 1.8025";
  EXPECT_EQ(h.row(9).substr(0, first.size() + 1), first + " ");  // over the frame's left side
  EXPECT_EQ(h.cell(9, 80).ch, static_cast<std::uint8_t>(kDVLine));
  EXPECT_EQ(h.row(10).substr(0, 17), "RESISTANCE.....? ");
  EXPECT_EQ(h.row(10)[17], ' ');  // waiting for the second level
}

// The four resistance levels take rows 9 to 12, so a support prompt on row 13 shows that the
// fourth Enter closed the list.
TEST_F(ChartPoints, FourthLevelEndsTheListWithoutAFifthPrompt) {
  EXPECT_FALSE(run("CDM\r1\r2\r3\r4\r"));
  EXPECT_EQ(h.row(13).substr(0, 17), "SUPPORT........? ");
}

struct SheetCase {
  const char* name;
  std::string keys;  // after "C"
  std::vector<std::string> lines;
};

// res and sup need four strings each, already in printed form: a blank or minus sign, the digits,
// a trailing blank. The sheet is then 4 heading lines, 4 resistance, 1 empty, 4 support and 1
// closing line, 14 in all.
std::vector<std::string> sheet(const std::string& commodity, std::vector<std::string> res,
                               std::vector<std::string> sup) {
  std::vector<std::string> lines = {"", "<CHART POINTS>", "", "COMMODITY......... " + commodity};
  for (const auto& r : res) lines.push_back("RESISTANCE........" + r);
  lines.push_back("");
  for (const auto& s : sup) lines.push_back("SUPPORT..........." + s);
  lines.push_back("********QUOVANT*********");
  return lines;
}

// Four levels not typed.
const std::vector<std::string> kNone = {" 0 ", " 0 ", " 0 ", " 0 "};

TEST_F(ChartPoints, PrintsTheSheetOfFourteenLinesAndReturns) {
  static const SheetCase cases[] = {
      {"four of each", "DM\r1.8025\r1.81\r1.82\r1.83\r.6544\r.65\r.64\r.63\r",
       sheet("DM", {" 1.8025 ", " 1.81 ", " 1.82 ", " 1.83 "},
             {" .6544 ", " .65 ", " .64 ", " .63 "})},
      {"Enter alone at once", "YEN\r\r\r", sheet("YEN", kNone, kNone)},
      {"two of each, then Enter", "GOLD\r402.5\r410\r\r395\r390\r\r",
       sheet("GOLD", {" 402.5 ", " 410 ", " 0 ", " 0 "}, {" 395 ", " 390 ", " 0 ", " 0 "})},
      {"a 0 ends the list like Enter", "DM\r1.8\r0\r.6\r0\r",
       sheet("DM", {" 1.8 ", " 0 ", " 0 ", " 0 "}, {" .6 ", " 0 ", " 0 ", " 0 "})},
      {"a negative level keeps its sign", "SF\r-1.5\r\r-.0015\r\r",
       sheet("SF", {"-1.5 ", " 0 ", " 0 ", " 0 "}, {"-.0015 ", " 0 ", " 0 ", " 0 "})},
      {"an empty name", "\r\r\r", sheet("", kNone, kNone)},
      {"a name with blanks around it", "  S AND P  \r1234.5\r\r\r",
       sheet("S AND P", {" 1234.5 ", " 0 ", " 0 ", " 0 "}, kNone)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Headless fresh("C" + c.keys);
    EXPECT_TRUE(fresh.run([&] { run_chart_points(fresh.console()); }));
    EXPECT_EQ(fresh.printer.lines, c.lines);
    EXPECT_EQ(fresh.printer.lines.size(), 14u);
    EXPECT_EQ(fresh.printer.printouts, 1);
    // A key left over would mean that a prompt was skipped; a key too few would already have made
    // run give false.
    EXPECT_TRUE(fresh.terminal.keys.empty());
    EXPECT_EQ(fresh.row(5), framed(33, "CHART POINTS"));  // the entry screen stays
  }
}

TEST_F(ChartPoints, EachVisitStartsWithEveryLevelAtZero) {
  EXPECT_TRUE(run("CDM\r1\r2\r3\r4\r5\r6\r7\r8\r"));
  h.printer.lines.clear();
  // Enter after 2 and after 6 leaves the last two places of each list untyped; they must print 0,
  // not the 3, 4, 7 and 8 of the first visit.
  EXPECT_TRUE(run("CDM\r1\r2\r\r5\r6\r\r"));
  EXPECT_EQ(h.printer.lines,
            sheet("DM", {" 1 ", " 2 ", " 0 ", " 0 "}, {" 5 ", " 6 ", " 0 ", " 0 "}));
}

TEST_F(ChartPoints, PrinterNotReadyIsReportedAndBringsBackTheChartPointsScreen) {
  h.printer.ready = false;
  EXPECT_FALSE(run("CDM\r1.8025\r\r1.79\r\r"));
  // The message has 53 characters, so 12 blanks before it and 13 after it fill the 78 columns
  // between the frame's sides.
  EXPECT_EQ(h.trimmed(12), "\xba" + std::string(12, ' ') +
                               "PRINTER NOT READY - THE CHART POINTS WERE NOT PRINTED" +
                               std::string(13, ' ') + "\xba");
  EXPECT_FALSE(run(" "));
  EXPECT_TRUE(shows_chart_points_screen());
  EXPECT_TRUE(h.printer.lines.empty());
  // With the printer on, C starts again from an empty entry screen.
  h.printer.ready = true;
  EXPECT_TRUE(run("CBP\r\r\r"));
  EXPECT_EQ(h.printer.lines, sheet("BP", kNone, kNone));
}

// A printer that takes every line but fails when the printout is finished,
// as a print command does when it exits with an error.
class FailsAtTheEnd : public Printer {
 public:
  void write_line(const std::string& line) override { lines.push_back(line); }
  void end_printout() override {
    ++ends;
    // Only the first call fails: the flow calls end_printout again while abandoning the sheet, and
    // that call must get through. The detail given here takes the place of the flow's own PRINTER
    // NOT READY sentence.
    if (ends == 1) throw ConsoleError(Failure::PrinterNotReady, "LPT1", "lp: no such printer");
  }
  std::vector<std::string> lines;
  int ends = 0;
};

TEST_F(ChartPoints, PrinterFailingAtTheEndOfTheSheetAlsoBringsBackTheScreen) {
  FailsAtTheEnd printer;
  // This console shares h's terminal, so keys typed into h reach it, but the screen to check is
  // con's.
  Console con(Platform{h.terminal, printer, h.launcher, h.dir()});
  h.type("CDM\r\r\r");
  EXPECT_FALSE(h.run([&] { run_chart_points(con); }));
  EXPECT_NE(con.screen().row_text(12).find("PRINTER NOT READY: lp: no such printer"),
            std::string::npos);
  h.type(" M");
  EXPECT_TRUE(h.run([&] { run_chart_points(con); }));
  // Still 14 lines: the abandoned sheet is not printed a second time.
  EXPECT_EQ(printer.lines.size(), 14u);
  EXPECT_EQ(con.screen().row_text(7), framed(34, "CHART POINTS"));
}

}  // namespace
}  // namespace qv
