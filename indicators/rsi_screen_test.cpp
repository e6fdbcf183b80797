// The relative strength index screens through the headless console: the
// menu and its dispatch, the nine-day start and the daily update row by row
// for every currency, both files byte for byte after each, yesterday's
// index, the copy, and each failure with the files as last written.
#include "indicators/rsi_screen.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console/model/cp437.h"
#include "console/records/file_size_limit.h"
#include "console/testing/golden.h"
#include "console/testing/headless.h"
#include "console/testing/posix_faults.h"
#include "console/testing/test_support.h"
#include "indicators/screen_test_support.h"
#include "marketdata/currency.h"

namespace qv {
namespace {

using test::expect_screen;
using test::FramedScreen;
using test::row_of;

// The averages file as the results screen writes it.
const char kStartAverages[] = " 6.666667      3.333333 \r\n";
const char kStartRsi[] = "66.66667\r\n";
// The worked example's nine-day entries after "1" at the start question.
const char kStartEntries[] = "30\r20\r10\r0\r15\r15\r0\r";

bool run(Headless& h, const std::string& keys) {
  h.type(keys);
  return h.run([&] { run_relative_strength(h.console()); });
}

// Rows from `first` on, compared with the rows wanted.
void expect_rows(const Headless& h, int first, const std::vector<std::string>& rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int r = first + static_cast<int>(i);
    EXPECT_EQ(h.row(r), rows[i]) << "row " << r;
  }
}

// The results of `c` from the row of the up average on: the two averages,
// the name line, the index and the copy prompt.
std::vector<std::string> results(const Currency& c, const char* up, const char* down,
                                 const char* rsi) {
  // Each currency's labels of the averages and the blanks in front of its
  // name, as the results show them.
  const struct {
    const char* up;
    const char* down;
    int name_blanks;
  } texts[] = {
      {"D MARK-UP AVERAGE.......", "D MARK-DOWN AVERAGE.....", 38},
      {"SWISS-UP AVERAGE........", "SWISS-DOWN AVERAGE......", 38},
      {"YEN-UP AVERAGE..........", "YEN-DOWN AVERAGE........", 39},
      {"CANADA-UP AVERAGE.......", "CANADA-DOWN AVERAGE.....", 38},
      {"BRITISH-UP AVERAGE......", "BRITISH-DOWN AVERAGE....", 37},
      {"AUSSIE-UP AVERAGE.......", "AUSSIE-DOWN AVERAGE.....", 38},
  };
  const auto& t = texts[c.number - 1];
  return {row_of(27, std::string(t.up) + up),
          row_of(27, std::string(t.down) + down),
          row_of(0),
          row_of(0),
          row_of(t.name_blanks, c.name),
          row_of(34, std::string("RS1.....") + rsi),
          row_of(0),
          row_of(0),
          row_of(32, "DO YOU WANT A COPY?"),
          row_of(21, "IF SO, PRESS....<P> IF NOT, PRESS....<M>")};
}

TEST(RsiScreen, MenuAndDispatch) {
  Headless h;
  EXPECT_FALSE(run(h, "0\r10\r2.5\r-1\r"));
  test::expect_golden_screen(h, "rsi_menu");
  EXPECT_EQ(h.cell(8, 30).fg, 15);
  EXPECT_EQ(h.cell(8, 30).bg, 1);

  std::vector<std::pair<int, int>> colours;
  std::vector<std::string> seen;  // the title row as each command starts
  h.launcher.on_run = [&](const std::string&) {
    colours.emplace_back(h.console().fg(), h.console().bg());
    seen.push_back(h.trimmed(5));
  };
  EXPECT_FALSE(run(h, "7\r8\r"));
  EXPECT_EQ(h.launcher.commands, (std::vector<std::string>{"", "rsi.exe"}));
  EXPECT_EQ(colours, (std::vector<std::pair<int, int>>{{15, 0}, {15, 1}}));
  // The shell starts on a cleared screen, the help program over the menu.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], "");
  EXPECT_NE(seen[1].find("RELATIVE STRENGTH INDEX"), std::string::npos) << seen[1];
  test::expect_golden_screen(h, "rsi_menu");  // back at the menu, white on blue
  EXPECT_EQ(h.cell(8, 30).bg, 1);

  EXPECT_TRUE(run(h, "9\r"));
}

TEST(RsiScreen, YesterdayAndStartQuestions) {
  Headless h;
  EXPECT_FALSE(run(h, "3\r"));
  EXPECT_EQ(h.row(11), row_of(22, "WOULD YOU LIKE TO SEE YESTERDAY'S RSI? "));
  EXPECT_EQ(h.row(12), row_of(19, "IF SO, PRESS.....<Y>   IF NOT PRESS.....<N>"));
  EXPECT_EQ(h.cell(1, 1).bg, 1);
  // Any other key draws the question again; n answers it.
  EXPECT_FALSE(run(h, "3\rXn"));
  EXPECT_EQ(h.row(10),
            row_of(6, "IF PREVIOUS DAYS AVERAGES HAVE BEEN SAVED TO A FILE-HIT <ENTER>"));
  EXPECT_EQ(h.row(11), row_of(0));
  EXPECT_EQ(h.row(12),
            row_of(3, "IF PREVIOS DAYS AVERAGES HAVE NOT SAVED TO A FILE-HIT  (1-9) <ENTER>? "));
  for (int r : {1, 9, 13, 25}) EXPECT_EQ(h.row(r), row_of(0)) << r;
  EXPECT_TRUE(run(h, "3\rN1\r5\r0\r5\r0\rM9\r"));
}

// The nine-day start of every currency: the results from the top of a
// cleared screen, D MARK four rows higher than the others, and both files.
TEST(RsiScreen, NineDayStartForEveryCurrency) {
  for (const Currency& c : currencies()) {
    SCOPED_TRACE(c.name);
    Headless h;
    EXPECT_FALSE(run(h, std::to_string(c.number) + "\rN1\r" + kStartEntries));
    const int first = c.number == 1 ? 4 : 8;
    for (int r = 1; r < first; ++r) EXPECT_EQ(h.row(r), row_of(0)) << "row " << r;
    expect_rows(h, first, results(c, "  6.67", "  3.33", " 66.67"));
    EXPECT_EQ(h.row(first + 10), row_of(0));
    EXPECT_EQ(h.read_file(c.rsi_averages_file), kStartAverages);
    EXPECT_EQ(h.read_file(c.rsi_yesterday_file), kStartRsi);
  }
}

TEST(RsiScreen, NineDayEntryScreen) {
  // Nine entries end the up list without a tenth prompt; the 7 after them
  // is the first down entry.
  const std::string entries = "1\rN1\r1\r2\r3\r4\r5\r6\r7\r8\r9\r7\r";
  Headless h;
  EXPECT_FALSE(run(h, entries));
  EXPECT_EQ(h.row(3), row_of(11, "ENTER POSITIVTE SETTLEMENTS (NET CHANGES) FROM PREVIOUS 9 DAYS"));
  EXPECT_EQ(h.row(4), row_of(17, "DO NOT INCLUDE (+ OR -)!!!"));
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(h.row(4 + i), row_of(0, ">? " + std::to_string(i)));
  EXPECT_EQ(h.row(14), row_of(0));
  EXPECT_EQ(h.row(15), row_of(11, "ENTER NEGATIVE SETTLEMENTS (NET CHANGES) FROM PREVIOUS 9 DAYS"));
  EXPECT_EQ(h.row(16), row_of(17, "DO NOT INCLUDE (+ OR -)!!!"));
  EXPECT_EQ(h.row(17), row_of(0, ">? 7"));
  EXPECT_EQ(h.row(18), row_of(0, ">? "));
  // U = 45 / 9 = 5, D = 7 / 9; RSI = 100 - 100 / (5 / .7777778 + 1).
  EXPECT_FALSE(run(h, entries + "0\r"));
  EXPECT_EQ(h.read_file("DRSI.ASC"), " 5             .7777778 \r\n");
  EXPECT_EQ(h.read_file("DRSI1.ASC"), "86.53846\r\n");
}

TEST(RsiScreen, BothSumsZeroStartTheEntryAgain) {
  Headless h;
  EXPECT_FALSE(run(h, "2\rN9\r0\r0\r"));
  EXPECT_EQ(h.row(3), row_of(11, "ENTER POSITIVTE SETTLEMENTS (NET CHANGES) FROM PREVIOUS 9 DAYS"));
  EXPECT_EQ(h.row(5), row_of(0, ">? "));
  EXPECT_EQ(h.row(6), row_of(0));
  EXPECT_FALSE(h.file_exists("SRSI.ASC"));
  // Twelve then 0 gives U = 12 / 9.
  EXPECT_FALSE(run(h, "2\rN9\r0\r0\r12\r0\r3\r3\r0\r"));
  EXPECT_EQ(h.read_file("SRSI.ASC"), " 1.333333      .6666667 \r\n");
  EXPECT_EQ(h.read_file("SRSI1.ASC"), "66.66667\r\n");
}

struct UpdateCase {
  const char* name;
  std::string keys;  // today's net change and the move key
  const char* averages;
  const char* yesterday;
  const char* up;
  const char* down;
  const char* rsi;
};

// The daily update of every kind of day for D MARK: the results below the
// dialogue from row 10, both files rewritten.
TEST(RsiScreen, DailyUpdateEveryKindOfDay) {
  const UpdateCase cases[] = {
      {"up day", "15\rU", " 7.592593      3.333333 \r\n", "69.49153\r\n", "  7.59", "  3.33",
       " 69.49"},
      {"lower-case up", "15\ru", " 7.592593      3.333333 \r\n", "69.49153\r\n", "  7.59", "  3.33",
       " 69.49"},
      {"down day", "6\rD", " 6.666667      3.629629 \r\n", "64.7482\r\n", "  6.67", "  3.63",
       " 64.75"},
      {"lower-case down", "6\rd", " 6.666667      3.629629 \r\n", "64.7482\r\n", "  6.67", "  3.63",
       " 64.75"},
      {"no change", "15\r\r", kStartAverages, kStartRsi, "  6.67", "  3.33", " 66.67"},
      {"another key", "15\rX", kStartAverages, kStartRsi, "  6.67", "  3.33", " 66.67"},
  };
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(c.name);
    Headless h;
    h.write_file("DRSI.ASC", kStartAverages);
    h.write_file("DRSI1.ASC", "1\r\n");
    EXPECT_FALSE(run(h, "1\rN\r" + c.keys));
    EXPECT_EQ(h.row(3), row_of(27, "ENTER TODAY'S NET CHANGE"));
    EXPECT_EQ(h.trimmed(4).substr(0, 54),
              row_of(25, "(DO NOT INCLUDE '+' OR '-')? ").substr(0, 54));
    EXPECT_EQ(h.row(6), row_of(16, "WAS TODAY'S NET CHANGE AN 'UP' DAY OR 'DOWN' DAY?"));
    EXPECT_EQ(h.row(7), row_of(13, "PRESS 'U'FOR UP, 'D' FOR DOWN, OR <ENTER> FOR NO CHANGE"));
    for (int r : {5, 8, 9, 10, 11, 12}) EXPECT_EQ(h.row(r), row_of(0)) << r;
    expect_rows(h, 13, results(currency(1), c.up, c.down, c.rsi));
    EXPECT_EQ(h.read_file("DRSI.ASC"), c.averages);
    EXPECT_EQ(h.read_file("DRSI1.ASC"), c.yesterday);
  }
}

