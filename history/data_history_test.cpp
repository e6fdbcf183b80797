// The data history through the headless console: the menu row by row and
// its dispatch, the question screen, the framed and unframed single-quotes
// screens, the listing key by key, the latest day, both printouts with the
// screens' scaling, empty files, and the failures that lead back to the menu.
#include "history/data_history.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/model/cp437.h"
#include "console/testing/golden.h"
#include "console/testing/headless.h"
#include "console/testing/test_support.h"
#include "history/history_test_support.h"

namespace qv {
namespace {

using test::FramedScreen;

using test::line_of;
using test::plain_row;
using Pieces = test::Texts;

// The fields of a printed day, told apart by the blanks between them.
std::size_t fields_of(const std::string& line) {
  std::istringstream in(line);
  std::size_t n = 0;
  for (std::string field; in >> field;) ++n;
  return n;
}

FramedScreen with(FramedScreen s, int row, const Pieces& pieces) {
  for (const auto& [col, text] : pieces) s.put(row, col, text);
  return s;
}

const char* const kDmark =
    "910612,65.43,65.81,65.22,65.7,150000,67890\r\n"
    "910613,.6544,.6581,.6522,.657,24561,67900\r\n"
    "910614,2,2.0001,.659,.663,100000,68000\r\n";

class DataHistory : public ::testing::Test {
 protected:
  // A fresh run of the data history over `files` with the whole key script.
  bool run(std::string_view keys) {
    h = std::make_unique<Headless>(keys);
    for (const auto& [name, bytes] : files) {
      if (bytes) h->write_file(name, bytes);  // nullptr: no such file
    }
    h->printer.ready = printer_ready;
    h->launcher.on_run = [this](const std::string&) {
      shell_colours.emplace_back(h->console().fg(), h->console().bg());
      rows_at_command.push_back(test::screen_lines(*h)[3]);
    };
    state = SharedRecords{};
    state.current = current_before;
    return h->run([&] { run_data_history(h->console(), state, choice); });
  }

