// Contract highs and lows through the headless console: the menu and the
// entry screens row by row, the contract file's bytes, the DOS shell, and a
// write that fails.
#include "marketdata/contract_entry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/model/console.h"
#include "console/model/cp437.h"
#include "console/records/failure.h"
#include "console/records/file_size_limit.h"
#include "console/testing/golden.h"
#include "console/testing/headless.h"
#include "console/testing/test_support.h"
#include "marketdata/currency.h"
#include "marketdata/records.h"

namespace qv {
namespace {

using test::expect_screen;
using test::FramedScreen;

// Drives the contract menu with typed keys and checks the screen, the files and the colours it
// leaves. A run returns true once choice 8 has left the menu, and false when the keys run out
// while the program still waits, which is how a test stops on a screen to look at it. Tests that
// loop over cases build a new Headless and SharedRecords each time, so no file or key carries
// over. The old pair here has two records where a written file has one, so an append or a partial
// overwrite would show.
const std::string kOldPair = ".7,.5\r\n.6,.4\r\n";

class ContractEntryTest : public ::testing::Test {
 protected:
  bool run(const std::string& keys) {
    h.type(keys);
    return h.run([&] { run_contract_highs_lows(h.console(), state); });
  }
  // The names of the files in the data folder.
  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(h.dir())) {
      names.push_back(e.path().filename().string());
    }
    // Directory order is unspecified, so the names are sorted before they are compared with a
    // list.
    std::sort(names.begin(), names.end());
    return names;
  }
  void expect_colours(int fg, int bg) {
    // Two opposite corners and a cell near the middle stand for the whole screen.
    for (auto [r, c] : {std::pair{1, 1}, std::pair{12, 40}, std::pair{25, 80}}) {
      EXPECT_EQ(h.cell(r, c).fg, fg) << r << "," << c;
      EXPECT_EQ(h.cell(r, c).bg, bg) << r << "," << c;
    }
  }

  Headless h;
  SharedRecords state;
};

TEST_F(ContractEntryTest, ContractMenuInWhiteOnBlue) {
  // Starts from other colours, so white on blue can only come from the menu itself.
  h.console().set_colors(7, 0, 0);
  EXPECT_FALSE(run(""));
  test::expect_golden_screen(h, "contract_menu");
  expect_colours(15, 1);
}

TEST_F(ContractEntryTest, ChoicesOutsideTheMenuShowItAgain) {
  // 2.5 must not be cut down to choice 2, and a bare Enter picks nothing; the closing 8 still
  // leaves the menu.
  EXPECT_TRUE(run("0\r9\r-1\r2.5\r\r8\r"));
  EXPECT_TRUE(h.launcher.commands.empty());
  EXPECT_TRUE(files().empty());
}

// A copy of the wording held apart from the program's own table, with the menu number added, so a
// change to either side alone fails the test.
struct EntryTexts {
  int number;
  int prompt_blanks;
  const char* high;
  const char* low;
  int question_blanks;
  int enter_blanks;
  int number_blanks;
};

const EntryTexts kEntryTexts[] = {
    {1, 24, "ENTER CONTRACT HIGH FOR D MARK", "ENTER CONTRACT LOW  FOR D MARK", 25, 30, 25},
    {2, 24, "ENTER CONTRACT HIGH FOR SWISS", "ENTER CONTRACT LOW  FOR SWISS", 25, 30, 25},
    {3, 24, "ENTER CONTRACT HIGH FOR YEN", "ENTER CONTRACT LOW  FOR YEN", 25, 30, 25},
    {4, 23, "ENTER CONTRACT HIGH FOR CANADA", "ENTER CONTRACT LOW  FOR CANADA", 24, 28, 24},
    {5, 23, "ENTER CONTRACT HIGH FOR STERLING", "ENTER CONTRACT LOW  FOR STERLING", 24, 28, 24},
    {6, 24, "ENTER CONTRACT HIGH FOR AUSSIE", "ENTER CONTRACT LOW  FOR AUSSIE", 25, 29, 25},
};

using test::blanks;

TEST_F(ContractEntryTest, EntryScreenOfEachCurrency) {
  for (const EntryTexts& t : kEntryTexts) {
    Headless h2;
    SharedRecords s;
    // The keys end after the low, so the screen stays at the unanswered confirmation question.
    h2.type(std::to_string(t.number) + "\r.685\r.571\r");
    EXPECT_FALSE(h2.run([&] { run_contract_highs_lows(h2.console(), s); }));
    // Index 0 is row 1: want[4] is row 5, below the four blank lines. Rows left empty here must be
    // blank on the screen as well.
    std::vector<std::string> want(25);
    want[4] = blanks(28) + "CONTRACT HIGHS AND LOWS";
    want[7] = blanks(t.prompt_blanks) + t.high + "? .685";
    want[8] = blanks(t.prompt_blanks) + t.low + "? .571";
    want[11] = blanks(t.question_blanks) + "DO YOUR ENTRIES LOOK CORRECT?";
    want[12] = blanks(t.enter_blanks) + "IF SO, PRESS <ENTER>";
    want[13] = blanks(t.number_blanks) + "IF NOT, PRESS <ANY NUMBER 1-9>?";
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(h2.trimmed(r), want[r - 1]) << t.high << ", row " << r;
    EXPECT_EQ(h2.cell(14, 1).bg, 1) << t.high;
  }
}