// The other currencies' seven blank lines push the results past the bottom:
// the screen scrolls.
TEST(RsiScreen, DailyUpdateScrollsForTheOtherCurrencies) {
  Headless h;
  h.write_file("SRSI.ASC", kStartAverages);
  EXPECT_FALSE(run(h, "2\rN\r15\rU"));
  expect_rows(h, 15, results(currency(2), "  7.59", "  3.33", " 69.49"));
  EXPECT_EQ(h.row(14), row_of(0));
  EXPECT_EQ(h.row(1), row_of(27, "ENTER TODAY'S NET CHANGE"));
  EXPECT_EQ(h.read_file("SRSI.ASC"), " 7.592593      3.333333 \r\n");
  EXPECT_EQ(h.read_file("SRSI1.ASC"), "69.49153\r\n");
}

TEST(RsiScreen, DailyUpdateWithoutSavedAverages) {
  Headless h;
  EXPECT_FALSE(run(h, "4\rN\r"));
  EXPECT_NE(h.row(12).find("NO AVERAGES SAVED IN CRSI.ASC - START WITH THE NINE-DAY ENTRIES"),
            std::string::npos);
  // A key: the start question again, and from there the nine-day start.
  EXPECT_FALSE(run(h, "4\rN\r "));
  EXPECT_EQ(h.row(10),
            row_of(6, "IF PREVIOUS DAYS AVERAGES HAVE BEEN SAVED TO A FILE-HIT <ENTER>"));
  EXPECT_FALSE(h.file_exists("CRSI.ASC"));
  EXPECT_FALSE(run(h, std::string("4\rN\r 1\r") + kStartEntries));
  EXPECT_EQ(h.read_file("CRSI.ASC"), kStartAverages);

  Headless one_average;
  one_average.write_file("YRSI.ASC", " 6.5 \r\n");
  EXPECT_FALSE(run(one_average, "3\rN\r"));
  EXPECT_NE(
      one_average.text().find("YRSI.ASC HOLDS NO TWO AVERAGES - START WITH THE NINE-DAY ENTRIES"),
      std::string::npos)
      << one_average.text();
  EXPECT_FALSE(one_average.console().is_open(1));
  EXPECT_EQ(one_average.read_file("YRSI.ASC"), " 6.5 \r\n");
}

