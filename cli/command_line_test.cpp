// The command-line kit as a tool built on it answers: for each command line
// its exit status, what it wrote to standard output and to standard error;
// its --help made from the definitions; the completion script as bash runs it.
#include "cli/command_line.h"

#include <gtest/gtest.h>
#include <stdio.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/testing/captured_streams.h"

namespace qv::cli {
namespace {

using Outcome = qv::test::Captured;

// A tool of the shape of ours: a folder option, a subcommand with flags,
// a pair that does not go together, a number, a choice, a CURRENCY and a
// file; a second with a CURRENCY alone.
struct SampleTool {
  // The definitions in run() are bound to these fields, so after a run a test reads here what the
  // command line set.
  std::filesystem::path dir;
  bool early = false, late = false, quiet = false;
  float forward = 0;
  enum class Form { Text, Csv } form = Form::Text;
  // Stays null until a command line names a currency, so tests check it for null before they read
  // daily_file.
  const Currency* currency = nullptr;
  std::string file;
  // Only the actions set this, with the full path of the command; while it is empty, no action has
  // run.
  std::string ran;

  // Each call builds a new Tool, but the fields belong to the struct and keep the values of an
  // earlier run. A test that needs a clean start therefore makes a new SampleTool.
  Outcome run(std::vector<std::string> args) {
    Tool tool("qvtool", "Does what a test needs.");
    tool.folder_option(dir);
    tool.footer("Exit status: 0, 1 or 2.\n");
    // The order of these definitions shows in the tests: usage lines, "needs" messages and
    // completions are expected to list commands, options and operands as they are defined here.
    tool.top()
        .subcommand("take", "takes a file for a currency.")
        .flag("--early", early, "before the others")
        .flag("--late", late, "after the others")
        .either("--early", "--late")
        .flag("-q,--quiet", quiet, "says nothing")
        .number("--forward", forward, "POINTS", "the forward")
        .choice("--form", form, "text|csv", {{"text", Form::Text}, {"csv", Form::Csv}}, "the form")
        .currency(currency)
        .operand("FILE", file, Offer::Files)
        .action([this] {
          // Set before the throw below, so a command that fails still counts as having run.
          ran = "take";
          // The operand "broken" plays the part of an unreadable file, which gives
          // AFailureIsOneLineWithStatus1 an action that fails after its line was accepted.
          if (file == "broken") throw Failed{"broken: cannot be read"};
          return kDone;
        });
    tool.top().subcommand("show", "shows a currency.").currency(currency).action([this] {
      ran = "show";
      return kDone;
    });
    // Kept as a reference because two subcommands are hung on it. It gets no action of its own, so
    // "watch" alone is expected to be bad usage.
    Command& watch = tool.top().subcommand("watch", "keeps a list.");
    watch.subcommand("add", "adds a currency.")
        .flag("--early", early, "at the top")
        .currency(currency)
        .action([this] {
          ran = "watch add";
          return kDone;
        });
    watch.subcommand("list", "lists them.").action([this] {
      ran = "watch list";
      return kDone;
    });
    // The program's name must be in place before the pointers below are taken, because inserting
    // moves the strings.
    args.insert(args.begin(), "qvtool");
    std::vector<const char*> argv;
    // The pointers lead into the strings of args, which must stay unchanged until the run is over.
    for (const std::string& a : args) argv.push_back(a.c_str());
    return qv::test::capture_streams([&](std::FILE* out, std::FILE* err) {
      return tool.run(static_cast<int>(argv.size()), argv.data(), out, err);
    });
  }
};

// Ends the line for bad usage only; a failure raised by an action is expected without it. Being a
// std::string, it lets the literals in the table be joined with +.
const std::string kTry = " (try 'qvtool --help')\n";

TEST(CommandLine, BadLinesSayOneLineOnStandardErrorWithStatus2) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // Each message names the smallest part that is wrong: in "-qx" the -q is known, so only '-x' is
  // reported, and "watch add" without an operand is reported as "add". The escape byte in
  // "euro\x1b[2J" must come back as visible text.
  const Case cases[] = {
      {{}, "qvtool: needs a command, take, show or watch" + kTry},
      {{"watch"}, "qvtool: watch needs a command, add or list" + kTry},
      {{"watch", "bogus"}, "qvtool: unknown command 'bogus'" + kTry},
      {{"watch", "add"}, "qvtool: add needs a CURRENCY" + kTry},
      {{"watch", "list", "dm"}, "qvtool: list takes no arguments, not 'dm'" + kTry},
      {{"bogus"}, "qvtool: unknown command 'bogus'" + kTry},
      {{"--bogus"}, "qvtool: unknown option '--bogus'" + kTry},
      {{"take", "-x", "dm", "f"}, "qvtool: unknown option '-x'" + kTry},
      {{"take", "-qx", "dm", "f"}, "qvtool: unknown option '-x'" + kTry},
      {{"take"}, "qvtool: take needs a CURRENCY and a FILE" + kTry},
      {{"take", "dm"}, "qvtool: take needs a FILE" + kTry},
      {{"take", "dm", "f", "g"}, "qvtool: take takes CURRENCY and FILE, not also 'g'" + kTry},
      {{"show", "dm", "sf"}, "qvtool: show takes one CURRENCY, not also 'sf'" + kTry},
      {{"show", "euro\x1b[2J"},
       "qvtool: no currency 'euro\\x1b[2J' (D MARK, SWISS, YEN, CANADA, STERLING, AUSSIE, or "
       "DM.ASC ... AD.ASC)" +
           kTry},
      {{"take", "--early", "--late", "dm", "f"},
       "qvtool: --early and --late do not go together" + kTry},
      {{"take", "--forward", "1,5", "dm", "f"},
       "qvtool: --forward takes a number, not '1,5'" + kTry},
      {{"take", "dm", "f", "--forward"}, "qvtool: --forward needs POINTS" + kTry},
      {{"take", "--form", "xml", "dm", "f"}, "qvtool: --form takes text or csv, not 'xml'" + kTry},
      {{"take", "--quiet=1", "dm", "f"}, "qvtool: --quiet takes no value" + kTry},
      {{"--dir"}, "qvtool: --dir needs DIR" + kTry},
      // "--forward=" is an empty value, not a wish for the next word.
      {{"take", "--forward=", "dm", "f"}, "qvtool: --forward takes a number, not ''" + kTry},
      {{"take", "--form=", "dm", "f"}, "qvtool: --form takes text or csv, not ''" + kTry},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // A new tool for each case, so that neither ran nor a flag is left over from the line before.
    SampleTool tool;
    const Outcome o = tool.run(c.args);
    EXPECT_EQ(o.status, kBadUsage);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, c.err);
    // Bad usage must be found before the action starts, even when the fault is the last word, as
    // in "take dm f --forward".
    EXPECT_EQ(tool.ran, "") << "the command ran";
  }
}

