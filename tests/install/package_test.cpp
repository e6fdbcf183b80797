// The Debian package as a user gets it: built by CPack from this build,
// checked by lintian, installed with dpkg into a scratch root, its manual
// pages read with man, and the installed QVMAIN and QVPNL run from another
// folder as far as a help program that only the installed libexec folder
// holds.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "quovant_programs.h"
#include "tests/e2e/pty_terminal.h"
#include "tests/install/shell.h"

namespace qv::install {
namespace {

namespace fs = std::filesystem;

// Makes the Debian package once, installs it under a scratch root and lets the tests examine the
// result from different sides: control fields, lintian, installed files, manual pages, bash
// completion and live sessions in a pseudo-terminal. The suite's set-up fills scratch_ and deb_,
// which the tests share, and usr() leads them to the installed tree. Each test first asserts deb_,
// since without a package there is nothing to look at. Tests that need a data folder copy the
// sample into one of their own beneath scratch_, so the installed tree stays as dpkg left it, and
// the suite's tear-down removes everything together.
class Package : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new fs::path(scratch_folder("quovant-package"));
    // The package is made from the build's own CPack configuration, but -B puts the result and
    // CPack's working files in the scratch folder, not in the build tree.
    const Ran built = sh("cpack -G DEB -B " + quoted(*scratch_ / "pkg") + " --config " +
                         quoted(fs::path(QV_BINARY_DIR) / "CPackConfig.cmake"));
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    // Found by its extension, since the file name is CPack's choice and its working folder lies
    // beside the package.
    for (const auto& e : fs::directory_iterator(*scratch_ / "pkg")) {
      if (e.path().extension() == ".deb") deb_ = new fs::path(e.path());
    }
    ASSERT_TRUE(deb_) << "no .deb made: " << built.out;
    // A root of its own: dpkg keeps its records there; the libraries the
    // programs need are the machine's, so dependencies are not looked for.
    const fs::path root = *scratch_ / "root";
    // dpkg expects its database to exist under the root it is given: the info and updates folders
    // and a status file. The temporary stream below creates that file empty, which means that no
    // package is installed yet.
    fs::create_directories(root / "var/lib/dpkg/info");
    fs::create_directories(root / "var/lib/dpkg/updates");
    std::ofstream(root / "var/lib/dpkg/status");
    // With an empty status file every dependency counts as missing; --force-depends turns that
    // from an error into a warning, so status 0 can still be asked for. dpkg wants root rights for
    // -i even when --root names another folder.
    const Ran installed =
        sh("dpkg --root=" + quoted(root) + " --force-depends -i " + quoted(*deb_));
    ASSERT_EQ(installed.status, 0) << installed.out << installed.err;
  }
  // Also has to work after a set-up that stopped halfway: scratch_ is tested before it is
  // dereferenced, and deleting a null deb_ does nothing. The folder goes first, while its path
  // still exists.
  static void TearDownTestSuite() {
    if (scratch_) fs::remove_all(*scratch_);
    delete scratch_;
    delete deb_;
  }
  // Valid only once the set-up has made scratch_, which it dereferences without a test.
  static fs::path usr() { return *scratch_ / "root" / "usr"; }

  // Both are owned by the suite and are null until the set-up reaches them; a null deb_ tells the
  // tests that no package was made.
  static fs::path* scratch_;
  static fs::path* deb_;
};
fs::path* Package::scratch_ = nullptr;
fs::path* Package::deb_ = nullptr;

TEST_F(Package, DependsOnTheRunTimeLibrariesOnly) {
  ASSERT_TRUE(deb_);
  // Asked for several fields, dpkg-deb prints each with its name in front, which is why the checks
  // below look for "Package: " and "Version: ".
  const Ran f = sh("dpkg-deb -f " + quoted(*deb_) + " Package Version Depends");
  ASSERT_EQ(f.status, 0) << f.err;
  EXPECT_NE(f.out.find("Package: quovant"), std::string::npos) << f.out;
  EXPECT_NE(f.out.find(std::string("Version: ") + QV_VERSION_TEXT), std::string::npos) << f.out;
  EXPECT_NE(f.out.find("libncursesw6"), std::string::npos) << f.out;
  // These are searched for in the whole output, so "-dev" catches a dependency on any development
  // package, whatever its library.
  for (const char* build_only : {"gtest", "vterm", "benchmark", "asan", "ubsan", "-dev"}) {
    EXPECT_EQ(f.out.find(build_only), std::string::npos) << build_only << " in " << f.out;
  }
}

