// The main menu through the headless console: its rows and colours, the
// dispatch on exact whole choices, the shell, the sibling programs and the exit.
#include "main/main_menu.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "console/testing/golden.h"
#include "console/testing/headless.h"
#include "console/testing/test_support.h"
#include "main/menu_flows.h"

namespace qv {
namespace {

// The menu screen, row by row as the terminal shows it (tests/golden/main_menu.txt).
const std::vector<std::string> kMenuScreen = test::golden_lines("main_menu");

// Row `r` of the screen, in the form of the golden file.
std::string line(const Headless& h, int r) {
  return test::screen_lines(h)[static_cast<std::size_t>(r - 1)];
}

// A menu whose flows only record that they ran.
struct MenuFixture : ::testing::Test {
  MenuFlows flows;
  std::vector<int> ran;
  ProgramState state;
  void SetUp() override {
    // The real table, with the screens of QVMAIN itself standing in.
    flows = main_menu_flows();
    for (int n = 1; n <= 14; ++n) {
      flows[n] = [this, n](Console&, ProgramState&) {
        ran.push_back(n);
        return AfterFlow::MainMenu;
      };
    }
  }
  bool run(Headless& h) {
    return h.run([&] { run_main_menu(h.console(), state, flows); });
  }
};

TEST_F(MenuFixture, ShowsEveryRowOfTheMenuInWhiteOnBlue) {
  Headless h;
  EXPECT_FALSE(run(h));
  test::expect_golden_screen(h, "main_menu");
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(h.cell(r, c).fg, 15) << r << "," << c;
      ASSERT_EQ(h.cell(r, c).bg, 1) << r << "," << c;
    }
  }
  EXPECT_EQ(h.console().border(), 0);
  // The typing goes after the prompt, from column 50.
  EXPECT_EQ(h.console().screen().row(), 25);
  EXPECT_EQ(h.console().screen().col(), 50);
}

TEST_F(MenuFixture, DispatchesOnlyExactWholeChoices) {
  struct Case {
    const char* typed;
    std::vector<int> flows_run;
  };
  const Case cases[] = {
      {"1\r", {1}},   {"6\r", {6}},    {"7\r", {7}},     {"8\r", {8}}, {"14\r", {14}},
      {"\r", {}},     {"0\r", {}},     {"2.5\r", {}},    {"-1\r", {}}, {"19\r", {}},
      {" 3 \r", {3}}, {"1e1\r", {10}}, {"13.0\r", {13}},
  };
  for (const Case& c : cases) {
    ran.clear();
    Headless h(c.typed);
    EXPECT_FALSE(run(h)) << c.typed;
    EXPECT_EQ(ran, c.flows_run) << c.typed;
    // Whatever happened, the menu is on the screen again, waiting.
    EXPECT_EQ(line(h, 3), kMenuScreen[2]) << c.typed;
    EXPECT_EQ(line(h, 25), kMenuScreen[24]) << c.typed;
  }
}

TEST_F(MenuFixture, AWordIsRefusedWithRedoFromStartAndTheMenuScrollsUp) {
  Headless h("abc\r");
  EXPECT_FALSE(run(h));
  // Enter and the refusal each scroll from row 25: the menu moved up two rows.
  EXPECT_EQ(line(h, 1), kMenuScreen[2]);
  EXPECT_EQ(h.trimmed(24), "Redo from start");
  EXPECT_EQ(h.trimmed(25), " MAKE A SELECTION?");
  EXPECT_TRUE(ran.empty());
}

TEST_F(MenuFixture, AFlowAskingForMoreRunsAgainWithTheSameChoice) {
  int entries = 0;
  flows[3] = [&](Console&, ProgramState& s) {
    EXPECT_EQ(s.menu_choice, 3.0f);
    // "Y" twice, then back to the menu
    return ++entries < 3 ? AfterFlow::SameChoice : AfterFlow::MainMenu;
  };
  Headless h("3\r");
  EXPECT_FALSE(run(h));
  EXPECT_EQ(entries, 3);
}

