// The spot converter through the headless console: the menu, the single
// conversion and its printout, the menu after a result, the reference list
// with SPOT.ASC byte for byte and its printout from the file, and the
// failures.
#include "levels/spot_converter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/model/cp437.h"
#include "console/records/file_size_limit.h"
#include "console/testing/golden.h"
#include "console/testing/headless.h"
#include "console/testing/test_support.h"

namespace qv {
namespace {

using test::blanks;
using test::FramedScreen;

// `n` empty rows, then `rows`.
std::vector<std::string> after_blank_rows(int n, std::vector<std::string> rows) {
  // `rows` is the function's own copy, so the caller's list stays as it was. With n = 4 the first
  // text stands on screen row 5.
  rows.insert(rows.begin(), static_cast<std::size_t>(n), "");
  return rows;
}

// Rows 1 to 19 of the menu after a result, trailing blanks trimmed. The converter clears the
// screen once a choice is read, so finding these rows means it is still waiting at the prompt.
const std::vector<std::string> kAfterMenu = {
    "",
    "",
    "",
    "",
    blanks(31) + "SPOT CONVERTER",
    "",
    "",
    "",
    "",
    blanks(10) + "FOR MAIN MENU.......................................<ENTER>",
    "",
    blanks(10) + "FOR A NEW CALCULATION .................................<1.>",
    "",
    blanks(10) + "FOR A REFERENCE LIST OF CALULATIONS....................<2.>",
    "",
    "",
    "",
    "",
    blanks(30) + "MAKE A SELECTION?"};

// Each test gets a fresh fixture, so `commodity` starts empty; several runs within one test share
// it, as visits within one program run do.
class SpotConverter : public testing::Test {
 protected:
  // True when the converter came back to its caller, false when the typed keys ran out while it
  // was still waiting for input. Most tests stop it that way to look at the screen it stands on.
  bool run(Headless& h) {
    return h.run([&] { run_spot_converter(h.console(), commodity); });
  }
  // A two-line list for CD typed in full and its printout asked for; just
  // before the P is read, SPOT.ASC is made to hold `bytes` (removed for
  // none), as another program beside QUOVANT might leave it.
  bool print_list_holding(Headless& h, const char* bytes) {
    h.type("2\rCD\r1.25\r12\r2\r  P");
    // The swap has to wait for the last key: the converter writes SPOT.ASC itself before it shows
    // the first line, and would replace anything put there earlier. The two blanks before the P
    // each bring up one line of the list.
    h.terminal.before_key = [&h, bytes] {
      if (h.terminal.keys.size() != 1 || h.terminal.keys.front() != 'P') return;
      if (bytes) {
        h.write_file("SPOT.ASC", bytes);
      } else {
        std::filesystem::remove(h.dir() / "SPOT.ASC");
      }
    };
    return run(h);
  }
  // Both ends are included and rows count from 1; trailing blanks are trimmed, so an empty row
  // compares equal to "".
  static std::vector<std::string> rows(const Headless& h, int from, int to) {
    std::vector<std::string> out;
    for (int r = from; r <= to; ++r) out.push_back(h.trimmed(r));
    return out;
  }
  static bool at_after_menu(const Headless& h) { return rows(h, 1, 19) == kAfterMenu; }
  std::string commodity;  // kept by the program between visits
};

TEST_F(SpotConverter, MenuRowsInTheColoursInForce) {
  Headless h;
  h.console().set_colors(15, 1, 0);
  EXPECT_FALSE(run(h));
  test::expect_golden_screen(h, "spot_converter_menu");
  // Row 7, column 18 is where the menu's warning begins, so the background colour set above must
  // also reach the notes.
  EXPECT_EQ(h.cell(7, 18).bg, 1);
}

TEST_F(SpotConverter, MenuChoices) {
  // 7, 2.5, -1 and x are no choices and bring the menu back; 3 starts the help program, and the
  // last Enter leaves. One launched command in all shows that the first four did nothing.
  Headless h("7\r2.5\r-1\rx\r3\r\r");
  std::string under_help;
  // The screen is read at the moment of the launch, as the menu is drawn again afterwards and
  // would hide a cleared screen.
  h.launcher.on_run = [&](const std::string&) { under_help = h.trimmed(3); };
  EXPECT_TRUE(run(h));  // Enter leaves for the main menu
  EXPECT_EQ(h.launcher.commands, std::vector<std::string>{"SPOT.EXE"});
  EXPECT_NE(under_help.find("SPOT CONVERTER"), std::string::npos);  // the menu not cleared
}

// ---- Single conversion ----

std::vector<std::string> result_rows(const std::string& name, const std::string& spot,
                                     const std::string& futures) {
  // Five blank rows put the title on row 6, the name on 9, the spot price on 10, the futures value
  // on 11 and the question on 16 and 17. `spot` must bring its own leading blank or minus sign.
  return after_blank_rows(
      5, {blanks(31) + "SPOT CONVERTER", "", "", blanks(27) + "COMMODITY........... " + name,
          blanks(27) + "SPOT PRICE.........." + spot,
          blanks(22) + "FUTURES EQUIVALANT....... " + futures, "", "", "", "",
          blanks(26) + "DO YOU WANT A PRINTOUT?",
          blanks(17) + "IF SO, PRESS.....<P>  IF NOT, PRESS.....<M>"});
}

TEST_F(SpotConverter, SingleConversionInputsAndResult) {
  // The zero is tested only after both prompts, so the forward 5 is read before the spot price is
  // asked for again.
  Headless inputs("1\rDM\r0\r5\r");
  EXPECT_FALSE(run(inputs));  // a spot of 0 asks for both again
  const std::string spot_prompt = blanks(29) + "ENTER SPOT PRICE ?";
  const std::string forward_prompt = blanks(30) + "ENTER FORWARD?";
  EXPECT_EQ(rows(inputs, 1, 11),
            after_blank_rows(4, {blanks(27) + "ENTER COMMODITY NAME? DM", spot_prompt + " 0", "",
                                 forward_prompt + " 5", spot_prompt, "", ""}));

  Headless h("1\rDM\r0\r5\r1.5385\r20\r");
  EXPECT_FALSE(run(h));
  // 1 / 1.5385 is 0.64998; the forward 20 adds 0.0020, giving 0.65198, shown as 0.6520.
  EXPECT_EQ(rows(h, 1, 17), result_rows("DM", " 1.5385", "0.6520"));
  // The whole row is compared here, 17 + 43 + 20 = 80 columns, since trimming would hide anything
  // left over at its end.
  EXPECT_EQ(h.row(17), blanks(17) + "IF SO, PRESS.....<P>  IF NOT, PRESS.....<M>" + blanks(20));
}

struct Single {
  const char* keys;  // after the name
  const char* spot;  // in the standard print form, the blank for the sign in front
  const char* futures;
};

// Enter alone counts as a forward of 0. For .8123 and -12 the sum is 1.23107 - 0.0012 = 1.22987,
// shown as 1.2299. A negative spot is accepted here, unlike in the list, and its minus sign takes
// the place of the digit before the point.
const Single kSingles[] = {
    {"1\r\r", " 1", "1.0000"},
    {"1\r20\r", " 1", "1.0020"},
    {".8123\r-12\r", " .8123", "1.2299"},
    {"130.25\r5\r", " 130.25", "0.0082"},
    {"-2\r0\r", "-2", "-.5000"},
};

TEST_F(SpotConverter, SingleConversions) {
  for (const Single& c : kSingles) {
    SCOPED_TRACE(c.keys);
    Headless h(std::string("1\rCD\r") + c.keys);
    EXPECT_FALSE(run(h));
    EXPECT_EQ(rows(h, 1, 17), result_rows("CD", c.spot, c.futures));
  }
  // An empty name prints as nothing after the label.
  Headless h("1\r\r1\r\r");
  EXPECT_FALSE(run(h));
  // The label ends in a blank that trimming removes, so the dots are the last thing left on the
  // row.
  EXPECT_EQ(h.trimmed(9), blanks(27) + "COMMODITY...........");
}

TEST_F(SpotConverter, PrintoutOnPAndTheAfterMenuOnAnyOtherKey) {
  // A small p counts as P. The printed number keeps the blank after it, which the expected spot
  // line below therefore includes.
  Headless printed("1\rDM\r1.5385\r20\rp");
  EXPECT_FALSE(run(printed));
  EXPECT_EQ(
      printed.printer.lines,
      (std::vector<std::string>{"", "COMMODITY........... DM", "SPOT PRICE.......... 1.5385 ",
                                "FUTURES............. 0.6520", "**********QUOVANT**********"}));
  EXPECT_TRUE(at_after_menu(printed));

  for (const char* key : {"M", "x", "\r"}) {
    SCOPED_TRACE(key);
    Headless h(std::string("1\rDM\r1.5385\r20\r") + key);
    EXPECT_FALSE(run(h));
    EXPECT_TRUE(at_after_menu(h));
    EXPECT_TRUE(h.printer.lines.empty());
  }
}

TEST_F(SpotConverter, NewCalculationKeepsTheName) {
  // M declines the printout, then 1 asks for a new calculation. That path skips both the name and
  // the clearing of the screen done for it, so the spot prompt comes straight after four blank
  // rows.
  Headless h("1\rYEN\r1.5\r0\rM1\r");
  EXPECT_FALSE(run(h));
  EXPECT_EQ(rows(h, 1, 6), after_blank_rows(4, {blanks(29) + "ENTER SPOT PRICE ?", ""}));
  Headless result("1\rYEN\r1.5\r0\rM1\r1.25\r12\r");
  EXPECT_FALSE(run(result));
  EXPECT_EQ(rows(result, 1, 17), result_rows("YEN", " 1.25", "0.8012"));
  // The name lasts while the program runs, across visits to the menu and
  // past a reference list of another name.
  commodity = "SWISS";
  Headless later("2\rDM\r1.5\r20\r0\rM1\r1.25\r12\r");
  EXPECT_FALSE(run(later));
  EXPECT_EQ(rows(later, 1, 17), result_rows("SWISS", " 1.25", "0.8012"));
}

TEST_F(SpotConverter, AfterMenuChoices) {
  // 3 and -1 are not offered after a result, so the same menu is shown again.
  Headless again("1\rDM\r1.5\r0\rM3\r-1\r");
  EXPECT_FALSE(run(again));
  EXPECT_TRUE(at_after_menu(again));
  Headless leave("1\rDM\r1.5\r0\rM\r");
  // Enter in this menu goes right back to the caller, not to the converter's own menu, hence true.
  EXPECT_TRUE(run(leave));
  Headless list("1\rDM\r1.5\r0\rM2\r");
  EXPECT_FALSE(run(list));
  EXPECT_EQ(list.trimmed(5), blanks(26) + "SPOT PRICES/REFERENCE LIST");
}

// ---- Reference list ----

const char kYenList[] = "2\rYEN\r1.2345\r-35\r4\r";
// Spot and futures, six characters each with one blank between; the two helpers below cut at those
// positions. The first line is 1 / 1.2345 - 0.0035 = 0.80655, shown as 0.8065.
const std::vector<std::string> kYenLines = {"1.2345 0.8065", "1.2355 0.8059", "1.2365 0.8052",
                                            "1.2375 0.8046"};

std::string screen_line(const std::string& pair) {
  // The 26 blanks are 13 printed on their own and 13 at the front of the mask; the same mask puts
  // 13 before the second figure.
  return blanks(26) + pair.substr(0, 6) + blanks(13) + pair.substr(7);
}
std::string paper_line(const std::string& pair) {
  return pair.substr(0, 6) + blanks(7) + pair.substr(7);
}

TEST_F(SpotConverter, ReferenceListInputs) {
  Headless h("2\rYEN\r0\rYEN\r1.2345\r-35\r");
  EXPECT_FALSE(run(h));  // a start of 0 clears and asks again
  EXPECT_EQ(rows(h, 1, 14),
            after_blank_rows(4, {blanks(26) + "SPOT PRICES/REFERENCE LIST", "", "", "", "",
                                 blanks(28) + "ENTER COMMODITY NAME? YEN",
                                 blanks(25) + "ENTER A STARTING SPOT PRICE? 1.2345",
                                 blanks(31) + "ENTER FORWARD? -35",
                                 blanks(22) + "HOW MANY CONVERSIONS DO YOU WANT? ?", ""}));
  // The replacement file is open by now, since the starting price was accepted, but it takes the
  // name SPOT.ASC only when its line has been committed.
  EXPECT_FALSE(h.file_exists("SPOT.ASC"));  // written once the inputs are complete
}

TEST_F(SpotConverter, ListWaitsForAKeyPerLine) {
  // Two keys for a list of four: two lines appear and the converter waits before the third.
  Headless h(std::string(kYenList) + "  ");
  EXPECT_FALSE(run(h));
  std::vector<std::string> want = {"",
                                   "",
                                   blanks(31) + "SPOT CONVERTER",
                                   blanks(22) + "PRESS AND HOLD ANY KEY TO SCROLL",
                                   "",
                                   blanks(32) + "COMMODITY.... YEN",
                                   "",
                                   "",
                                   blanks(24) + "SPOT PRICE          FUTURES",
                                   screen_line(kYenLines[0]),
                                   screen_line(kYenLines[1]),
                                   ""};
  EXPECT_EQ(rows(h, 1, 12), want);
  // The file is complete although half the list is still to be shown. It holds the adjustment, -35
  // x 0.0001 = -.0035, and not the forward as typed.
  EXPECT_EQ(h.read_file("SPOT.ASC"), "\"YEN\",1.2345,-.0035,4\r\n");
}

TEST_F(SpotConverter, ListThenPrintoutQuestion) {
  // Four keys bring up the four lines; x is neither P nor M, so the question is put again below
  // the first one.
  Headless h(std::string(kYenList) + "    x");
  EXPECT_FALSE(run(h));
  const std::string question = blanks(27) + "DO YOU WANT A PRINTOUT?";
  const std::string choice = blanks(15) + "IF SO, PRESS <P>   IF NOT, PRESS <M> FOR SPOT MENU";
  std::vector<std::string> want;
  for (const std::string& l : kYenLines) want.push_back(screen_line(l));
  want.insert(want.end(), {"", "", "", "", question, choice, question, choice, ""});
  EXPECT_EQ(rows(h, 10, 22), want);

  Headless back(std::string(kYenList) + "    m");
  EXPECT_FALSE(run(back));
  EXPECT_TRUE(at_after_menu(back));
  EXPECT_TRUE(back.printer.lines.empty());
}

TEST_F(SpotConverter, SpotFileOfTheWorkedList) {
  Headless h("2\rDM\r1.5\r20\r10\r");
  // Two older records, so that a line merely added, or written over the first, would show up in
  // the comparison.
  h.write_file("SPOT.ASC", "\"OLD\",1,0,1\r\n\"OLDER\",2,0,2\r\n");
  EXPECT_FALSE(run(h));
  EXPECT_EQ(h.read_file("SPOT.ASC"), "\"DM\",1.5,.002,10\r\n");
}

TEST_F(SpotConverter, ListScrollsAtTheBottom) {
  // The twenty blanks are used up by the twenty lines, leaving the converter at the printout
  // question.
  Headless h("2\rAD\r.9998\r7\r20\r" + std::string(20, ' '));
  EXPECT_FALSE(run(h));
  // The last five lines, the four blank lines and the two lines of the
  // question each moved the screen up a row: line 15 stands on row 13.
  const std::vector<std::string> tail = {"1.0138 0.9871", "1.0148 0.9861", "1.0158 0.9851",
                                         "1.0168 0.9842", "1.0178 0.9832", "1.0188 0.9822"};
  std::vector<std::string> want;
  for (const std::string& l : tail) want.push_back(screen_line(l));
  want.insert(want.end(), {"", "", "", "", blanks(27) + "DO YOU WANT A PRINTOUT?",
                           blanks(15) + "IF SO, PRESS <P>   IF NOT, PRESS <M> FOR SPOT MENU", ""});
  EXPECT_EQ(rows(h, 13, 25), want);
}

TEST_F(SpotConverter, PrintoutIsWorkedOutAgainFromTheFile) {
  // The screen ends at 1.2375; the paper starts again at 1.2345.
  Headless h(std::string(kYenList) + "    P");
  EXPECT_FALSE(run(h));
  std::vector<std::string> want = {"", "   SPOT  CONVERTER",  "", "COMMODITY.....YEN",
                                   "", " SPOT        FUTURES"};
  for (const std::string& l : kYenLines) want.push_back(paper_line(l));
  want.insert(want.end(), {"******QUOVANT******", ""});
  EXPECT_EQ(h.printer.lines, want);
  EXPECT_TRUE(at_after_menu(h));
  // The list file has number 1; left open, it would be in the way of the next list.
  EXPECT_FALSE(h.console().is_open(1));
}

TEST_F(SpotConverter, NameWithBlanksAndPointsRoundTrips) {
  // Blanks, a point, a slash and single quotes are all allowed in a name; the double quote is the
  // one character refused, as it ends the text in the record.
  Headless h("2\rSWISS FR. 3/4 'B'\r1.5\r20\r1\r P");
  EXPECT_FALSE(run(h));
  EXPECT_EQ(h.read_file("SPOT.ASC"), "\"SWISS FR. 3/4 'B'\",1.5,.002,1\r\n");
  ASSERT_GE(h.printer.lines.size(), 4u);
  EXPECT_EQ(h.printer.lines[3], "COMMODITY.....SWISS FR. 3/4 'B'");
}

// The printout reads the list back from SPOT.ASC.
TEST_F(SpotConverter, PrintoutOfTheListReadBackFromItsFile) {
  Headless h;
  // These are the bytes the typed list writes by itself, so this run shows the helper reaching the
  // printout before the failure tests rely on it with other contents.
  EXPECT_FALSE(print_list_holding(h, "\"CD\",1.25,.0012,2\r\n"));  // at the menu after
  EXPECT_EQ(h.printer.lines,
            (std::vector<std::string>{"", "   SPOT  CONVERTER", "", "COMMODITY.....CD", "",
                                      " SPOT        FUTURES", "1.2500       0.8012",
                                      "1.2510       0.8006", "******QUOVANT******", ""}));
}

TEST_F(SpotConverter, NoConversions) {
  // The line count is 0 for any count below 1, so no key is waited for and P answers the question
  // at once. The heading and the closing line are printed all the same.
  for (const char* count : {"0", "-2", ".5"}) {
    SCOPED_TRACE(count);
    Headless h(std::string("2\rSF\r1.5\r20\r") + count + "\rP");
    EXPECT_FALSE(run(h));
    EXPECT_EQ(h.printer.lines,
              (std::vector<std::string>{"", "   SPOT  CONVERTER", "", "COMMODITY.....SF", "",
                                        " SPOT        FUTURES", "******QUOVANT******", ""}));
    Headless shown(std::string("2\rSF\r1.5\r20\r") + count + "\r");
    EXPECT_FALSE(run(shown));  // straight to the printout question
    EXPECT_EQ(shown.trimmed(14), blanks(27) + "DO YOU WANT A PRINTOUT?");
  }
  Headless two("2\rSF\r1.5\r20\r2.5\r  P");
  EXPECT_FALSE(run(two));
  // Six heading lines, two list lines and two closing lines make 10.
  EXPECT_EQ(two.printer.lines.size(), 10u);  // two lines for 2.5
}

TEST_F(SpotConverter, NameWithADoubleQuoteIsAskedAgain) {
  // The refused name stays on row 10, with the message and the new prompt below it, because only
  // the name is asked again and the screen is not cleared.
  Headless h("2\rBIG \"D\"\rDM\r");
  EXPECT_FALSE(run(h));
  EXPECT_EQ(h.trimmed(10), blanks(28) + "ENTER COMMODITY NAME? BIG \"D\"");
  EXPECT_EQ(h.trimmed(11), blanks(28) + "A NAME CANNOT HOLD A DOUBLE QUOTE (\")");
  EXPECT_EQ(h.trimmed(12), blanks(28) + "ENTER COMMODITY NAME? DM");
  Headless list("2\rBIG \"D\"\rDM\r1.5\r20\r1\r");
  EXPECT_FALSE(run(list));
  EXPECT_EQ(list.read_file("SPOT.ASC"), "\"DM\",1.5,.002,1\r\n");
}

// ---- Failures: a message, a key, the menu after a result ----

TEST_F(SpotConverter, PrinterNotReady) {
  // One key sequence for each of the two printouts, the single conversion and the list.
  for (const char* keys : {"1\rDM\r1.5\r20\rP", "2\rDM\r1.5\r20\r2\r  P"}) {
    SCOPED_TRACE(keys);
    Headless h(keys);
    h.printer.ready = false;
    EXPECT_FALSE(run(h));
    EXPECT_NE(h.trimmed(12).find("PRINTER NOT READY"), std::string::npos) << h.trimmed(12);
    // The extra blank answers the message, after which the menu must appear.
    Headless back(std::string(keys) + " ");
    back.printer.ready = false;
    EXPECT_FALSE(run(back));
    EXPECT_TRUE(at_after_menu(back));
  }
}

TEST_F(SpotConverter, SingleConversionBeyondSinglePrecision) {
  // 1e-39 is not 0, so it gets past the check that asks again, but its reciprocal of 1e39 is
  // beyond the float range.
  Headless h("1\rDM\r1e-39\r0\r");
  EXPECT_FALSE(run(h));
  EXPECT_NE(h.trimmed(12).find("FUTURES EQUIVALENT CANNOT BE COMPUTED FOR SPOT PRICE"),
            std::string::npos)
      << h.trimmed(12);
  EXPECT_EQ(h.text().find("inf"), std::string::npos);
  Headless back("1\rDM\r1e-39\r0\r ");
  EXPECT_FALSE(run(back));
  EXPECT_TRUE(at_after_menu(back));
}

TEST_F(SpotConverter, ListReachingZeroOrBelow) {
  // The list waits for its key before working out a line, so one blank is needed to reach the
  // message; the second run adds another to dismiss it.
  Headless h("2\rDM\r-.0015\r0\r5\r ");
  EXPECT_FALSE(run(h));
  EXPECT_NE(h.trimmed(12).find("NO FUTURES EQUIVALENT FOR THE SPOT PRICE -.0015"),
            std::string::npos)
      << h.trimmed(12);
  Headless back("2\rDM\r-.0015\r0\r5\r  ");
  EXPECT_FALSE(run(back));
  EXPECT_TRUE(at_after_menu(back));
  // A file holding such a list when its printout is asked for: the printout
  // refuses the same way, before any line.
  Headless paper;
  EXPECT_FALSE(print_list_holding(paper, "\"DM\",-.0015,0,5\r\n"));
  EXPECT_NE(paper.trimmed(12).find("NO FUTURES EQUIVALENT"), std::string::npos);
  // The first line is tried before anything goes to the printer, so not even the heading is
  // printed.
  EXPECT_TRUE(paper.printer.lines.empty());
}

TEST_F(SpotConverter, SpotFileThatCannotBeWrittenKeepsTheOldOne) {
  const std::string old = "\"OLD\",1.5,.002,3\r\n";
  Headless h("2\rDM\r1.25\r12\r2\r");
  h.write_file("SPOT.ASC", old);
  {
    // The record is longer than 4 bytes, so writing it fails. The limit ends with the block, and
    // the old file is written outside it because it too is longer than that.
    FileSizeLimit limit(4);  // a full disk
    EXPECT_FALSE(run(h));
  }
  EXPECT_NE(h.trimmed(12).find("CANNOT WRITE SPOT.ASC"), std::string::npos) << h.trimmed(12);
  EXPECT_EQ(h.read_file("SPOT.ASC"), old);
  for (const auto& entry : std::filesystem::directory_iterator(h.dir())) {
    EXPECT_EQ(entry.path().filename(), "SPOT.ASC");  // no temporary file left
  }
  // The failure comes before the first list line, so the one blank here dismisses the message.
  Headless back("2\rDM\r1.25\r12\r2\r ");
  back.write_file("SPOT.ASC", old);
  {
    FileSizeLimit limit(4);
    EXPECT_FALSE(run(back));
  }
  EXPECT_TRUE(at_after_menu(back));
}

TEST_F(SpotConverter, SpotFileThatCannotBeReadBack) {
  // No file at all, a field that is not a number, and a record that ends after two of its four
  // values.
  const std::pair<const char*, const char*> files[] = {
      {nullptr, "CANNOT OPEN SPOT.ASC"},
      {"\"DM\",1.5,x,3\r\n", "BAD VALUE IN SPOT.ASC"},
      {"\"DM\",1.5\r\n", "NO MORE RECORDS IN SPOT.ASC"},
  };
  for (const auto& [bytes, message] : files) {
    SCOPED_TRACE(message);
    Headless h;
    EXPECT_FALSE(print_list_holding(h, bytes));
    EXPECT_NE(h.trimmed(12).find(message), std::string::npos) << h.trimmed(12);
    // The file must be closed on the way out even when opening or reading it failed.
    EXPECT_FALSE(h.console().is_open(1));
    EXPECT_TRUE(h.printer.lines.empty());
  }
}

}  // namespace
}  // namespace qv
