// The terminal and the printer never hang and never leave the user without a
// word, as a real terminal shows it: a FIFO printer no one reads and a print
// command that never ends both give "printer not ready" with the reason; keys
// typed ahead do not take a failure message away; full-width digits at a
// number prompt are refused; the start-up's first key wait always says to
// press a key, and a terminal enlarged meanwhile shows the batch file's words
// again; quovant tells where the printouts of its run went.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "tests/e2e/pty_terminal.h"
#include "tests/e2e/qvmain_fixture.h"

namespace qv::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// From the main menu to a printed chart points sheet.
constexpr const char* kPrintChartPoints = "14\rCEURO\r1.1\r\r0.9\r\r";

bool gone(pid_t pid) {
  for (int i = 0; i < 100; ++i) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// A FIFO with no reader is not ready at once; the keys typed on behind the
// printout (a space, an M) were typed before the message showed and do not
// take it away; a key typed after it does.
TEST_F(QvmainInTerminal, AFifoNoOneReadsIsNotReadyAndKeysTypedAheadLeaveTheMessage) {
  const fs::path fifo = dir / "printer.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  start({{"QV_PRINTER", fifo.string()}});
  const auto typed = std::chrono::steady_clock::now();
  term->type(std::string(kPrintChartPoints) + " M");
  ASSERT_TRUE(term->wait_for("PRINTER NOT READY: no one is reading", 12, 5s))
      << term->screen_text();
  EXPECT_LT(std::chrono::steady_clock::now() - typed, 3s);
  term->settle(300ms);
  EXPECT_NE(term->row(12).find("PRINTER NOT READY"), std::string::npos) << term->screen_text();
  term->type(" ");
  ASSERT_TRUE(term->wait_for("CHART POINTS", 7, 3s)) << term->screen_text();
}

// A print command that never ends shows the printing banner, then, after
// the printer's patience, the message with the reason; the command is ended.
TEST_F(QvmainInTerminal, APrintCommandThatNeverEndsIsNotReadyWithTheReason) {
  start({{"QV_PRINTER", "|echo $$ > PRINTING.PID; exec sleep 60"}});
  term->type(kPrintChartPoints);
  ASSERT_TRUE(term->wait_for("PRINTING - PRESS ESC TO STOP", 25, 5s)) << term->screen_text();
  ASSERT_TRUE(
      term->wait_for("PRINTER NOT READY: the print command did not finish in 10 s", 12, 15s))
      << term->screen_text();
  pid_t command = 0;
  std::ifstream(dir / "PRINTING.PID") >> command;
  EXPECT_TRUE(command > 0 && gone(command));
  term->type(" ");
  ASSERT_TRUE(term->wait_for("CHART POINTS", 7, 3s)) << term->screen_text();
}

// What the terminal's own screen holds under the program's screen: the
// program's output so far replayed into a fresh emulator, then the alternate
// screen left, as a stop (Ctrl-Z) or the end leaves it.
std::string own_screen_under(const std::string& output) {
  VTerm* vt = vterm_new(25, 80);
  vterm_set_utf8(vt, 1);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
  vterm_input_write(vt, output.data(), output.size());
  const std::string leave = "\x1b[?1049l";
  vterm_input_write(vt, leave.data(), leave.size());
  std::string text;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 80; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
      const uint32_t ch = cell.chars[0];
      text += ch >= 32 && ch < 127 ? static_cast<char>(ch) : ' ';
    }
    text += '\n';
  }
  vterm_free(vt);
  return text;
}

// The start-up batch file's banner was painted on the terminal's own screen
// while it ran; once the program's screens follow, that screen is clean, so
// that a stop at the main menu shows the shell, not the banner.
TEST_F(QvmainInTerminal, AtTheMainMenuTheTerminalsOwnScreenHoldsNoBanner) {
  start();
  ASSERT_LT(term->bytes_received(), 65536u);  // all of the output is in raw()
  const std::string own = own_screen_under(term->raw());
  EXPECT_EQ(own.find("CURRENCY  TRADER"), std::string::npos) << own;
  EXPECT_EQ(own.find("PRESS ANY KEY"), std::string::npos) << own;
}

