// QVMAIN ended by a signal wherever it stands (at the main menu, while the
// help guide runs, while a print command runs, after the help guide ran),
// the signals that mean nothing to it (SIGUSR1, SIGUSR2, SIGALRM) as well:
// the terminal comes back as it was and no program it started is left
// running. Keys that are no keys (NUL, Ctrl-S), a terminal too small to
// show the screen, and a print command that takes its time.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "tests/e2e/pty_terminal.h"
#include "tests/e2e/qvmain_fixture.h"

namespace qv::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The programs QVMAIN waits for right now.
std::vector<pid_t> children_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  std::vector<pid_t> kids;
  for (pid_t k = 0; in >> k;) kids.push_back(k);
  return kids;
}

bool gone(pid_t pid) {
  for (int i = 0; i < 100; ++i) {
    if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

// What the shell prints next comes in the terminal's own colours.
void expect_own_colours(PtyTerminal& term, const std::string& what) {
  const CellLook look = term.next_text_look();
  EXPECT_EQ(look.fg, -1) << what << ": colours left set";
  EXPECT_EQ(look.bg, -1) << what << ": colours left set";
  EXPECT_FALSE(look.bold) << what << ": bold left set";
}

// Every mode the program set is undone after the last time it was set.
void expect_terminal_given_back(PtyTerminal& term, const std::string& what) {
  const struct termios t = term.modes();
  EXPECT_TRUE(t.c_lflag & ICANON) << what;
  EXPECT_TRUE(t.c_lflag & ECHO) << what;
  EXPECT_TRUE(t.c_lflag & ISIG) << what;
  EXPECT_TRUE(t.c_iflag & ICRNL) << what;
  EXPECT_TRUE(t.c_iflag & IXON) << what;
  EXPECT_TRUE(t.c_oflag & ONLCR) << what;
  const std::string& out = term.tail();
  auto undone = [&](const std::string& set, const std::string& reset) {
    const auto s = out.rfind(set);
    return s == std::string::npos ||
           (out.rfind(reset) != std::string::npos && out.rfind(reset) > s);
  };
  EXPECT_TRUE(undone("\x1b[?1049h", "\x1b[?1049l")) << what << ": alternate screen left on";
  EXPECT_TRUE(undone("\x1b[?1h", "\x1b[?1l")) << what << ": keypad mode left on";
  EXPECT_TRUE(undone("\x1b[?25l", "\x1b[?25h")) << what << ": cursor left hidden";
  // No screen of ours stays behind: the start-up batch file's banner was
  // painted on the terminal's own screen while it ran.
  EXPECT_EQ(term.screen_text().find("QUOVANT"), std::string::npos)
      << what << ": a screen of ours left behind\n"
      << term.screen_text();
  expect_own_colours(term, what);
}

enum class Where { MainMenu, HelpGuideRunning, PrintCommandRunning, AfterTheHelpGuide };

struct SignalCase {
  Where where;
  const char* name;
};
// Test names and failures show the case by its name.
void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class StopSignals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(StopSignals, GiveTheTerminalBackAndEndWhatQvmainStarted) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) {
    const std::string what = std::string(GetParam().name) + ", " + ::strsignal(sig);
    const fs::path dir = fresh_sample_copy();
    std::map<std::string, std::string> env;
    env["QV_PRINTER"] = "|echo $$ > PRINTING.PID; exec sleep 30";
    std::string failure;
    auto term = start_qvmain_to_menu(dir, env, &failure);
    ASSERT_TRUE(term) << failure;
    pid_t child = 0;
    switch (GetParam().where) {
      case Where::MainMenu: break;
      case Where::HelpGuideRunning:
      case Where::AfterTheHelpGuide:
        term->type("15\r");
        ASSERT_TRUE(term->wait_for("QUOVANT", 0, 5s)) << what;
        term->settle();
        ASSERT_EQ(children_of(term->pid()).size(), 1u) << what;
        child = children_of(term->pid())[0];
        if (GetParam().where == Where::AfterTheHelpGuide) {
          // Ctrl-C typed while the guide runs ends the guide alone.
          term->type("\x03");
          ASSERT_TRUE(gone(child)) << what;
          ASSERT_TRUE(term->wait_for("MAKE A SELECTION", 25, 5s)) << what << term->screen_text();
          term->settle();
          child = 0;
        }
        break;
      case Where::PrintCommandRunning:
        term->type("14\rCEURO\r1.1\r\r0.9\r\r");
        ASSERT_TRUE(term->wait_for("PRINTING - PRESS ESC TO STOP", 25, 5s))
            << what << term->screen_text();
        {
          std::ifstream in(dir / "PRINTING.PID");
          in >> child;
        }
        ASSERT_GT(child, 0) << what;
        break;
    }
    const auto sent = std::chrono::steady_clock::now();
    ::kill(term->pid(), sig);
    EXPECT_EQ(term->wait_exit(5s), 130) << what;
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 3s) << what << ": not acted on at once";
    if (child) {
      EXPECT_TRUE(gone(child)) << what << ": the program it started still runs";
    }
    expect_terminal_given_back(*term, what);
    fs::remove_all(dir);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Everywhere, StopSignals,
    ::testing::Values(SignalCase{Where::MainMenu, "at the main menu"},
                      SignalCase{Where::HelpGuideRunning, "while the help guide runs"},
                      SignalCase{Where::PrintCommandRunning, "while a print command runs"},
                      SignalCase{Where::AfterTheHelpGuide, "after the help guide ran"}),
    [](const ::testing::TestParamInfo<SignalCase>& param_info) {
      switch (param_info.param.where) {
        case Where::MainMenu: return std::string("AtTheMainMenu");
        case Where::HelpGuideRunning: return std::string("WhileTheHelpGuideRuns");
        case Where::PrintCommandRunning: return std::string("WhileAPrintCommandRuns");
        case Where::AfterTheHelpGuide: return std::string("AfterTheHelpGuideRan");
      }
      return std::string("Elsewhere");
    });

