// Tests of the calculator's screens through the headless console: the title
// screens and their colours, the start screen and its keys, the purchase and
// sale screens, the result screen from a table of sessions, the question
// about more calculations, and the end with a message when the arithmetic
// cannot go on.
#include "pnl/pnl_flow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/model/console.h"
#include "console/testing/headless.h"

namespace qv {
namespace {

// Plays scripted keys into run_pnl and compares the 25 by 80 screen it leaves, row by row. A
// script that runs out while the program still waits for a key makes run give false, so
// EXPECT_FALSE on a run marks a session stopped at a question and EXPECT_TRUE one that ended by
// itself. session_keys turns lists of fills into the keys of one calculation. Table tests make a
// new Headless for each case so that nothing carries over, and the title test uses a recording
// terminal, since the title screens are gone by the time run_pnl returns.
const std::string kStartRow5 = "                        Do NOT include any decimal points!!";
const std::string kStartRow6 = "                         Results may be off a few dollars";
const std::string kStartRow9 = "                             <E>xit <H>elp <C>ontinue";
// The prompts end in a blank, which a trimmed row loses while nothing is typed behind it. A prompt
// still waiting for its answer is therefore compared through row().substr and an answered one
// through trimmed.
const std::string kBuyPrompt = "                             Enter price of 'BUYS'? ";
const std::string kSellPrompt = "                             Enter price of 'Sells'? ";
const std::string kContracts = "                             How many contracts? ";

// Keys for one calculation: C, each purchase as price and contracts, Enter
// twice, each sale, Enter twice.
struct Fill {
  // Both are text because they are typed key by key, which lets a case use forms such as "3E37" or
  // "-1".
  const char* price;
  const char* contracts;
};
// Needs at least one purchase and one sale: with no purchases the first Enter would answer the
// first price and lead back to the start screen. One purchase of 1 at 6500 and one sale of 3 at
// 6480 give "C6500\r1\r\r\r6480\r3\r\r\r".
std::string session_keys(const std::vector<Fill>& buys, const std::vector<Fill>& sells) {
  std::string keys = "C";
  for (const auto& b : buys) keys += std::string(b.price) + "\r" + b.contracts + "\r";
  // The first Enter answers the price and the second the contracts, so the side closes with a
  // price of 0 and no contracts added.
  keys += "\r\r";
  for (const auto& s : sells) keys += std::string(s.price) + "\r" + s.contracts + "\r";
  keys += "\r\r";
  return keys;
}

// googletest makes a new fixture for each test, so every test starts with its own console, key
// queue and launcher.
class PnlFlow : public ::testing::Test {
 protected:
  // Runs the calculator on the key script; true when it ended by itself.
  bool run(const std::string& keys) {
    h.type(keys);
    return h.run([&] { run_pnl(h.console()); });
  }
  bool shows_start_screen() const {
    return h.trimmed(5) == kStartRow5 && h.trimmed(6) == kStartRow6 && h.trimmed(9) == kStartRow9;
  }
  // Looks for the text anywhere in row 12, so the tests do not depend on the column where a
  // message starts.
  bool shows_message(const std::string& text) const {
    return h.row(12).find(text) != std::string::npos;
  }
  Headless h;
};

// A terminal that keeps the screen shown at every pause.
class PauseRecorder : public ScriptedTerminal {
 public:
  struct Shot {
    Screen screen;
    int border;
    int ms;
  };
  // Keeps a copy, because the screen passed in belongs to the console and changes with the next
  // drawing.
  void present(const Screen& s, int border) override {
    last_ = s;
    last_border_ = border;
  }
  // Stores the screen last presented, so a title screen counts here when it was presented before
  // its pause, not when it was merely drawn.
  void pause_ms(int ms) override { shots.push_back({last_, last_border_, ms}); }
  std::vector<Shot> shots;

