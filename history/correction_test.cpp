// The data correction through the headless console: the menu and its
// dispatch, the main and STERLING forms row by row, a run with a corrected
// field and a day asked again, the rebuilt daily file byte for byte (fields
// left alone exactly as stored), an empty daily file, the printout offered
// afterwards, and failures that leave the daily file as it was.
#include "history/correction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "console/kit/screen_kit.h"
#include "console/model/cp437.h"
#include "console/records/file_size_limit.h"
#include "console/testing/golden.h"
#include "console/testing/headless.h"
#include "console/testing/test_support.h"
#include "history/data_history.h"
#include "history/history_test_support.h"

namespace qv {
namespace {

using test::FramedScreen;

const char* const kDmark =
    "910612,65.43,65.81,65.22,65.7,150000,67890\r\n"
    "910613,.6544,.6581,.6522,.657,24561,67900\n"  // LF alone, as edited by hand
    "910614,.6601,.6650,.6590,.6630,30000,68000\r\n";

const std::string kEnterAll(8, '\r');  // seven fields kept, then confirmed

const char* const kMainPrompts[] = {
    "ENTER CORRECTED 'DATE' OR <ENTER> IF 'OK'? ", "ENTER CORRECTED 'OPEN' OR <ENTER> IF 'OK'? ",
    "ENTER CORRECTED 'HIGH' OR <ENTER> IF 'OK'? ", "ENTER CORRECTED 'LOW'  OR <ENTER> IF 'OK'? ",
    "ENTER CORRECTED 'CLOSE'OR <ENTER> IF 'OK'? ", "ENTER CORRECTED 'VOL.' OR <ENTER> IF 'OK'? ",
    "ENTER CORRECTED 'O/I ' OR <ENTER> IF 'OK'? ",
};
const std::string kMainColumns =
    "      DATE                OPEN   HIGH   LOW   SETTLE     VOL.     OP.INT.";
const std::string kConfirm = "IF SO-PRESS....<ENTER>  IF NOT PRESS....<ANY NUMBER>? ";

// Row 10 of the main form: date, prices through ".####", then the counts.
std::string main_day(const char* date, const char* open, const char* high, const char* low,
                     const char* close, const char* volume, const char* oi) {
  std::string row = FramedScreen().row(10);
  auto put = [&](int col, std::string_view text) { row.replace(col - 1, text.size(), text); };
  put(7, date);
  put(27, open);
  put(34, high);
  put(41, low);
  put(48, close);
  put(63 - static_cast<int>(std::string_view(volume).size()), volume);
  put(74 - static_cast<int>(std::string_view(oi).size()), oi);
  return row;
}

class Correction : public ::testing::Test {
 protected:
  // A fresh correction over `files` with the whole key script; the end it
  // reached, if it ended.
  std::optional<CorrectionEnd> run(std::string_view keys) {
    start(keys);
    std::optional<CorrectionEnd> end;
    h->run([&] { end = run_correction(h->console(), state); });
    return end;
  }
  // The same from the data history menu, to see what follows a run.
  bool run_from_history(std::string_view keys) {
    start(keys);
    float choice = 0;
    return h->run([&] { run_data_history(h->console(), state, choice); });
  }
  void start(std::string_view keys) {
    h = std::make_unique<Headless>(keys);
    for (const auto& [name, bytes] : files) {
      if (bytes) h->write_file(name, bytes);
    }
    h->launcher.on_run = [this](const std::string&) {
      shell_colours.emplace_back(h->console().fg(), h->console().bg());
    };
    use_colors(h->console(), kScreenColors);
    state = SharedRecords{};
  }