TEST_F(ContractEntryTest, ConfirmedPairReplacesTheFileAndTheMenuComesBack) {
  h.write_file("CHM.ASC", kOldPair);
  // The last Enter answers the confirmation; an empty answer reads as 0, which accepts the pair.
  // The keys then run out at the menu, hence false.
  EXPECT_FALSE(run("1\r.6850\r.571\r\r"));
  EXPECT_EQ(h.read_file("CHM.ASC"), ".685,.571\r\n");
  test::expect_golden_screen(h, "contract_menu");
  EXPECT_EQ(state.contract.high, .685f);
  EXPECT_EQ(state.contract.low, .571f);
  // A replacement is written beside the old file and renamed over it, so nothing but the contract
  // file may remain.
  EXPECT_EQ(files(), std::vector<std::string>{"CHM.ASC"});
  // 3 is the file number the entry code opens the contract file under.
  EXPECT_FALSE(h.console().is_open(3));
}

TEST_F(ContractEntryTest, AnyNumberAtTheQuestionAsksForTheSameCurrencyAgain) {
  // Any answer other than 0 rejects the pair. 0.5 shows that the answer is not cut to a whole
  // number first, and -1 that the sign does not matter.
  for (const char* answer : {"3", "-1", "0.5"}) {
    Headless h2;
    SharedRecords s;
    h2.write_file("CHS.ASC", kOldPair);
    h2.type(std::string("2\r.685\r.571\r") + answer + "\r");
    EXPECT_FALSE(h2.run([&] { run_contract_highs_lows(h2.console(), s); })) << answer;
    EXPECT_EQ(h2.trimmed(8), blanks(24) + "ENTER CONTRACT HIGH FOR SWISS?") << answer;
    EXPECT_EQ(h2.read_file("CHS.ASC"), kOldPair) << answer;
  }
  // The rejected .685 and .571 never reach the file; only the second pair, confirmed with Enter,
  // is written.
  EXPECT_TRUE(run("2\r.685\r.571\r3\r.7\r.6\r\r8\r"));
  EXPECT_EQ(h.read_file("CHS.ASC"), ".7,.6\r\n");
}

TEST_F(ContractEntryTest, EnterEverywhereWritesZeros) {
  // After choice 5 the three Enters are the high, the low and the confirmation. Empty prompts read
  // as 0 and are written as they stand.
  EXPECT_TRUE(run("5\r\r\r\r8\r"));
  EXPECT_EQ(h.read_file("CHB.ASC"), "0,0\r\n");
}

TEST_F(ContractEntryTest, EachCurrencyWritesItsOwnContractFile) {
  for (const Currency& cur : currencies()) {
    Headless h2;
    SharedRecords s;
    // All the files start with the old pair, so a write to the wrong currency's file shows up as
    // well as a missing one.
    for (const Currency& other : currencies()) h2.write_file(other.contract_file, kOldPair);
    h2.type(std::to_string(cur.number) + "\r1.8988\r1.52\r\r8\r");
    EXPECT_TRUE(h2.run([&] { run_contract_highs_lows(h2.console(), s); }));
    for (const Currency& other : currencies()) {
      EXPECT_EQ(h2.read_file(other.contract_file),
                other.number == cur.number ? "1.8988,1.52\r\n" : kOldPair)
          << cur.name << " wrote " << other.contract_file;
    }
  }
}

TEST_F(ContractEntryTest, DosShellOnWhiteOnBlackThenTheMenuInWhiteOnBlue) {
  // -1 is neither expected colour, so the checks fail if the hook never runs.
  int fg = -1, bg = -1;
  std::string row_during_shell;
  // Looks at the console while the shell runs, because the menu is painted again afterwards. Row
  // 20 normally holds the menu's prompt, so a blank row shows that the screen was cleared first.
  h.launcher.on_run = [&](const std::string&) {
    fg = h.console().fg();
    bg = h.console().bg();
    row_during_shell = h.row(20);
  };
  EXPECT_FALSE(run("7\r"));
  EXPECT_EQ(h.launcher.commands, std::vector<std::string>{""});
  EXPECT_EQ(fg, 15);
  EXPECT_EQ(bg, 0);
  EXPECT_EQ(row_during_shell, std::string(80, ' '));
  test::expect_golden_screen(h, "contract_menu");
  expect_colours(15, 1);
  EXPECT_TRUE(run("8\r"));
}

TEST_F(ContractEntryTest, ShellThatCannotStartShowsAMessage) {
  h.launcher.on_run = [](const std::string&) {
    throw ConsoleError(Failure::InterpreterMissing, "COMMAND.COM");
  };
  EXPECT_FALSE(run("7\r"));
  EXPECT_NE(h.text().find("CANNOT START COMMAND.COM"), std::string::npos) << h.text();
  expect_colours(15, 1);
  // Each run enters the menu afresh, so 7 is typed again to bring back the message, and x is the
  // key that dismisses it.
  EXPECT_FALSE(run("7\rx"));  // a key: the contract menu again
  test::expect_golden_screen(h, "contract_menu");
}

TEST_F(ContractEntryTest, FailedWriteKeepsTheOldPairWhole) {
  h.write_file("CHM.ASC", kOldPair);
  h.type("1\r.685\r.571\r\r");
  bool returned = true;
  {
    // The new line .685,.571 takes 11 bytes with its line end, well over 4. The inner block ends
    // the limit's lifetime before the checks below.
    FileSizeLimit limit(4);  // the new line cannot be written
    returned = h.run([&] { run_contract_highs_lows(h.console(), state); });
  }
  // False because the message is still waiting for a key.
  EXPECT_FALSE(returned);
  EXPECT_NE(h.text().find("CANNOT WRITE CHM.ASC - THE FILE IS UNCHANGED"), std::string::npos)
      << h.text();
  EXPECT_EQ(h.read_file("CHM.ASC"), kOldPair);
  // The unfinished new file must not be left beside the old one.
  EXPECT_EQ(files(), std::vector<std::string>{"CHM.ASC"});
  EXPECT_FALSE(h.console().is_open(3));
}

}  // namespace
}  // namespace qv
