// QVMAIN's start-up as a real terminal shows it: the batch file's banner
// stays until a key, then the contents, the disclaimer, the latest entries
// of the sample files, and the main menu.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/e2e/pty_terminal.h"

namespace qv::e2e {
namespace {

namespace fs = std::filesystem;

struct StartupInTerminal : ::testing::Test {
  fs::path dir = fresh_sample_copy();
  void TearDown() override { fs::remove_all(dir); }
};

TEST_F(StartupInTerminal, PassesEveryStartUpScreenToTheMainMenu) {
  PtyTerminal term(program_path("qvmain"), dir);
  // The batch file's output stays on the screen: nothing repaints over it.
  ASSERT_TRUE(term.wait_for("PRESS ANY KEY TO CONTINUE")) << term.screen_text();
  term.settle(std::chrono::milliseconds(300));
  EXPECT_NE(term.screen_text().find("CURRENCY  TRADER"), std::string::npos);
  EXPECT_EQ(term.screen_text().find("CONTENTS"), std::string::npos);

  term.type("x");
  ASSERT_TRUE(term.wait_for("CONTENTS", 3));
  term.settle();
  // From column 36: the frame's side (three bytes in UTF-8) and 34 blanks before it.
  EXPECT_EQ(term.row(3).find("CONTENTS"), 3u + 34u);
  EXPECT_NE(term.row(23).find("PRESS  <ANY KEY>"), std::string::npos);
  EXPECT_EQ(term.cell(3, 36).bg, 4);

  term.type("x");
  ASSERT_TRUE(term.wait_for("DISCLAIMER", 3));
  term.type("x");
  ASSERT_TRUE(term.wait_for("IMM LATEST ENTRIES", 4));
  term.settle();
  // The sample's last D MARK day: 251231,.6528,.6564,.6503,.6516,29863,55789.
  EXPECT_NE(term.row(9).find("OPEN          .6528"), std::string::npos) << term.row(9);
  EXPECT_NE(term.row(13).find("55789"), std::string::npos) << term.row(13);
  EXPECT_NE(term.row(14).find("251231"), std::string::npos) << term.row(14);

  term.type("M");
  ASSERT_TRUE(term.wait_for("MAKE A SELECTION", 25));
  term.type("18\r");
  EXPECT_EQ(term.wait_exit(), 0);
}

TEST_F(StartupInTerminal, WithoutTheBatchFileTheInterpretersMessageWaitsForAKey) {
  fs::remove(dir / "qvstart.bat");
  PtyTerminal term(program_path("qvmain"), dir);
  ASSERT_TRUE(term.wait_for("Bad command or file name", 1)) << term.screen_text();
  term.settle(std::chrono::milliseconds(300));
  EXPECT_EQ(term.screen_text().find("CONTENTS"), std::string::npos);
  term.type("x");
  ASSERT_TRUE(term.wait_for("CONTENTS", 3));
}

}  // namespace
}  // namespace qv::e2e