  std::map<std::string, const char*> files{{"DM.ASC", kDmark}, {"CHM.ASC", ".685,.571\r\n"}};
  std::unique_ptr<Headless> h;
  SharedRecords state;
  std::vector<std::pair<int, int>> shell_colours;
};

TEST_F(Correction, MenuRowByRow) {
  EXPECT_FALSE(run(""));
  test::expect_golden_screen(*h, "correction_menu");
  EXPECT_EQ(h->cell(8, 22).bg, 1);
}

TEST_F(Correction, MenuDispatch) {
  EXPECT_EQ(run("7\r"), CorrectionEnd::HistoryMenu);
  EXPECT_EQ(run("8\r"), CorrectionEnd::MainMenu);
  for (const char* again : {"0\r", "9\r"}) {
    SCOPED_TRACE(again);
    shell_colours.clear();
    EXPECT_FALSE(run(again));
    test::expect_golden_screen(*h, "correction_menu");
  }
  EXPECT_EQ(h->launcher.commands, std::vector<std::string>{""});
  EXPECT_EQ(shell_colours, (std::vector<std::pair<int, int>>{{15, 1}}));  // colours unchanged

  // Each currency's run under its heading; any other number runs D MARK
  // without one.
  struct Case {
    const char* typed;
    const char* daily;
    const char* heading;
  };
  const Case kCases[] = {
      {"1\r", "DM.ASC", "D MARK"}, {"2\r", "SF.ASC", "SWISS"},   {"3\r", "JY.ASC", "YEN"},
      {"4\r", "CD.ASC", "CANADA"}, {"6\r", "AD.ASC", "AUSSIE"},  {"12\r", "DM.ASC", nullptr},
      {"-1\r", "DM.ASC", nullptr}, {"2.5\r", "DM.ASC", nullptr}, {"10\r", "DM.ASC", nullptr},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    files = {{c.daily, "910612,.6544,.6581,.6522,.657,24561,67890\r\n"}};
    EXPECT_FALSE(run(c.typed));
    test::expect_golden_screen(*h, c.heading ? std::string("correction_form_") + c.typed[0]
                                             : "correction_form_without_heading");
  }
}

// Three days: the first confirmed as it stands (a price typed in points and
// a volume over 100000 come back exactly as stored), the second with its
// HIGH corrected, the third asked again after a correction and then
// confirmed. The daily file is rebuilt from the temporary file.
TEST_F(Correction, ARunWritesBackEveryFieldLeftAloneAsStored) {
  const std::string first = "1\r" + kEnterAll;
  EXPECT_FALSE(run(first));
  test::expect_golden_screen(*h, "correction_form_second_day");
  const std::string second = first + "\r\r.6612\r\r\r\r\r\r";
  const std::string third = second + "\r\r\r\r\r31000\r\r1\r";
  EXPECT_FALSE(run(third));
  // Asked again: the columns, the day as it now stands, the prompts; no
  // frame, no heading.
  std::vector<std::string> want(25, test::blanks(80));
  want[8].replace(1, kMainColumns.size(), kMainColumns);
  want[9] = main_day("910614", ".6601", ".6650", ".6590", ".6630", "31000", "68000");
  want[9].front() = want[9].back() = ' ';
  want[11].replace(12, std::string(kMainPrompts[0]).size(), kMainPrompts[0]);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(h->row(r), want[r - 1]) << "row " << r;
  EXPECT_EQ(h->read_file("DM.ASC"), kDmark);  // untouched during the walk
  // A run stopped here leaves the two days confirmed so far in the
  // temporary file.
  EXPECT_EQ(h->read_file("DM2.ASC"),
            "910612,65.43,65.81,65.22,65.7,150000,67890\r\n"
            "910613,.6544,.6612,.6522,.657,24561,67900\r\n");
  EXPECT_TRUE(h->open_when_keys_ran_out(1));
  EXPECT_TRUE(h->open_when_keys_ran_out(2));
  // Left there, the flow closes both: the days stay, the daily file untouched.
  EXPECT_FALSE(h->console().is_open(1));
  EXPECT_FALSE(h->console().is_open(2));
  EXPECT_EQ(h->read_file("DM.ASC"), kDmark);

  EXPECT_EQ(run(third + kEnterAll), CorrectionEnd::Completed);
  const char* rebuilt =
      "910612,65.43,65.81,65.22,65.7,150000,67890\r\n"
      "910613,.6544,.6612,.6522,.657,24561,67900\r\n"
      "910614,.6601,.665,.659,.663,31000,68000\r\n";
  EXPECT_EQ(h->read_file("DM.ASC"), rebuilt);
  EXPECT_EQ(h->read_file("DM2.ASC"), rebuilt);  // the run's temporary file stays
  EXPECT_FALSE(h->console().is_open(1));
  EXPECT_FALSE(h->console().is_open(2));
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(h->trimmed(r), "") << "row " << r;
}

// A typed correction is stored as typed, whatever its size; 0 keeps the
// field.
TEST_F(Correction, TypedCorrectionsAreStoredAsTyped) {
  files = {{"AD.ASC", "910612,.7433,.746,.7421,.7455,8000,31000\r\n"}};
  EXPECT_EQ(run("6\r910615\r74.5\r0\r\r\r250000\r\r\r"), CorrectionEnd::Completed);
  EXPECT_EQ(h->read_file("AD.ASC"), "910615,74.5,.746,.7421,.7455,250000,31000\r\n");
  EXPECT_EQ(h->read_file("AD2.ASC"), "910615,74.5,.746,.7421,.7455,250000,31000\r\n");
}

TEST_F(Correction, EachCurrencysTemporaryFile) {
  struct Case {
    const char* typed;
    const char* daily;
    const char* temp;
  };
  const Case kCases[] = {
      {"1\r", "DM.ASC", "DM2.ASC"}, {"2\r", "SF.ASC", "SW2.ASC"}, {"3\r", "JY.ASC", "JY2.asc"},
      {"4\r", "CD.ASC", "CD2.ASC"}, {"5\r", "BP.ASC", "BP2.ASC"}, {"6\r", "AD.ASC", "AD2.ASC"},
  };
  const char* day = "910612,1.8988,1.9012,1.895,1.8999,18000,54321\r\n";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    files = {{c.daily, day}};
    EXPECT_EQ(run(std::string(c.typed) + kEnterAll), CorrectionEnd::Completed);
    EXPECT_EQ(h->read_file(c.temp), day);
    EXPECT_EQ(h->read_file(c.daily), day);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(h->dir())) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{c.daily, c.temp}));
  }
}

