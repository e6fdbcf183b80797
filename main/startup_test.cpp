// The start-up screens through the headless console: the batch file before
// the first key, the contents screen and the disclaimer row by row, and the
// latest entries table after them.
#include "main/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/testing/golden.h"
#include "console/testing/headless.h"
#include "console/testing/test_support.h"

namespace qv {
namespace {

using test::framed;

bool run(Headless& h) {
  return h.run([&] { run_startup(h.console()); });
}

// Only the batch file's output (here: the interpreter's own words, or
// nothing) is on the screen while the program waits for the first key.
TEST(Startup, BatchFileRunsBeforeTheFirstKeyWithNothingElseShown) {
  struct Case {
    bool missing;
    const char* row1;
  };
  for (const Case& c : {Case{false, ""}, Case{true, "Bad command or file name"}}) {
    SCOPED_TRACE(c.row1);
    Headless h;
    if (c.missing) h.launcher.missing = {"qvstart.bat"};
    EXPECT_FALSE(run(h));  // waiting for the first key
    EXPECT_EQ(h.launcher.commands, std::vector<std::string>{"qvstart.bat"});
    EXPECT_EQ(h.trimmed(1), c.row1);
    for (int r = 2; r <= 25; ++r) EXPECT_EQ(h.trimmed(r), "") << "row " << r;
  }
}

// The wait for the first key never stands without a word: a batch file
// that failed or holds no command gets a line saying to press a key at
// once; after one that ran well the line stands by for the case that its
// words are painted over (the terminal too small meanwhile). The missing
// batch file has the interpreter's words alone. The screen itself stays
// blank either way: the line is the terminal's, over what the batch left.
TEST(Startup, TheFirstKeyWaitAlwaysHasALineSayingToPressAKey) {
  using Note = ScriptedTerminal::Note;
  struct Case {
    const char* how;
    void (*set_up)(RecordingLauncher&);
    std::vector<Note> notes;
  };
  const Note at_once{"PRESS ANY KEY TO CONTINUE", true};
  const Note standing_by{"PRESS ANY KEY TO CONTINUE", false};
  const Case cases[] = {
      {"ran well", [](RecordingLauncher&) {}, {standing_by}},
      {"failed", [](RecordingLauncher& l) { l.failing = {"qvstart.bat"}; }, {at_once}},
      {"holds no command", [](RecordingLauncher& l) { l.silent = {"qvstart.bat"}; }, {at_once}},
      {"missing", [](RecordingLauncher& l) { l.missing = {"qvstart.bat"}; }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Headless h;
    c.set_up(h.launcher);
    EXPECT_FALSE(run(h));
    EXPECT_EQ(h.terminal.notes, c.notes);
    for (int r = 2; r <= 25; ++r) EXPECT_EQ(h.trimmed(r), "") << "row " << r;
  }
}

TEST(Startup, BatchFileRunsOnceBeforeAnyKeyIsTaken) {
  Headless h("abc");
  std::size_t keys_left = 0;
  std::string screen_then;
  h.launcher.on_run = [&](const std::string&) {
    keys_left = h.terminal.keys.size();
    screen_then = h.text();
  };
  EXPECT_FALSE(run(h));  // three keys: batch, contents, disclaimer; then the table asks
  EXPECT_EQ(keys_left, 3u);
  EXPECT_EQ(screen_then, std::string(25, '\n'));
  EXPECT_EQ(h.launcher.commands, std::vector<std::string>{"qvstart.bat"});
}

TEST(Startup, CommandInterpreterThatCannotStartIsReportedAndTheKeyAwaited) {
  Headless h;
  h.launcher.on_run = [](const std::string&) {
    throw ConsoleError(Failure::InterpreterMissing, "/bin/sh");
  };
  EXPECT_FALSE(run(h));
  EXPECT_EQ(h.trimmed(1), "CANNOT START /bin/sh");
  EXPECT_EQ(h.trimmed(2), "");
}

TEST(Startup, ContentsScreenRowByRow) {
  Headless h("x");
  EXPECT_FALSE(run(h));  // waiting on the contents screen
  test::expect_golden_screen(h, "startup_contents");

  EXPECT_EQ(h.cell(3, 36).fg, 15);
  EXPECT_EQ(h.cell(3, 36).bg, 1);
  EXPECT_EQ(h.cell(24, 40).bg, 1);
  EXPECT_EQ(h.console().border(), 0);
  EXPECT_EQ(h.launcher.commands.size(), 1u);
}

TEST(Startup, DisclaimerRowByRow) {
  Headless h("xy");
  EXPECT_FALSE(run(h));  // waiting on the disclaimer
  test::expect_golden_screen(h, "startup_disclaimer");

  // Eight lines of prose at column 3 of the even rows 6 to 20: 76 columns
  // long (the seventh 75, the eighth 34), the first indented by six blanks
  // and the others by one, two of them ending in a hyphen.
  static const int kLengths[] = {76, 76, 76, 76, 76, 76, 75, 34};
  int hyphens = 0;
  for (int i = 0; i < 8; ++i) {
    const int r = 6 + 2 * i;
    SCOPED_TRACE(r);
    const std::string row = h.row(r);
    const std::string line = row.substr(2, 77);  // columns 3 to 79
    const std::size_t end = line.find_last_not_of(' ');
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(static_cast<int>(end) + 1, kLengths[i]);
    const std::size_t indent = i == 0 ? 6 : 1;
    EXPECT_EQ(line.find_first_not_of(' '), indent);
    EXPECT_EQ(row.substr(0, 2), framed().substr(0, 2));
    if (line[end] == '-') ++hyphens;
  }
  EXPECT_EQ(hyphens, 2);
  EXPECT_EQ(h.row(20).substr(2 + 34 - 11, 11), "or implied.");  // the warranties close it
}

TEST(Startup, LatestEntriesFollowTheDisclaimerThenTheMenu) {
  Headless h("xyz");
  h.write_file("DM.ASC", "250102,.6544,.6581,.6522,.657,24561,67890\r\n");
  EXPECT_FALSE(run(h));  // at the table's copy question
  EXPECT_EQ(h.row(4), framed(32, "IMM LATEST ENTRIES"));
  EXPECT_EQ(h.row(12).substr(8, 19), "CLOSE         .6570");

  Headless done("xyzM");
  EXPECT_TRUE(done.run([&] { run_startup(done.console()); }));
  EXPECT_EQ(done.launcher.commands, std::vector<std::string>{"qvstart.bat"});
  EXPECT_TRUE(done.printer.lines.empty());
  EXPECT_EQ(done.trimmed(4), "");  // the table was cleared for the main menu
}

TEST(Startup, CopyOfTheTableFromTheStartUp) {
  Headless h("   P");
  EXPECT_TRUE(run(h));
  ASSERT_EQ(h.printer.lines.size(), 19u);
  EXPECT_EQ(h.printer.lines[3], "                               IMM LATEST ENTRIES");
}

}  // namespace
}  // namespace qv
