// Without a usable terminal the programs say so in one line and stop,
// writing no escape codes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/e2e/pty_terminal.h"

namespace qv::e2e {
namespace {

struct Outcome {
  int status;
  std::string output;  // standard output and error together
};

// Runs a program with standard input and output on pipes, not a terminal.
Outcome run_without_terminal(const char* name) {
  int out[2];
  EXPECT_EQ(::pipe(out), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    std::FILE* in = std::fopen("/dev/null", "r");
    ::dup2(::fileno(in), 0);
    ::setenv("TERM", "xterm-256color", 1);
    const std::string path = program_path(name).string();
    ::execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  Outcome o{};
  char buf[512];
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
    o.output.append(buf, static_cast<std::size_t>(n));
  ::close(out[0]);
  int st = 0;
  ::waitpid(pid, &st, 0);
  o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return o;
}

TEST(NoTerminal, EveryProgramRefusesPipesWithOneLine) {
  for (const char* name : {"qvmain", "qvguide", "qvpnl", "qvpnlh", "rsi"}) {
    const Outcome o = run_without_terminal(name);
    EXPECT_EQ(o.status, 1) << name;
    EXPECT_EQ(o.output, std::string(name) + ": needs a terminal on standard input and output\n");
  }
}

TEST(NoTerminal, ADumbOrMissingTermIsRefusedWithoutEscapeCodes) {
  const auto dir = std::filesystem::temp_directory_path();
  for (const char* term : {"dumb", ""}) {
    PtyTerminal t(program_path("qvmain"), dir, {{"TERM", term}});
    EXPECT_EQ(t.wait_exit(), 1) << term;
    const std::string shown = t.screen_text();
    EXPECT_NE(shown.find("qvmain: needs a full-screen terminal"), std::string::npos) << shown;
    EXPECT_EQ(t.raw().find('\x1b'), std::string::npos) << term;
  }
}

}  // namespace
}  // namespace qv::e2e
