// The data history in the real QVMAIN: a correction run typed at the
// terminal, the daily file it rebuilds and the printout offered afterwards.
#include <gtest/gtest.h>

#include <fstream>

#include "console/testing/headless.h"
#include "tests/e2e/pty_terminal.h"

namespace qv::e2e {
namespace {

namespace fs = std::filesystem;

// Two days replace the sample's file, so the run is short enough to answer key by key and the
// whole file can be compared afterwards.
TEST(HistoryInTerminal, ACorrectionRunRebuildsTheDailyFileAndOffersThePrintout) {
  const fs::path dir = fresh_sample_copy();
  {
    // Binary keeps each CR LF as written, and the end of the block closes the file before QVMAIN
    // opens it.
    std::ofstream dm(dir / "DM.ASC", std::ios::binary | std::ios::trunc);
    dm << "910612,65.43,65.81,65.22,65.7,150000,67890\r\n"
          "910613,.6544,.6581,.6522,.657,24561,67900\r\n";
  }
  std::string failure;
  auto term = start_qvmain_to_menu(dir, {{"QV_PRINTER", (dir / "paper.txt").string()}}, &failure);
  ASSERT_TRUE(term) << failure;
  term->type("13\r");
  ASSERT_TRUE(term->wait_for("ALL CURRENCIES LAST ENTRIES............7.)", 15));
  term->type("1\r");
  ASSERT_TRUE(term->wait_for("PRESS <D> TO SEE LATEST ENTRY", 11));
  term->type("y");
  ASSERT_TRUE(term->wait_for("EXIT TO DATA MENU............... 7.)", 14));
  term->type("1\r");
  ASSERT_TRUE(term->wait_for("SORRY-BUT FOR DATA CORRECTION YOU MUST", 5));
  term->settle();
  // The first record is shown scaled: 65.43 in the file reads .6543 here, and 150000 reads 15000.
  EXPECT_NE(term->row(10).find("910612              .6543  .6581  .6522  .6570     15000"),
            std::string::npos)
      << term->row(10);
  // The first day as it stands; the HIGH of the second corrected.
  term->type(std::string(8, '\r'));
  // The second day must be up before its keys are sent, or the correction could land on the first.
  ASSERT_TRUE(term->wait_for("910613", 10)) << term->screen_text();
  // Eight Enters again, as for the first day; the third carries the new HIGH and the bare ones
  // keep what is there.
  term->type("\r\r.6612\r\r\r\r\r\r");
  ASSERT_TRUE(term->wait_for("WOULD YOU LIKE A PRINTOUT?", 12)) << term->screen_text();
  // The first day keeps its own 65.43 and 150000 although the screen showed them scaled; in the
  // second only .6581 has become .6612.
  EXPECT_EQ(read_file_bytes(dir / "DM.ASC"),
            "910612,65.43,65.81,65.22,65.7,150000,67890\r\n"
            "910613,.6544,.6612,.6522,.657,24561,67900\r\n");
  term->type("P");
  ASSERT_TRUE(term->wait_for("PRESS.......<ANY KEY>", 13));
  term->type("x");
  ASSERT_TRUE(term->wait_for("MAKE A SELECTION..........<ENTER>", 22));
  // 10 leaves this menu and 18, typed ahead, ends the program from the main menu.
  term->type("10\r18\r");
  EXPECT_EQ(term->wait_exit(), 0);
  const std::string paper = read_file_bytes(dir / "paper.txt");
  // Paper follows the screen, not the file: 0.6543 and 15000 for the first day.
  EXPECT_NE(paper.find(" 910612       0.6543  0.6581  0.6522  0.6570 15000 67890\r\n"
                       " 910613       0.6544  0.6612  0.6522  0.6570 24561 67900\r\n"),
            std::string::npos)
      << paper;
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qv::e2e