// Full-width digits are typed characters but no digits: "Redo from start",
// where they were once dropped and the date stored as 0.
TEST_F(QvmainInTerminal, FullWidthDigitsAtANumberPromptAreRefused) {
  start();
  term->type("1\r");
  ASSERT_TRUE(term->wait_for("<H>ELP  <C>ONTINUE  <M>ENU", 10, 3s)) << term->screen_text();
  term->type("C");
  ASSERT_TRUE(term->wait_for("ENTER DATE (YYMMDD)?", 0, 3s)) << term->screen_text();
  term->type("\xEF\xBC\x99\xEF\xBC\x91\r");  // "９１"
  ASSERT_TRUE(term->wait_for("Redo from start", 0, 3s)) << term->screen_text();
  term->type("910613\r");
  ASSERT_TRUE(term->wait_for("ENTER DAILY OPEN?", 0, 3s)) << term->screen_text();
}

std::string read_file_bytes_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct StartUpWords : ::testing::Test {
  fs::path dir = fresh_sample_copy();
  void TearDown() override { fs::remove_all(dir); }
  void batch(const std::string& text) { std::ofstream(dir / "qvstart.bat") << text; }
};

// A batch file that shows nothing, or fails, still leaves a line saying to
// press a key, under whatever words it left.
TEST_F(StartUpWords, AnEmptyOrFailingBatchFileStillSaysToPressAKey) {
  struct Case {
    const char* batch;
    const char* words;  // on the screen besides the line, or ""
  };
  const Case cases[] = {
      {"", ""},
      {"# nothing to show\n\n", ""},
      {"echo SETTING UP\nno-such-command-here\nexit 3\n", "SETTING UP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.batch);
    batch(c.batch);
    PtyTerminal term(program_path("qvmain"), dir);
    ASSERT_TRUE(term.wait_for("PRESS ANY KEY TO CONTINUE", 25, 5s)) << term.screen_text();
    EXPECT_NE(term.screen_text().find(c.words), std::string::npos) << term.screen_text();
    term.type("x");
    ASSERT_TRUE(term.wait_for("CONTENTS", 3, 3s)) << term.screen_text();
  }
}

// Started at 80 x 24, the program asks for a larger terminal; enlarged while
// the batch file runs, or after the message has covered its banner, the
// banner is there again at once, and a key goes on to the contents.
TEST_F(StartUpWords, EnlargedWhileTheBannerWaitsTheBannerComesBack) {
  const std::string banner = read_file_bytes_of(dir / "qvstart.bat");
  for (bool while_it_runs : {true, false}) {
    SCOPED_TRACE(while_it_runs ? "enlarged while the batch file runs" : "enlarged after it ran");
    const fs::path hold = dir / "hold.fifo";
    fs::remove(hold);
    fs::remove(dir / "DONE");
    ASSERT_EQ(::mkfifo(hold.c_str(), 0600), 0);
    batch(banner + (while_it_runs ? "cat hold.fifo > /dev/null\n" : "") + ": > DONE\n");
    PtyTerminal term(program_path("qvmain"), dir, {}, 24, 80);
    if (while_it_runs) {
      // The message came first; the batch file's banner is on the screen now.
      ASSERT_TRUE(term.wait_for("CURRENCY  TRADER", 0, 5s)) << term.screen_text();
      EXPECT_NE(term.raw().find("QUOVANT NEEDS 80 x 25"), std::string::npos);
      term.resize(25, 80);
      std::ofstream(hold).put('\n');  // lets the batch file end
    } else {
      ASSERT_TRUE(term.wait_for("QUOVANT NEEDS 80 x 25 - THIS TERMINAL IS 80 x 24", 0, 5s))
          << term.screen_text();
      for (int i = 0; i < 250 && !fs::exists(dir / "DONE"); ++i) term.settle(20ms);
      term.settle(200ms);  // the message painted over the banner
      ASSERT_TRUE(term.wait_for("QUOVANT NEEDS 80 x 25", 0, 1s)) << term.screen_text();
      term.resize(25, 80);
    }
    ASSERT_TRUE(term.wait_for("CURRENCY  TRADER", 0, 3s)) << term.screen_text();
    EXPECT_TRUE(term.wait_for("PRESS ANY KEY TO CONTINUE", 0, 1s)) << term.screen_text();
    term.type("x");
    ASSERT_TRUE(term.wait_for("CONTENTS", 3, 3s)) << term.screen_text();
  }
}

// quovant names where the printouts of its run went, with the home folder
// as "~"; a run that printed nothing says nothing about printouts.
TEST(QuovantPrintouts, AfterQvmainEndsQuovantSaysWhereThePrintoutsWent) {
  std::string pattern = (fs::temp_directory_path() / "quovant-home-XXXXXX").string();
  const fs::path home = ::mkdtemp(pattern.data());
  const std::map<std::string, std::string> env = {
      {"HOME", home.string()}, {"QUOVANT_DATA", ""}, {"XDG_DATA_HOME", ""}};
  for (int printouts : {0, 2}) {
    SCOPED_TRACE(printouts);
    PtyTerminal term(program_path("quovant"), home, env);
    for (const char* key : {" ", " ", " ", "M"}) {
      term.settle(200ms);
      term.type(key);
    }
    ASSERT_TRUE(term.wait_for("MAKE A SELECTION", 25, 5s)) << term.screen_text();
    for (int i = 0; i < printouts; ++i) {
      term.type(kPrintChartPoints);
      ASSERT_TRUE(term.wait_for("MAKE A SELECTION", 25, 5s)) << term.screen_text();
    }
    term.type("18\r");
    EXPECT_EQ(term.wait_exit(5s), 0);
    const std::string said = term.screen_text();
    EXPECT_NE(said.find("QUOVANT data folder: " + (home / ".local/share/quovant").string()),
              std::string::npos)
        << said;
    EXPECT_EQ(said.find("printout") != std::string::npos, printouts > 0) << said;
    if (printouts > 0) {
      EXPECT_NE(said.find("2 printouts appended to ~/.local/share/quovant/LPT1.TXT"),
                std::string::npos)
          << said;
    }
  }
  fs::remove_all(home);
}

// After QVMAIN ends quovant tries the trader's watches and says what fired,
// once: the next run says nothing of it.
TEST(QuovantWatches, AfterQvmainEndsQuovantSaysWhatFiredOnce) {
  std::string pattern = (fs::temp_directory_path() / "quovant-home-XXXXXX").string();
  const fs::path home = ::mkdtemp(pattern.data());
  const fs::path data = home / "data";
  fs::create_directories(data);
  for (const auto& e : fs::directory_iterator(fs::path(QV_SOURCE_DIR) / "sample")) {
    fs::copy_file(e.path(), data / e.path().filename());
  }
  // The sample's last D MARK day ranges from .6503 to .6564.
  std::ofstream(data / "WATCHES.ASC", std::ios::binary) << "1,DM,touch,.6520,-,-,-\r\n"
                                                        << "2,DM,above,.7000,-,-,-\r\n";
  const std::map<std::string, std::string> env = {
      {"HOME", home.string()}, {"QUOVANT_DATA", data.string()}, {"XDG_DATA_HOME", ""}};
  for (const bool first : {true, false}) {
    SCOPED_TRACE(first ? "first run" : "second run");
    PtyTerminal term(program_path("quovant"), home, env);
    for (const char* key : {" ", " ", " ", "M"}) {
      term.settle(200ms);
      term.type(key);
    }
    ASSERT_TRUE(term.wait_for("MAKE A SELECTION", 25, 5s)) << term.screen_text();
    term.type("18\r");
    EXPECT_EQ(term.wait_exit(5s), 0);
    const std::string said = term.screen_text();
    EXPECT_EQ(said.find("watch 1 fired: D MARK touch .652, range .6503 to .6564 on 2025-12-31") !=
                  std::string::npos,
              first)
        << said;
    EXPECT_EQ(said.find("watch 2"), std::string::npos) << said;
  }
  fs::remove_all(home);
}

}  // namespace
}  // namespace qv::e2e