const char* const kSterling =
    "910612,189.88,190.12,189.5,189.99,18000,54321\r\n"
    "910613,1.8988,1.9012,1.895,1.8999,150000,54400\r\n";

const char* const kSterlingPrompts[] = {
    "                ENTER CORRECTED 'DATE'  OR <E-ENTER> IF 'OK'? ",
    "                ENTER CORRECTED 'OPEN'  OR <ENTER> IF 'OK'? ",
    "                ENTER CORRECTED 'HIGH'  OR <ENTER> IF 'OK'? ",
    "                ENTER CORRECTED 'LOW'   OR <ENTER> IF 'OK'? ",
    "                ENTER CORRECTED 'CLOSE' OR <ENTER> IF 'OK'? ",
    "                ENTER CORRECTED 'VOL.'  OR <ENTER> IF 'OK'? ",
    "                ENTER CORRECTED 'O/I'   OR <ENTER> IF 'OK'? ",
};

// The STERLING form: no frame, its own rows; every volume shown in tens and
// written back as stored.
TEST_F(Correction, SterlingFormRowByRow) {
  files = {{"BP.ASC", kSterling}};
  EXPECT_FALSE(run("5\rE\r"));
  std::vector<std::string> want(25, test::blanks(80));
  auto put = [&](int row, int col, std::string_view text) {
    want[row - 1].replace(col - 1, text.size(), text);
  };
  put(3, 35, "STERLING");
  put(6, 21, "SORRY-BUT FOR DATA CORRECTION YOU MUST");
  put(7, 21, "START FROM THE BEGINNING OF THE FILE!!");
  put(9, 2, "     DATE                    OPEN    HIGH     LOW   SETTLE   VOL.  OP.INT.");
  put(10, 7, "910612");
  put(10, 30, "1.8988  1.9012  1.8950  1.8999   1800  54321");
  put(13, 1, std::string(kSterlingPrompts[0]) + "E");
  put(14, 1, kSterlingPrompts[1]);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(h->row(r), want[r - 1]) << "row " << r;

  EXPECT_FALSE(run("5\r" + kEnterAll + std::string(7, '\r')));
  want[12] = test::blanks(80);
  put(13, 1, kSterlingPrompts[0]);
  for (int i = 1; i < 7; ++i) put(13 + i, 1, kSterlingPrompts[i]);
  put(22, 1, "                      DO ALL YOUR ENTRIES LOOK CORRECT?");
  put(23, 1, "            IF SO-PRESS.....<ENTER> IF NOT PRESS <ANY NUMBER>? ");
  put(10, 7, "910613");
  put(10, 61, " 15000");
  put(10, 68, " 54400");
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(h->row(r), want[r - 1]) << "row " << r;
}

