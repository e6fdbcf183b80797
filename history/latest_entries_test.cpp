// The latest entries table through the headless console: the screen's rows
// and columns, the printed copy, the copy question, files that cannot be read
// and the printer that is not ready.
#include "history/latest_entries.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/testing/golden.h"
#include "console/testing/headless.h"
#include "console/testing/test_support.h"

namespace qv {
namespace {

using test::framed;
using test::line_of;

// The bytes of the six daily files, given by position. STERLING's `bp` stands before AUSSIE's `ad`
// although the table shows AUSSIE first, so the fifth string ends in the last column. An empty
// string makes a file without a record, whose currency shows zeros instead of blanks.
struct Files {
  const char* dm;
  const char* sf;
  const char* jy;
  const char* cd;
  const char* bp;
  const char* ad;
};

// Each test writes its files, types its keys ahead and runs the procedure until it returns or
// lacks a key. Where it stops decides what can be checked: without keys the table is still on the
// screen, after M or P the screen has been cleared.
class LatestEntries : public ::testing::Test {
 protected:
  void write(const Files& f) {
    const std::pair<const char*, const char*> named[] = {{"DM.ASC", f.dm}, {"SF.ASC", f.sf},
                                                         {"JY.ASC", f.jy}, {"CD.ASC", f.cd},
                                                         {"BP.ASC", f.bp}, {"AD.ASC", f.ad}};
    for (const auto& [name, bytes] : named) {
      if (bytes) h.write_file(name, bytes);  // nullptr: no such file
    }
  }
  // True when the procedure came back to its caller, false when it still waits for a key that was
  // not typed.
  bool run() {
    return h.run([&] { show_latest_entries(h.console()); });
  }

