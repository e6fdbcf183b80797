// The command line every program answers before it looks for a terminal:
// its own usage text under --help, the version, and one line for the rest.
#include "console/platform/program_options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace qv {
namespace {

// Calls answer_command_line directly, with temporary files as its two streams, and gathers status
// and both texts in one Answer to compare. The tests list only what follows the program name;
// answer() puts the name in front, makes the call and reads the files back. The manual page here
// differs from the name, so help that mixed up the two would fail.
constexpr ProgramUsage kUsage{"qvtool", "QVTOOL, a tool of the tests.\n", "qvhost"};

struct Answer {
  std::optional<int> status;
  std::string out;
  std::string err;
};

// Rewinds because writing left the position at the end. It also closes the file, so f must not be
// used afterwards.
std::string read_all(std::FILE* f) {
  std::rewind(f);
  std::string text;
  // An int keeps EOF apart from every byte value.
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  std::fclose(f);
  return text;
}

Answer answer(std::vector<const char*> args) {
  // This is argv[0]: an empty list gives argc 1, and {"--help", "x"} gives 3.
  args.insert(args.begin(), "qvtool");
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  Answer a;
  a.status = answer_command_line(kUsage, static_cast<int>(args.size()), args.data(), out, err);
  a.out = read_all(out);
  a.err = read_all(err);
  return a;
}

TEST(ProgramOptions, HelpShowsTheProgramsOwnTextAndManualPage) {
  for (const char* help : {"--help", "-h"}) {
    const Answer a = answer({help});
    EXPECT_EQ(a.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this checks a
    // prefix.
    EXPECT_EQ(
        a.out.rfind("Usage: qvtool [--help | --version]\nQVTOOL, a tool of the tests.\n\n", 0), 0u)
        << a.out;
    EXPECT_NE(a.out.find("See qvhost(1).\n"), std::string::npos) << a.out;
    EXPECT_EQ(a.err, "");
  }
}

TEST(ProgramOptions, VersionAndNothingStartTheWayTheyShould) {
  const Answer version = answer({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, std::string("qvtool (QUOVANT) ") + quovant_version() + "\n");
  const Answer none = answer({});
  EXPECT_EQ(none.status, std::nullopt);
  // The joined text is empty only if neither stream got a byte.
  EXPECT_EQ(none.out + none.err, "");
}

TEST(ProgramOptions, AnythingElseIsRefusedWithOneLineNamingTheProgram) {
  struct Case {
    std::vector<const char*> args;
    const char* err;
  };
  const Case cases[] = {
      {{"--bogus"}, "qvtool: unknown option '--bogus' (try 'qvtool --help')\n"},
      {{"extra"}, "qvtool: takes no arguments, not 'extra' (try 'qvtool --help')\n"},
      {{"--help", "x"}, "qvtool: --help takes nothing after it (try 'qvtool --help')\n"},
      {{"--version", "x"}, "qvtool: --version takes nothing after it (try 'qvtool --help')\n"},
  };
  for (const Case& c : cases) {
    const Answer a = answer(c.args);
    EXPECT_EQ(a.status, 2) << c.err;
    EXPECT_EQ(a.out, "");
    EXPECT_EQ(a.err, c.err);
  }
}

}  // namespace
}  // namespace qv