TEST(RsiScreen, YesterdaysRsi) {
  const std::string script = std::string("2\rN1\r") + kStartEntries + "M2\rY";
  Headless h;
  EXPECT_FALSE(run(h, script));
  EXPECT_EQ(h.row(3), row_of(31, "YESTERDAY'S RSI "));
  EXPECT_EQ(h.row(8), row_of(35, "SWISS"));
  EXPECT_EQ(h.row(11), row_of(25, "YESTERDAY'S RSI..... 66.67"));
  EXPECT_EQ(h.row(16), row_of(32, "PRESS ANY KEY"));
  for (int r : {1, 2, 4, 7, 9, 10, 12, 15, 17}) EXPECT_EQ(h.row(r), row_of(0)) << r;
  EXPECT_FALSE(run(h, script + "x"));
  test::expect_golden_screen(h, "rsi_menu");
  EXPECT_EQ(h.read_file("SRSI1.ASC"), kStartRsi);  // looking changes nothing

  // An index that rounds to 100.00 overflows the field.
  h.write_file("ARSI1.ASC", "99.999\r\n");
  EXPECT_FALSE(run(h, "6\ry"));
  EXPECT_EQ(h.row(11), row_of(25, "YESTERDAY'S RSI..... %100.00"));
}

TEST(RsiScreen, YesterdaysRsiMissing) {
  Headless h;
  EXPECT_FALSE(run(h, "5\rY"));
  EXPECT_NE(h.text().find("NO RSI SAVED FOR STERLING YET: BRSI1.ASC NOT FOUND"), std::string::npos)
      << h.text();
  EXPECT_FALSE(h.console().is_open(2));
  EXPECT_FALSE(run(h, "5\rY "));
  test::expect_golden_screen(h, "rsi_menu");
}

