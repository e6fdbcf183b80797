// The seam between our screen and the terminal, as real terminals show it:
// the start-up screens in white on blue in every cell also where an erase
// does not fill with the background (tmux, screen), outside programs running
// over the screen as it stands, a failed program's words staying until a
// key, the guide printing under its title page, QVPNL's last screen left
// readable after it ends, and a daily file with data behind its end mark.
#include <gtest/gtest.h>

#include <fstream>

#include "console/testing/headless.h"
#include "tests/e2e/pty_terminal.h"

namespace qv::e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kDataEntryKeys = "<H>ELP  <C>ONTINUE  <M>ENU";
constexpr const char* kPnlStartKeys = "<E>xit <H>elp <C>ontinue";

struct OutsidePrograms : ::testing::Test {
  fs::path dir = fresh_sample_copy();
  void TearDown() override { fs::remove_all(dir); }

  void write(const fs::path& path, const std::string& bytes, bool executable = false) {
    std::ofstream(path, std::ios::binary) << bytes;
    if (executable) fs::permissions(path, fs::perms::owner_all, fs::perm_options::add);
  }
  // A copy of one of our programs in a folder of its own, where none of the
  // help programs can be found.
  fs::path alone(const char* program) {
    fs::create_directories(dir / "alone");
    fs::copy_file(program_path(program), dir / "alone" / program);
    return dir / "alone" / program;
  }
};

// The rows whose cells do not all have the background `bg`, for a message.
std::string cells_not_on(const PtyTerminal& term, int bg, int from_row = 1, int to_row = 25) {
  std::string out;
  for (int r = from_row; r <= to_row; ++r) {
    for (int c = 1; c <= 80; ++c) {
      if (term.cell(r, c).bg != bg) {
        out += "row " + std::to_string(r) + " from column " + std::to_string(c) + "; ";
        break;
      }
    }
  }
  return out;
}

bool blank_in_default_colours(const PtyTerminal& term) {
  return cells_not_on(term, -1).empty() &&
         term.screen_text().find_first_not_of(" \n") == std::string::npos;
}

TEST_F(OutsidePrograms, TheStartUpScreensAreWhiteOnBlueInEveryCellInEveryTerminal) {
  struct Case {
    const char* term;
    bool background_erase;  // as the terminal type's entry says
  };
  const Case cases[] = {{"screen", false}, {"tmux-256color", false}, {"xterm-256color", true}};
  for (const Case& c : cases) {
    PtyTerminal term(program_path("qvmain"), dir, {{"TERM", c.term}});
    if (!c.background_erase) term.without_background_erase();
    ASSERT_TRUE(term.wait_for("PRESS ANY KEY TO CONTINUE", 16)) << c.term << term.screen_text();
    term.settle(300ms);
    EXPECT_EQ(cells_not_on(term, 4), "") << c.term << ": the batch file's screen";
    const CellLook text = term.cell(6, 36);  // the Q of QUOVANT in the banner
    EXPECT_EQ(text.ch, U"Q") << c.term;
    EXPECT_TRUE(text.fg == 15 || (text.fg == 7 && text.bold)) << c.term << " fg " << text.fg;
    term.type("x");
    ASSERT_TRUE(term.wait_for("CONTENTS", 3)) << c.term;
    term.settle();
    EXPECT_EQ(cells_not_on(term, 4), "") << c.term << ": the contents screen";
    term.type("x");
    ASSERT_TRUE(term.wait_for("DISCLAIMER", 3)) << c.term;
    term.settle();
    EXPECT_EQ(cells_not_on(term, 4), "") << c.term << ": the disclaimer";
  }
}