TEST_F(MenuFixture, ChoiceEighteenEndsWhiteOnBlackOnAClearedScreen) {
  Headless h("18\r");
  EXPECT_TRUE(run(h));
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(h.trimmed(r), "");
  EXPECT_EQ(h.cell(1, 1).fg, 7);
  EXPECT_EQ(h.cell(25, 80).bg, 0);
  EXPECT_EQ(h.console().fg(), 7);
  EXPECT_EQ(h.console().bg(), 0);
}

TEST_F(MenuFixture, ShellAndSiblingProgramsAreStartedByName) {
  struct Case {
    const char* typed;
    const char* command;
    int fg_during, bg_during;
  };
  const Case cases[] = {
      {"15\r", "qvguide.exe", 15, 1},
      {"16\r", "", 15, 0},
      {"17\r", "QVPNL.EXE", 15, 1},
  };
  for (const Case& c : cases) {
    Headless h(c.typed);
    int fg = -1, bg = -1;
    std::string blank_screen;
    h.launcher.on_run = [&](const std::string&) {
      fg = h.console().fg();
      bg = h.console().bg();
      blank_screen = h.text();
    };
    EXPECT_FALSE(run(h));
    ASSERT_EQ(h.launcher.commands, std::vector<std::string>{c.command}) << c.typed;
    EXPECT_EQ(fg, c.fg_during) << c.typed;
    EXPECT_EQ(bg, c.bg_during) << c.typed;
    EXPECT_EQ(blank_screen, std::string(25, '\n')) << c.typed;  // cleared first
    // Back on the menu, white on blue again.
    EXPECT_EQ(line(h, 2), kMenuScreen[1]);
    EXPECT_EQ(h.cell(12, 40).bg, 1);
  }
}

TEST_F(MenuFixture, AMissingProgramIsReportedByTheInterpreterAndTheMenuComesBack) {
  Headless h("17\r");
  h.launcher.missing = {"QVPNL.EXE"};
  EXPECT_FALSE(run(h));
  EXPECT_EQ(line(h, 3), kMenuScreen[2]);
  // The interpreter's message was printed before the menu was drawn again.
  Headless h2;
  h2.launcher.missing = {"QVPNL.EXE"};
  h2.console().clear_screen();
  h2.console().run_command("QVPNL.EXE");
  EXPECT_EQ(h2.trimmed(1), "Bad command or file name");
}

TEST_F(MenuFixture, AFailureAFlowDidNotHandleShowsAMessageAndClosesItsFiles) {
  flows[5] = [](Console& c, ProgramState&) {
    c.open_file("BP.ASC", FileMode::Append, 1);
    c.open_file("NOSUCH.ASC", FileMode::Read, 2);
    return AfterFlow::MainMenu;
  };
  Headless h("5\r");
  EXPECT_FALSE(run(h));
  EXPECT_NE(h.text().find("CANNOT OPEN NOSUCH.ASC"), std::string::npos) << h.text();
  EXPECT_FALSE(h.console().is_open(1));
  h.type(" ");
  EXPECT_FALSE(run(h));
}

TEST_F(MenuFixture, AScreenThisVersionLacksSaysSo) {
  flows[9] = nullptr;
  Headless h("9\r");
  EXPECT_FALSE(run(h));
  EXPECT_NE(h.text().find("NOT PART OF THIS VERSION"), std::string::npos);
  h.type("x");
  EXPECT_FALSE(run(h));
  EXPECT_EQ(line(h, 3), kMenuScreen[2]);
}

// A number no row has is no flow to put a test's in place of: asking for it
// is refused, never a write past the table.
TEST(MenuFlowsTable, ANumberNoRowHasIsRefused) {
  MenuFlows flows = main_menu_flows();
  for (int number : {0, 19, kTextLine}) {
    EXPECT_THROW(flows[number], std::out_of_range) << number;
  }
  EXPECT_NO_THROW(flows[18]);
}

}  // namespace
}  // namespace qv
