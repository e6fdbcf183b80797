// A trading day typed into the real QVMAIN and the line it leaves in the file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "console/testing/headless.h"
#include "tests/e2e/pty_terminal.h"

namespace qv::e2e {
namespace {

namespace fs = std::filesystem;

// Each answer is typed only once the screen that asks for it has appeared, and the result is then
// read from the files on disk as well as from the screen.
TEST(DataEntryInTerminal, ADayTypedAndConfirmedIsAppendedToTheDailyFile) {
  const fs::path dir = fresh_sample_copy();
  // Taken before QVMAIN starts, so the later comparison shows that the old records kept every byte
  // and exactly one line was added.
  const std::string before = read_file_bytes(dir / "DM.ASC");
  std::string failure;
  auto term = start_qvmain_to_menu(dir, {{"QV_PRINTER", (dir / "paper.txt").string()}}, &failure);
  ASSERT_TRUE(term) << failure;
  term->type("1\r");
  ASSERT_TRUE(term->wait_for("<H>ELP  <C>ONTINUE  <M>ENU", 10));
  term->type("C");
  ASSERT_TRUE(term->wait_for("LAST DATA ENTERED ON : 251231", 5)) << term->screen_text();
  // In the order of the record's fields, with a date after the sample's last day, 251231. The
  // price .6570 comes back from the file as .657, without its trailing zero.
  const char* answers[] = {"260105", ".6544", ".6581", ".6522", ".6570", "24561", "67890"};
  for (const char* a : answers) {
    term->type(std::string(a) + "\r");
  }
  ASSERT_TRUE(term->wait_for("CHECK YOUR ENTRIES!!!", 18)) << term->screen_text();
  // wait_for has seen row 18 only; the rows checked next may still be on their way.
  term->settle();
  EXPECT_NE(term->row(11).find("OPEN........>0.6544"), std::string::npos) << term->row(11);
  // The high typed above is .6581, so .6918 cannot come from this day.
  EXPECT_NE(term->row(8).find("CONTRACT HIGH> .6918"), std::string::npos) << term->row(8);
  term->type("\r");
  ASSERT_TRUE(term->wait_for("WOULD YOU LIKE TO MAKE MORE ENTRIES?", 12));
  // The record is on disk before the question is answered.
  EXPECT_EQ(read_file_bytes(dir / "DM.ASC"),
            before + "260105,.6544,.6581,.6522,.657,24561,67890\r\n");
  term->type("N");
  ASSERT_TRUE(term->wait_for("DO YOU WANT A PRINTOUT?", 15));
  term->type("P");
  ASSERT_TRUE(term->wait_for("MAKE A SELECTION", 25));
  term->type("18\r");
  EXPECT_EQ(term->wait_exit(), 0);
  // Read after the exit, when the printout is complete.
  const std::string paper = read_file_bytes(dir / "paper.txt");
  EXPECT_NE(paper.find("DATE     260105 \r\nD MARK\r\n"), std::string::npos) << paper;
  EXPECT_NE(paper.find("******QUOVANT******\r\n"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qv::e2e