// A help program of the user's own prints one line and waits: the data entry
// screen stays around it, the line stands where the cursor was, and the
// screen is drawn again once the program ends. QVMAIN's exit then leaves the
// terminal clean in its usual colours.
TEST_F(OutsidePrograms, AHelpProgramPrintsOverTheDataEntryScreen) {
  write(dir / "DATA.EXE", "#!/bin/sh\necho 'OUR OWN HELP LINE'\nread answer\n", true);
  std::string failure;
  auto term = start_qvmain_to_menu(dir, {{"TERM", "tmux-256color"}}, &failure, {}, false);
  ASSERT_TRUE(term) << failure;
  term->type("1\r");
  ASSERT_TRUE(term->wait_for(kDataEntryKeys, 10));
  term->type("H");
  ASSERT_TRUE(term->wait_for("OUR OWN HELP LINE", 11)) << term->screen_text();
  term->settle();
  EXPECT_EQ(term->row(11).find("OUR OWN HELP LINE"), 0u) << term->row(11);
  EXPECT_NE(term->row(7).find("DATA ENTRY"), std::string::npos) << term->screen_text();
  EXPECT_NE(term->row(10).find(kDataEntryKeys), std::string::npos);
  EXPECT_EQ(term->row(1).substr(0, 3), "╔");
  EXPECT_NE(term->row(25).find("╝"), std::string::npos) << term->screen_text();
  EXPECT_EQ(cells_not_on(*term, 4, 1, 10), "");
  EXPECT_EQ(cells_not_on(*term, 4, 12, 25), "");

  term->type("\r");  // the help program ends
  ASSERT_TRUE(term->wait_for("║" + std::string(78, ' ') + "║", 11)) << term->screen_text();
  EXPECT_NE(term->row(10).find(kDataEntryKeys), std::string::npos);
  term->type("M");
  ASSERT_TRUE(term->wait_for("MAKE A SELECTION", 25));
  term->type("18\r");
  EXPECT_EQ(term->wait_exit(), 0);
  EXPECT_TRUE(blank_in_default_colours(*term)) << term->screen_text();
}

// The words of a help program that cannot be found, or that fails and says
// why, stay on the screen until a key; then the calling screen comes back.
TEST_F(OutsidePrograms, AFailedHelpProgramsWordsStayUntilAKey) {
  struct Case {
    const char* name;
    const char* program;   // run alone, where no help program is found
    const char* own_help;  // a failing DATA.EXE of the user's own, or none
    const char* screen;    // the calling screen's key line
    int row;               // where the words stand
    const char* words;
  };
  const Case cases[] = {
      {"data entry's missing help", "qvmain", nullptr, kDataEntryKeys, 11,
       "Bad command or file name"},
      {"data entry's failing help", nullptr, "#!/bin/sh\necho 'NO HELP TODAY'\nexit 3\n",
       kDataEntryKeys, 11, "NO HELP TODAY"},
      {"QVPNL's missing help", "qvpnl", nullptr, kPnlStartKeys, 10, "Bad command or file name"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir);
    dir = fresh_sample_copy();
    if (c.own_help) write(dir / "DATA.EXE", c.own_help, true);
    const fs::path program = c.program ? alone(c.program) : program_path("qvmain");
    std::unique_ptr<PtyTerminal> term;
    const bool qvpnl = c.program && std::string(c.program) == "qvpnl";
    if (qvpnl) {
      term = std::make_unique<PtyTerminal>(program, dir);
    } else {
      std::string failure;
      term = start_qvmain_to_menu(dir, {}, &failure, program);
      ASSERT_TRUE(term) << c.name << failure;
      term->type("1\r");
    }
    ASSERT_TRUE(term->wait_for(c.screen, 0, 15s)) << c.name << term->screen_text();
    term->settle();
    term->type("H");
    ASSERT_TRUE(term->wait_for(c.words, c.row)) << c.name << term->screen_text();
    term->settle(500ms);
    EXPECT_NE(term->row(c.row).find(c.words), std::string::npos) << c.name << term->screen_text();
    EXPECT_NE(term->screen_text().find(c.screen), std::string::npos) << c.name;
    term->type("x");
    ASSERT_TRUE(term->wait_for(c.screen)) << c.name;
    term->settle();
    EXPECT_EQ(term->row(c.row).find(c.words), std::string::npos) << c.name << term->screen_text();
  }
}

