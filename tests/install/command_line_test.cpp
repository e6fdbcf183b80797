// Every program answers --help and --version and refuses what it does not
// take, as command-line programs do, without a terminal anywhere near it.
#include <gtest/gtest.h>

#include <span>
#include <string_view>

#include "quovant_programs.h"
#include "tests/e2e/pty_terminal.h"
#include "tests/install/shell.h"

namespace qv::install {
namespace {

using e2e::program_path;

TEST(CommandLine, EveryProgramAnswersHelpAndVersionAndRefusesTheRest) {
  namespace fs = std::filesystem;
  std::vector<fs::path> programs;
  using Names = std::span<const std::string_view>;
  for (Names list : {Names(installed::kPrograms), Names(installed::kHelpPrograms)}) {
    for (std::string_view p : list) programs.push_back(program_path(std::string(p).c_str()));
  }
  for (const fs::path& p : programs) {
    const std::string name = p.filename().string();
    SCOPED_TRACE(name);
    // TERM unset and no terminal: a program that looked at the terminal
    // first would refuse with status 1.
    const std::string run = "env -u TERM " + quoted(p);
    const Ran help = sh(run + " --help");
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_EQ(help.out.rfind("Usage: " + name + " ", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    const Ran version = sh(run + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, name + " (QUOVANT) " + QV_VERSION_TEXT + "\n");
    for (const char* wrong : {"--bogus", "-x", "extra"}) {
      const Ran r = sh(run + " " + wrong);
      EXPECT_EQ(r.status, 2) << wrong;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(r.err.rfind(name + ": ", 0), 0u) << r.err;
      EXPECT_NE(r.err.find(wrong), std::string::npos) << r.err;
    }
  }
}

TEST(CommandLine, WithoutArgumentsTheProgramsStillWantATerminal) {
  for (const char* p : {"qvmain", "qvguide", "qvpnl"}) {
    const Ran r = sh(quoted(program_path(p)));
    EXPECT_EQ(r.status, 1) << p;
    std::string expected = p;
    expected += ": needs a terminal on standard input and output\n";
    EXPECT_EQ(r.err, expected);
  }
}

}  // namespace
}  // namespace qv::install