TEST(CommandLine, GoodLinesRunTheCommandWithWhatTheyName) {
  SampleTool a;
  // One line with several forms at once: a choice in other letter case, a number whose minus sign
  // must not make it an option, a currency with a blank in one argument, and options after the
  // operands.
  const Outcome o = a.run({"take", "-q", "--form", "CSV", "--forward", "-5", "d mark", "in.csv",
                           "--dir=/data", "--late"});
  EXPECT_EQ(o.status, kDone) << o.err;
  // The joined text is empty only if both streams are.
  EXPECT_EQ(o.out + o.err, "");
  EXPECT_EQ(a.ran, "take");
  EXPECT_TRUE(a.quiet);
  EXPECT_TRUE(a.late);
  EXPECT_FALSE(a.early);
  EXPECT_EQ(a.form, SampleTool::Form::Csv);
  EXPECT_EQ(a.forward, -5.0f);
  ASSERT_NE(a.currency, nullptr);
  EXPECT_STREQ(a.currency->daily_file, "DM.ASC");
  EXPECT_EQ(a.file, "in.csv");
  EXPECT_EQ(a.dir, "/data");

  // The tool's folder before the subcommand, "--" before an operand that
  // starts with a dash, the last of a repeated option.
  SampleTool b;
  EXPECT_EQ(
      b.run({"-d", "/x", "take", "--forward", "1", "--forward", ".5", "sf.asc", "--", "-in.csv"})
          .status,
      kDone);
  EXPECT_EQ(b.dir, "/x");
  // The second --forward replaces the 1 of the first. 0.5 is exact in binary, so plain equality
  // will do.
  EXPECT_EQ(b.forward, 0.5f);
  EXPECT_EQ(b.file, "-in.csv");

  SampleTool c;
  // The folder option belongs to the tool, yet it is accepted two levels down, between a flag of
  // "add" and its operand.
  EXPECT_EQ(c.run({"watch", "add", "--early", "-d", "/w", "aussie"}).status, kDone);
  EXPECT_EQ(c.ran, "watch add");
  EXPECT_TRUE(c.early);
  EXPECT_EQ(c.dir, "/w");
  ASSERT_NE(c.currency, nullptr);
  EXPECT_STREQ(c.currency->daily_file, "AD.ASC");

  // An empty folder typed as "--dir=" is the folder's value, not the
  // command's name.
  SampleTool d;
  // Filled beforehand so that the check below can tell an empty value that was stored from an
  // option that was ignored.
  d.dir = "/before";
  EXPECT_EQ(d.run({"--dir=", "show", "yen"}).status, kDone);
  EXPECT_EQ(d.ran, "show");
  EXPECT_EQ(d.dir, "");
}