// "E" keeps the date, a typed date replaces it, a reply that is not a
// number is asked again; prices and volumes left alone stay as stored.
TEST_F(Correction, SterlingDateRepliesAndTheRebuiltFile) {
  files = {{"BP.ASC", kSterling}};
  EXPECT_FALSE(run("5\rE\r\r\r\r\r\r\r1\rABC\r"));
  // Asked again, the whole form again; the reply refused under its prompt.
  EXPECT_EQ(h->trimmed(3), "                                  STERLING");
  EXPECT_EQ(h->trimmed(13), std::string(kSterlingPrompts[0]) + "ABC");
  EXPECT_EQ(h->trimmed(14), "Redo from start");
  EXPECT_EQ(h->row(15), std::string(kSterlingPrompts[0]) + test::blanks(80 - 62));

  EXPECT_EQ(run("5\rE\r\r\r\r\r\r\r1\rABC\r910614\r" + std::string(7, '\r') + "\r" +
                std::string(7, '\r')),
            CorrectionEnd::Completed);
  const char* rebuilt =
      "910614,189.88,190.12,189.5,189.99,18000,54321\r\n"
      "910613,1.8988,1.9012,1.895,1.8999,150000,54400\r\n";
  EXPECT_EQ(h->read_file("BP.ASC"), rebuilt);
  EXPECT_EQ(h->read_file("BP2.ASC"), rebuilt);
}

// No day to ask: the completion, an empty daily file, and the printout
// question of the data history; "P" prints the history choice's file.
TEST_F(Correction, AnEmptyDailyFileAndThePrintoutAfterwards) {
  files = {{"DM.ASC", ""}, {"CHM.ASC", ".685,.571\r\n"}};
  EXPECT_FALSE(run_from_history("1\rY1\r"));
  test::expect_golden_screen(*h, "correction_printout_question");
  EXPECT_EQ(h->read_file("DM.ASC"), "");
  EXPECT_TRUE(h->file_exists("DM2.ASC"));
  EXPECT_FALSE(h->console().is_open(1));
  EXPECT_FALSE(h->console().is_open(2));

  files = {{"DM.ASC", kDmark}, {"CHM.ASC", ".685,.571\r\n"}};
  EXPECT_FALSE(run_from_history("1\rY1\r" + kEnterAll + "\r\r.6612\r\r\r\r\r\r" + kEnterAll + "P"));
  const std::vector<std::string> printed = test::dmark_history_printout({
      " 910612       0.6543  0.6581  0.6522  0.6570 15000 67890",
      " 910613       0.6544  0.6612  0.6522  0.6570 24561 67900",
      " 910614       0.6601  0.6650  0.6590  0.6630 30000 68000",
  });
  EXPECT_EQ(h->printer.lines, printed);

  // "M" goes back to the data history menu; a history choice that is no
  // currency prints the headings alone.
  EXPECT_FALSE(run_from_history("1\rY1\r" + std::string(24, '\r') + "M"));
  EXPECT_EQ(h->trimmed(4).find("DATA HISTORY"), 34u);
  EXPECT_EQ(h->trimmed(22).substr(23, 33), "MAKE A SELECTION..........<ENTER>");
  EXPECT_FALSE(run_from_history("2.5\rY1\r" + std::string(24, '\r') + "P"));
  EXPECT_EQ(h->printer.lines,
            (std::vector<std::string>{"", "CONTRACT HIGH 0 ", "CONTRACT LOW 0 ", "",
                                      "DATE            OPEN    HIGH    LOW   SETTLE  VOL. OP/INT.",
                                      "", test::kHistoryBanner}));
}