TEST(RsiScreen, CopyOfTheIndex) {
  // A wrong key prints the two prompt lines again below.
  const std::string script = std::string("1\rN1\r") + kStartEntries + "Xp";
  Headless h;
  EXPECT_FALSE(run(h, script));
  EXPECT_EQ(h.row(14), row_of(32, "DO YOU WANT A COPY?"));
  EXPECT_EQ(h.row(15), row_of(21, "IF SO, PRESS....<P> IF NOT, PRESS....<M>"));
  EXPECT_EQ(h.printer.lines,
            (std::vector<std::string>{"D MARK", "", "RSI...... 66.67", "****QUOVANT****"}));
  EXPECT_EQ(h.printer.printouts, 1);
  for (int r = 16; r <= 19; ++r) EXPECT_EQ(h.row(r), row_of(0)) << r;
  EXPECT_EQ(h.row(20), row_of(29, "PRESS..........<ANY KEY>"));
  EXPECT_FALSE(run(h, script + " "));
  test::expect_golden_screen(h, "rsi_menu");
  // M leaves at once, without a copy.
  Headless m;
  EXPECT_FALSE(run(m, std::string("3\rN1\r") + kStartEntries + "m"));
  test::expect_golden_screen(m, "rsi_menu");
  EXPECT_TRUE(m.printer.lines.empty());
}