// QVPNL ends without clearing on E and on a key after its result: that
// screen stays readable in the terminal after the program has ended, run
// alone from a shell. "N" clears, and leaves the terminal as it was.
TEST_F(OutsidePrograms, QvpnlLeavesItsLastScreenReadableAfterItEnds) {
  const std::string session = "C6500\r2\r\r\r6550\r2\r\r\r";
  struct Case {
    const char* name;
    std::string keys;
    int row;
    const char* text;  // what stays, or none for a cleared end
  };
  const Case cases[] = {
      {"E at the start screen", "E", 9, kPnlStartKeys},
      {"a key after the result", session + "x", 14, "P and S --------------->$   1250.0"},
      {"N after the result", session + "N", 0, nullptr},
  };
  for (const Case& c : cases) {
    PtyTerminal term(program_path("qvpnl"), dir);
    ASSERT_TRUE(term.wait_for(kPnlStartKeys, 9, 15s)) << c.name << term.screen_text();
    term.type(c.keys);
    ASSERT_EQ(term.wait_exit(), 0) << c.name;
    if (!c.text) {
      EXPECT_TRUE(blank_in_default_colours(term)) << c.name << term.screen_text();
      continue;
    }
    EXPECT_NE(term.row(c.row).find(c.text), std::string::npos) << c.name << term.screen_text();
    EXPECT_EQ(term.cell(c.row, 40).bg, 4) << c.name;
  }
}

// Leaving the guide ends on its thanks, not cleared: they stay readable.
TEST_F(OutsidePrograms, TheGuidesThanksStayAfterItEnds) {
  PtyTerminal term(program_path("qvguide"), dir);
  ASSERT_TRUE(term.wait_for("PRESS ANY KEY", 22));
  term.type("x");
  ASSERT_TRUE(term.wait_for("Please send subscription fee to:", 14));
  term.type("x" + std::string(14, 'N') + "E");
  ASSERT_EQ(term.wait_exit(), 0);
  EXPECT_EQ(term.row(12).find("WE THANK YOU FOR SUBSCRIBING!!!!"), 25u) << term.screen_text();
  EXPECT_EQ(term.cell(12, 25).bg, 4);
}

TEST_F(OutsidePrograms, TheGuidePrintsUnderItsTitlePageThroughASlowPrintCommand) {
  const fs::path paper = dir / "paper.txt";
  PtyTerminal term(program_path("qvguide"), dir,
                   {{"QV_PRINTER", "|sleep 2; cat > '" + paper.string() + "'"}});
  ASSERT_TRUE(term.wait_for("PRESS ANY KEY", 22));
  term.type("x");
  ASSERT_TRUE(term.wait_for("Please send subscription fee to:", 14));
  term.type("x");
  ASSERT_TRUE(term.wait_for("QUOVANT HELP GUIDE", 2));
  term.type(std::string(14, 'N'));
  ASSERT_TRUE(term.wait_for("<E>XIT PRINT <O>UT", 21)) << term.screen_text();
  term.type("O");
  ASSERT_TRUE(term.wait_for("H E L P   G U I D E", 18, 1500ms)) << term.screen_text();
  term.settle(300ms);
  EXPECT_EQ(term.wait_exit(500ms), -1) << "the print command is still at work";
  EXPECT_EQ(term.row(22).find("PRESS ANY KEY"), std::string::npos) << term.row(22);
  EXPECT_NE(term.row(16).find("T   R   A   D   E   R"), std::string::npos);
  EXPECT_EQ(term.wait_exit(), 0);
  EXPECT_NE(read_file_bytes(paper).find("WE THANK YOU FOR SUBSCRIBING!!!!"), std::string::npos);
}

TEST_F(OutsidePrograms, DataBehindTheEndMarkIsReportedBeforeADayIsTyped) {
  const std::string marked = read_file_bytes(dir / "DM.ASC") + "\x1a" + "260105,1,2,3,4,5,6\r\n";
  write(dir / "DM.ASC", marked);
  std::string failure;
  auto term = start_qvmain_to_menu(dir, {}, &failure);
  ASSERT_TRUE(term) << failure;
  term->type("1\r");
  ASSERT_TRUE(term->wait_for(kDataEntryKeys, 10));
  term->type("C");
  ASSERT_TRUE(term->wait_for("DATA BEHIND THE END-OF-FILE MARK IN DM.ASC", 12))
      << term->screen_text();
  EXPECT_EQ(term->screen_text().find("ENTER DATE"), std::string::npos);
  term->type("x");
  ASSERT_TRUE(term->wait_for("MAKE A SELECTION", 25)) << term->screen_text();
  term->type("18\r");
  EXPECT_EQ(term->wait_exit(), 0);
  EXPECT_EQ(read_file_bytes(dir / "DM.ASC"), marked);
}

}  // namespace
}  // namespace qv::e2e
