// The console operations through the headless terminal: the cursor and its
// pending wrap, scrolling, the fitting rule, print zones, the printer line,
// and the keyboard routines with their echo and refusals.
#include "console/model/console.h"

#include <gtest/gtest.h>

#include <exception>
#include <string>

#include "console/kit/message.h"
#include "console/model/terminal.h"
#include "console/records/case_blind.h"
#include "console/testing/headless.h"

namespace qv {
namespace {

TEST(ConsoleCursor, ColumnEightyOnRowTwentyFiveWithStayDoesNotScroll) {
  Headless h;
  Console& con = h.console();
  con.locate(1, 1);
  con.print_text("TOP", Ending::Stay);
  con.locate(25, 80);
  con.print_text("X", Ending::Stay);
  EXPECT_EQ(h.trimmed(1), "TOP");
  EXPECT_EQ(h.row(25).back(), 'X');
  EXPECT_TRUE(con.screen().wrap_pending());
  // The wrap happens only with the next character: then the screen scrolls.
  con.print_text("Y", Ending::Stay);
  EXPECT_EQ(h.trimmed(1), "");
  EXPECT_EQ(h.row(24).back(), 'X');
  EXPECT_EQ(h.trimmed(25), "Y");
}

TEST(ConsoleCursor, NewlineFromRowTwentyFiveScrollsInTheCurrentColours) {
  Headless h;
  Console& con = h.console();
  con.set_colors(15, 1, 0);
  con.clear_screen();
  con.print_text("FIRST");
  con.locate(25, 1);
  con.print_text("LAST");
  EXPECT_EQ(h.trimmed(24), "LAST");
  EXPECT_EQ(h.trimmed(1), "");
  EXPECT_EQ(h.cell(25, 1).bg, 1);
  EXPECT_EQ(con.screen().row(), 25);
  EXPECT_EQ(con.screen().col(), 1);
}

TEST(ConsoleCursor, AnItemThatDoesNotFitTheRowStartsOnTheNextOne) {
  Headless h;
  Console& con = h.console();
  // A 59-character title after a locate to column 27 of row 4.
  const std::string title = std::string(23, ' ') + "CONTROLLED SUPPORT AND RESISTANCE" + "   ";
  con.locate(4, 27);
  con.print_text(title);
  EXPECT_EQ(h.trimmed(4), "");
  EXPECT_EQ(h.row(5).substr(23, 33), "CONTROLLED SUPPORT AND RESISTANCE");
  // At column 1 an item is never moved, however long: it wraps.
  con.locate(10, 1);
  con.print_text(std::string(85, 'A'), Ending::Stay);
  EXPECT_EQ(h.row(10), std::string(80, 'A'));
  EXPECT_EQ(h.trimmed(11), "AAAAA");
  // A number counts with its blanks: " 900615 " needs 8 columns.
  con.locate(12, 74);  // 7 columns left
  con.print_number(900615, Ending::Stay);
  EXPECT_EQ(h.trimmed(12), "");
  EXPECT_EQ(h.trimmed(13), " 900615");
}

TEST(ConsoleCursor, ZoneEndingPadsToTheNextZoneOrMovesOnFromColumnFiftySeven) {
  struct Case {
    int start_col;
    const char* text;
    int row_after, col_after;
  };
  const Case cases[] = {
      {1, "OPEN", 3, 15},
      {1, "", 3, 15},
      {1, "        CLOSE", 3, 15},
      {15, "X", 3, 29},
      {1, "ABCDEFGHIJKLMN", 3, 29},  // exactly at a zone start: the next
      {43, "X", 3, 57},
      {56, "", 3, 57},
      {57, "X", 4, 1},
      {60, "", 4, 1},
  };
  for (const Case& c : cases) {
    Headless h;
    h.console().locate(3, c.start_col);
    h.console().print_text(c.text, Ending::Zone);
    EXPECT_EQ(h.console().screen().row(), c.row_after) << c.start_col << " " << c.text;
    EXPECT_EQ(h.console().screen().col(), c.col_after) << c.start_col << " " << c.text;
  }
}

TEST(ConsolePrint, NumbersMasksAndBlanksOnTheScreen) {
  Headless h;
  Console& con = h.console();
  con.locate(1, 1);
  con.print_text("DATE", Ending::Stay);
  con.print_number(910612, Ending::Stay);
  con.print_spaces(2);
  con.print_masked("#.####", 0.5512f, Ending::Stay);
  con.print_number(-0.5f);
  EXPECT_EQ(h.row(1).substr(0, 25), "DATE 910612   0.5512-.5  ");
  EXPECT_EQ(con.screen().row(), 2);
}

TEST(ConsolePrint, PrinterLinesFollowTheSameRulesAndEndAtTheNextKeyWait) {
  Headless h("x");
  Console& con = h.console();
  con.print_line("");
  con.print_text("        OPEN", Ending::Zone, Dest::printer());
  con.print_spaces(8, Dest::printer());
  con.print_masked(".####", 0.5512f, Ending::Newline, Dest::printer());
  con.print_text("RESISTANCE........", Ending::Stay, Dest::printer());
  con.print_number(1.8025f, Ending::Newline, Dest::printer());
  EXPECT_EQ(h.printer.lines, (std::vector<std::string>{"", "        OPEN          .5512",
                                                       "RESISTANCE........ 1.8025 "}));
  EXPECT_EQ(h.printer.printouts, 0);
  con.wait_any_key();
  EXPECT_EQ(h.printer.printouts, 1);
  // Nothing printed to the printer lands on the screen.
  EXPECT_EQ(h.text(), std::string(25, '\n'));
}

TEST(ConsolePrint, APrinterThatIsNotReadyFailsWithItsName) {
  Headless h;
  h.printer.ready = false;
  try {
    h.console().print_line("X");
    FAIL() << "no failure";
  } catch (const ConsoleError& e) {
    EXPECT_EQ(e.failure(), Failure::PrinterNotReady);
    EXPECT_EQ(e.message(), "PRINTER NOT READY");
  }
}

// A console failure is an exception like any other: what() is its whole text,
// and message() that text as one line of the framed message.
TEST(ConsoleFailure, WhatIsTheWholeTextAndMessageItsLineInTheFrame) {
  struct Case {
    Failure failure;
    std::string name;
    std::string what;
    std::string message;
  };
  const std::string long_name(90, 'X');
  const Case cases[] = {
      {Failure::FileNotFound, "CHM.ASC", "CANNOT OPEN CHM.ASC", "CANNOT OPEN CHM.ASC"},
      {Failure::CannotWrite, "A\nB.ASC", "CANNOT WRITE A\nB.ASC", "CANNOT WRITE A B.ASC"},
      {Failure::FileNotFound, long_name, "CANNOT OPEN " + long_name,
       ("CANNOT OPEN " + long_name).substr(0, kMessageWidth)},
  };
  for (const Case& c : cases) {
    try {
      throw ConsoleError(c.failure, c.name);
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.what);
      const auto* err = dynamic_cast<const ConsoleError*>(&e);
      ASSERT_NE(err, nullptr);
      EXPECT_EQ(err->failure(), c.failure);
      EXPECT_EQ(err->message(), c.message);
    }
  }
}

struct TypedNumber {
  const char* keys;
  float value;
  int refusals;
};

TEST(ConsoleReadNumber, AcceptsNumbersAndRefusesEverythingElse) {
  const TypedNumber cases[] = {
      {"\r", 0, 0},
      {"1.5\r", 1.5f, 0},
      {"-3\r", -3, 0},
      {"  7  \r", 7, 0},
      {".65\r", 0.65f, 0},
      {"1E3\r", 1000, 0},
      {"abc\r4\r", 4, 1},
      {"1,2\r2\r", 2, 1},
      {"12x\b\r", 12, 0},
      {"9\b\b\b8\r", 8, 0},
      {"1\x1b"
       "5\r",
       5, 0},
      {"x\ry\r\r", 0, 2},
      {"2\x01\x07\r", 2, 0},  // typed control codes are neither kept nor shown
  };
  for (const TypedNumber& c : cases) {
    Headless h(c.keys);
    float got = -99;
    h.run([&] { got = h.console().read_number("ENTER"); });
    EXPECT_EQ(got, c.value) << c.keys;
    int refusals = 0;
    for (int r = 1; r <= 25; ++r) refusals += h.trimmed(r) == "Redo from start";
    EXPECT_EQ(refusals, c.refusals) << c.keys;
  }
}

TEST(ConsoleReadNumber, EchoesAfterThePromptAndAsksAgainOnTheRowBelowTheRefusal) {
  Headless h("ab\r12\r");
  Console& con = h.console();
  con.locate(10, 28);
  float v = 0;
  h.run([&] { v = con.read_number("ENTER DAILY OPEN"); });
  EXPECT_EQ(v, 12);
  EXPECT_EQ(h.trimmed(10), std::string(27, ' ') + "ENTER DAILY OPEN? ab");
  EXPECT_EQ(h.trimmed(11), "Redo from start");
  EXPECT_EQ(h.trimmed(12), "ENTER DAILY OPEN? 12");
  EXPECT_EQ(con.screen().row(), 13);
  EXPECT_EQ(con.screen().col(), 1);
}

TEST(ConsoleReadNumber, APastedLongLineIsCutAt255CharactersAndRefused) {
  Headless h(std::string(10000, '7') + "\r5\r");
  float v = 0;
  EXPECT_TRUE(h.run([&] { v = h.console().read_number("X"); }));
  // 255 sevens are a number too large for single precision: refused.
  EXPECT_EQ(v, 5);
  Headless h2(std::string(10000, ' ') + "3\r");
  EXPECT_TRUE(h2.run([&] { v = h2.console().read_number("X"); }));
  EXPECT_EQ(v, 0);  // the 3 came after the 255 characters the line holds
}

// A character the PC set does not have (full-width digits, another script)
// is typed but is no digit: a number prompt refuses the line, where it was
// once dropped and the line read as 0; a text prompt cannot store it and
// leaves it out; a single key read takes it as a key no screen offers.
TEST(ConsoleKeys, ACharacterOutsideThePcSetIsNoDigit) {
  const int F = kForeignKey;
  struct Case {
    std::vector<int> keys;
    const char* shown;  // the first prompt's row
    float value;
    int refusals;
  };
  const Case cases[] = {
      {{F, F, '\r', '5', '\r'}, "N? ??", 5, 1},  // "１２"
      {{'1', F, '\r', '\r'}, "N? 1?", 0, 1},     // "1２"
      {{F, '\b', '7', '\r'}, "N? 7", 7, 0},      // taken back before Enter
      {{' ', '3', ' ', F, '\r', '3', '\r'}, "N?  3 ?", 3, 1},
  };
  for (const Case& c : cases) {
    Headless h;
    h.terminal.keys.assign(c.keys.begin(), c.keys.end());
    float got = -99;
    EXPECT_TRUE(h.run([&] { got = h.console().read_number("N"); }));
    EXPECT_EQ(got, c.value) << c.shown;
    EXPECT_EQ(h.trimmed(1), c.shown);
    int refusals = 0;
    for (int r = 1; r <= 25; ++r) refusals += h.trimmed(r) == "Redo from start";
    EXPECT_EQ(refusals, c.refusals) << c.shown;
  }
  Headless text;
  text.terminal.keys = {'E', F, 'U', '\r'};
  std::string name;
  EXPECT_TRUE(text.run([&] { name = text.console().read_text("NAME"); }));
  EXPECT_EQ(name, "EU");
  Headless key;
  key.terminal.keys = {F, 'y'};
  int first = 0, second = 0;
  EXPECT_TRUE(key.run([&] {
    first = key.console().read_key();
    second = key.console().read_key();
  }));
  EXPECT_EQ(first, kForeignKey);
  EXPECT_EQ(second, 'Y');  // not taken as the scan code of a two-code key
}

// Keys typed before a failure message showed do not take it away: they are
// dropped, and the message waits for a key typed after it. A plain key wait
// still takes a key typed ahead, as the keyboard buffer gave it.
TEST(ConsoleKeys, AFailureMessageWaitsForAKeyTypedAfterIt) {
  const int later = ScriptedTerminal::kTypedLater;
  Headless h;
  h.terminal.keys = {'1', '\r', 'N', later, ' ', 'Y'};
  std::string shown_at_key;
  int after = 0;
  EXPECT_TRUE(h.run([&] {
    h.console().read_number("N");  // takes "1" and Enter
    h.terminal.before_key = [&] { shown_at_key = h.trimmed(12); };
    show_message(h.console(), "CANNOT WRITE SPOT.ASC");
    h.terminal.before_key = nullptr;
    after = h.console().read_key();
  }));
  EXPECT_NE(shown_at_key.find("CANNOT WRITE SPOT.ASC"), std::string::npos) << shown_at_key;
  EXPECT_EQ(h.terminal.dropped, 1);  // the N typed ahead
  EXPECT_EQ(after, 'Y');             // the space took the message away

  Headless plain;
  plain.terminal.keys = {'N', later, 'Y'};
  int first = 0;
  EXPECT_TRUE(plain.run([&] {
    plain.console().wait_any_key();
    first = plain.console().read_key();
  }));
  EXPECT_EQ(plain.terminal.dropped, 0);
  EXPECT_EQ(first, 'Y');
}

TEST(ConsoleReadText, TrimsBlanksAndRefusesACommaLikeANumber) {
  struct Case {
    const char* keys;
    const char* text;
  };
  const Case cases[] = {
      {"  D MARK  \r", "D MARK"}, {"\r", ""}, {"A,B\rAB\r", "AB"}, {"\"Q\"\r", "\"Q\""}};
  for (const Case& c : cases) {
    Headless h(c.keys);
    std::string got = "?";
    h.run([&] { got = h.console().read_text("ENTER COMMODITY"); });
    EXPECT_EQ(got, c.text) << c.keys;
  }
}

TEST(ConsoleKeys, LettersComeUpperCasedAndTwoCodeKeysAsTwoKeys) {
  Headless h(std::string("yY5\0Hk\0k", 8));
  Console& con = h.console();
  std::vector<int> keys;
  h.run([&] {
    for (;;) keys.push_back(con.read_key());
  });
  EXPECT_EQ(keys, (std::vector<int>{'Y', 'Y', '5', 0, 'H', 'K', 0, 'k'}));
}

TEST(ConsoleKeys, WaitAnyKeyTakesAKeyTypedAheadAndAWholeTwoCodeKey) {
  Headless h(std::string("\0Hq", 3));
  Console& con = h.console();
  con.wait_any_key();
  EXPECT_EQ(con.read_key(), 'Q');
}

TEST(ConsoleCommands, AMissingProgramGivesTheInterpretersMessageAndGoesOn) {
  Headless h;
  h.launcher.missing = {"qvstart.bat"};
  h.console().clear_screen();
  h.console().run_command("QVSTART.BAT");
  EXPECT_EQ(h.trimmed(1), "Bad command or file name");
  EXPECT_EQ(h.launcher.commands, std::vector<std::string>{"QVSTART.BAT"});
}

// The words of a command that failed stay on the screen until a key: the
// next change of the screen waits for one first, and a flow that reads a key
// straight away takes that key itself. A command that ran well keeps nothing.
TEST(ConsoleCommands, AFailedCommandsWordsStayUntilAKey) {
  enum class Outcome { Ran, Missing, Failing };
  struct Case {
    const char* name;
    Outcome outcome;
    bool redraw;       // the flow draws its screen again before its key
    const char* row2;  // row 2 shown when the first key is taken
    int key;           // what the flow's read_key returns
  };
  const Case cases[] = {
      {"missing, then a redraw", Outcome::Missing, true, "Bad command or file name", 'B'},
      {"missing, then a key at once", Outcome::Missing, false, "Bad command or file name", 'A'},
      {"failing, then a redraw", Outcome::Failing, true, "", 'B'},
      {"ran, then a redraw", Outcome::Ran, true, "NEXT SCREEN", 'A'},
  };
  for (const Case& c : cases) {
    Headless h("ab");
    if (c.outcome == Outcome::Missing) h.launcher.missing = {"HELP.EXE"};
    if (c.outcome == Outcome::Failing) h.launcher.failing = {"HELP.EXE"};
    std::vector<std::string> shown;  // rows 1 and 2 as each key is taken
    h.terminal.before_key = [&] {
      shown.push_back(h.terminal.shown.row_trimmed(1) + "|" + h.terminal.shown.row_trimmed(2));
    };
    Console& con = h.console();
    con.clear_screen();
    con.print_text("SCREEN");
    con.run_command("HELP.EXE");
    if (c.redraw) {
      con.clear_screen();
      con.locate(2, 1);
      con.print_text("NEXT SCREEN");
    }
    EXPECT_EQ(con.read_key(), c.key) << c.name;
    ASSERT_FALSE(shown.empty()) << c.name;
    const std::string first =
        c.outcome == Outcome::Ran ? "|NEXT SCREEN" : std::string("SCREEN|") + c.row2;
    EXPECT_EQ(shown.front(), first) << c.name;
    EXPECT_EQ(shown.back(), c.redraw ? "|NEXT SCREEN" : first) << c.name;
    EXPECT_EQ(shown.size(), c.key == 'B' ? 2u : 1u) << c.name;
  }
}

// A printout is made while the screen as it stands is shown, even when no
// key is read before the printer takes its lines.
TEST(ConsolePrinter, ThePrinterWorksUnderTheScreenAsItStands) {
  Headless h;
  std::vector<std::string> shown;
  h.printer.on_line = [&](const std::string&) { shown.push_back(h.terminal.shown.row_trimmed(1)); };
  Console& con = h.console();
  con.clear_screen();
  con.print_text("PRINTING");
  con.print_line("ONE");
  con.print_line("TWO");
  con.end_printout();
  EXPECT_EQ(shown, (std::vector<std::string>{"PRINTING", "PRINTING"}));
}

// Names are matched whatever the case of their letters, and nothing else.
TEST(CaseBlind, SameNameWhateverTheCaseOfItsLetters) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"DM.ASC", "dm.asc", true},  {"Support.EXE", "SUPPORT.exe", true},
      {"DM.ASC", "DM.AS", false},  {"DM2.ASC", "DM.ASC", false},
      {"DM.ASC", "DN.ASC", false}, {"", "", true},
      {"\x82", "\x90", false},  // bytes above the letters are compared as they are
      {"A-1", "a-1", true},        {"A_1", "a-1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(same_ignoring_case(c.a, c.b), c.same) << c.a << " " << c.b;
  }
}

}  // namespace
}  // namespace qv
