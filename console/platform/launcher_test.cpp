// Finding programs by name as the old command interpreter did, and running
// them: case-blind names, optional extensions, batch files, the search order.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "console/platform/posix.h"
#include "console/records/failure.h"
#include "console/testing/headless.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

struct LauncherDirs : ::testing::Test {
  fs::path root;
  fs::path cwd, prog, path;
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "quovant-launch-XXXXXX").string();
    root = ::mkdtemp(pattern.data());
    for (auto* d : {&cwd, &prog, &path}) {
      *d = root / (d == &cwd ? "cwd" : d == &prog ? "prog" : "path");
      fs::create_directory(*d);
    }
  }
  void TearDown() override { fs::remove_all(root); }
  void make(const fs::path& dir, const char* name, const char* body, bool exec = true) {
    std::ofstream(dir / name) << body;
    ::chmod((dir / name).c_str(), exec ? 0755 : 0644);
  }
  PosixLauncher launcher() { return PosixLauncher({cwd, prog, path}); }
};

TEST_F(LauncherDirs, ResolvesNamesLikeTheOldInterpreter) {
  make(prog, "qvguide", "#!/bin/sh\n");
  make(prog, "qvpnl", "#!/bin/sh\n");
  make(cwd, "qvstart.bat", "echo hi\n", false);
  make(path, "Support", "#!/bin/sh\n");
  make(cwd, "notexec", "data", false);
  struct Case {
    const char* name;
    const char* found;  // relative to root, or "" for none
    bool batch;
  };
  const Case cases[] = {
      {"qvguide.exe", "prog/qvguide", false},
      {"QVPNL.EXE", "prog/qvpnl", false},
      {"QVGUIDE", "prog/qvguide", false},
      {"qvstart.bat", "cwd/qvstart.bat", true},
      {"QVSTART.BAT", "cwd/qvstart.bat", true},
      {"qvstart", "cwd/qvstart.bat", true},
      {"Support.EXE", "path/Support", false},
      {"support.com", "path/Support", false},
      {"rsi.exe", "", false},
      {"notexec", "", false},
      {"../cwd/qvstart.bat", "", false},
      {"", "", false},
  };
  const PosixLauncher l = launcher();
  for (const Case& c : cases) {
    auto r = l.resolve(c.name);
    if (!*c.found) {
      EXPECT_FALSE(r) << c.name;
      continue;
    }
    ASSERT_TRUE(r) << c.name;
    EXPECT_EQ(r->path, root / c.found) << c.name;
    EXPECT_EQ(r->batch, c.batch) << c.name;
  }
}

TEST_F(LauncherDirs, TheCurrentFolderComesBeforeTheProgramFolderAndPath) {
  make(path, "DATA", "#!/bin/sh\n");
  make(prog, "data", "#!/bin/sh\n");
  EXPECT_EQ(launcher().resolve("DATA.EXE")->path, prog / "data");
  make(cwd, "Data.exe", "#!/bin/sh\n");
  EXPECT_EQ(launcher().resolve("DATA.EXE")->path, cwd / "Data.exe");
}

TEST_F(LauncherDirs, RunsABatchFileThroughTheShellAndPassesNothing) {
  const fs::path out = root / "out.txt";
  make(cwd, "QVSTART.BAT", ("echo \"args=$#\" > '" + out.string() + "'\n").c_str(), false);
  ScriptedTerminal t;
  Screen s;
  EXPECT_EQ(launcher().run("qvstart.bat", t, s, 15, 1), LaunchResult::Ran);
  std::ifstream in(out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "args=0");
  EXPECT_EQ(t.suspends, 1);
  EXPECT_EQ(launcher().run("nothere.exe", t, s, 15, 1), LaunchResult::NotFound);
  EXPECT_EQ(t.suspends, 1);  // nothing was started
}