 private:
  Screen last_;
  int last_border_ = 0;
};

// A plain TEST, as the console has to be built on the recording terminal; the Headless lends just
// its printer, launcher and folder.
TEST(PnlTitles, ThreeTitleScreensEachWithAShortPause) {
  Headless h;
  PauseRecorder term;
  Console con(Platform{term, h.printer, h.launcher, h.dir()});
  // The key goes to the recording terminal, the one this console reads. E leaves the start screen,
  // so run_pnl returns and the shots can be examined.
  term.keys = to_keys("E");
  run_pnl(con);

  // ASSERT rather than EXPECT: the lines below index three shots and would read past the end of a
  // shorter list.
  ASSERT_EQ(term.shots.size(), 3u);
  const Screen& first = term.shots[0].screen;
  EXPECT_EQ(first.row_trimmed(8), "                                      QUOVANT");
  EXPECT_EQ(first.row_trimmed(9), "");
  EXPECT_EQ(first.row_trimmed(10), "                           COMMODITIES PURCHASE AND SALE");
  EXPECT_NE(first.row_trimmed(11), "");  // the notice line
  for (int r : {1, 7, 12, 25}) EXPECT_EQ(first.row_trimmed(r), "") << "row " << r;
  EXPECT_EQ(term.shots[1].screen.row_trimmed(11), "                                     Buy Low!!");
  const Screen& third = term.shots[2].screen;
  EXPECT_EQ(third.row_trimmed(11), "                                    Sell High!!");

  // White on blue, then white on red with border 7.
  EXPECT_EQ(first.at(1, 1).fg, 15);
  EXPECT_EQ(first.at(25, 80).bg, 1);
  EXPECT_EQ(term.shots[0].border, 0);
  EXPECT_EQ(term.shots[1].screen.at(11, 38).bg, 1);
  EXPECT_EQ(third.at(11, 38).fg, 15);
  EXPECT_EQ(third.at(11, 38).bg, 4);
  EXPECT_EQ(third.at(25, 80).bg, 4);
  EXPECT_EQ(term.shots[2].border, 7);
  // The pauses are held to a range, above 0 and at most 3 seconds, so their exact length may
  // change without breaking the test.
  for (const auto& shot : term.shots) {
    EXPECT_GT(shot.ms, 0);
    EXPECT_LE(shot.ms, 3000);
  }
}

TEST_F(PnlFlow, StartScreenIsWhiteOnBlueWithItsThreeKeys) {
  // With no keys at all the program passes the title screens and stops at its first wait, the
  // start screen.
  EXPECT_FALSE(run(""));
  EXPECT_TRUE(shows_start_screen());
  for (int r : {1, 4, 7, 8, 10, 25}) EXPECT_EQ(h.trimmed(r), "") << "row " << r;
  EXPECT_EQ(h.cell(9, 30).fg, 15);
  EXPECT_EQ(h.cell(9, 30).bg, 1);
  EXPECT_EQ(h.console().border(), 0);
}

TEST_F(PnlFlow, ExitLeavesTheStartScreenStanding) {
  EXPECT_TRUE(run("e"));
  EXPECT_TRUE(shows_start_screen());
  EXPECT_TRUE(h.launcher.commands.empty());
}

TEST_F(PnlFlow, HelpStartsTheHelpPageByNameThenShowsTheStartScreen) {
  // One key in each case, so both h and H must start the page. The script then runs out at the
  // start screen, which gives false.
  EXPECT_FALSE(run("hH"));
  EXPECT_EQ(h.launcher.commands, (std::vector<std::string>{"qvpnlh.exe", "qvpnlh.exe"}));
  EXPECT_TRUE(shows_start_screen());
}

TEST_F(PnlFlow, MissingHelpPageAndOtherKeysShowTheStartScreenAgain) {
  h.launcher.missing = {"qvpnlh.exe"};
  // X is taken by the wait under the missing page's message, Enter reaches the start screen and is
  // ignored there, and E leaves.
  EXPECT_TRUE(run("HX\rE"));
  EXPECT_TRUE(shows_start_screen());
}

// The interpreter's words for a missing help page stay under the start
// screen's key line until a key; only then is the start screen drawn again.
TEST_F(PnlFlow, AMissingHelpPageIsReadBeforeTheStartScreenComesBack) {
  h.launcher.missing = {"qvpnlh.exe"};
  // The expected three entries follow the three keys: row 10 is blank when H is taken, holds the
  // message when x is taken, and is blank again when E is taken, since the start screen was
  // redrawn in between.
  std::vector<std::string> row10;  // shown as each key after the title screens is taken
  h.terminal.before_key = [&] { row10.push_back(h.terminal.shown.row_trimmed(10)); };
  EXPECT_TRUE(run("HxE"));
  EXPECT_EQ(row10, (std::vector<std::string>{"", "Bad command or file name", ""}));
  EXPECT_TRUE(shows_start_screen());
}

TEST_F(PnlFlow, EnterAtTheFirstPriceGoesBackToTheStartScreen) {
  EXPECT_FALSE(run("C\r"));
  EXPECT_TRUE(shows_start_screen());
  EXPECT_EQ(h.text().find("How many"), std::string::npos);
}

TEST_F(PnlFlow, FirstPurchaseAsksOnRow13AndAsksAgainForZeroContracts) {
  EXPECT_FALSE(run("C6500\r0\r"));
  EXPECT_EQ(h.trimmed(9), kStartRow9);  // the start screen stays above
  // The extra 4 characters take in the typed 6500, so the answer must stand directly behind the
  // prompt.
  EXPECT_EQ(h.row(13).substr(0, kBuyPrompt.size() + 4), kBuyPrompt + "6500");
  EXPECT_EQ(h.row(14).substr(0, kContracts.size() + 1), kContracts + "0");
  // The refused 0 stays on row 14 and the question is repeated one row further down, not written
  // over it.
  EXPECT_EQ(h.row(15).substr(0, kContracts.size()), kContracts);
}

TEST_F(PnlFlow, FurtherPurchasesAskOnRows6And7UnderTheEnterTwiceLine) {
  // The script stops after the second price, which leaves row 7 waiting for its contracts.
  EXPECT_FALSE(run("C6500\r2\r6520\r"));
  EXPECT_EQ(h.trimmed(3), "                          Press <ENTER> Twice When Done");
  EXPECT_EQ(h.trimmed(6), kBuyPrompt + "6520");
  EXPECT_EQ(h.row(7).substr(0, kContracts.size()), kContracts);
  for (int r : {1, 2, 4, 5, 8}) EXPECT_EQ(h.trimmed(r), "") << "row " << r;
}

TEST_F(PnlFlow, FirstSaleIsRequiredAndNeedsContracts) {
  // Enter twice ends the buys; a sale price of 0 shows the sale screen again.
  EXPECT_FALSE(run("C6500\r2\r\r\r\r6550\r0\r"));
  EXPECT_EQ(h.trimmed(3), "                        Do NOT Include any Decimal Points!!");
  EXPECT_EQ(h.trimmed(6), kSellPrompt + "6550");
  EXPECT_EQ(h.trimmed(7), kContracts + "0");
  EXPECT_EQ(h.row(8).substr(0, kContracts.size()), kContracts);
}

TEST_F(PnlFlow, FurtherSalesAskUnderTheEnterTwiceLine) {
  EXPECT_FALSE(run("C6500\r2\r\r\r6550\r3\r"));
  EXPECT_EQ(h.trimmed(3), "                          Press <ENTER> Twice When Done");
  EXPECT_EQ(h.row(6).substr(0, kSellPrompt.size()), kSellPrompt);
}

// One session and the rows it must leave, compared without trailing blanks. keys is a std::string
// since session_keys builds it; the rows are literals.
struct ResultCase {
  const char* name;
  std::string keys;
  const char* longs;     // row 6
  const char* buys;      // row 7
  const char* shorts;    // row 8
  const char* sells;     // row 9
  const char* position;  // row 11
  const char* p_and_s;   // row 14
};

TEST_F(PnlFlow, ResultScreenShowsEachSessionThroughItsMasks) {
  // The figures can be checked by hand. In the worked example the buys come to 2 x 6500 + 1 x 6520
  // = 19520, an average of 6506.67, and the sells to 19650; the difference of 130 at 12.5 a point
  // gives 1625.0. With uneven sides just the matched contracts count: 3 bought at 6500 and 1 sold
  // at 6480 give 1 x -20 x 12.5 = -250.0, and 2 stay open. A figure too wide for its mask is
  // printed whole behind a %.
  static const ResultCase cases[] = {
      {"worked example", session_keys({{"6500", "2"}, {"6520", "1"}}, {{"6550", "3"}}),
       "       Longs  Average---------->   6506.67", "       Number of Buys----------> 3",
       "       Shorts Average---------->   6550.00", "       Number of Sells---------> 3",
       "       Position----------------> Flat", "       P and S --------------->$   1625.0"},
      {"long 2", session_keys({{"6500", "3"}}, {{"6480", "1"}}),
       "       Longs  Average---------->   6500.00", "       Number of Buys----------> 3",
       "       Shorts Average---------->   6480.00", "       Number of Sells---------> 1",
       "       Long Position-----------> 2", "       P and S --------------->$   -250.0"},
      {"short 2", session_keys({{"6500", "1"}}, {{"6480", "3"}}),
       "       Longs  Average---------->   6500.00", "       Number of Buys----------> 1",
       "       Shorts Average---------->   6480.00", "       Number of Sells---------> 3",
       "       Short Position----------> -2", "       P and S --------------->$   -250.0"},
      {"one purchase and one sale", session_keys({{"6543", "1"}}, {{"6551", "1"}}),
       "       Longs  Average---------->   6543.00", "       Number of Buys----------> 1",
       "       Shorts Average---------->   6551.00", "       Number of Sells---------> 1",
       "       Position----------------> Flat", "       P and S --------------->$    100.0"},
      {"a first price of 0, then a calculation",
       "C\r" + session_keys({{"6500", "1"}}, {{"6480", "3"}}),
       "       Longs  Average---------->   6500.00", "       Number of Buys----------> 1",
       "       Shorts Average---------->   6480.00", "       Number of Sells---------> 3",
       "       Short Position----------> -2", "       P and S --------------->$   -250.0"},
      // A price of 0 with contracts ends the buys, and the contracts count.
      {"closing price 0 with contracts", "C6500\r2\r0\r1\r6550\r3\r\r\r",
       "       Longs  Average---------->   4333.33", "       Number of Buys----------> 3",
       "       Shorts Average---------->   6550.00", "       Number of Sells---------> 3",
       "       Position----------------> Flat", "       P and S --------------->$  83125.0"},
      // Single precision shows here: carried in double the result is -728.8.
      {"short 9 over two sales", session_keys({{"6482", "1"}}, {{"6418", "7"}, {"6437", "3"}}),
       "       Longs  Average---------->   6482.00", "       Number of Buys----------> 1",
       "       Shorts Average---------->   6423.70", "       Number of Sells---------> 10",
       "       Short Position----------> -9", "       P and S --------------->$   -728.7"},
      {"figures too wide for the masks", session_keys({{"10000000", "1"}}, {{"20000000", "1"}}),
       "       Longs  Average---------->%10000000.00", "       Number of Buys----------> 1",
       "       Shorts Average---------->%20000000.00", "       Number of Sells---------> 1",
       "       Position----------------> Flat", "       P and S --------------->$%125000000.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Headless fresh;
    fresh.type(c.keys);
    // False is the wanted answer: each session must stop at the question about more calculations,
    // with the result still on the screen.
    EXPECT_FALSE(fresh.run([&] { run_pnl(fresh.console()); }));  // waits at the question
    EXPECT_EQ(fresh.trimmed(3), "                                    QUOVANT");
    EXPECT_EQ(fresh.trimmed(6), c.longs);
    EXPECT_EQ(fresh.trimmed(7), c.buys);
    EXPECT_EQ(fresh.trimmed(8), c.shorts);
    EXPECT_EQ(fresh.trimmed(9), c.sells);
    EXPECT_EQ(fresh.trimmed(11), c.position);
    EXPECT_EQ(fresh.trimmed(14), c.p_and_s);
    for (int r : {1, 2, 4, 5, 10, 12, 13, 15, 16, 19}) {
      EXPECT_EQ(fresh.trimmed(r), "") << "row " << r;
    }
    EXPECT_EQ(fresh.trimmed(17), "                       Would you like to do more calculations?");
    const std::string question = "                        If so, press <Y>   If not, press <N> ";
    // One character beyond the question is compared as well, so nothing may be echoed behind it
    // before a key is pressed.
    EXPECT_EQ(fresh.row(18).substr(0, question.size() + 1), question + " ");
  }
}

TEST_F(PnlFlow, YesStartsAFreshCalculation) {
  const std::string first = session_keys({{"6500", "2"}, {"6520", "1"}}, {{"6550", "3"}});
  const std::string second = session_keys({{"6500", "3"}}, {{"6480", "1"}});
  // Totals carried over from the first calculation would show here: six buys averaging 39020 / 6 =
  // 6503.33 in place of three at 6500.00.
  EXPECT_FALSE(run(first + "y" + second));
  EXPECT_EQ(h.trimmed(6), "       Longs  Average---------->   6500.00");
  EXPECT_EQ(h.trimmed(7), "       Number of Buys----------> 3");
  EXPECT_EQ(h.trimmed(11), "       Long Position-----------> 2");
  EXPECT_EQ(h.trimmed(14), "       P and S --------------->$   -250.0");
}

TEST_F(PnlFlow, YesShowsTheStartScreenAgain) {
  EXPECT_FALSE(run(session_keys({{"6500", "1"}}, {{"6550", "1"}}) + "Y"));
  EXPECT_TRUE(shows_start_screen());
}

TEST_F(PnlFlow, NoEndsOnAClearedWhiteOnBlackScreen) {
  EXPECT_TRUE(run(session_keys({{"6500", "1"}}, {{"6550", "1"}}) + "n"));
  // text() ends each of the 25 rows with a line feed, so 25 line feeds and nothing else mean an
  // empty screen.
  EXPECT_EQ(h.text(), std::string(25, '\n'));
  EXPECT_EQ(h.cell(1, 1).fg, 15);
  EXPECT_EQ(h.cell(1, 1).bg, 0);
  EXPECT_EQ(h.cell(25, 80).bg, 0);
  EXPECT_EQ(h.console().border(), 0);
}

TEST_F(PnlFlow, AnyOtherKeyEndsWithTheResultStanding) {
  // Enter is neither Y nor N: the program ends, yet the result and its blue background stay,
  // unlike after N.
  EXPECT_TRUE(run(session_keys({{"6500", "1"}}, {{"6550", "1"}}) + "\r"));
  EXPECT_EQ(h.trimmed(14), "       P and S --------------->$    625.0");
  EXPECT_EQ(h.cell(14, 1).bg, 1);
}

struct FailureCase {
  const char* name;
  std::string keys;
  const char* message;
};

TEST_F(PnlFlow, ArithmeticThatCannotGoOnEndsTheProgramWithItsReason) {
  // The scripts for the cancelled sides stop right after the contracts that bring the sum to 0, so
  // the failure must come with that entry and not when the side is closed. A float holds up to
  // about 3.4E38: 2 x 3E38 exceeds it in one purchase, 3E38 + 3E38 in the total. In the last case
  // each side comes to 3E38 in size and still fits, but the difference between them does not.
  static const FailureCase cases[] = {
      {"buys add up to 0", "C6500\r1\r6500\r-1\r",
       "THE BUYS ADD UP TO 0 CONTRACTS - CANNOT AVERAGE"},
      {"sells add up to 0", "C6500\r1\r\r\r6550\r2\r6550\r-2\r",
       "THE SELLS ADD UP TO 0 CONTRACTS - CANNOT AVERAGE"},
      {"a purchase too large", "C3E38\r2\r", "RESULT TOO LARGE"},
      {"a total too large", "C3E38\r1\r3E38\r1\r", "RESULT TOO LARGE"},
      {"a result too large", session_keys({{"-3E37", "10"}}, {{"3E37", "10"}}), "RESULT TOO LARGE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Headless fresh;
    fresh.type(c.keys);
    EXPECT_FALSE(fresh.run([&] { run_pnl(fresh.console()); }));  // the message waits for a key
    EXPECT_NE(fresh.row(12).find(c.message), std::string::npos) << fresh.text();
    // The message must stand on a screen cleared of the questions that led to it.
    EXPECT_EQ(fresh.text().find("Enter price"), std::string::npos);
    EXPECT_EQ(fresh.text().find("P and S"), std::string::npos);  // no half result
  }
}

TEST_F(PnlFlow, AKeyAfterTheMessageEndsTheProgram) {
  EXPECT_TRUE(run("C6500\r1\r6500\r-1\rK"));
  EXPECT_TRUE(shows_message("THE BUYS ADD UP TO 0 CONTRACTS - CANNOT AVERAGE"));
  // The key after the message is used up by that wait, so an empty queue shows that K was taken
  // and the end did not come before it.
  EXPECT_TRUE(h.terminal.keys.empty());
}

TEST_F(PnlFlow, ConsoleFailureAfterTheTitlesEndsTheProgramWithItsReason) {
  // The throw happens inside the launcher when H starts the help page, so it reaches run_pnl
  // through the console. K then answers the wait under the message.
  h.launcher.on_run = [](const std::string&) {
    throw ConsoleError(Failure::InterpreterMissing, "/bin/sh");
  };
  EXPECT_TRUE(run("HK"));
  EXPECT_TRUE(shows_message("CANNOT START /bin/sh"));
}

}  // namespace
}  // namespace qv
