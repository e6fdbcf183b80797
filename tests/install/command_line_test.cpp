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

// Runs the built programs as a shell would and checks the exit status and both output streams. The
// first test holds every listed program to the same answers for help, version and wrong arguments;
// the second takes three tools through a table of exact command lines; the third starts three
// full-screen programs with no arguments. The flow is the same throughout: program_path() gives
// the executable, sh() runs the line, and the Ran it returns is compared. Each run is a process of
// its own and the tests share no state, so cases can be added or reordered freely.
TEST(CommandLine, EveryProgramAnswersHelpAndVersionAndRefusesTheRest) {
  namespace fs = std::filesystem;
  std::vector<fs::path> programs;
  using Names = std::span<const std::string_view>;
  // Both lists are turned into one span type, because a braced list in a range-for needs elements
  // of a single type and the two arrays may differ in length.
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
    // rfind with position 0 can match only at the very start, so this means "begins with". The
    // blank after the name keeps a longer program name from passing for this one.
    EXPECT_EQ(help.out.rfind("Usage: " + name + " ", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");
    const Ran version = sh(run + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, name + " (QUOVANT) " + QV_VERSION_TEXT + "\n");
    // An unknown long option, an unknown short one and a stray word. The loop gives them to every
    // program, so a program that takes commands or a currency must refuse "extra" as well.
    for (const char* wrong : {"--bogus", "-x", "extra"}) {
      const Ran r = sh(run + " " + wrong);
      EXPECT_EQ(r.status, 2) << wrong;
      EXPECT_EQ(r.out, "");
      // One newline means a one-line message: a refusal that also printed the usage text would
      // fail here.
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
      EXPECT_EQ(r.err.rfind(name + ": ", 0), 0u) << r.err;
      EXPECT_NE(r.err.find(wrong), std::string::npos) << r.err;
    }
  }
}

// qvdata, qvchart and quovant read their command lines through one kit:
// each line's exit status, and the text on the one stream it goes to.
TEST(CommandLine, TheToolsGoodAndBadLines) {
  // Quoted here because args goes to the shell as it stands; a source path with a blank in it
  // would otherwise split into two words.
  const std::string sample = quoted(std::filesystem::path(QV_SOURCE_DIR) / "sample");
  enum Stream { Out, Err };
  struct Case {
    const char* tool;
    std::string args;
    int status;
    Stream stream;
    std::string text;  // the start of what the stream says
  };
  // The dots are part of the message itself, not an abbreviation made here: the text is compared
  // character by character.
  const std::string all = "(D MARK, SWISS, YEN, CANADA, STERLING, AUSSIE, or DM.ASC ... AD.ASC)";
  // Status 2 goes with a line refused as written, status 1 with one that fails on the folder, day
  // or keys it names. Limits are tried from both sides: --width 40 draws a chart while --width 39
  // is refused. Rows with --dir before and after the command keep both orders working.
  const Case cases[] = {
      {"qvdata", "--dir " + sample + " check dmark", 0, Out, "DM.ASC: 251 records, none looks"},
      {"qvdata", "check --dir " + sample + " yen", 0, Out, "JY.ASC: "},
      {"qvdata", "-d " + sample + " levels sf --ma 5 --format csv", 0, Out,
       "figure,futures,cash\ndate,251231,"},
      {"qvdata", "levels --help", 0, Out, "Usage: qvdata [--dir DIR] levels [--date YYMMDD]"},
      {"qvdata", "import -h", 0, Out, "Usage: qvdata [--dir DIR] import [--merge | --replace]"},
      {"qvdata", "", 2, Err, "qvdata: needs a command, import, export, check, levels or watch"},
      {"qvdata", "bogus", 2, Err, "qvdata: unknown command 'bogus' (try 'qvdata --help')"},
      {"qvdata", "export", 2, Err, "qvdata: export needs a CURRENCY (try"},
      {"qvdata", "import dm", 2, Err, "qvdata: import needs a FILE.csv (try"},
      {"qvdata", "check dm sf", 2, Err, "qvdata: check takes one CURRENCY, not also 'sf'"},
      {"qvdata", "export euro", 2, Err, "qvdata: no currency 'euro' " + all},
      {"qvdata", "import --merge --replace dm a.csv", 2, Err,
       "qvdata: --merge and --replace do not go together"},
      {"qvdata", "import --date-format ymdd dm a.csv", 2, Err,
       "qvdata: --date-format takes DMY, MDY, YMD or YYMMDD, not 'ymdd'"},
      {"qvdata", "levels dm --ma 0", 2, Err,
       "qvdata: --ma takes a whole number of days from 1, not '0'"},
      {"qvdata", "levels dm --date", 2, Err, "qvdata: --date needs YYMMDD (try"},
      {"qvdata", "--dir /nonexistent check dm", 1, Err, "qvdata: /nonexistent: no such folder"},
      {"qvchart", "--ascii --forward 20", 2, Err, "qvchart: needs a CURRENCY (try"},
      {"qvchart", "yen sf", 2, Err, "qvchart: takes one CURRENCY, not also 'sf'"},
      {"qvchart", "--forward x yen", 2, Err, "qvchart: --forward takes a number, not 'x'"},
      {"qvchart", "euro", 2, Err, "qvchart: no currency 'euro' " + all},
      {"qvchart", "--dir /nonexistent yen", 1, Err,
       "qvchart: JY.ASC: no such daily file in '/nonexistent'"},
      // The chart as text on standard output: its title, its last rows, no
      // key bar; the options that go with it refused without it.
      {"qvchart", "--dir " + sample + " --text --width 40 --height 12 --keys rk dm", 0, Out,
       "D MARK  DAYS  238-251 OF 251  PIVOT  CON\n"},
      {"qvchart", "--dir " + sample + " --text --date 250601 --keys :15 dm", 0, Out,
       "D MARK  DM.ASC  DAYS  87-120 OF 251  SMA 15\n"},
      {"qvchart", "--text --width 39 dm", 2, Err,
       "qvchart: --width takes a whole number from 40 to 1000, not '39'"},
      {"qvchart", "--dir " + sample + " --width 50 dm", 2, Err,
       "qvchart: --width, --height, --date and --keys go with --text"},
      {"qvchart", "--dir " + sample + " --text --date 260101 dm", 1, Err,
       "qvchart: --date: NO DAY ON OR AFTER 2026-01-01\n"},
      {"qvchart", "--dir " + sample + " --text --keys :x dm", 1, Err,
       "qvchart: --keys: AN AVERAGE IS 1 TO 9999 DAYS"},
      {"quovant", "bogus", 2, Err, "quovant: unknown command 'bogus' (try 'quovant --help')"},
      {"quovant", "chart", 2, Err, "quovant: chart needs a CURRENCY (try 'quovant --help')"},
      {"quovant", "chart euro", 2, Err, "quovant: no currency 'euro' " + all},
      {"quovant", "chart --forward x yen", 2, Err, "quovant: --forward takes a number, not 'x'"},
      {"quovant", "chart --help", 0, Out,
       "Usage: quovant chart [--forward POINTS] [--ascii] [--text] [--width COLUMNS]\n"},
      {"quovant", "--help", 0, Out,
       "Usage: quovant [--help | --version]\n"
       "       quovant chart [--forward POINTS] [--ascii] [--text] [--width COLUMNS]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.args);
    // The arguments are left unquoted so that the shell splits them into words; an empty args
    // therefore runs the tool with no argument at all.
    const Ran r = sh("env -u TERM " + quoted(program_path(c.tool)) + " " + c.args);
    EXPECT_EQ(r.status, c.status) << r.err;
    const std::string& said = c.stream == Out ? r.out : r.err;
    const std::string& silent = c.stream == Out ? r.err : r.out;
    // Only the start is compared, so the text may stop in mid-line; where it ends in a newline, as
    // the chart titles do, that whole first line is fixed.
    EXPECT_EQ(said.rfind(c.text, 0), 0u) << said;
    EXPECT_EQ(silent, "");
    // Refusals must be a single line; ordinary output such as a chart or the usage may run to
    // many.
    if (c.stream == Err) {
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
  }
}

// Without arguments these programs go on to look for a terminal, and sh() captures their output,
// so they find none. The status is 1 and not 2 because nothing is wrong with the command line. The
// message is compared whole, so any further text on standard error fails the test.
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
