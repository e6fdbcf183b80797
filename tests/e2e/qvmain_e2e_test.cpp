// QVMAIN as a real terminal shows it: the main menu's rows and colours, the
// DOS shell round trip, and the exit.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "console/records/commit_note.h"
#include "console/testing/golden.h"
#include "tests/e2e/pty_terminal.h"
#include "tests/e2e/qvmain_fixture.h"

namespace qv::e2e {
namespace {

namespace fs = std::filesystem;

// The menu rows in UTF-8, as the golden screen of the main menu gives them.
const std::vector<std::string> kMenuRows = test::golden_lines("main_menu");

// Row `r` of the terminal in the golden file's form.
std::string menu_row(const PtyTerminal& term, int r) {
  return test::without_trailing_blanks(term.row(r));
}

TEST_F(QvmainInTerminal, ShowsTheMainMenuCellForCellInBrightWhiteOnBlue) {
  start();
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(menu_row(*term, r), kMenuRows[static_cast<std::size_t>(r - 1)]) << r;
  }
  for (int r : {1, 3, 13, 25}) {
    for (int c : {1, 2, 18, 40, 80}) {
      const CellLook look = term->cell(r, c);
      EXPECT_EQ(look.bg, 4) << r << "," << c;  // the terminal's blue
      if (look.ch != U" ") {
        EXPECT_EQ(look.fg, 15) << r << "," << c;
      }
    }
  }
}

TEST_F(QvmainInTerminal, ADosShellRoundTripComesBackToTheMenu) {
  start({{"COMSPEC", "/bin/sh"}, {"PS1", "C> "}});
  term->type("16\r");
  ASSERT_TRUE(term->wait_for("C> ", 1)) << term->screen_text();
  EXPECT_EQ(term->cell(1, 1).bg, 0);  // white on black while the shell runs
  term->type("echo SHELL-$((40+2))\r");
  ASSERT_TRUE(term->wait_for("SHELL-42"));
  term->type("exit\r");
  ASSERT_TRUE(term->wait_for("MAKE A SELECTION", 25)) << term->screen_text();
  term->settle();
  EXPECT_EQ(menu_row(*term, 3), kMenuRows[2]);
  EXPECT_EQ(term->cell(3, 20).bg, 4);
}

// One write to the terminal that fails (the data entry screen's) leaves no
// trace: that screen is painted whole again at once, and so is the menu after it.
TEST_F(QvmainInTerminal, AFailedWriteToTheTerminalDoesNotGarbleLaterScreens) {
  const fs::path trigger = dir / "FAIL-NEXT-WRITE";
  start({{"LD_PRELOAD", QV_FAIL_TERMINAL_WRITE_LIB},
         {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"},
         {"QV_FAIL_TERMINAL_WRITE", trigger.string()}});
  { std::ofstream(trigger) << "1"; }
  term->type("1\r");
  ASSERT_TRUE(term->wait_for("<H>ELP  <C>ONTINUE  <M>ENU", 10)) << term->screen_text();
  term->settle();
  EXPECT_FALSE(fs::exists(trigger));  // the write did fail
  const std::string blank = "\u2551" + std::string(78, ' ') + "\u2551";
  EXPECT_EQ(term->row(7),
            "\u2551" + std::string(34, ' ') + "DATA ENTRY" + std::string(34, ' ') + "\u2551")
      << term->screen_text();
  for (int r : {3, 13, 20}) EXPECT_EQ(term->row(r), blank) << r << "\n" << term->screen_text();
  term->type("M");
  ASSERT_TRUE(term->wait_for("MAKE A SELECTION", 25)) << term->screen_text();
  term->settle();
  for (int r = 1; r <= 25; ++r) {
    EXPECT_EQ(menu_row(*term, r), kMenuRows[static_cast<std::size_t>(r - 1)]) << r;
  }
}

// What a killed QVMAIN left in the data folder is put right at the start,
// before any screen: a pair of R.S.I. files half replaced is finished, the
// program's own hidden replacement files go, and the user's hidden files
// beside the data files stay.
TEST_F(QvmainInTerminal, TheStartFinishesWhatAKilledRunLeftAndTouchesNothingElse) {
  auto put = [&](const std::string& name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  };
  auto bytes_of = [&](const std::string& name) {
    std::ifstream in(dir / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const fs::path abs = fs::absolute(dir);
  put("DRSI.ASC", " 7             3 \r\n");
  put("DRSI1.ASC", "50\r\n");
  put(".DRSI1.ASC.quovant-new.Q1w2E3", "70\r\n");
  // The note of an earlier run, which named the files by their whole paths;
  // the averages were renamed before the kill.
  put(".DRSI.ASC.quovant-pair", (abs / ".DRSI.ASC.quovant-new.Z9y8X7").string() + "\n" +
                                    (abs / "DRSI.ASC").string() + "\n" +
                                    (abs / ".DRSI1.ASC.quovant-new.Q1w2E3").string() + "\n" +
                                    (abs / "DRSI1.ASC").string() + "\nend\n");
  put(".DM.ASC.quovant-new.a1B2c3", "910613,");
  const char* users[] = {".DM.ASC.backup", ".DM.ASC.saved1", ".DM.ASC.x1Y2z3", ".CHM.ASC.old"};
  for (const char* name : users) put(name, "mine");
  start();
  EXPECT_EQ(bytes_of("DRSI1.ASC"), "70\r\n");
  EXPECT_FALSE(fs::exists(dir / ".DRSI.ASC.quovant-pair"));
  EXPECT_FALSE(fs::exists(dir / ".DRSI1.ASC.quovant-new.Q1w2E3"));
  EXPECT_FALSE(fs::exists(dir / ".DM.ASC.quovant-new.a1B2c3"));
  for (const char* name : users) EXPECT_EQ(bytes_of(name), "mine") << name;
}

// A commit note the program did not write, planted beside the data files:
// the start moves nothing, inside the data folder or outside it, keeps the
// note aside and says so before its first screen; a key goes on to it.
TEST_F(QvmainInTerminal, ACommitNoteItDidNotWriteMovesNothingAndTheStartSaysSo) {
  const fs::path other = dir.string() + "-elsewhere";
  fs::create_directories(other);
  std::ofstream(other / "victim.txt") << "the victim's own\n";
  std::ofstream(dir / "planted.txt") << "planted\n";
  const fs::path abs = fs::absolute(dir);
  std::ofstream(dir / ".DM.ASC.quovant-pair")
      << (abs / "planted.txt").string() << "\n"
      << (fs::absolute(other) / "victim.txt").string() << "\nend\n";
  PtyTerminal t(program_path("qvmain"), dir, {});
  const bool said = t.wait_for(kForeignNoteMessage, 12);
  EXPECT_TRUE(said) << t.screen_text();
  std::ifstream victim(other / "victim.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim), {}), "the victim's own\n");
  EXPECT_TRUE(fs::exists(dir / "planted.txt"));
  EXPECT_TRUE(fs::exists(dir / ".DM.ASC.quovant-refused"));
  EXPECT_FALSE(fs::exists(dir / ".DM.ASC.quovant-pair"));
  fs::remove_all(other);
  ASSERT_TRUE(said);
  t.type(" ");
  t.settle(std::chrono::milliseconds(300));
  t.type(" ");
  EXPECT_TRUE(t.wait_for("CONTENTS", 3)) << t.screen_text();
}

TEST_F(QvmainInTerminal, ChoiceEighteenEndsTheProgram) {
  start();
  term->type("18\r");
  EXPECT_EQ(term->wait_exit(), 0);
}

TEST_F(QvmainInTerminal, AWordGetsRedoFromStart) {
  start();
  term->type("menu\r");
  ASSERT_TRUE(term->wait_for("Redo from start", 24)) << term->screen_text();
  term->type("18\r");
  EXPECT_EQ(term->wait_exit(), 0);
}

}  // namespace
}  // namespace qv::e2e