// The package's long description names every command with a manual page,
// in lines a package manager wraps as text: none starts with two blanks
// (shown verbatim) and each is within 80 columns.
TEST_F(Package, DescriptionNamesEveryCommandInWrappedText) {
  ASSERT_TRUE(deb_);
  // Asked for a single field, dpkg-deb prints the value without its name, so the first line is the
  // synopsis itself. It is read off before the loop: the rules for wrapped text do not apply to
  // it, and its words do not count as naming a command.
  const Ran f = sh("dpkg-deb -f " + quoted(*deb_) + " Description");
  ASSERT_EQ(f.status, 0) << f.err;
  std::istringstream lines(f.out);
  std::string synopsis;
  std::getline(lines, synopsis);
  std::set<std::string> words;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.rfind("  ", 0), std::string::npos) << "verbatim: " << line;
    EXPECT_LE(line.size(), 80u) << line;
    std::istringstream in(line);
    for (std::string word; in >> word;) {
      // Takes the punctuation off the end: in "qvdata," the last character kept is at 5, so
      // erasing starts at 6. For a word that is all punctuation, such as the "." between
      // paragraphs, find_last_not_of gives npos, npos + 1 wraps to 0 and the word becomes empty,
      // which matches no page.
      word.erase(word.find_last_not_of(".,:") + 1);
      words.insert(word);
    }
  }
  for (std::string_view page : installed::kManualPages) {
    // Looked up as a whole word, so that naming qvpnlh does not pass for naming qvpnl.
    EXPECT_TRUE(words.count(std::string(page))) << page << " not named in:\n" << f.out;
  }
}

// Lintian, Debian's own check of a package, finds nothing to report: no
// error, no warning (a copyright file, a changelog, compressed manual pages,
// a real maintainer, description lines within 80 columns).
TEST_F(Package, PassesLintianWithoutErrorOrWarning) {
  ASSERT_TRUE(deb_);
  // A limit of 0 makes lintian show every occurrence of a tag instead of cutting a long list
  // short.
  const Ran lint = sh("lintian --tag-display-limit 0 " + quoted(*deb_));
  std::istringstream lines(lint.out + lint.err);
  std::string reported;
  for (std::string line; std::getline(lines, line);) {
    // Only errors and warnings are gathered, so lintian's milder remarks do not count here.
    // Gathering them first puts all of them into one failure.
    if (line.rfind("E: ", 0) == 0 || line.rfind("W: ", 0) == 0) reported += line + "\n";
  }
  EXPECT_EQ(reported, "") << lint.out << lint.err;
  // Needed beside the text check: a lintian that could not run at all would print no "E: " or "W:
  // " line either.
  EXPECT_EQ(lint.status, 0) << lint.out << lint.err;
}