TEST(RsiScreen, PrinterNotReady) {
  const std::string script = std::string("5\rN1\r") + kStartEntries + "P";
  Headless h;
  h.printer.ready = false;
  EXPECT_FALSE(run(h, script));
  EXPECT_NE(h.text().find("PRINTER NOT READY"), std::string::npos) << h.text();
  EXPECT_FALSE(run(h, script + " "));
  test::expect_golden_screen(h, "rsi_menu");
  // The files were written before the copy was asked for.
  EXPECT_EQ(h.read_file("BRSI.ASC"), kStartAverages);
  EXPECT_EQ(h.read_file("BRSI1.ASC"), kStartRsi);
}

// No index without a down move, or from averages that give none: a
// message, a key, the menu; both files as last written.
TEST(RsiScreen, NoIndexLeavesBothFiles) {
  struct Case {
    const char* name;
    const char* averages;  // DRSI.ASC before, if any
    std::string keys;
    const char* message;
  } cases[] = {
      {"up days only", nullptr, "N1\r5\r0\r0\r",
       "THE RSI CANNOT BE COMPUTED WITHOUT A DOWN MOVE (DOWN AVERAGE 0)"},
      {"update of a zero down average", " 4             0 \r\n", "N\r2\rU",
       "THE RSI CANNOT BE COMPUTED WITHOUT A DOWN MOVE (DOWN AVERAGE 0)"},
      {"averages that cancel", " 2            -2 \r\n", "N\r\r\r",
       "THE RSI CANNOT BE COMPUTED FROM THESE AVERAGES"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* after : {"", " "}) {
      Headless h;
      if (c.averages) h.write_file("DRSI.ASC", c.averages);
      h.write_file("DRSI1.ASC", "50\r\n");
      EXPECT_FALSE(run(h, "1\r" + c.keys + after));
      if (*after == '\0') {
        EXPECT_NE(h.text().find(c.message), std::string::npos) << h.text();
      } else {
        test::expect_golden_screen(h, "rsi_menu");
      }
      EXPECT_EQ(h.text().find("inf"), std::string::npos);
      EXPECT_EQ(h.text().find("nan"), std::string::npos);
      if (c.averages) {
        EXPECT_EQ(h.read_file("DRSI.ASC"), c.averages);
      } else {
        EXPECT_FALSE(h.file_exists("DRSI.ASC"));
      }
      EXPECT_EQ(h.read_file("DRSI1.ASC"), "50\r\n");
    }
  }
}

