// QVMAIN ended by a signal wherever it stands (at the main menu, while the
// help guide runs, while a print command runs, after the help guide ran),
// the signals that mean nothing to it (SIGUSR1, SIGUSR2, SIGALRM) as well:
// the terminal comes back as it was and no program it started is left
// running. Every signal that would end a program, sent to QVMAIN and to
// qvchart alike; Ctrl-Z and fg at qvchart under a shell. Keys that are no
// keys (NUL, Ctrl-S), a terminal too small to show the screen, and a print
// command that takes its time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <tuple>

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

// Every mode the program set is undone after the last time it was set, the
// alternate screen left exactly once since it was last entered, and nothing
// showing `ours` (a text only a screen of ours holds) stays behind.
void expect_terminal_given_back(PtyTerminal& term, const std::string& what,
                                const std::string& ours = "QUOVANT") {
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
  if (const auto entered = out.rfind("\x1b[?1049h"); entered != std::string::npos) {
    std::size_t left = 0;
    for (auto at = out.find("\x1b[?1049l", entered); at != std::string::npos;
         at = out.find("\x1b[?1049l", at + 1)) {
      ++left;
    }
    EXPECT_EQ(left, 1u) << what << ": the terminal not given back exactly once";
  }
  // No screen of ours stays behind: the start-up batch file's banner was
  // painted on the terminal's own screen while it ran.
  EXPECT_EQ(term.screen_text().find(ours), std::string::npos)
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

// A full-screen program in a pseudo-terminal, at a screen that answers a key.
struct FullScreenProgram {
  const char* name;
  const char* ours;    // a text only a screen of its own shows
  const char* key;     // a key it answers there ...
  const char* answer;  // ... with this text
  int answer_row;      // on this row
};

const FullScreenProgram kPrograms[] = {
    {"qvmain", "QUOVANT", "1\r", "<H>ELP  <C>ONTINUE  <M>ENU", 10},
    {"qvchart", "D MARK", "h", "2025-12-30 O ", 24},
};

// A script in `dir` that starts qvchart on the D MARK file there.
fs::path chart_script(const fs::path& dir) {
  const fs::path script = dir / "chart.sh";
  std::ofstream(script) << "#!/bin/sh\nexec '" << program_path("qvchart").string() << "' dm\n";
  ::chmod(script.c_str(), 0755);
  return script;
}

std::unique_ptr<PtyTerminal> start_program(const FullScreenProgram& p, const fs::path& dir,
                                           std::string* failure) {
  if (std::string(p.name) == "qvmain") return start_qvmain_to_menu(dir, {}, failure);
  auto term = std::make_unique<PtyTerminal>(chart_script(dir), dir);
  if (!term->wait_for("D MARK  DM.ASC  DAYS", 1) || !term->wait_for("2025-12-31 O ", 24)) {
    *failure = "no chart:\n" + term->screen_text();
    return nullptr;
  }
  term->settle();
  return term;
}

enum class Outcome {
  EndsCleanly,  // exit status 130, files closed
  DiesOfIt,     // a crash: the terminal given back first
  GoesOn,       // the program takes no notice
};

struct EndingSignal {
  int sig;
  const char* name;
  Outcome outcome;
};
void PrintTo(const EndingSignal& e, std::ostream* os) { *os << e.name; }

class EveryEndingSignal : public ::testing::TestWithParam<EndingSignal> {
 protected:
  // A crash signal would leave a core file behind.
  void SetUp() override {
    const struct rlimit none {};
    ::setrlimit(RLIMIT_CORE, &none);
  }
};

// Each signal that would end a program where it stands, sent to each
// full-screen program: the terminal is given back once, in its own modes
// and on its own screen, whether the signal ends the program cleanly or it
// dies of a crash; SIGPIPE and SIGXFSZ end nothing, and the next key is
// answered as ever.
TEST_P(EveryEndingSignal, GivesTheTerminalBackOnce) {
  const EndingSignal& e = GetParam();
  for (const FullScreenProgram& p : kPrograms) {
    const std::string what = std::string(p.name) + ", " + e.name;
    const fs::path dir = fresh_sample_copy();
    std::string failure;
    auto term = start_program(p, dir, &failure);
    ASSERT_TRUE(term) << what << ": " << failure;
    ::kill(term->pid(), e.sig);
    switch (e.outcome) {
      case Outcome::EndsCleanly: EXPECT_EQ(term->wait_exit(5s), 130) << what; break;
      case Outcome::DiesOfIt: EXPECT_EQ(term->wait_exit(5s), 128 + e.sig) << what; break;
      case Outcome::GoesOn:
        term->type(p.key);
        EXPECT_TRUE(term->wait_for(p.answer, p.answer_row, 5s)) << what << term->screen_text();
        ::kill(term->pid(), SIGTERM);
        EXPECT_EQ(term->wait_exit(5s), 130) << what;
        break;
    }
    expect_terminal_given_back(*term, what, p.ours);
    fs::remove_all(dir);
  }
}

INSTANTIATE_TEST_SUITE_P(
    QvmainAndChart, EveryEndingSignal,
    ::testing::Values(EndingSignal{SIGINT, "SIGINT", Outcome::EndsCleanly},
                      EndingSignal{SIGTERM, "SIGTERM", Outcome::EndsCleanly},
                      EndingSignal{SIGHUP, "SIGHUP", Outcome::EndsCleanly},
                      EndingSignal{SIGQUIT, "SIGQUIT", Outcome::EndsCleanly},
                      EndingSignal{SIGUSR1, "SIGUSR1", Outcome::EndsCleanly},
                      EndingSignal{SIGUSR2, "SIGUSR2", Outcome::EndsCleanly},
                      EndingSignal{SIGALRM, "SIGALRM", Outcome::EndsCleanly},
                      EndingSignal{SIGVTALRM, "SIGVTALRM", Outcome::EndsCleanly},
                      EndingSignal{SIGPROF, "SIGPROF", Outcome::EndsCleanly},
                      EndingSignal{SIGIO, "SIGIO", Outcome::EndsCleanly},
                      EndingSignal{SIGPWR, "SIGPWR", Outcome::EndsCleanly},
                      EndingSignal{SIGSTKFLT, "SIGSTKFLT", Outcome::EndsCleanly},
                      EndingSignal{SIGRTMIN, "SIGRTMIN", Outcome::EndsCleanly},
                      EndingSignal{SIGRTMAX, "SIGRTMAX", Outcome::EndsCleanly},
                      EndingSignal{SIGSEGV, "SIGSEGV", Outcome::DiesOfIt},
                      EndingSignal{SIGBUS, "SIGBUS", Outcome::DiesOfIt},
                      EndingSignal{SIGFPE, "SIGFPE", Outcome::DiesOfIt},
                      EndingSignal{SIGILL, "SIGILL", Outcome::DiesOfIt},
                      EndingSignal{SIGABRT, "SIGABRT", Outcome::DiesOfIt},
                      EndingSignal{SIGTRAP, "SIGTRAP", Outcome::DiesOfIt},
                      EndingSignal{SIGSYS, "SIGSYS", Outcome::DiesOfIt},
                      EndingSignal{SIGXCPU, "SIGXCPU", Outcome::DiesOfIt},
                      EndingSignal{SIGPIPE, "SIGPIPE", Outcome::GoesOn},
                      EndingSignal{SIGXFSZ, "SIGXFSZ", Outcome::GoesOn}),
    [](const ::testing::TestParamInfo<EndingSignal>& param_info) {
      return std::string(param_info.param.name);
    });

// The state letter of a process ('T' when it is stopped).
char state_of(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const auto paren = line.rfind(')');
  return paren == std::string::npos || paren + 2 >= line.size() ? '?' : line[paren + 2];
}

// An interactive shell with job control in a pseudo-terminal, in a fresh
// copy of the sample data: a full-screen program started at its prompt,
// stopped and taken up again with fg as a user does.
class UnderAShell : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path shell = dir / "shell.sh";
    std::ofstream(shell) << "#!/bin/sh\nexec /bin/sh -i\n";
    ::chmod(shell.c_str(), 0755);
    term = std::make_unique<PtyTerminal>(
        shell, dir, std::map<std::string, std::string>{{"PS1", "$ "}, {"ENV", ""}});
    ASSERT_TRUE(term->wait_for("$ ", 0, 5s)) << term->screen_text();
  }
  void TearDown() override { fs::remove_all(dir); }

  // The program the shell runs in front.
  pid_t program() {
    const std::vector<pid_t> kids = children_of(term->pid());
    return kids.size() == 1 ? kids[0] : 0;
  }
  // Stops the program (Ctrl-Z typed, or SIGTSTP sent): it is stopped, and the
  // shell has the terminal back in its own modes and on its own screen,
  // nothing showing `ours` left on it. Then the terminal is resized to
  // `rows` x `cols` and fg typed.
  void stop_then_fg(bool typed, const char* ours, int rows, int cols) {
    const pid_t pid = program();
    ASSERT_GT(pid, 0);
    if (typed) {
      term->type("\x1a");
    } else {
      ::kill(pid, SIGTSTP);
    }
    ASSERT_TRUE(shell_says_stopped(++stops_)) << term->screen_text();
    term->settle();
    EXPECT_EQ(state_of(pid), 'T');
    expect_terminal_given_back(*term, typed ? "Ctrl-Z" : "SIGTSTP", ours);
    term->resize(rows, cols);
    fg_at_ = term->bytes_received();
    term->type("fg\r");
  }
  // After fg: the terminal taken again and painted whole.
  void expect_painted_whole() {
    term->settle();
    EXPECT_NE(term->tail().rfind("\x1b[?1049h"), std::string::npos);
    EXPECT_GT(term->bytes_received() - fg_at_, 1500u);
  }

  fs::path dir = fresh_sample_copy();
  std::unique_ptr<PtyTerminal> term;

 private:
  // The shell's word that a job stopped, the `n`th time.
  bool shell_says_stopped(std::size_t n) {
    for (int quiet = 0; quiet < 30; ++quiet) {
      const std::string text = term->screen_text();
      std::size_t said = 0;
      for (auto at = text.find("Stopped"); at != std::string::npos;
           at = text.find("Stopped", at + 1))
        ++said;
      if (said >= n) return true;
      term->settle();
    }
    return false;
  }
  std::size_t stops_ = 0;
  std::size_t fg_at_ = 0;
};