// The completion message, on the screen while the run pauses before the
// rebuild: on row 11 of the screen cleared after the last day, or below the
// menu when the daily file held no day.
TEST_F(Correction, TheCompletionMessageBeforeTheRebuild) {
  const std::string kCompleted = "                            DATA CORRECTION COMPLETED";
  struct Case {
    const char* what;
    const char* daily;
    const char* keys;
    int message_row;
    int prompt_row;  // the menu's prompt still shown above it, 0 for none
  };
  const Case kCases[] = {
      {"after the last day of the main form", "910612,.6544,.6581,.6522,.657,24561,67890\r\n",
       "1\r\r\r\r\r\r\r\r\r", 11, 0},
      {"after the last day of the STERLING form", "910612,1.8988,1.9012,1.895,1.8999,18000,5\r\n",
       "5\r\r\r\r\r\r\r\r\r", 11, 0},
      // Ten empty lines from row 20 scroll the menu up by six rows.
      {"below the menu, with no day", "", "1\r", 24, 13},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    files = {{"DM.ASC", c.daily}, {"BP.ASC", c.daily}};
    start(c.keys);
    std::vector<std::string> shown;
    h->terminal.on_pause = [&] {
      for (int r = 1; r <= 25; ++r) shown.push_back(h->trimmed(r));
    };
    std::optional<CorrectionEnd> end;
    h->run([&] { end = run_correction(h->console(), state); });
    EXPECT_EQ(end, CorrectionEnd::Completed);
    ASSERT_EQ(shown.size(), 25u);
    for (int r = 1; r <= 25; ++r) {
      if (r == c.message_row) {
        EXPECT_EQ(shown[r - 1], kCompleted);
      } else if (r == c.prompt_row) {
        EXPECT_NE(shown[r - 1].find("MAKE A SELECTION............<ENTER>? 1"), std::string::npos)
            << shown[r - 1];
      } else if (!c.prompt_row) {
        EXPECT_EQ(shown[r - 1], "") << "row " << r;
      }
    }
  }
}

TEST_F(Correction, ChoiceEightFromTheHistoryGoesToTheMainMenu) {
  EXPECT_TRUE(run_from_history("1\rY8\r"));
  EXPECT_FALSE(run_from_history("1\rY7\r"));
  EXPECT_EQ(h->row(9).substr(19, 42), "D MARK.................................1.)");
}

// A daily file missing or damaged, a temporary file that cannot be written,
// a full disk: a message naming the file, a key, the correction menu; the
// daily file whole and untouched, no file left open.
TEST_F(Correction, FailuresLeaveTheDailyFileAsItWas) {
  struct Case {
    const char* what;
    const char* daily;  // nullptr: missing
    bool temp_is_a_folder;
    long disk_bytes;
    int days;  // confirmed before the failure shows
    const char* message;
  };
  const Case kCases[] = {
      {"no daily file", nullptr, false, 0, 0, "CANNOT OPEN DM.ASC"},
      {"a value that is not a number",
       "910612,.6544,.6581,.6522,.657,1,2\r\n910613,x,1,1,1,1,1\r\n", false, 0, 1,
       "BAD VALUE IN DM.ASC"},
      {"a last day cut short", "910612,.6544,.6581,.6522,.657,1,2\r\n910613,.6\r\n", false, 0, 1,
       "NO MORE RECORDS IN DM.ASC"},
      {"a temporary file that cannot be created, before any day", kDmark, true, 0, 0,
       "CANNOT WRITE DM2.ASC"},
      // Shown at the confirmation of the day that no longer fits.
      {"a full disk during the walk", kDmark, false, 64, 2, "CANNOT WRITE DM2.ASC"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    files = {{"DM.ASC", c.daily}};
    std::string keys = "1\r";
    for (int i = 0; i < c.days; ++i) keys += kEnterAll;
    start(keys);
    if (c.temp_is_a_folder) std::filesystem::create_directories(h->dir() / "DM2.ASC" / "x");
    std::optional<CorrectionEnd> end;
    {
      std::optional<FileSizeLimit> disk;
      if (c.disk_bytes) disk.emplace(c.disk_bytes);
      h->run([&] { end = run_correction(h->console(), state); });
    }
    EXPECT_FALSE(end);
    EXPECT_NE(h->row(12).find(c.message), std::string::npos) << h->row(12);
    EXPECT_NE(h->row(14).find("PRESS ANY KEY"), std::string::npos);
    EXPECT_FALSE(h->console().is_open(1));
    EXPECT_FALSE(h->console().is_open(2));
    if (c.daily) {
      EXPECT_EQ(h->read_file("DM.ASC"), c.daily);
    } else {
      EXPECT_FALSE(h->file_exists("DM.ASC"));
    }
    keys += "K";
    start(keys);
    if (c.temp_is_a_folder) std::filesystem::create_directories(h->dir() / "DM2.ASC" / "x");
    {
      std::optional<FileSizeLimit> disk;
      if (c.disk_bytes) disk.emplace(c.disk_bytes);
      h->run([&] { end = run_correction(h->console(), state); });
    }
    test::expect_golden_screen(*h, "correction_menu");
  }
}

}  // namespace
}  // namespace qv