// A batch file without a command in it ran, but cannot have shown anything:
// the start-up then says itself that a key goes on.
TEST_F(LauncherDirs, ABatchFileWithoutACommandRanSilently) {
  struct Case {
    const char* body;
    LaunchResult result;
  };
  const Case cases[] = {
      {"", LaunchResult::RanSilently},
      {"\n  \n\t\n", LaunchResult::RanSilently},
      {"# the banner is gone\n", LaunchResult::RanSilently},
      {"true\n", LaunchResult::Ran},
      {"# a comment, then\nexit 3\n", LaunchResult::Failed},
  };
  for (const Case& c : cases) {
    make(cwd, "qvstart.bat", c.body, false);
    ScriptedTerminal t;
    Screen s;
    EXPECT_EQ(launcher().run("qvstart.bat", t, s, 15, 1), c.result) << c.body;
  }
}

// Waiting for a program ends the moment it ends, not at the next look of a
// polling loop: twenty programs that end at once take far less than twenty
// looks of 30 ms would.
TEST_F(LauncherDirs, TheWaitForAProgramEndsWhenItEnds) {
  make(cwd, "quick", "#!/bin/sh\nexit 0\n");
  const auto began = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(run_child({(cwd / "quick").string()}), 0);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::milliseconds(500));
}

// A program that ends with an error status, dies of a signal or cannot be
// run at all has failed: its words are on the screen for the console to keep.
// The user's own shell session is never a failure, however it ended.
TEST_F(LauncherDirs, AProgramThatEndsBadlyOrCannotRunHasFailed) {
  make(cwd, "good", "#!/bin/sh\nexit 0\n");
  make(cwd, "bad", "#!/bin/sh\necho 'HELP FILE MISSING' >&2\nexit 1\n");
  make(cwd, "killed", "#!/bin/sh\nkill -TERM $$\n");
  make(cwd, "interrupted", "#!/bin/sh\nexit 130\n");
  make(cwd, "garbage",
       "\x7f"
       "ELF not really\n");
  const fs::path words = root / "words.txt";
  struct Case {
    const char* name;
    LaunchResult result;
    const char* says;  // on its error output
  };
  const Case cases[] = {
      {"good", LaunchResult::Ran, ""},
      {"BAD.EXE", LaunchResult::Failed, "HELP FILE MISSING\n"},
      {"killed", LaunchResult::Failed, ""},
      // Ended by the user's Ctrl-C: nothing to read, nothing to wait for.
      {"interrupted", LaunchResult::Ran, ""},
      {"garbage", LaunchResult::Failed, "Bad command or file name\n"},
  };
  for (const Case& c : cases) {
    ScriptedTerminal t;
    Screen s;
    // The child's error output goes to a file for the test to read.
    const int saved = ::dup(STDERR_FILENO);
    std::FILE* f = std::fopen(words.c_str(), "w");
    ::dup2(::fileno(f), STDERR_FILENO);
    const LaunchResult r = launcher().run(c.name, t, s, 15, 1);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::fclose(f);
    EXPECT_EQ(r, c.result) << c.name;
    EXPECT_EQ(read_file_bytes(words), c.says) << c.name;
  }
  ::setenv("COMSPEC", "/bin/false", 1);
  ScriptedTerminal t;
  Screen s;
  EXPECT_EQ(launcher().run("", t, s, 15, 0), LaunchResult::Ran);
  ::unsetenv("COMSPEC");
}

TEST_F(LauncherDirs, AShellThatCannotStartIsAFailureNamingIt) {
  ::setenv("COMSPEC", (root / "no-such-shell").c_str(), 1);
  ScriptedTerminal t;
  Screen s;
  try {
    launcher().run("", t, s, 15, 0);
    ADD_FAILURE() << "no failure";
  } catch (const ConsoleError& e) {
    EXPECT_EQ(e.failure(), Failure::InterpreterMissing);
    EXPECT_NE(e.message().find("no-such-shell"), std::string::npos);
  }
  ::setenv("COMSPEC", "/bin/true", 1);
  EXPECT_EQ(launcher().run("", t, s, 15, 0), LaunchResult::Ran);
  ::unsetenv("COMSPEC");
}

}  // namespace
}  // namespace qv