// qvchart: Ctrl-Z typed at it, and SIGTSTP sent to it, stop it with the
// terminal given back; fg redraws the chart, at the size the terminal has
// now when it was resized meanwhile, and keys move it again.
TEST_F(UnderAShell, CtrlZStopsTheChartAndFgRedrawsIt) {
  term->type(program_path("qvchart").string() + " dm\r");
  ASSERT_TRUE(term->wait_for("D MARK  DM.ASC  DAYS  218-251 OF 251", 1)) << term->screen_text();
  ASSERT_TRUE(term->wait_for("2025-12-31 O ", 24)) << term->screen_text();
  term->settle();
  struct Stop {
    bool typed;
    int rows, cols;    // the terminal's size at fg
    const char* days;  // the days the title shows then
  };
  for (const Stop& s :
       {Stop{true, 25, 80, "DAYS  218-251 OF 251"}, Stop{false, 30, 100, "DAYS  208-251 OF 251"}}) {
    SCOPED_TRACE(s.typed ? "Ctrl-Z" : "SIGTSTP, resized meanwhile");
    ASSERT_NO_FATAL_FAILURE(stop_then_fg(s.typed, "D MARK", s.rows, s.cols));
    ASSERT_TRUE(term->wait_for(s.days, 1, 5s)) << term->screen_text();
    ASSERT_TRUE(term->wait_for("2025-12-31 O ", s.rows - 1, 5s)) << term->screen_text();
    expect_painted_whole();
    // Keys are the chart's again, not echoed.
    term->type("h");
    ASSERT_TRUE(term->wait_for("2025-12-30 O ", s.rows - 1, 5s)) << term->screen_text();
    term->type("l");
    ASSERT_TRUE(term->wait_for("2025-12-31 O ", s.rows - 1, 5s)) << term->screen_text();
    term->settle();
  }
  term->type("q");
  ASSERT_TRUE(term->wait_for("$ ", 0, 5s)) << term->screen_text();
  term->settle();
  expect_terminal_given_back(*term, "after q", "D MARK");
  term->type("exit 0\r");
  EXPECT_EQ(term->wait_exit(5s), 0);
}