TEST(CommandLine, AFailureIsOneLineWithStatus1) {
  SampleTool tool;
  const Outcome o = tool.run({"take", "yen", "broken"});
  EXPECT_EQ(o.status, kFailed);
  EXPECT_EQ(o.out, "");
  // The text of Failed after the program's name, without the hint about --help, since the line
  // itself was well formed.
  EXPECT_EQ(o.err, "qvtool: broken: cannot be read\n");
}

TEST(CommandLine, HelpAndVersionGoToStandardOutputAndRunNothing) {
  SampleTool tool;
  const Outcome help = tool.run({"--help"});
  EXPECT_EQ(help.status, kDone);
  EXPECT_EQ(help.err, "");
  EXPECT_EQ(tool.ran, "");
  // An exclusive pair shares one bracket, a flag with two spellings appears by its long one, and
  // "watch" has no line of its own, only its two subcommands do.
  const std::string expected_start =
      "Usage: qvtool [--dir DIR] take [--early | --late] [--quiet] [--forward POINTS]\n"
      "                [--form text|csv] CURRENCY FILE\n"
      "       qvtool [--dir DIR] show CURRENCY\n"
      "       qvtool [--dir DIR] watch add [--early] CURRENCY\n"
      "       qvtool [--dir DIR] watch list\n"
      "Does what a test needs.\n"
      "\n"
      "CURRENCY is a daily file (DM.ASC, SF.ASC, JY.ASC, CD.ASC, BP.ASC, AD.ASC) or a\n";
  EXPECT_EQ(help.out.substr(0, expected_start.size()), expected_start) << help.out;
  // The newline in front ties each text to the start of a line. Descriptions begin in column 11:
  // "take" is padded up to it, while the nine letters of "watch add" leave only one blank, so its
  // description moves to the next line.
  for (const char* line : {"\ntake      takes a file for a currency.\n", "\n  -q, --quiet ",
                           "\n  --forward POINTS  the forward\n", "\nshow      shows a currency.\n",
                           "\nwatch add\n          adds a currency.\n  --early  at the top\n",
                           "\n  -d, --dir DIR  ", "\nExit status: 0, 1 or 2.\n"}) {
    EXPECT_NE(help.out.find(line), std::string::npos) << line << " in\n" << help.out;
  }
  // The CURRENCY paragraph once, every line within 80 columns.
  EXPECT_EQ(help.out.find("CURRENCY is"), help.out.rfind("CURRENCY is"));
  std::istringstream lines(help.out);
  // size() counts bytes, which equals columns as long as the help is plain ASCII.
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;

  const Outcome take = SampleTool().run({"take", "-h"});
  EXPECT_EQ(take.status, kDone);
  // rfind with position 0 can match only at the start, so this reads as "begins with".
  EXPECT_EQ(take.out.rfind("Usage: qvtool [--dir DIR] take [--early | --late]", 0), 0u) << take.out;
  // The definition says "takes"; as a sentence of its own in the command's help it gets a capital.
  EXPECT_NE(take.out.find("\nTakes a file for a currency.\n"), std::string::npos) << take.out;
  EXPECT_EQ(take.out.find("show"), std::string::npos) << take.out;

  const Outcome version = SampleTool().run({"--version"});
  EXPECT_EQ(version.status, kDone);
  // Only the fixed beginning is checked, so a new version number does not break the test.
  EXPECT_EQ(version.out.rfind("qvtool (QUOVANT) ", 0), 0u);
  EXPECT_EQ(version.err, "");
}