  std::map<std::string, const char*> files{{"DM.ASC", kDmark}, {"CHM.ASC", ".685,.571\r\n"}};
  bool printer_ready = true;
  DailyRecord current_before;
  std::unique_ptr<Headless> h;
  SharedRecords state;
  float choice = 0;
  std::vector<std::pair<int, int>> shell_colours;
  std::vector<std::string> rows_at_command;
};

TEST_F(DataHistory, MenuRowByRowInWhiteOnBlue) {
  EXPECT_FALSE(run(""));
  test::expect_golden_screen(*h, "data_history_menu");
  EXPECT_EQ(h->cell(9, 20).fg, 15);
  EXPECT_EQ(h->cell(9, 20).bg, 1);
  EXPECT_EQ(h->console().border(), 0);
  EXPECT_EQ(h->console().screen().row(), 22);
  EXPECT_EQ(h->console().screen().col(), 59);
}

// The choices in the order they are tested, with what each leads to.
TEST_F(DataHistory, DispatchesEachChoice) {
  struct Case {
    const char* typed;
    int row;           // a row of the screen the choice leads to
    const char* text;  // on that row; nullptr: the menu again
    std::vector<std::string> commands;
  };
  const Case kCases[] = {
      {"0\r", 0, nullptr, {}},
      {"8\r", 0, nullptr, {""}},
      {"9\r", 0, nullptr, {"hist.exe"}},
      {"11\r", 0, nullptr, {}},
      {"10.5\r", 0, nullptr, {}},
      {"7\r", 4, "IMM LATEST ENTRIES", {}},
      {"1\r", 11, "PRESS <D> TO SEE LATEST ENTRY", {}},
      {"6\r", 11, "PRESS <D> TO SEE LATEST ENTRY", {}},
      {"-1\r", 11, "PRESS <D> TO SEE LATEST ENTRY", {}},
      {"2.5\r", 11, "PRESS <D> TO SEE LATEST ENTRY", {}},
      {"9.5\r", 11, "PRESS <D> TO SEE LATEST ENTRY", {}},
  };
  const std::string menu_row = test::golden_lines("data_history_menu")[3];
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    shell_colours.clear();
    rows_at_command.clear();
    EXPECT_FALSE(run(c.typed));
    EXPECT_EQ(h->launcher.commands, c.commands);
    if (c.text) {
      EXPECT_NE(h->row(c.row).find(c.text), std::string::npos) << h->row(c.row);
    } else {
      test::expect_golden_screen(*h, "data_history_menu");  // the menu again, in white on blue
      EXPECT_EQ(h->cell(4, 35).bg, 1);
    }
    if (c.commands == std::vector<std::string>{""}) {
      EXPECT_EQ(shell_colours[0], std::make_pair(15, 0));  // the shell in white on black
    } else if (!c.commands.empty()) {
      EXPECT_EQ(rows_at_command[0], menu_row);  // the help program runs over the menu
    }
  }
  EXPECT_TRUE(run("10\r"));
}

TEST_F(DataHistory, QuestionScreenThenSingleQuotesPrompt) {
  EXPECT_FALSE(run("1\r"));
  test::expect_golden_screen(*h, "data_history_question");
  EXPECT_EQ(h->console().screen().col(), 67);  // the key is read without a newline

  EXPECT_FALSE(run("1\rN"));
  test::expect_golden_screen(*h, "data_history_single_quotes_prompt");

  EXPECT_FALSE(run("1\ry"));  // to the correction menu
  EXPECT_EQ(h->row(8).substr(21, 36), "D MARK.......................... 1.)");
}

// A choice that is no currency passes the question screens and comes back
// to the menu with nothing opened.
TEST_F(DataHistory, AFractionalChoiceReturnsToTheMenuAfterTheKey) {
  EXPECT_FALSE(run("2.5\rNK"));
  test::expect_golden_screen(*h, "data_history_menu");
  EXPECT_FALSE(h->console().is_open(1));
}

TEST_F(DataHistory, ListingOneDayPerKeyThenThePrintoutQuestion) {
  std::string keys = "1\rNK";
  for (int shown = 0; shown < 3; ++shown, keys += "K") {
    SCOPED_TRACE(shown);
    EXPECT_FALSE(run(keys));
    test::expect_golden_screen(*h, "data_history_listing_" + std::to_string(shown));
    EXPECT_TRUE(h->open_when_keys_ran_out(1));
    EXPECT_FALSE(h->console().is_open(1));  // closed as the flow is left
  }
  EXPECT_FALSE(run(keys));
  test::expect_golden_screen(*h, "data_history_listing_printout_question");
  EXPECT_FALSE(h->console().is_open(1));           // the daily file is closed after its last day
  EXPECT_EQ(state.current.high, 2.0001f * 0.01f);  // the last day, as the listing shows it
  EXPECT_EQ(state.contract.high, .685f);

  EXPECT_FALSE(run(keys + "X"));  // another key asks again
  test::expect_golden_screen(*h, "data_history_listing_printout_question");
  EXPECT_FALSE(run(keys + "M"));
  test::expect_golden_screen(*h, "data_history_menu");
  EXPECT_TRUE(h->printer.lines.empty());
  EXPECT_EQ(h->read_file("DM.ASC"), kDmark);
}

// Paper shows what the screen shows: a price stored as .6544 prints as
// .6544, one typed in points (65.43) as .6543, a volume over 100000 in tens.
TEST_F(DataHistory, HistoryPrintoutWithTheScreensScaling) {
  EXPECT_FALSE(run("1\rNKKKKP"));
  const std::vector<std::string> expected = test::dmark_history_printout({
      line_of({{2, "910612"},
               {15, "0.6543"},
               {23, "0.6581"},
               {31, "0.6522"},
               {39, "0.6570"},
               {46, "15000"},
               {52, "67890"}}),
      line_of({{2, "910613"},
               {15, "0.6544"},
               {23, "0.6581"},
               {31, "0.6522"},
               {39, "0.6570"},
               {46, "24561"},
               {52, "67900"}}),
      line_of({{2, "910614"},
               {15, "2.0000"},
               {23, "0.0200"},
               {31, "0.6590"},
               {39, "0.6630"},
               {46, "100000"},
               {53, "68000"}}),
  });
  EXPECT_EQ(h->printer.lines, expected);
  for (std::size_t i = 7; i < 10; ++i) EXPECT_EQ(fields_of(h->printer.lines[i]), 7u) << i;
  EXPECT_EQ(h->printer.printouts, 1);
  EXPECT_EQ(h->row(13), plain_row({{30, "PRESS.......<ANY KEY>"}}));
  for (int r = 1; r <= 25; ++r) {
    if (r != 13) {
      EXPECT_EQ(h->trimmed(r), "") << "row " << r;
    }
  }
  EXPECT_FALSE(h->console().is_open(1));
  EXPECT_FALSE(h->console().is_open(3));
  EXPECT_FALSE(run("1\rNKKKKPK"));
  test::expect_golden_screen(*h, "data_history_menu");
}

TEST_F(DataHistory, CanadaAndAussieVolumesInTensOnceMore) {
  files["CD.ASC"] =
      "910612,81.23,.815,.81,.814,150000,40000\r\n910613,.8123,.815,.81,.814,50000,40000\r\n";
  files["CHC.ASC"] = ".85,.75\r\n";
  EXPECT_FALSE(run("4\rNK"));
  EXPECT_EQ(h->row(10), with(FramedScreen(), 10,
                             {{10, "910612"},
                              {22, "0.8123"},
                              {30, "0.8150"},
                              {38, "0.8100"},
                              {46, "0.8140"},
                              {57, "1500"},
                              {68, "40000"}})
                            .row(10));
  EXPECT_FALSE(run("4\rNKKKP"));
  ASSERT_EQ(h->printer.lines.size(), 11u);
  EXPECT_EQ(h->printer.lines[1], "CANADA ");
  EXPECT_EQ(h->printer.lines[7].substr(44, 6), "  1500");
  EXPECT_EQ(h->printer.lines[8].substr(44, 6), "  5000");
}

// "D" for SWISS, YEN, CANADA and AUSSIE: the screen without a frame, the
// long heading at the top left; D MARK and STERLING always framed. Any other
// answer: the framed screen for all six, the first day on it (CANADA's and
// AUSSIE's volume in tens once more).
TEST_F(DataHistory, SingleQuotesFramedAndUnframed) {
  const char* day = "910612,75.77,.7601,.755,.7588,150000,123456\r\n";
  struct Case {
    const char* choice;
    const char* daily;
    const char* contract;
  };
  const Case kCases[] = {
      {"1", "DM.ASC", "CHM.ASC"}, {"2", "SF.ASC", "CHS.ASC"}, {"3", "JY.ASC", "CHY.ASC"},
      {"4", "CD.ASC", "CHC.ASC"}, {"5", "BP.ASC", "CHB.ASC"}, {"6", "AD.ASC", "CHA.ASC"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.choice);
    files = {{c.daily, day}, {c.contract, ".7801,.7\r\n"}};
    EXPECT_FALSE(run(std::string(c.choice) + "\rdK"));
    EXPECT_TRUE(h->open_when_keys_ran_out(1));
    EXPECT_FALSE(h->console().is_open(1));  // closed as the flow is left
    test::expect_golden_screen(*h, std::string("data_history_latest_") + c.choice);

    EXPECT_FALSE(run(std::string(c.choice) + "\rNK"));
    test::expect_golden_screen(*h, std::string("data_history_first_day_") + c.choice);
  }
}

TEST_F(DataHistory, LatestEntryPrintout) {
  EXPECT_FALSE(run("1\rDKXP"));
  const std::vector<std::string> expected = {
      "CONTRACT HIGH .685 ",
      "CONTRACT LOW .571 ",
      "",
      "  DATE         OPEN    HIGH    LOW     SETTLE  VOL  OP.INT.",
      line_of({{2, "910614"},
               {15, "2.0000"},
               {23, "0.0200"},
               {31, "0.6590"},
               {40, "0.6630"},
               {47, "100000"},
               {54, "68000"}}),
      "",
      test::kHistoryBanner,
  };
  EXPECT_EQ(h->printer.lines, expected);
  EXPECT_EQ(fields_of(h->printer.lines[4]), 7u);
  EXPECT_EQ(h->row(12), plain_row({{30, "PRESS.......<ANY KEY>"}}));
  EXPECT_FALSE(h->console().is_open(1));
  EXPECT_FALSE(h->console().is_open(3));
  EXPECT_FALSE(run("1\rDKXPK"));
  test::expect_golden_screen(*h, "data_history_menu");
}

TEST_F(DataHistory, LatestEntryMThenTheMenuWithNoFileOpen) {
  EXPECT_FALSE(run("1\rDKM"));
  test::expect_golden_screen(*h, "data_history_menu");
  EXPECT_FALSE(h->console().is_open(1));
  EXPECT_TRUE(h->printer.lines.empty());
}

// An empty daily file: the listing shows no heading and no day and goes
// straight to the printout question; the latest day is an empty line, not
// what another file left in the current record.
TEST_F(DataHistory, AnEmptyDailyFile) {
  files["DM.ASC"] = "";
  current_before = DailyRecord{250101, .7577f, .7601f, .755f, .7588f, 1000, 2000};
  EXPECT_FALSE(run("1\rNK"));
  test::expect_golden_screen(*h, "data_history_empty_file");
  EXPECT_FALSE(run("1\rNKP"));
  EXPECT_EQ(h->printer.lines, test::dmark_history_printout({}));

  EXPECT_FALSE(run("1\rDK"));
  EXPECT_EQ(h->row(9), FramedScreen().row(9));
  EXPECT_EQ(state.current.date, 250101.0f);
  EXPECT_FALSE(run("1\rDKP"));
  ASSERT_EQ(h->printer.lines.size(), 7u);
  EXPECT_EQ(h->printer.lines[4], "");
}

// A file that cannot be read, or a printer that is not ready: a message
// naming it, a key, the data history menu, no file left open.
TEST_F(DataHistory, FailuresLeadBackToTheMenu) {
  struct Case {
    const char* what;
    const char* daily;     // nullptr: missing
    const char* contract;  // nullptr: missing
    bool printer_ready;
    const char* keys;
    const char* message;
  };
  const Case kCases[] = {
      {"no daily file", nullptr, ".685,.571\r\n", true, "1\rNK", "CANNOT OPEN DM.ASC"},
      {"no contract file", kDmark, nullptr, true, "1\rNK", "CANNOT OPEN CHM.ASC"},
      {"a contract file without a record", kDmark, "", true, "1\rDK", "NO MORE RECORDS IN CHM.ASC"},
      {"a day that is not a number",
       "910612,.6544,.6581,.6522,.657,1,2\r\n910613,.65,x,.6,.6,1,2\r\n", ".685,.571\r\n", true,
       "1\rNKK", "BAD VALUE IN DM.ASC"},
      {"a bad value under the latest day", "910612,.6544,abc,.6522,.657,1,2\r\n", ".685,.571\r\n",
       true, "1\rDK", "BAD VALUE IN DM.ASC"},
      {"the printer at the history", kDmark, ".685,.571\r\n", false, "1\rNKKKKP",
       "PRINTER NOT READY"},
      {"the printer at the latest day", kDmark, ".685,.571\r\n", false, "1\rDKP",
       "PRINTER NOT READY"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    files = {{"DM.ASC", c.daily}, {"CHM.ASC", c.contract}};
    printer_ready = c.printer_ready;
    EXPECT_FALSE(run(c.keys));
    EXPECT_NE(h->row(12).find(c.message), std::string::npos) << h->row(12);
    EXPECT_NE(h->row(14).find("PRESS ANY KEY"), std::string::npos);
    EXPECT_FALSE(h->console().is_open(1));
    EXPECT_FALSE(h->console().is_open(3));
    if (c.daily) {
      EXPECT_EQ(h->read_file("DM.ASC"), c.daily);
    }
    EXPECT_FALSE(run(std::string(c.keys) + "K"));
    test::expect_golden_screen(*h, "data_history_menu");
  }
}

}  // namespace
}  // namespace qv