// QVMAIN the same way, at its main menu: stopped and taken up again, the
// menu redrawn and its choices answered.
TEST_F(UnderAShell, CtrlZStopsQvmainAndFgRedrawsIt) {
  term->type(program_path("qvmain").string() + "\r");
  for (const auto& [key, shows, row] : {std::tuple{" ", "CONTENTS", 3},
                                        {" ", "DISCLAIMER", 3},
                                        {" ", "IMM LATEST ENTRIES", 4},
                                        {"M", "MAKE A SELECTION", 25}}) {
    term->settle(300ms);
    term->type(key);
    ASSERT_TRUE(term->wait_for(shows, row)) << term->screen_text();
  }
  term->settle();
  for (const bool typed : {true, false}) {
    SCOPED_TRACE(typed ? "Ctrl-Z" : "SIGTSTP");
    ASSERT_NO_FATAL_FAILURE(stop_then_fg(typed, "QUOVANT", 25, 80));
    ASSERT_TRUE(term->wait_for("MAKE A SELECTION", 25, 5s)) << term->screen_text();
    expect_painted_whole();
    term->type("1\r");
    ASSERT_TRUE(term->wait_for("<H>ELP  <C>ONTINUE  <M>ENU", 10, 5s)) << term->screen_text();
    term->type("M");
    ASSERT_TRUE(term->wait_for("MAKE A SELECTION", 25, 5s)) << term->screen_text();
    term->settle();
  }
  ::kill(program(), SIGTERM);
  ASSERT_TRUE(term->wait_for("$ ", 0, 5s)) << term->screen_text();
  term->settle();
  expect_terminal_given_back(*term, "after SIGTERM");
  term->type("exit 0\r");
  EXPECT_EQ(term->wait_exit(5s), 0);
}

}  // namespace
}  // namespace qv::e2e