  Headless h;
};

// The set that exercises the display scaling: D MARK typed in points,
// STERLING exactly 2 (not scaled) and over 2, volumes over 100000 and at
// it, CANADA empty, open interest over 100000 (never scaled).
const Files kScaling{
    "250101,.6000,.6100,.5900,.6050,1000,2000\r\n"
    "250102,65.44,65.81,65.22,65.7,24561,67890\r\n",
    "250103,.7577,.7601,.755,.7588,150000,123456\r\n",
    "250106,.7388,.7412,.737,.7401,100000,45000\r\n",
    "",
    "250109,2,200.5,1.89,185.5,160000,54321\r\n",
    "250108,.7433,.746,.7421,.7455,8000,31000\r\n",
};

TEST_F(LatestEntries, TableRowsAndColumns) {
  write(kScaling);
  EXPECT_FALSE(run());  // still at the copy question
  test::expect_golden_screen(h, "latest_entries");
  // The empty CANADA file's date is " 0 ": the dates after it move up by
  // five; there is no volume row on the screen.

  const Cell& c = h.cell(9, 23);
  EXPECT_EQ(c.fg, 15);
  EXPECT_EQ(c.bg, 1);
  EXPECT_EQ(h.console().border(), 0);
  EXPECT_TRUE(h.printer.lines.empty());
}

// Paper has no locate to place STERLING, so blanks and widths alone must reach the screen's
// columns: AUSSIE's price ends at 59 and 4 blanks lead to 64. The date line keeps the blank that
// the number form puts behind the last date.
TEST_F(LatestEntries, CopyLineByLine) {
  write(kScaling);
  h.type("P");
  EXPECT_TRUE(run());

  const std::vector<std::string> expected = {
      "",
      "",
      "",
      "                               IMM LATEST ENTRIES",
      "",
      "",
      "        COMMODITY      MARK   SWISS    YEN    CANADA  AUSSIE  STERLING",
      "",
      line_of({{9, "OPEN"},
               {23, ".6544"},
               {31, ".7577"},
               {39, ".7388"},
               {47, ".0000"},
               {55, ".7433"},
               {64, "2.0000"}}),
      line_of({{9, "HIGH"},
               {23, ".6581"},
               {31, ".7601"},
               {39, ".7412"},
               {47, ".0000"},
               {55, ".7460"},
               {64, "2.0050"}}),
      line_of({{9, "LOW"},
               {23, ".6522"},
               {31, ".7550"},
               {39, ".7370"},
               {47, ".0000"},
               {55, ".7421"},
               {64, "1.8900"}}),
      line_of({{9, "CLOSE"},
               {23, ".6570"},
               {31, ".7588"},
               {39, ".7401"},
               {47, ".0000"},
               {55, ".7455"},
               {64, "1.8550"}}),
      // SWISS 150000 in tens; YEN 100000 as stored; AUSSIE 8000 in tens on
      // paper only; STERLING 160000 in tens.
      line_of({{9, "VOL."},
               {23, "24561"},
               {31, "15000"},
               {38, "100000"},
               {51, "0"},
               {57, "800"},
               {64, "16000"}}),
      line_of({{9, "OP/IN"},
               {23, "67890"},
               {30, "123456"},
               {39, "45000"},
               {51, "0"},
               {55, "31000"},
               {64, "54321"}}),
      line_of({{9, "DATE"},
               {23, "250102"},
               {31, "250103"},
               {39, "250106"},
               {47, "0"},
               {50, "250108"},
               {59, "250109 "}}),
      "",
      "        ******************* QUOVANT CURRENCY TRADER ******************",
      "",
      "",
  };
  // Asserted first, since the loop would read past the end of a shorter printout.
  ASSERT_EQ(h.printer.lines.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(h.printer.lines[i], expected[i]) << "printer line " << i + 1;
  }
  EXPECT_EQ(h.printer.printouts, 1);
}

// The same bytes go to all six files, so the volumes can differ only by currency:
// scale_latest_entry makes 150000 into 15000 for each, then copy_volume makes it 1500 for CANADA
// and AUSSIE.
TEST_F(LatestEntries, CanadaAndAussieVolumesInTensOnPaper) {
  const char* big = "250102,.6544,.6581,.6522,.657,150000,67890\r\n";
  write({big, big, big, big, big, big});
  h.type("P");
  ASSERT_TRUE(run());
  ASSERT_EQ(h.printer.lines.size(), 19u);
  // Index 12 is the volume line, behind eight lines of heading and four of prices.
  EXPECT_EQ(h.printer.lines[12], line_of({{9, "VOL."},
                                          {23, "15000"},
                                          {31, "15000"},
                                          {39, "15000"},
                                          {48, "1500"},
                                          {56, "1500"},
                                          {64, "15000"}}));
}

// Missing, a value that is not a number, a record cut short: those columns
// are left blank on the screen and on the copy; the others are in place.
TEST_F(LatestEntries, UnreadableFilesLeaveTheirColumnsEmpty) {
  // SWISS has a good record ahead of the damaged one. A failed read drops the whole entry, so
  // neither the earlier day nor the values before "abc" may show.
  write({nullptr, "250103,.7577,.7601,.755,.7588,150000,123456\r\n250106,.76,abc,.75,.75,1,2\r\n",
         "250106,.7388,.7412\r\n", "250107,.8123,.8150,.8100,.8140,12000,40000\r\n",
         "250109,1.8988,1.9012,1.8950,1.8999,18000,54321\r\n",
         "250108,.7433,.746,.7421,.7455,8000,31000\r\n"});
  h.type("P");
  ASSERT_TRUE(run());
  // All six files are opened as number 1, so a failed read must give the number back for the next
  // file.
  EXPECT_FALSE(h.console().is_open(1));

  const std::vector<std::string>& p = h.printer.lines;
  ASSERT_EQ(p.size(), 19u);
  EXPECT_EQ(p[8], line_of({{9, "OPEN"}, {47, ".8123"}, {55, ".7433"}, {64, "1.8988"}}));
  EXPECT_EQ(p[12], line_of({{9, "VOL."}, {48, "1200"}, {57, "800"}, {64, "18000"}}));
  EXPECT_EQ(p[13], line_of({{9, "OP/IN"}, {47, "40000"}, {55, "31000"}, {64, "54321"}}));
  // An unread date takes 8 blanks, the width of a printed one, so CANADA stays at 47; an empty
  // file's shorter 0 would pull it to the left.
  EXPECT_EQ(p[14], line_of({{9, "DATE"}, {47, "250107"}, {55, "250108"}, {64, "250109 "}}));

  // The screen showed the same, read again for a fresh look.
  Headless again;
  // The first run ended with a cleared screen; this one has no keys and stops with the table
  // showing. DM.ASC is not listed because there is none to copy.
  for (const char* name : {"SF.ASC", "JY.ASC", "CD.ASC", "BP.ASC", "AD.ASC"}) {
    again.write_file(name, h.read_file(name));
  }
  EXPECT_FALSE(again.run([&] { show_latest_entries(again.console()); }));
  EXPECT_EQ(again.row(9), framed({{9, "OPEN"}, {47, ".8123"}, {55, ".7433"}, {64, "1.8988"}}));
  EXPECT_EQ(again.row(14), framed({{9, "DATE"}, {47, "250107"}, {55, "250108"}, {64, "250109"}}));
  EXPECT_FALSE(again.console().is_open(1));
}

TEST_F(LatestEntries, NoDataFilesAtAllStillShowsTheTable) {
  h.type("M");
  EXPECT_TRUE(run());
}

// Keys other than P and M ask again; letters count in either case.
TEST_F(LatestEntries, CopyQuestionKeys) {
  struct Case {
    const char* keys;
    bool returns;
    std::size_t printed;
  };
  // 19 lines are one whole copy. "XZ1\r M" passes five keys that are not offered before M ends the
  // run; N and Y are not offered either, so those runs stop at the question.
  static const Case kCases[] = {
      {"M", true, 0},        {"m", true, 0},  {"p", true, 19}, {"XZ1\r M", true, 0},
      {"\x1bQ P", true, 19}, {"N", false, 0}, {"Y", false, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.keys);
    Headless k(c.keys);
    // Five files are missing, yet P must print: print_count_row asks for the volume before `read`
    // is tested, which works because read_all sets the currency of unread entries too.
    k.write_file("DM.ASC", "250102,.6544,.6581,.6522,.657,24561,67890\r\n");
    EXPECT_EQ(k.run([&] { show_latest_entries(k.console()); }), c.returns);
    EXPECT_EQ(k.printer.lines.size(), c.printed);
    if (!c.returns) {
      EXPECT_EQ(k.row(18), framed({{32, "DO YOU WANT A COPY?"}}));
      EXPECT_EQ(k.row(20), framed({{25, "IF SO, PRESS <P> IF NOT, PRESS <M>"}}));
    }
  }
}

// The screen is cleared before the pause of 250 ms and keeps the table's colours, so the cells are
// blank but still on background 1.
TEST_F(LatestEntries, EndClearsThePausesBrieflyAndReturns) {
  write(kScaling);
  h.type("M");
  ASSERT_TRUE(run());
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(h.trimmed(r), "") << "row " << r;
  EXPECT_EQ(h.cell(12, 40).bg, 1);
  EXPECT_GT(h.terminal.paused_ms, 0);
  EXPECT_LE(h.terminal.paused_ms, 500);
}

// print_or_report uses its own words only when the failure carries no detail. The message waits
// for a key, so P alone does not bring the procedure to its end.
TEST_F(LatestEntries, PrinterNotReadyIsReportedAndTheProcedureEnds) {
  write(kScaling);
  h.printer.ready = false;
  h.type("P");
  EXPECT_FALSE(run());  // waiting on the message
  EXPECT_NE(h.trimmed(12).find("PRINTER NOT READY - NO COPY PRINTED"), std::string::npos);
  EXPECT_TRUE(h.printer.lines.empty());

  // From the start again: P, the message's key, and back to the caller.
  Headless k("P ");
  k.printer.ready = false;
  k.write_file("DM.ASC", "250102,.6544,.6581,.6522,.657,24561,67890\r\n");
  EXPECT_TRUE(k.run([&] { show_latest_entries(k.console()); }));
  // The message is gone and the pause was made: a failed copy ends by the same steps as M.
  EXPECT_EQ(k.trimmed(12), "");
  EXPECT_GT(k.terminal.paused_ms, 0);
}

// Nothing survives between calls: each reads all six files afresh and its
// records start at zero.
TEST_F(LatestEntries, EachCallReadsTheFilesAgain) {
  // The first run uses up M, so the second stops with its table on the screen. DM.ASC is empty by
  // then and must show zeros, not the .6570 read before.
  write(kScaling);
  h.type("M");
  ASSERT_TRUE(run());
  h.write_file("DM.ASC", "");
  h.write_file("BP.ASC", "250110,1.9,1.91,1.88,1.905,1,2\r\n");
  EXPECT_FALSE(run());
  EXPECT_EQ(h.row(12), framed({{9, "CLOSE"},
                               {23, ".0000"},
                               {31, ".7588"},
                               {39, ".7401"},
                               {47, ".0000"},
                               {55, ".7455"},
                               {64, "1.9050"}}));
  // D MARK's and CANADA's empty files each print 3 characters instead of 8, so SWISS moves from 31
  // to 26 and STERLING, behind both, from 64 to 54.
  EXPECT_EQ(h.row(14), framed({{9, "DATE"},
                               {23, "0"},
                               {26, "250103"},
                               {34, "250106"},
                               {42, "0"},
                               {45, "250108"},
                               {54, "250110"}}));
}

}  // namespace
}  // namespace qv