// Ctrl-S is no flow control that freezes the screen, and a NUL byte
// (Ctrl-Space) is not the first half of a function key that would swallow
// the next key.
TEST_F(QvmainInTerminal, CtrlSAndNulAreNoKeys) {
  start();
  term->type("\x13");
  term->type("1\r");
  ASSERT_TRUE(term->wait_for("<H>ELP  <C>ONTINUE  <M>ENU", 10, 3s)) << term->screen_text();
  term->type("C");
  ASSERT_TRUE(term->wait_for("ENTER DATE (YYMMDD)?", 0, 3s)) << term->screen_text();
  term->type("910613\r");
  term->type(std::string("\0", 1) + ".6544\r");
  ASSERT_TRUE(term->wait_for("ENTER DAILY HIGH?", 0, 3s)) << term->screen_text();
  EXPECT_NE(term->screen_text().find("ENTER DAILY OPEN? .6544"), std::string::npos)
      << term->screen_text();
}

// At 80 x 24 the message says how to get out, and keys typed meanwhile are
// not acted on unseen: once the terminal is enlarged, the next key leaves
// the first screen, not a later one.
TEST(QvmainTooSmall, KeysWaitAndTheMessageSaysHowToEnd) {
  const fs::path dir = fresh_sample_copy();
  PtyTerminal term(program_path("qvmain"), dir, {}, 24, 80);
  ASSERT_TRUE(term.wait_for("QUOVANT NEEDS 80 x 25 - THIS TERMINAL IS 80 x 24", 0, 5s))
      << term.screen_text();
  EXPECT_TRUE(term.wait_for("OR PRESS CTRL-C TO END", 0, 1s)) << term.screen_text();
  term.type("   ");
  term.settle();
  term.resize(25, 80);
  term.settle();
  term.type(" ");
  ASSERT_TRUE(term.wait_for("CONTENTS", 3, 3s)) << term.screen_text();
  term.resize(24, 80);
  ASSERT_TRUE(term.wait_for("OR PRESS CTRL-C TO END", 0, 3s)) << term.screen_text();
  term.type("\x03");
  EXPECT_EQ(term.wait_exit(5s), 130);
  expect_terminal_given_back(term, "too small");
  fs::remove_all(dir);
}

// A print command that keeps the program waiting shows that it prints, and
// Esc stops it: the printer is then not ready, and the program goes on.
TEST_F(QvmainInTerminal, ASlowPrintCommandShowsItPrintsAndEscStopsIt) {
  start({{"QV_PRINTER", "|echo $$ > PRINTING.PID; exec sleep 30"}});
  term->type("14\rCEURO\r1.1\r\r0.9\r\r");
  ASSERT_TRUE(term->wait_for("PRINTING - PRESS ESC TO STOP", 25, 5s)) << term->screen_text();
  pid_t command = 0;
  std::ifstream(dir / "PRINTING.PID") >> command;
  term->type("\x1b");
  ASSERT_TRUE(term->wait_for("PRINTER NOT READY", 0, 3s)) << term->screen_text();
  EXPECT_TRUE(command > 0 && gone(command));
  term->type(" ");
  ASSERT_TRUE(term->wait_for("CHART POINTS", 7, 3s)) << term->screen_text();
}

}  // namespace
}  // namespace qv::e2e
