// Daily data entry through the headless console: every screen row by row,
// the daily file's bytes after the write, the printout, and the failures.
#include "marketdata/data_entry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "console/model/console.h"
#include "console/model/cp437.h"
#include "console/records/failure.h"
#include "console/records/file_size_limit.h"
#include "console/testing/golden.h"
#include "console/testing/headless.h"
#include "console/testing/posix_faults.h"
#include "console/testing/test_support.h"
#include "marketdata/currency.h"
#include "marketdata/records.h"

namespace qv {
namespace {

using test::expect_screen;
using test::FramedScreen;

// The last day here, 910612, is what the entry screen shows as last entered. The CRLF line ends
// matter because the tests compare the file's bytes.
const std::string kHistory =
    "910611,.6522,.6561,.6501,.6544,23000,66000\r\n"
    "910612,.6544,.6581,.6522,.657,24561,67890\r\n";
// High first, then low, the order in which the flow reads the pair.
constexpr const char* kContract = ".685,.571\r\n";
// One day as the user types it, and the line it becomes.
const std::string kTyped = "910613\r.6570\r.66\r.6555\r.6598\r25000\r68000\r";
// Numbers are written in their shortest form, so the typed .6570 becomes .657. The typed text
// holds the seven answers only; confirming the check screen takes one more Enter in the script.
const std::string kTypedLine = "910613,.657,.66,.6555,.6598,25000,68000\r\n";

// The fixture keeps one console and one set of shared records for a whole test, so a second run
// sees the files and the current record the first one left. Tests that loop over cases build their
// own Headless instead.
class DataEntryTest : public ::testing::Test {
 protected:
  // These are the two files of currency(1), the currency that run() uses.
  void SetUp() override {
    h.write_file("DM.ASC", kHistory);
    h.write_file("CHM.ASC", kContract);
  }

  // Runs the flow on a key script; false when the script ran out first.
  bool run(const std::string& keys) {
    h.type(keys);
    // `end` is assigned only when the flow returns. After a script that ran out it keeps its
    // earlier value, so tests check it only after a run that returned true.
    return h.run([&] { end = run_data_entry(h.console(), state, currency(1)); });
  }
  // Starts the flow over after a run that stopped half-way.
  bool rerun(const std::string& keys) {
    h.console().close_all_files();
    return run(keys);
  }
  // 1 and 3 are the numbers data_entry.cpp gives the daily and the contract file.
  void expect_no_file_open() {
    EXPECT_FALSE(h.console().is_open(1));
    EXPECT_FALSE(h.console().is_open(3));
  }
  bool screen_shows(const std::string& text) const {
    return h.text().find(text) != std::string::npos;
  }