// The programs are written out by hand here and then compared with the build's lists below. The
// hand-written names notice a program dropped from the build's list, which a comparison of list
// and folder alone would let through.
TEST_F(Package, InstallsProgramsHelpProgramsSampleAndPages) {
  ASSERT_TRUE(deb_);
  for (const char* p : {"qvmain", "qvguide", "qvpnl", "qvdata", "qvchart", "quovant"}) {
    EXPECT_EQ(::access((usr() / "bin" / p).c_str(), X_OK), 0) << p;
  }
  for (const char* p :
       {"qvpnlh", "rsi", "data", "misc", "support", "fib", "spot", "move", "hist"}) {
    EXPECT_EQ(::access((usr() / "libexec/quovant" / p).c_str(), X_OK), 0) << p;
    EXPECT_FALSE(fs::exists(usr() / "bin" / p)) << p << " would shadow a command on PATH";
  }
  // Exactly what the build's list says, nothing else on PATH.
  std::set<std::string> on_path;
  for (const auto& e : fs::directory_iterator(usr() / "bin")) {
    on_path.insert(e.path().filename().string());
  }
  std::set<std::string> listed;
  for (std::string_view p : installed::kPrograms) listed.emplace(p);
  // Equality of the sets works both ways: a listed program that is missing and an unlisted file in
  // bin both fail.
  EXPECT_EQ(on_path, listed);
  for (std::string_view p : installed::kManualPages) {
    EXPECT_TRUE(fs::exists(usr() / "share/man/man1" / (std::string(p) + ".1.gz"))) << p;
  }
  for (std::string_view p : installed::kCompletions) {
    const fs::path file = usr() / "share/bash-completion/completions" / p;
    // bash-completion loads a file by the command's name, so file, function and registered command
    // must agree: the file qvdata has to hold "complete -F _qvdata qvdata".
    EXPECT_NE(read_file_bytes(file).find("complete -F _" + std::string(p) + " " + std::string(p)),
              std::string::npos)
        << file;
  }
  for (const char* doc : {"README.md", "copyright", "changelog.gz"}) {
    EXPECT_TRUE(fs::exists(usr() / "share/doc/quovant" / doc)) << doc;
  }
  for (const char* f : {"DM.ASC", "AD.ASC", "CHM.ASC", "CHA.ASC", "qvstart.bat"}) {
    // Compared as bytes, so that even a changed line ending in an installed sample file shows.
    EXPECT_EQ(read_file_bytes(usr() / "share/quovant/sample" / f),
              read_file_bytes(fs::path(QV_SOURCE_DIR) / "sample" / f))
        << f;
  }
}

TEST_F(Package, ManShowsEachProgramsPage) {
  ASSERT_TRUE(deb_);
  // MANPATH limits man to the installed pages, so a page already on the machine cannot stand in
  // for a missing one; MANWIDTH fixes where the lines fold.
  const std::string manpath = "MANPATH=" + quoted(usr() / "share/man") + " MANWIDTH=80 ";
  for (const char* p : {"qvmain", "qvguide", "qvpnl", "qvpnlh", "rsi"}) {
    SCOPED_TRACE(p);
    const Ran page = sh(manpath + "man -P cat " + p);
    ASSERT_EQ(page.status, 0) << page.err;
    for (const char* must : {"NAME", "SYNOPSIS", "FILES", "QV_PRINTER", "COMSPEC", "SHELL",
                             "NO_COLOR", "ESCDELAY", "TERMINAL", "80", "EXIT STATUS"}) {
      EXPECT_NE(page.out.find(must), std::string::npos) << must;
    }
    // -ww turns on all of groff's warnings and -z drops the formatted page, so what remains is on
    // standard error. That text is the check, and it also holds any complaint from zcat, whose
    // status the pipe would hide.
    const Ran lint = sh("zcat " + quoted(usr() / "share/man/man1" / (std::string(p) + ".1.gz")) +
                        " | groff -man -ww -z");
    EXPECT_EQ(lint.err, "");
  }
  // qvdata and quovant are read apart from the loop because their pages are held to other words
  // than those of the full-screen programs.
  const Ran qvdata = sh(manpath + "man -P cat qvdata");
  EXPECT_NE(qvdata.out.find("--skip-bad"), std::string::npos) << qvdata.out;
  EXPECT_NE(qvdata.out.find("EXIT STATUS"), std::string::npos);
  const Ran quovant = sh(manpath + "man -P cat quovant");
  EXPECT_NE(quovant.out.find("QUOVANT_DATA"), std::string::npos) << quovant.out;
}