// A write that fails (a full disk) leaves the old pair whole, and no copy is
// offered for results that were not saved: yesterday's index is not the
// day's while the averages are the old ones, so the same day entered again
// gives it again from the old averages.
TEST(RsiScreen, FilesThatCannotBeWrittenStayWhole) {
  for (const char* after : {"", " "}) {
    Headless h;
    h.write_file("DRSI.ASC", " 1             2 \r\n");
    h.write_file("DRSI1.ASC", "33.33333\r\n");
    {
      const FileSizeLimit limit(12);  // room for yesterday's index, not for the averages
      EXPECT_FALSE(run(h, std::string("1\rN1\r") + kStartEntries + after));
    }
    if (*after == '\0') {
      EXPECT_NE(h.text().find("CANNOT WRITE DRSI.ASC"), std::string::npos) << h.text();
    } else {
      test::expect_golden_screen(h, "rsi_menu");
    }
    EXPECT_EQ(h.read_file("DRSI.ASC"), " 1             2 \r\n");
    EXPECT_EQ(h.read_file("DRSI1.ASC"), "33.33333\r\n");
    EXPECT_FALSE(h.console().is_open(1));
    EXPECT_FALSE(h.console().is_open(2));
  }
}

// When yesterday's index cannot be put in place, the day's averages are not
// saved either: entering the same day again, once the file can be written,
// counts today's move once, not twice.
TEST(RsiScreen, UnsavedIndexLeavesTheAveragesForTheSameDayAgain) {
  const std::string update = "1\rN\r15\rU";
  Headless h;
  h.write_file("DRSI.ASC", kStartAverages);
  const std::filesystem::path in_the_way = h.dir() / "DRSI1.ASC";
  std::filesystem::create_directory(in_the_way);  // no file can be renamed over it
  EXPECT_FALSE(run(h, update));
  EXPECT_NE(h.text().find("CANNOT WRITE DRSI1.ASC"), std::string::npos) << h.text();
  EXPECT_EQ(h.read_file("DRSI.ASC"), kStartAverages);
  EXPECT_FALSE(h.console().is_open(1));
  EXPECT_FALSE(h.console().is_open(2));

  std::filesystem::remove(in_the_way);
  EXPECT_FALSE(run(h, update));
  EXPECT_EQ(h.read_file("DRSI.ASC"), " 7.592593      3.333333 \r\n");
  EXPECT_EQ(h.read_file("DRSI1.ASC"), "69.49153\r\n");
}

// Reads of one file fail: its open, or every read from it once open.
class UnreadableFile : public PosixCalls {
 public:
  UnreadableFile(std::string name, bool at_open) : name_(std::move(name)), at_open_(at_open) {}
  int open(const char* path, int flags, mode_t mode) override {
    const bool ours =
        std::filesystem::path(path).filename() == name_ && (flags & O_ACCMODE) == O_RDONLY;
    if (ours && at_open_) {
      errno = EIO;
      return -1;
    }
    const int fd = PosixCalls::open(path, flags, mode);
    if (ours && fd >= 0) fds_.insert(fd);
    return fd;
  }
  ssize_t read(int fd, void* buf, std::size_t n) override {
    if (fds_.count(fd)) {
      errno = EIO;
      return -1;
    }
    return PosixCalls::read(fd, buf, n);
  }
  ssize_t pread(int fd, void* buf, std::size_t n, off_t at) override {
    if (fds_.count(fd)) {
      errno = EIO;
      return -1;
    }
    return PosixCalls::pread(fd, buf, n, at);
  }
  int close(int fd) override {
    fds_.erase(fd);
    return PosixCalls::close(fd);
  }

 private:
  std::string name_;
  bool at_open_;
  std::set<int> fds_;
};

