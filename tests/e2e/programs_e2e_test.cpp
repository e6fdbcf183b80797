// QVMAIN starting the real sibling programs and help pages by name, and
// getting its main menu back after each ends.
#include <gtest/gtest.h>

#include "tests/e2e/pty_terminal.h"

namespace qv::e2e {
namespace {

namespace fs = std::filesystem;

// Drives the menu program in a pseudo-terminal on a fresh copy of the sample data, starts a
// sibling program by its menu number and leaves it again by key. SetUp brings the terminal to the
// main menu; a fatal failure there keeps the test body from running. Each test closes with
// expect_menu_back, which also ends the menu program by choice 18, so nothing can be typed to it
// afterwards.
struct ProgramsInTerminal : ::testing::Test {
  fs::path dir = fresh_sample_copy();
  std::unique_ptr<PtyTerminal> term;
  void SetUp() override {
    std::string failure;
    term = start_qvmain_to_menu(dir, {}, &failure);
    ASSERT_TRUE(term) << failure;
  }
  void TearDown() override { fs::remove_all(dir); }
  void expect_menu_back() {
    ASSERT_TRUE(term->wait_for("MAKE A SELECTION", 25)) << term->screen_text();
    term->settle();
    EXPECT_NE(term->row(3).find("D MARK....................................1.)"),
              std::string::npos);
    term->type("18\r");
    EXPECT_EQ(term->wait_exit(), 0);
  }
};

TEST_F(ProgramsInTerminal, TheHelpGuideLeafedToItsEndAndLeft) {
  term->type("15\r");
  ASSERT_TRUE(term->wait_for("H E L P   G U I D E", 18)) << term->screen_text();
  term->type("x");  // title page
  term->settle();
  term->type("x");  // subscription page
  ASSERT_TRUE(term->wait_for("QUOVANT HELP GUIDE", 2));
  for (int i = 0; i < 14; ++i) term->type("N");
  ASSERT_TRUE(term->wait_for("<E>XIT PRINT <O>UT", 21)) << term->screen_text();
  term->type("E");
  expect_menu_back();
}

TEST_F(ProgramsInTerminal, TheProfitCalculatorStartsAndExits) {
  term->type("17\r");
  ASSERT_TRUE(term->wait_for("<E>xit <H>elp <C>ontinue", 9, std::chrono::seconds(15)))
      << term->screen_text();
  term->type("E");
  expect_menu_back();
}

TEST_F(ProgramsInTerminal, TheDataEntryHelpPageStartsByNameAndEndsWithE) {
  term->type("1\r");
  ASSERT_TRUE(term->wait_for("<H>ELP  <C>ONTINUE  <M>ENU", 10));
  term->type("H");
  ASSERT_TRUE(term->wait_for("<E>XIT", 20)) << term->screen_text();
  // wait_for returns as soon as row 20 shows its text, while lower rows may still be on their way;
  // settling lets row 25 arrive before it is compared.
  term->settle();
  // The help page stands in the whole-screen frame of every other screen.
  std::string bottom = "\u255A";
  // One corner, 78 bars and one corner fill the 80 columns that row() returns.
  for (int i = 0; i < 78; ++i) bottom += "\u2550";
  bottom += "\u255D";
  EXPECT_EQ(term->row(25), bottom);
  term->type("e");
  ASSERT_TRUE(term->wait_for("<H>ELP  <C>ONTINUE  <M>ENU", 10)) << term->screen_text();
  term->type("M");
  expect_menu_back();
}

TEST_F(ProgramsInTerminal, TheRsiHelpPageLeavesRow25AndColumn80Blank) {
  term->type("9\r");
  ASSERT_TRUE(term->wait_for("RELATIVE STRENGTH INDEX", 5)) << term->screen_text();
  term->type("8\r");  // HELP: rsi.exe over the menu's whole-screen frame
  ASSERT_TRUE(term->wait_for("<E>XIT", 20)) << term->screen_text();
  term->settle();
  // Its own frame: corners at rows 1 and 24 in columns 1 and 79, sides in
  // column 79, nothing of the menu's frame left in column 80 or row 25.
  EXPECT_TRUE(term->row(1).starts_with("\u2554\u2550")) << term->row(1);
  EXPECT_TRUE(term->row(1).ends_with("\u2550\u2557 ")) << term->row(1);
  EXPECT_TRUE(term->row(3).ends_with("\u2550\u2551 ")) << term->row(3);
  for (int r = 2; r <= 23; ++r) {
    EXPECT_TRUE(term->row(r).starts_with("\u2551")) << "row " << r << ": " << term->row(r);
    EXPECT_TRUE(term->row(r).ends_with("\u2551 ")) << "row " << r << ": " << term->row(r);
  }
  EXPECT_TRUE(term->row(24).starts_with("\u255A\u2550")) << term->row(24);
  EXPECT_TRUE(term->row(24).ends_with("\u2550\u255D ")) << term->row(24);
  EXPECT_EQ(term->row(25), std::string(80, ' '));
  term->type("e");
  ASSERT_TRUE(term->wait_for("RELATIVE STRENGTH INDEX", 5)) << term->screen_text();
  term->type("9\r");
  expect_menu_back();
}

}  // namespace
}  // namespace qv::e2e