TEST_F(Package, TheInstalledQvmainRunsFromAnotherFolderWithItsHelpPrograms) {
  ASSERT_TRUE(deb_);
  // The blank in the name makes the session, and the help program started from it, work in a
  // folder whose path needs care in any shell command.
  const fs::path data = *scratch_ / "my folder";
  fs::create_directories(data);
  for (const auto& e : fs::directory_iterator(usr() / "share/quovant/sample")) {
    fs::copy_file(e.path(), data / e.path().filename());
  }
  // PATH leads nowhere near the build: the help page must come from the
  // installed libexec folder.
  e2e::PtyTerminal term(usr() / "bin" / "qvmain", data, {{"PATH", "/usr/bin:/bin"}});
  ASSERT_TRUE(term.wait_for("CURRENCY  TRADER")) << term.screen_text();
  // Each key is sent only after the screen before it has shown; typed ahead, it could be taken by
  // the wrong screen. Three blanks step through the opening pages and M goes on to the main menu.
  for (const auto& [key, shows] :
       {std::pair{" ", "CONTENTS"}, std::pair{" ", "DISCLAIMER"},
        std::pair{" ", "IMM LATEST ENTRIES"}, std::pair{"M", "MAKE A SELECTION"}}) {
    term.type(key);
    ASSERT_TRUE(term.wait_for(shows)) << term.screen_text();
  }
  term.settle();
  term.type("1\r");
  ASSERT_TRUE(term.wait_for("<H>ELP  <C>ONTINUE  <M>ENU", 10)) << term.screen_text();
  term.type("H");
  ASSERT_TRUE(term.wait_for("<E>XIT", 20)) << term.screen_text();
  // Looked for only after the help page has appeared, since a screen still being drawn would lack
  // the message too.
  EXPECT_EQ(term.screen_text().find("Bad command or file name"), std::string::npos);
  term.type("e");
  // The same prompt as before the help call must return, which shows that QVMAIN takes the
  // terminal back when the help program ends.
  ASSERT_TRUE(term.wait_for("<H>ELP  <C>ONTINUE  <M>ENU", 10)) << term.screen_text();
  term.type("M");
  ASSERT_TRUE(term.wait_for("MAKE A SELECTION", 25)) << term.screen_text();
  term.settle();
  term.type("18\r");
  EXPECT_EQ(term.wait_exit(), 0);

  const Ran version = sh(quoted(usr() / "bin" / "qvdata") + " --version");
  EXPECT_EQ(version.out, std::string("qvdata (QUOVANT) ") + QV_VERSION_TEXT + "\n");
}

// The installed completion files in a real bash: what a tab offers after
// the words typed so far.
TEST_F(Package, BashCompletesTheToolsCommandsOptionsAndCurrencies) {
  ASSERT_TRUE(deb_);
  struct Case {
    const char* tool;
    std::string words;  // after the tool's name; the last is being completed
    // Counts as bash does, with the tool itself as word 0: in "levels dm --format ''" the empty
    // word being completed is number 4.
    int at;             // its index
    std::string offered;
  };
  // The offers are compared in order as well as content. A letter matches in either case: "A"
  // brings both AD.ASC and aussie, "c" both CD.ASC and canada.
  const Case cases[] = {
      {"qvdata", "lev", 1, "levels"},
      {"qvdata", "levels sw", 2, "swiss"},
      {"qvdata", "levels dm --format ''", 4, "text csv json"},
      {"qvdata", "import --date-format Y", 3, "YMD YYMMDD"},
      {"qvchart", "--as", 1, "--ascii"},
      {"qvchart", "--ascii A", 2, "AD.ASC aussie"},
      {"quovant", "ch", 1, "chart"},
      {"quovant", "chart c", 2, "CD.ASC canada"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.words);
    const fs::path file = usr() / "share/bash-completion/completions" / c.tool;
    const fs::path script = *scratch_ / "complete.sh";
    // Does by hand what bash does at a tab: sets the words and the index, calls the tool's
    // function and prints its replies joined by blanks. The stream is a temporary, so the script
    // is closed and complete before bash reads it, and each case overwrites the last one's.
    std::ofstream(script) << "source " << quoted(file) << "\nCOMP_WORDS=(" << c.tool << " "
                          << c.words << ")\nCOMP_CWORD=" << c.at << "\n_" << c.tool
                          << "\necho ${COMPREPLY[*]}\n";
    const Ran r = sh("bash " + quoted(script));
    EXPECT_EQ(r.out, c.offered + "\n") << r.err;
  }
}