// An averages file that is there but cannot be opened or read is named as
// such, never as one without averages, and the nine-day start that would
// overwrite it is not offered: the key after the message goes back to the
// menu, and the file is as it was.
TEST(RsiScreen, AnAveragesFileThatCannotBeReadIsNamedAndNotOverwritten) {
  struct Case {
    const char* name;
    bool at_open;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"the open failing", true, kStartAverages, "CANNOT OPEN DRSI.ASC - I/O ERROR"},
      {"the read failing", false, kStartAverages, "CANNOT READ DRSI.ASC - I/O ERROR"},
  };
  for (const Case& c : cases) {
    for (const char* after : {"", " "}) {
      Headless h;
      h.write_file("DRSI.ASC", c.bytes);
      UnreadableFile faults("DRSI.ASC", c.at_open);
      {
        UsePosixCalls use(faults);
        EXPECT_FALSE(run(h, std::string("1\rN\r") + after));
      }
      if (*after == '\0') {
        EXPECT_EQ(h.row(12).find(c.message) != std::string::npos, true) << c.name << "\n"
                                                                        << h.text();
        EXPECT_EQ(h.text().find("HOLDS NO TWO AVERAGES"), std::string::npos) << c.name;
      } else {
        test::expect_golden_screen(h, "rsi_menu");
      }
      EXPECT_EQ(h.read_file("DRSI.ASC"), c.bytes) << c.name;
      EXPECT_FALSE(h.console().is_open(1)) << c.name;
    }
  }
  // Yesterday's file the same way.
  Headless h;
  h.write_file("DRSI1.ASC", kStartRsi);
  UnreadableFile faults("DRSI1.ASC", true);
  {
    UsePosixCalls use(faults);
    EXPECT_FALSE(run(h, "1\rY"));
  }
  EXPECT_NE(h.text().find("CANNOT OPEN DRSI1.ASC - I/O ERROR"), std::string::npos) << h.text();
}

// A pair a killed program left half replaced (its journal in place, one
// file renamed, the other not yet) is finished on the visit, before either
// file is read; when it cannot be finished, the visit says so and reads
// neither.
TEST(RsiScreen, AHalfReplacedPairIsFinishedBeforeItIsRead) {
  for (bool finishing_fails : {false, true}) {
    Headless h;
    const auto dir = std::filesystem::absolute(h.dir());
    h.write_file("DRSI.ASC", kStartAverages);  // already the new averages
    h.write_file("DRSI1.ASC", "33.33333\r\n");
    h.write_file(".DRSI1.ASC.quovant-new.Q1w2E3", kStartRsi);
    h.write_file(".DRSI.ASC.quovant-pair", (dir / ".DRSI.ASC.quovant-new.Z9y8X7").string() + "\n" +
                                               (dir / "DRSI.ASC").string() + "\n" +
                                               (dir / ".DRSI1.ASC.quovant-new.Q1w2E3").string() +
                                               "\n" + (dir / "DRSI1.ASC").string() + "\nend\n");
    FaultyCalls faults;
    if (finishing_fails) faults.fail_nth = {{SysCall::Rename, {1}}};
    {
      UsePosixCalls use(faults);
      EXPECT_FALSE(run(h, finishing_fails ? "1\r" : "1\rY"));
    }
    if (finishing_fails) {
      EXPECT_NE(h.text().find("CANNOT FINISH THE LAST SAVE OF DRSI1.ASC - I/O ERROR"),
                std::string::npos)
          << h.text();
      EXPECT_EQ(h.read_file("DRSI1.ASC"), "33.33333\r\n");
      EXPECT_TRUE(h.file_exists(".DRSI.ASC.quovant-pair"));
    } else {
      EXPECT_EQ(h.row(11), row_of(25, "YESTERDAY'S RSI..... 66.67")) << h.text();
      EXPECT_EQ(h.read_file("DRSI1.ASC"), kStartRsi);
      EXPECT_FALSE(h.file_exists(".DRSI.ASC.quovant-pair"));
      EXPECT_FALSE(h.file_exists(".DRSI1.ASC.quovant-new.Q1w2E3"));
    }
  }
}

}  // namespace
}  // namespace qv