  Headless h;
  SharedRecords state;
  std::optional<DataEntryEnd> end;
};

TEST_F(DataEntryTest, DataEntryScreen) {
  // With no keys the flow stops at its first wait for a key. The daily file is opened before that
  // screen is drawn, which is why number 1 was open at that moment.
  EXPECT_FALSE(run(""));
  test::expect_golden_screen(h, "data_entry_start");
  EXPECT_TRUE(h.open_when_keys_ran_out(1));
  expect_no_file_open();  // the end of the script closed it
  EXPECT_EQ(h.read_file("DM.ASC"), kHistory);
}

TEST_F(DataEntryTest, MenuKeyLeavesWithNothingWritten) {
  // H starts the help program and the loop draws the screen again, so M is answered by the same
  // screen. M leaves before the last day is read.
  EXPECT_TRUE(run("HM"));
  EXPECT_EQ(end, DataEntryEnd::MainMenu);
  EXPECT_EQ(h.launcher.commands, std::vector<std::string>{"DATA.EXE"});
  EXPECT_EQ(h.read_file("DM.ASC"), kHistory);
  expect_no_file_open();
}

TEST_F(DataEntryTest, OtherKeysRedrawTheScreenAndContinueStillReadsTheFile) {
  // X, Q and 7 are not offered on this screen; C then reads the file through to its last day,
  // 910612.
  EXPECT_FALSE(run("XQ7C"));
  EXPECT_EQ(h.row(5), FramedScreen().put(5, 24, "LAST DATA ENTERED ON : 910612").row(5));
}

TEST_F(DataEntryTest, EntryScreenShowsTheLastDayAndThePrompts) {
  // Only six of the seven answers are given, so the script stops at the open interest prompt with
  // the earlier answers still on the screen.
  EXPECT_FALSE(run("C910613\r.6570\r.66\r.6555\r.6598\r25000\r"));
  test::expect_golden_screen(h, "data_entry_prompts");
}

TEST_F(DataEntryTest, CheckScreen) {
  // All seven answers but no Enter for the check: the flow waits at the selection, and the file
  // must still be unchanged.
  EXPECT_FALSE(run("C" + kTyped));
  test::expect_golden_screen(h, "data_entry_check");
  EXPECT_EQ(h.read_file("DM.ASC"), kHistory);
}

TEST_F(DataEntryTest, ConfirmedDayIsAppendedBeforeTheMoreEntriesScreen) {
  // The extra Enter is read as 0, which confirms the day. The script ends at the next screen's
  // question, so these checks see the file as it is before that question is answered.
  EXPECT_FALSE(run("C" + kTyped + "\r"));
  EXPECT_EQ(h.read_file("DM.ASC"), kHistory + kTypedLine);
  expect_no_file_open();
  test::expect_golden_screen(h, "data_entry_more_entries");
  // Exact comparison works because a float holds whole numbers of this size without rounding.
  EXPECT_EQ(state.current.date, 910613.0f);
  EXPECT_EQ(state.current.open_interest, 68000.0f);
  EXPECT_EQ(state.contract.high, .685f);
  EXPECT_EQ(state.contract.low, .571f);
}

TEST_F(DataEntryTest, PrintoutQuestion) {
  EXPECT_FALSE(run("C" + kTyped + "\rN"));
  test::expect_golden_screen(h, "data_entry_printout_question");
}

TEST_F(DataEntryTest, MoreEntriesKeys) {
  struct KeyCase {
    const char* keys;
    DataEntryEnd end;
    bool printed;
  };
  // Q stands for a key not offered. In "QNM" it only redraws the first question. In "NQY" it comes
  // at the printout question and leads back to the first one, where Y is a valid answer again.
  const KeyCase cases[] = {
      {"Y", DataEntryEnd::MoreEntries, false}, {"y", DataEntryEnd::MoreEntries, false},
      {"NM", DataEntryEnd::MainMenu, false},   {"nm", DataEntryEnd::MainMenu, false},
      {"QNM", DataEntryEnd::MainMenu, false},  {"NQY", DataEntryEnd::MoreEntries, false},
      {"NP", DataEntryEnd::MainMenu, true},
  };
  for (const KeyCase& c : cases) {
    // A fresh console and folder for each case, because each script appends a day and the byte
    // check below expects exactly one.
    Headless h2;
    h2.write_file("DM.ASC", kHistory);
    h2.write_file("CHM.ASC", kContract);
    SharedRecords s;
    std::optional<DataEntryEnd> got;
    h2.type("C" + kTyped + "\r" + c.keys);
    EXPECT_TRUE(h2.run([&] { got = run_data_entry(h2.console(), s, currency(1)); })) << c.keys;
    EXPECT_EQ(got, c.end) << c.keys;
    EXPECT_EQ(h2.printer.lines.empty(), !c.printed) << c.keys;
    EXPECT_EQ(h2.read_file("DM.ASC"), kHistory + kTypedLine) << c.keys;
  }
}

TEST_F(DataEntryTest, AnotherEntryShowsTheDayJustWritten) {
  EXPECT_TRUE(run("C" + kTyped + "\rY"));
  EXPECT_EQ(end, DataEntryEnd::MoreEntries);
  // The main menu's dispatch starts the flow again with the same choice.
  EXPECT_FALSE(run("C"));
  // The second run reads the last day from the file again, so the date shown is that of the line
  // the first run appended.
  EXPECT_EQ(h.row(5), FramedScreen().put(5, 24, "LAST DATA ENTERED ON : 910613").row(5));
}

TEST_F(DataEntryTest, Printout) {
  EXPECT_TRUE(run("C" + kTyped + "\rNP"));
  EXPECT_EQ(end, DataEntryEnd::MainMenu);
  // Labelled numbers carry a blank for the sign in front and a blank behind, hence " .685 " and
  // the five blanks after DATE, four of them from the label. The masked prices have four decimals
  // and a leading zero instead.
  const std::vector<std::string> want = {
      "",
      "TODAY'S (O/H/L/C/V/OP.INT.)",
      "DATE     910613 ",
      "D MARK",
      "",
      "CONTRACT HIGH> .685 ",
      "CONTRACT LOW > .571 ",
      "",
      "OPEN........>0.6570",
      "HIGH........>0.6600",
      "LOW.........>0.6555",
      "CLOSE.......>0.6598",
      "VOLUME......> 25000 ",
      "OP.INT......> 68000 ",
      "******QUOVANT******",
  };
  EXPECT_EQ(h.printer.lines, want);
  // All lines belong to a single printout, ended once after the last line.
  EXPECT_EQ(h.printer.printouts, 1);
  // The more-entries screen stays up while the day is printed.
  EXPECT_EQ(h.row(12), FramedScreen().put(12, 22, "WOULD YOU LIKE TO MAKE MORE ENTRIES?").row(12));
}

TEST_F(DataEntryTest, AnyNumberAtTheCheckGoesBackToTyping) {
  // Any value but 0 rejects the day, so a negative number and a fraction count as much as the 5
  // the screen suggests.
  for (const char* answer : {"5", "-1", "0.5"}) {
    Headless h2;
    h2.write_file("DM.ASC", kHistory);
    h2.write_file("CHM.ASC", kContract);
    SharedRecords s;
    h2.type("C" + kTyped + answer + "\r");
    EXPECT_FALSE(h2.run([&] { run_data_entry(h2.console(), s, currency(1)); })) << answer;
    // The typing replaced the current record; the contract file is read again.
    EXPECT_EQ(h2.row(5), FramedScreen().put(5, 24, "LAST DATA ENTERED ON : 910613").row(5))
        << answer;
    EXPECT_EQ(h2.row(7), FramedScreen().put(7, 28, "ENTER DATE (YYMMDD)? ").row(7)) << answer;
    // The check screen closes the contract file when the day is rejected, and the next pass opens
    // it again before the prompts. It is therefore open while the date is awaited.
    EXPECT_TRUE(h2.open_when_keys_ran_out(3)) << answer;
    EXPECT_FALSE(h2.console().is_open(3)) << answer;  // closed as the flow is left
    EXPECT_EQ(h2.read_file("DM.ASC"), kHistory) << answer;
  }
}

TEST_F(DataEntryTest, OnlyTheConfirmedTypingIsWritten) {
  // The first 5 rejects day 910613. The second typing has its own seven answers, and the empty
  // answer after them confirms it, so one line is added and not two.
  EXPECT_TRUE(run("C" + kTyped + "5\r" + "910614\r1\r2\r3\r4\r5\r6\r\rNM"));
  EXPECT_EQ(h.read_file("DM.ASC"), kHistory + "910614,1,2,3,4,5,6\r\n");
}

TEST_F(DataEntryTest, EnterAtEveryPromptWritesSevenZeros) {
  // Eight Enters: seven empty answers, each read as 0, and one that confirms the check screen.
  EXPECT_TRUE(run("C\r\r\r\r\r\r\r\rNM"));
  EXPECT_EQ(h.read_file("DM.ASC"), kHistory + "0,0,0,0,0,0,0\r\n");
}

TEST_F(DataEntryTest, PriceTypedWithALeadingZero) {
  // The first run stops at the check screen to look at the mask, with nothing written. The second
  // types the same day from the start and confirms it, so the file gains one line, stored without
  // the leading zeros.
  EXPECT_FALSE(run("C910613\r0.65\r0.66\r0.64\r0.655\r1\r2\r"));
  EXPECT_EQ(h.row(11), FramedScreen().put(11, 32, "OPEN........>0.6500").row(11));
  EXPECT_TRUE(rerun("C910613\r0.65\r0.66\r0.64\r0.655\r1\r2\r\rNM"));
  EXPECT_EQ(h.read_file("DM.ASC"), kHistory + "910613,.65,.66,.64,.655,1,2\r\n");
}

TEST_F(DataEntryTest, EmptyDailyFileKeepsTheLastDayReadBefore) {
  h.write_file("DM.ASC", "");
  state.current.date = 910101;  // left by an earlier reader
  // The script stops at the date prompt, before an answer can replace the date set above.
  EXPECT_FALSE(run("C"));
  EXPECT_EQ(h.row(5), FramedScreen().put(5, 24, "LAST DATA ENTERED ON : 910101").row(5));
  // The day becomes the only line of the file, with no blank line in front of it.
  EXPECT_TRUE(rerun("C" + kTyped + "\rNM"));
  EXPECT_EQ(h.read_file("DM.ASC"), kTypedLine);
}

TEST_F(DataEntryTest, MissingDailyFileIsStartedByTheFirstDay) {
  std::filesystem::remove(h.dir() / "DM.ASC");
  // Opening for reading fails with FileNotFound, so the flow creates the file by opening it for
  // appending and then reads it as empty. The current record is untouched and its date is still 0.
  EXPECT_FALSE(run("C"));
  EXPECT_EQ(h.row(5), FramedScreen().put(5, 24, "LAST DATA ENTERED ON : 0").row(5));
  // The run before left an empty file behind, so this one finds it and goes the ordinary way.
  EXPECT_TRUE(rerun("C" + kTyped + "\rNM"));
  EXPECT_EQ(h.read_file("DM.ASC"), kTypedLine);
}

TEST_F(DataEntryTest, RefusedAnswerIsAskedAgainBelowAndTheNextPromptKeepsItsRow) {
  // The second character after 9 and 1 is the letter O, not a zero, so the answer is refused and
  // the date is asked for again.
  EXPECT_FALSE(run("C91O613\r910613\r"));
  std::string row8 = FramedScreen().put(8, 28, "ENTER DAILY OPEN? ").row(8);
  // The refusal was printed at the left edge of row 8, and the next prompt is placed on that same
  // row at column 28. Both are visible together: the 15 characters of the message, then the
  // prompt.
  row8.replace(0, 15, "Redo from start");
  EXPECT_EQ(h.row(8), row8);
  // The repeated question starts at the left edge of row 9. The 27 characters are the prompt, its
  // question mark and blank, and the six digits typed.
  EXPECT_EQ(h.row(9).substr(0, 27), "ENTER DATE (YYMMDD)? 910613");
  EXPECT_TRUE(rerun("C91O613\r910613\r.6570\r.66\r.6555\r.6598\r25000\r68000\r\rNM"));
  EXPECT_EQ(h.read_file("DM.ASC"), kHistory + kTypedLine);
}

TEST_F(DataEntryTest, EachCurrencyUsesItsOwnNamesAndFiles) {
  // Each currency's label on the check screen; YEN's has a blank behind it.
  const char* const check_labels[] = {
      "COMMODITY... D MARK", "COMMODITY... SWISS",    "COMMODITY... YEN ",
      "COMMODITY... CANADA", "COMMODITY... STERLING", "COMMODITY... AUSSIE",
  };
  for (const Currency& cur : currencies()) {
    Headless h2;
    h2.write_file(cur.daily_file, kHistory);
    h2.write_file(cur.contract_file, ".9,.8\r\n");
    SharedRecords s;
    h2.type("C");
    // This run stops at the date prompt, where the heading on row 3 is the currency's name.
    EXPECT_FALSE(h2.run([&] { run_data_entry(h2.console(), s, cur); }));
    EXPECT_EQ(h2.row(3), FramedScreen().put(3, 35, cur.name).row(3)) << cur.name;
    // The run above stopped half-way, so the console is reset before the flow starts over.
    h2.console().close_all_files();
    h2.type("C" + kTyped);
    EXPECT_FALSE(h2.run([&] { run_data_entry(h2.console(), s, cur); }));
    // The label is placed at column 32, which is index 31 in the row. Comparing its full length
    // makes the blank behind YEN count.
    EXPECT_EQ(h2.row(6).substr(31, std::strlen(check_labels[cur.number - 1])),
              check_labels[cur.number - 1])
        << cur.name;
    EXPECT_EQ(h2.row(8), FramedScreen().put(8, 32, "CONTRACT HIGH> .9").row(8)) << cur.name;
  }
}

TEST_F(DataEntryTest, EachCurrencyAppendsToItsOwnDailyFile) {
  for (const Currency& cur : currencies()) {
    Headless h2;
    // The folder holds the files of all six currencies, so a day written to the wrong one would
    // show up in the comparison below.
    for (const Currency& other : currencies()) {
      h2.write_file(other.daily_file, kHistory);
      h2.write_file(other.contract_file, kContract);
    }
    SharedRecords s;
    h2.type("C" + kTyped + "\rNM");
    EXPECT_TRUE(h2.run([&] { run_data_entry(h2.console(), s, cur); }));
    for (const Currency& other : currencies()) {
      EXPECT_EQ(h2.read_file(other.daily_file),
                other.number == cur.number ? kHistory + kTypedLine : kHistory)
          << cur.name << " wrote " << other.daily_file;
    }
  }
}

// A null contract and an empty one are different cases: null creates no file, while "" creates a
// file with nothing in it.
struct FailureCase {
  const char* name;
  const char* daily;     // nullptr: keep the history
  const char* contract;  // nullptr: no contract file
  const char* message;
};

// A missing contract file and one that runs out of values get their own texts, both pointing to
// menu 7. A word in place of a number keeps the general message, whichever file it is in. A daily
// file that ends within a day is called incomplete.
const FailureCase kReadFailures[] = {
    {"no contract file", nullptr, nullptr,
     "CANNOT OPEN CHM.ASC - ENTER CONTRACT HIGH AND LOW FIRST (MENU 7)"},
    {"an empty contract file", nullptr, "",
     "CHM.ASC HOLDS NO CONTRACT HIGH AND LOW - ENTER THEM FIRST (MENU 7)"},
    {"a contract file of blank lines", nullptr, "\r\n\r\n",
     "CHM.ASC HOLDS NO CONTRACT HIGH AND LOW - ENTER THEM FIRST (MENU 7)"},
    {"a contract file with the high alone", nullptr, ".685\r\n",
     "CHM.ASC HOLDS NO CONTRACT HIGH AND LOW - ENTER THEM FIRST (MENU 7)"},
    {"a word in the contract file", nullptr, "HIGH,LOW\r\n", "BAD VALUE IN CHM.ASC"},
    {"a word in the daily file", "910611,.65,.66,.64,.655,100,200\r\n910612,OPEN\r\n", kContract,
     "BAD VALUE IN DM.ASC"},
    {"a day cut short", "910611,.65,.66,.64,.655,100,200\r\n910612,.6544\r\n", kContract,
     "THE LAST RECORD OF DM.ASC IS INCOMPLETE"},
};

TEST_F(DataEntryTest, FileThatCannotBeReadShowsAMessageAndWritesNothing) {
  for (const FailureCase& c : kReadFailures) {
    Headless h2;
    const std::string daily = c.daily ? c.daily : kHistory;
    h2.write_file("DM.ASC", daily);
    if (c.contract) h2.write_file("CHM.ASC", c.contract);
    SharedRecords s;
    s.current.date = 900101;
    std::optional<DataEntryEnd> got;
    // C leaves the data entry screen, and x answers the message, after which the flow returns.
    h2.type("Cx");
    EXPECT_TRUE(h2.run([&] { got = run_data_entry(h2.console(), s, currency(1)); })) << c.name;
    EXPECT_EQ(got, DataEntryEnd::MainMenu) << c.name;
    EXPECT_NE(h2.text().find(c.message), std::string::npos) << c.name << "\n" << h2.text();
    EXPECT_EQ(h2.read_file("DM.ASC"), daily) << c.name;
    EXPECT_FALSE(h2.console().is_open(1)) << c.name;
    EXPECT_FALSE(h2.console().is_open(3)) << c.name;
    // Checked for damaged daily files only. In the contract cases the daily file has already been
    // read, so the current record rightly holds its last day. In the daily cases the good first
    // day must not reach the record either.
    if (c.daily) {
      EXPECT_EQ(s.current.date, 900101.0f) << c.name << ": current record changed";
    }
  }
}

// A daily file that is there but cannot be read is named as such: it is no
// missing file to start, and nothing is written to it.
TEST_F(DataEntryTest, ADailyFileThatCannotBeReadIsNotTakenForAMissingOne) {
  struct Case {
    const char* name;
    bool folder;  // else the file is there and reading it is refused
    const char* message;
  };
  const Case cases[] = {
      {"a folder", true, "CANNOT READ DM.ASC - IT IS A FOLDER"},
      {"no permission to read", false, "CANNOT READ DM.ASC - PERMISSION DENIED"},
  };
  for (const Case& c : cases) {
    Headless h2;
    h2.write_file("CHM.ASC", kContract);
    if (c.folder) {
      std::filesystem::create_directory(h2.dir() / "DM.ASC");
    } else {
      h2.write_file("DM.ASC", kHistory);
    }
    FaultyCalls refused;
    // Only the permission case has a fault injected: one open call is refused with EACCES. A
    // folder fails without any help.
    refused.fail_kind = !c.folder;
    refused.kind = SysCall::Open;
    refused.kind_count = 1;
    refused.error = EACCES;
    UsePosixCalls use(refused);
    SharedRecords s;
    std::optional<DataEntryEnd> got;
    // The failure comes while the daily file is being opened, before the data entry screen asks
    // for a key, so the single x is for the message.
    h2.type("x");
    EXPECT_TRUE(h2.run([&] { got = run_data_entry(h2.console(), s, currency(1)); })) << c.name;
    EXPECT_EQ(got, DataEntryEnd::MainMenu) << c.name;
    EXPECT_NE(h2.text().find(c.message), std::string::npos) << c.name << "\n" << h2.text();
    if (!c.folder) {
      EXPECT_EQ(h2.read_file("DM.ASC"), kHistory) << c.name;
    }
    EXPECT_FALSE(h2.console().is_open(1)) << c.name;
  }
}

TEST_F(DataEntryTest, HandEditedFileGetsTheDayOnALineOfItsOwn) {
  // Cuts the last CRLF and puts an end-of-file mark there. The append must drop the mark and
  // restore the line end, or the new day would run on from the day before.
  const std::string no_line_end = kHistory.substr(0, kHistory.size() - 2);
  h.write_file("DM.ASC", no_line_end + "\x1a");
  EXPECT_TRUE(run("C" + kTyped + "\rNM"));
  EXPECT_EQ(h.read_file("DM.ASC"), kHistory + kTypedLine);
}

// A day behind the end-of-file mark is found when the file is read, before
// the user types anything: the message names the cause, one key leads back
// to the main menu, and the file and the current record stay as they were.
TEST_F(DataEntryTest, ValuesBehindAnEndOfFileMarkAreReportedBeforeTheTyping) {
  // The mark is a literal of its own because a hex escape takes in every hex digit that follows,
  // and the date's digits would become part of it.
  const std::string marked = kHistory + "\x1a" + "910613,1,2,3,4,5,6\r\n";
  h.write_file("DM.ASC", marked);
  state.current.date = 900101;
  EXPECT_TRUE(run("Cx"));
  EXPECT_EQ(end, DataEntryEnd::MainMenu);
  // The text has 42 characters, so index 19 centres it on a row of 80.
  EXPECT_EQ(h.trimmed(12).find("DATA BEHIND THE END-OF-FILE MARK IN DM.ASC"), 19u) << h.text();
  EXPECT_FALSE(screen_shows("ENTER DATE"));
  EXPECT_EQ(state.current.date, 900101.0f);
  EXPECT_EQ(h.read_file("DM.ASC"), marked);
  expect_no_file_open();
}

TEST_F(DataEntryTest, FailedWriteLeavesTheFileAsItWas) {
  h.type("C" + kTyped + "\rx");
  bool returned = false;
  {
    // Room for five more bytes: the write of the day stops half-way.
    FileSizeLimit limit(kHistory.size() + 5);
    returned = h.run([&] { end = run_data_entry(h.console(), state, currency(1)); });
  }
  EXPECT_TRUE(returned);
  EXPECT_EQ(end, DataEntryEnd::MainMenu);
  EXPECT_TRUE(screen_shows("CANNOT WRITE DM.ASC - THE DAY WAS NOT RECORDED")) << h.text();
  // The bytes that did fit must be gone again, not left as half a line.
  EXPECT_EQ(h.read_file("DM.ASC"), kHistory);
  expect_no_file_open();
}

// The daily file is read once before the day is appended: the read to the
// last day is all the append needs, bar the file's last few bytes.
TEST_F(DataEntryTest, TheDailyFileIsReadOnceBeforeTheAppend) {
  // Passes the calls on to the real ones and adds up the bytes they return. Results of 0 and
  // below, the end of a file or an error, add nothing.
  struct CountedReads : PosixCalls {
    std::size_t bytes = 0;
    ssize_t read(int fd, void* buf, std::size_t n) override {
      const ssize_t got = PosixCalls::read(fd, buf, n);
      if (got > 0) bytes += static_cast<std::size_t>(got);
      return got;
    }
    ssize_t pread(int fd, void* buf, std::size_t n, off_t at) override {
      const ssize_t got = PosixCalls::pread(fd, buf, n, at);
      if (got > 0) bytes += static_cast<std::size_t>(got);
      return got;
    }
  };
  std::string history;
  // 5000 copies of 87 bytes make 435,000 bytes, so a second pass over the file would go far beyond
  // the 8192 bytes of slack allowed below.
  for (int i = 0; i < 5000; ++i) history += kHistory;
  h.write_file("DM.ASC", history);
  CountedReads counted;
  {
    // Counting is limited to this block, which keeps the test's own read of the file out of the
    // total.
    UsePosixCalls use(counted);
    EXPECT_FALSE(rerun("C" + kTyped + "\r"));
  }
  EXPECT_EQ(h.read_file("DM.ASC"), history + kTypedLine);
  EXPECT_LE(counted.bytes, history.size() + 8192) << "the daily file read more than once";
}

// A write that failed after the day was in the file, where it could not be
// taken out again, never says the day was not recorded.
TEST_F(DataEntryTest, AWriteThatMayHaveLandedSaysSo) {
  FaultyCalls faults;
  // The first fsync fails once the day has been written, and the failing ftruncate and second
  // pwrite then keep it from being taken out. The first pwrite is let through, so the whole line
  // is in the file at the end.
  faults.fail_nth = {{SysCall::Fsync, {1}}, {SysCall::Ftruncate, {1}}, {SysCall::Pwrite, {2}}};
  {
    UsePosixCalls use(faults);
    EXPECT_TRUE(run("C" + kTyped + "\rx"));
  }
  EXPECT_EQ(end, DataEntryEnd::MainMenu);
  EXPECT_TRUE(screen_shows("THE DAY MAY BE IN DM.ASC - CHECK IT BEFORE TYPING IT AGAIN"))
      << h.text();
  // The message must not claim the opposite of what the file check below finds.
  EXPECT_FALSE(screen_shows("NOT RECORDED"));
  EXPECT_EQ(h.read_file("DM.ASC"), kHistory + kTypedLine);
  expect_no_file_open();
}

TEST_F(DataEntryTest, PrinterNotReadyKeepsTheDayWritten) {
  h.printer.ready = false;
  // N and P ask for the printout, and x answers the printer message. The printout handles its own
  // failure, so the flow still ends at the main menu, and the day was on disk before the question
  // was asked.
  EXPECT_TRUE(run("C" + kTyped + "\rNPx"));
  EXPECT_EQ(end, DataEntryEnd::MainMenu);
  EXPECT_TRUE(screen_shows("PRINTER NOT READY")) << h.text();
  EXPECT_EQ(h.read_file("DM.ASC"), kHistory + kTypedLine);
  expect_no_file_open();
}

TEST_F(DataEntryTest, HelpProgramThatCannotStartShowsAMessage) {
  int starts = 0;
  h.launcher.on_run = [&starts](const std::string&) {
    ++starts;
    throw ConsoleError(Failure::InterpreterMissing, "COMMAND.COM");
  };
  // The message waits for a key, then the data entry screen is back and
  // takes its keys: H once more, M to leave.
  EXPECT_FALSE(run("HxH"));
  EXPECT_EQ(starts, 2);
  EXPECT_TRUE(screen_shows("CANNOT START COMMAND.COM")) << h.text();
  // The flow starts from its first screen again, where x is not an offered key and only redraws it
  // before M leaves.
  EXPECT_TRUE(rerun("xM"));
  EXPECT_EQ(end, DataEntryEnd::MainMenu);
  expect_no_file_open();
}

}  // namespace
}  // namespace qv