// The one-page help programs live in libexec alone: QVMAIN's R.S.I. menu
// and QVPNL's start screen still find them there.
TEST_F(Package, TheOnePageHelpProgramsAreFoundInLibexec) {
  ASSERT_TRUE(deb_);
  EXPECT_FALSE(fs::exists(usr() / "bin" / "rsi"));
  EXPECT_FALSE(fs::exists(usr() / "bin" / "qvpnlh"));
  // A folder of its own, because copy_file reports an error when the target exists; sharing one
  // with another test would make the second copy fail.
  const fs::path data = *scratch_ / "help folder";
  fs::create_directories(data);
  for (const auto& e : fs::directory_iterator(usr() / "share/quovant/sample")) {
    fs::copy_file(e.path(), data / e.path().filename());
  }
  // Only system folders are on PATH, neither the build nor the installed bin, so the help programs
  // have to be found some other way.
  const std::map<std::string, std::string> env{{"PATH", "/usr/bin:/bin"}};
  {
    // The block ends this session before the next one starts in the same data folder.
    e2e::PtyTerminal term(usr() / "bin" / "qvpnl", data, env);
    ASSERT_TRUE(term.wait_for("<E>xit <H>elp <C>ontinue", 9, std::chrono::seconds(15)))
        << term.screen_text();
    term.type("H");
    ASSERT_TRUE(term.wait_for("<E>XIT", 20, std::chrono::seconds(20))) << term.screen_text();
    // The title tells which page came up; the "<E>XIT" waited for above stands on the R.S.I. page
    // as well.
    EXPECT_NE(term.row(2).find("P AND S"), std::string::npos) << term.screen_text();
    EXPECT_EQ(term.screen_text().find("Bad command or file name"), std::string::npos);
    term.type("E");
    // The wait matters because the same key follows: the first E closes the help page, the second
    // ends QVPNL, and sent too early it could still go to the help program.
    ASSERT_TRUE(term.wait_for("<E>xit <H>elp <C>ontinue", 9, std::chrono::seconds(15)))
        << term.screen_text();
    term.type("E");
    EXPECT_EQ(term.wait_exit(), 0);
  }
  {
    e2e::PtyTerminal term(usr() / "bin" / "qvmain", data, env);
    ASSERT_TRUE(term.wait_for("CURRENCY  TRADER")) << term.screen_text();
    for (const auto& [key, shows] :
         {std::pair{" ", "CONTENTS"}, std::pair{" ", "DISCLAIMER"},
          std::pair{" ", "IMM LATEST ENTRIES"}, std::pair{"M", "MAKE A SELECTION"}}) {
      term.type(key);
      ASSERT_TRUE(term.wait_for(shows)) << term.screen_text();
    }
    term.settle();
    // The numbers depend on the menu shown: 9 here opens the R.S.I. menu, where 8 brings its help
    // page and 9 leads back to the main menu. Hence the wait for each menu's title, and the
    // settle, before a choice is typed.
    term.type("9\r");
    ASSERT_TRUE(term.wait_for("RELATIVE STRENGTH INDEX", 5)) << term.screen_text();
    term.settle();
    term.type("8\r");
    ASSERT_TRUE(term.wait_for("<E>XIT", 20)) << term.screen_text();
    EXPECT_NE(term.row(2).find("R.S.I."), std::string::npos) << term.screen_text();
    EXPECT_EQ(term.screen_text().find("Bad command or file name"), std::string::npos);
    term.type("E");
    // Leaving the help page must lead back to the R.S.I. menu it was called from, not to the main
    // menu.
    ASSERT_TRUE(term.wait_for("RELATIVE STRENGTH INDEX", 5)) << term.screen_text();
    term.settle();
    term.type("9\r");
    ASSERT_TRUE(term.wait_for("MAKE A SELECTION", 25)) << term.screen_text();
    term.settle();
    term.type("18\r");
    // Status 0 shows that the session still ended normally after running a program from libexec.
    EXPECT_EQ(term.wait_exit(), 0);
  }
}

}  // namespace
}  // namespace qv::install