// The completion script in a real bash: the words it offers after each
// command line typed so far.
TEST(CommandLine, TheCompletionScriptOffersWhatTheDefinitionsSay) {
  namespace fs = std::filesystem;
  // The process number keeps test programs running at the same time out of each other's folder.
  const fs::path dir = fs::temp_directory_path() / ("qv-completion-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  // The blank in the name shows whether a reply with a space in it stays whole.
  fs::create_directories(dir / "a folder");
  std::ofstream(dir / "in.csv") << "x";
  const Outcome script = SampleTool().run({"--bash-completion"});
  ASSERT_EQ(script.status, kDone);
  // The temporary stream closes at the end of the statement, so the script is complete on disk
  // before bash reads it.
  std::ofstream(dir / "qvtool.bash") << script.out;
  struct Case {
    std::vector<std::string> typed;  // the last word is the one being completed
    std::string offered;
  };
  // File replies depend on what the test put into the folder: "i" fits in.csv alone, and "a
  // folder" is the only directory. "S" offers SF.ASC, swiss and sterling, so letter case does not
  // count and file names come first.
  const Case cases[] = {
      {{""}, "take show watch"},
      {{"watch", ""}, "add list"},
      {{"watch", "add", "--"}, "--help --dir --early"},
      {{"watch", "add", "au"}, "aussie"},
      {{"watch", "list", ""}, ""},
      {{"s"}, "show"},
      {{"--d"}, "--dir"},
      {{"take", "--f"}, "--forward --form"},
      {{"take", "--form", ""}, "text csv"},
      {{"take", "-q", "y"}, "yen"},
      {{"take", "--forward", "5", "S"}, "SF.ASC swiss sterling"},
      {{"-d", "/x", "show", "st"}, "sterling"},
      {{"take", "dm", "i"}, "in.csv"},
      {{"--dir", "a"}, "a folder"},
      {{"show", "dm", ""}, ""},
      // "--dir=a folder": bash makes the "=" a word of its own.
      {{"--dir", "="}, "a folder"},
      {{"--dir", "=", "a"}, "a folder"},
      {{"--dir", "=", "a folder", "s"}, "show"},
      {{"take", "--form", "=", "c"}, "csv"},
      {{"take", "--form", "=", "csv", "y"}, "yen"},
  };
  for (const Case& c : cases) {
    std::string words = "qvtool";
    // Single quotes keep empty words and words with blanks as one array element each; a typed word
    // must not contain a single quote itself.
    for (const std::string& w : c.typed) words += " '" + w + "'";
    SCOPED_TRACE(words);
    // The program's name is element 0 of COMP_WORDS, so the number of typed words is the index of
    // the last one: for "watch" and "" it is 2.
    std::ofstream(dir / "case.sh")
        << "source qvtool.bash\nCOMP_WORDS=(" << words << ")\nCOMP_CWORD=" << c.typed.size()
        << "\n_qvtool\nprintf '%s\\n' \"${COMPREPLY[@]}\"\n";
    // Running inside the folder makes file replies relative to it. Error output is merged in, so a
    // complaint from bash shows up as a wrong offer.
    const std::string command = "cd '" + dir.string() + "' && bash case.sh 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string said;
    char buffer[256];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) said.append(buffer, n);
    ::pclose(p);
    std::istringstream replies(said);
    std::string offered;
    for (std::string line; std::getline(replies, line);) {
      // printf prints one empty line when COMPREPLY has no elements; skipping it makes "nothing
      // offered" an empty string.
      if (!line.empty()) offered += (offered.empty() ? "" : " ") + line;
    }
    EXPECT_EQ(offered, c.offered) << said;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qv::cli
