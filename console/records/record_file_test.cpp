// Text record files: the file form on disk, reading values in order across
// line ends, the read loop to the last record, the end mark, damaged files,
// appends to files edited by hand, and writes that never leave a
// half-written file behind.
#include "console/records/record_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "console/records/file_size_limit.h"
#include "console/records/last_record_scan.h"
#include "console/testing/headless.h"
#include "console/testing/posix_faults.h"
#include "console/testing/test_support.h"

namespace qv {
namespace {

using test::failure_of;

const std::string kOld = "910612,.65,.66,.64,.655,100,200";
const std::string kDayLine = "910613,.6544,.6581,.6522,.657,24561,67890\r\n";
// The pair the tests commit together, as the R.S.I. menu does.
const FileSets kPairs = {{"DRSI.ASC", "DRSI1.ASC"}};

void append_day(Console& con, int number) {
  con.write_record(number, {910613.0f, .6544f, .6581f, .6522f, .657f, 24561.0f, 67890.0f});
}

struct Files : ::testing::Test {
  Headless h;
  Console& con = h.console();

  std::vector<float> read_all(const char* name, int per_record) {
    std::vector<float> values;
    con.open_file(name, FileMode::Read, 1);
    while (!con.at_end(1)) {
      for (int i = 0; i < per_record; ++i) {
        float v = 0;
        con.read_values(1, {&v});
        values.push_back(v);
      }
    }
    con.close_file({1});
    return values;
  }
  // One day written to DM.ASC opened in `mode` while `faults` stand in the
  // system calls; the failure, if any. Files left open are abandoned.
  std::optional<Failure> write_day_with(FaultyCalls& faults, FileMode mode) {
    std::optional<Failure> failure;
    {
      UsePosixCalls use(faults);
      failure = failure_of([&] {
        con.open_file("DM.ASC", mode, 1);
        append_day(con, 1);
        con.close_file({1});
      });
    }
    con.abandon_files();
    return failure;
  }
  // Replacement files of any data file left in the folder.
  std::vector<std::string> temp_files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(h.dir())) {
      const std::string n = e.path().filename().string();
      if (!n.empty() && n[0] == '.') names.push_back(n);
    }
    return names;
  }
};

TEST_F(Files, WriteRecordUsesTheFileFormCommasAndCrLf) {
  con.open_file("DM.ASC", FileMode::Append, 1);
  con.write_record(1, {900615.0f, 0.5512f, 0.553f, 0.5501f, 0.552f, 12345.0f, 67890.0f});
  con.write_record(1, {0.5f, -0.0015f, std::string("SPOT LIST"), 0.0f});
  con.close_file({1});
  EXPECT_EQ(h.read_file("DM.ASC"),
            "900615,.5512,.553,.5501,.552,12345,67890\r\n.5,-.0015,\"SPOT LIST\",0\r\n");
}

// A file edited by hand may lack the line end of its last line, or end in
// end-of-file marks behind which every reader stops. The earlier lines stay
// byte for byte, and the new ones land on lines of their own that the read
// loop sees.
TEST_F(Files, AppendingLeavesEarlierLinesByteForByteAndNewOnesOnLinesOfTheirOwn) {
  struct Case {
    const char* name;
    std::optional<std::string> before;  // none: no file yet
    std::string kept;                   // what stays in front of the new lines
  };
  const Case cases[] = {
      {"no file yet", std::nullopt, ""},
      {"an empty file", "", ""},
      {"CR LF at the end", kOld + "\r\n", kOld + "\r\n"},
      {"LF alone", kOld + "\n", kOld + "\n"},
      {"a lone CR", kOld + "\r", kOld + "\r"},
      {"no line end after the last line", kOld, kOld + "\r\n"},
      // No line: never an empty line in front of the new one.
      {"blanks after the last line", kOld + "\r\n  ", kOld + "\r\n"},
      {"more blanks after the last line than the new lines fill",
       kOld + "\r\n" + std::string(9000, ' '), kOld + "\r\n"},
      {"blanks at the end of the last line", kOld + " \t ", kOld + " \t \r\n"},
      {"an end-of-file mark", kOld + "\r\n\x1a", kOld + "\r\n"},
      {"marks and line ends behind a line without its end", kOld + "\x1a\x1a\r\n \t",
       kOld + "\r\n"},
      {"a mark alone", "\x1a", ""},
      {"a mark past the first 64 KiB", std::string(70000, '\n') + kOld + "\r\n\x1a\r\n",
       std::string(70000, '\n') + kOld + "\r\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(h.dir() / "DM.ASC");
    if (c.before) h.write_file("DM.ASC", *c.before);
    con.open_file("DM.ASC", FileMode::Append, 1);
    append_day(con, 1);
    con.write_record(1, {1.0f});  // only the first line needs a line end in front
    con.close_file({1});
    EXPECT_EQ(h.read_file("DM.ASC"), c.kept + kDayLine + "1\r\n") << c.name;
    EXPECT_EQ(read_all("DM.ASC", 1).back(), 1.0f) << c.name;
  }
}

TEST_F(Files, ValuesBehindAnEndOfFileMarkStopTheAppendAndChangeNothing) {
  const std::string cases[] = {
      kOld + "\r\n\x1a" + "910613,1,2,3,4,5,6\r\n",
      kOld + "\r\n\x1a" + std::string(70000, '\n') + "5",  // far behind, past the first 64 KiB
  };
  for (const std::string& before : cases) {
    h.write_file("DM.ASC", before);
    try {
      con.open_file("DM.ASC", FileMode::Append, 1);
      ADD_FAILURE() << "no failure";
    } catch (const ConsoleError& e) {
      EXPECT_EQ(e.failure(), Failure::BadValue);
      EXPECT_EQ(e.cause(), Cause::ValuesBehindMark);
      EXPECT_EQ(e.name(), "DM.ASC");
      EXPECT_EQ(e.detail(), "values behind the end-of-file mark");
    }
    EXPECT_FALSE(con.is_open(1));
    EXPECT_EQ(h.read_file("DM.ASC"), before);
  }
}

// The causes a caller tells apart are values: each gives its failure its
// text and its screen message, and the same text given as a detail is no
// cause, so that no reworded message steers a caller.
TEST(ConsoleErrors, ACauseIsAValueAndItsTextIsOnlyShown) {
  const struct {
    Failure failure;
    Cause cause;
    const char* message;
  } cases[] = {
      {Failure::BadValue, Cause::ValuesBehindMark, "DATA BEHIND THE END-OF-FILE MARK IN DM.ASC"},
      {Failure::CannotRead, Cause::IsAFolder, "CANNOT READ DM.ASC - IT IS A FOLDER"},
      {Failure::CannotWrite, Cause::WriteProtected, "CANNOT WRITE DM.ASC - IT IS WRITE-PROTECTED"},
      {Failure::CannotWrite, Cause::OtherNames, "CANNOT WRITE DM.ASC - IT HAS HARD LINKS"},
      {Failure::CannotWrite, Cause::LinkLeadsNowhere,
       "CANNOT WRITE DM.ASC - ITS LINK LEADS NOWHERE"},
      {Failure::InUse, Cause::HeldByCorrection,
       "DM.ASC IS BEING CORRECTED IN QUOVANT - TRY AGAIN WHEN IT IS DONE"},
      {Failure::InUse, Cause::FolderBusy,
       "ANOTHER QUOVANT PROGRAM IS MAKING A FILE HERE - TRY AGAIN WHEN IT IS DONE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    const ConsoleError e(c.failure, "DM.ASC", c.cause);
    EXPECT_EQ(e.failure(), c.failure);
    EXPECT_EQ(e.cause(), c.cause);
    EXPECT_EQ(e.detail(), cause_text(c.cause));
    EXPECT_FALSE(e.detail().empty());
    EXPECT_EQ(e.message(), c.message);
    EXPECT_EQ(ConsoleError(c.failure, "DM.ASC", e.detail()).cause(), Cause::Other);
  }
}

// Reading stops at an end-of-file mark; values behind it are reported by the
// read that reaches the mark, whichever way the file is read, so no reader
// takes an earlier day for the last one.
TEST_F(Files, ValuesBehindAnEndOfFileMarkFailTheReadThatReachesIt) {
  struct Case {
    const char* name;
    std::string bytes;
    std::function<void(Console&)> read;
  };
  float a = 0, b = 0;
  std::string text;
  const auto loop = [&](Console& c) {
    while (!c.at_end(1)) c.read_values(1, {&a, &b});
  };
  const Case cases[] = {
      {"the read loop",
       "1,2\r\n\x1a"
       "3,4\r\n",
       loop},
      {"the read loop, far behind the mark", "1,2\r\n\x1a" + std::string(70000, '\n') + "3", loop},
      {"a record cut short at the mark",
       "1,2\r\n3\x1a"
       "4\r\n",
       loop},
      {"a text at the mark",
       "\x1a"
       "A",
       [&](Console& c) { c.read_values(1, {&text}); }},
      {"the read loop as one operation",
       "1,2\r\n\x1a"
       "3,4\r\n",
       [&](Console& c) {
         c.read_to_last_record(1, {&a, &b});
       }},
      {"the read loop as one operation after a value",
       "9\r\n1,2\r\n\x1a"
       "3,4\r\n",
       [&](Console& c) {
         c.read_values(1, {&a});
         c.read_to_last_record(1, {&a, &b});
       }},
  };
  for (const Case& c : cases) {
    h.write_file("T.ASC", c.bytes);
    con.open_file("T.ASC", FileMode::Read, 1);
    try {
      c.read(con);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const ConsoleError& e) {
      EXPECT_EQ(e.failure(), Failure::BadValue) << c.name;
      EXPECT_EQ(e.message(), "DATA BEHIND THE END-OF-FILE MARK IN T.ASC") << c.name;
    }
    con.close_file({1});
  }
}

// A write that fails half-way (here at a file size limit, as on a full disk)
// must not leave a half line for the next append to be glued onto: the file
// goes back to the length it had once opened.
TEST_F(Files, AFailedAppendIsCutBackToTheFileAsOpened) {
  struct Case {
    const char* name;
    std::string before;
    std::size_t room;  // bytes the file may grow by
    int records;       // many fail inside write_record, few only when the close flushes
    bool abandon;      // left by abandon_files instead of closed
    std::string after;
  };
  const Case cases[] = {
      {"the close fails", kOld + "\r\n", 5, 1, false, kOld + "\r\n"},
      {"the line end in front fails", kOld, 1, 1, false, kOld},
      {"the marks are put back", kOld + "\r\n\x1a\x1a", 5, 1, false, kOld + "\r\n\x1a\x1a"},
      {"the marks are put back after many lines", kOld + "\r\n\x1a \r\n", 300, 10000, false,
       kOld + "\r\n\x1a \r\n"},
      {"a write fails", kOld + "\r\n", 300, 10000, false, kOld + "\r\n"},
      {"a write fails and the file is abandoned", kOld + "\r\n", 300, 10000, true, kOld + "\r\n"},
  };
  for (const Case& c : cases) {
    h.write_file("DM.ASC", c.before);
    std::optional<Failure> failure;
    {
      FileSizeLimit limit(c.before.size() + c.room);
      try {
        con.open_file("DM.ASC", FileMode::Append, 1);
        for (int i = 0; i < c.records; ++i) append_day(con, 1);
        con.close_file({1});
      } catch (const ConsoleError& e) {
        failure = e.failure();
        if (c.abandon) {
          con.abandon_files();
        } else {
          try {
            con.close_file({1});
          } catch (const ConsoleError&) {
          }
        }
      }
    }
    EXPECT_EQ(failure, Failure::CannotWrite) << c.name;
    EXPECT_FALSE(con.is_open(1)) << c.name;
    EXPECT_EQ(h.read_file("DM.ASC"), c.after) << c.name;
  }
}

TEST_F(Files, ValuesAreTakenInOrderAcrossLineEnds) {
  struct Case {
    const char* bytes;
    int per_record;
    std::vector<float> values;
  };
  const Case cases[] = {
      {"1,2,3\r\n4,5,6,7\r\n", 7, {1, 2, 3, 4, 5, 6, 7}},  // 3 and 4 numbers, one record
      {"1,2\n3,4\n", 2, {1, 2, 3, 4}},                     // LF alone
      {"1,2\r\n3,4", 2, {1, 2, 3, 4}},                     // no end on the last line
      {"1,2\r\n\x1a\x1a\r\n", 2, {1, 2}},                  // the end mark stops reading
      {"1,2\r\n\r\n\r\n", 2, {1, 2}},                      // blank lines at the end
      {" 1 , .5 ,-2.5E+01\r\n", 3, {1, 0.5f, -25}},        // blanks around values
      {" 1.5  2 \r\n", 2, {1.5f, 2}},                      // printed lines: blank separated
      {"1,,3\r\n", 3, {1, 0, 3}},                          // an empty value is 0
      {"", 2, {}},
  };
  for (const Case& c : cases) {
    h.write_file("T.ASC", c.bytes);
    EXPECT_EQ(read_all("T.ASC", c.per_record), c.values) << c.bytes;
  }
}

TEST_F(Files, AReadLoopOverAnEmptyFileLeavesItsTargetsAsTheyWere) {
  h.write_file("E.ASC", "");
  float a = 7, b = 8;
  con.open_file("E.ASC", FileMode::Read, 1);
  while (!con.at_end(1)) con.read_values(1, {&a, &b});
  con.close_file({1});
  EXPECT_EQ(a, 7);
  EXPECT_EQ(b, 8);
}

// The read loop as one operation, from wherever reading stands: before any
// value (the one-pass scan, also after at_end has passed blank lines) or
// after values read one by one (the loop value by value).
TEST_F(Files, ReadToLastRecordIsTheReadLoopFromWhereReadingStands) {
  std::string sixteen_a, sixteen_b;
  for (int i = 1; i <= 16; ++i) {
    sixteen_a += std::to_string(i) + (i < 16 ? "," : "\r\n");
    sixteen_b += std::to_string(100 + i) + (i < 16 ? "," : "\r\n");
  }
  struct Case {
    const char* name;
    std::string bytes;
    int read_first;  // values read one by one before
    bool at_end_first;
    int count;  // values a record
    std::optional<Failure> failure;
    std::vector<float> want;  // the last record, or the targets untouched
  };
  const Case cases[] = {
      {"from the start", "1,2,3\r\n4,5,6\r\n", 0, false, 3, std::nullopt, {4, 5, 6}},
      {"after at_end passed 70000 blank lines",
       std::string(70000, '\n') + "1,2,3\r\n4,5,6",
       0,
       true,
       3,
       std::nullopt,
       {4, 5, 6}},
      {"after a first record read value by value",
       "9,9\r\n1,2,3\r\n4,5,6\r\n",
       2,
       false,
       3,
       std::nullopt,
       {4, 5, 6}},
      {"a record cut short after values read",
       "9,9\r\n1,2,3\r\n4,5\r\n",
       2,
       false,
       3,
       Failure::ReadPastEnd,
       {-1, -1, -1}},
      {"a word after values read",
       "9,9\r\n1,2,3\r\nx,5,6\r\n",
       2,
       false,
       3,
       Failure::BadValue,
       {-1, -1, -1}},
      {"a word after at_end",
       "\r\n1,2,3\r\n4,x,6\r\n",
       0,
       true,
       3,
       Failure::BadValue,
       {-1, -1, -1}},
      {"records longer than the scan takes",
       sixteen_a + sixteen_b,
       0,
       false,
       16,
       std::nullopt,
       {101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116}},
      {"nothing after values read", "9,9\r\n", 2, false, 3, std::nullopt, {-1, -1, -1}},
      {"blank lines only after at_end", "\r\n\r\n", 0, true, 3, std::nullopt, {-1, -1, -1}},
  };
  for (const Case& c : cases) {
    h.write_file("T.ASC", c.bytes);
    con.open_file("T.ASC", FileMode::Read, 1);
    for (int i = 0; i < c.read_first; ++i) {
      float skipped = 0;
      con.read_values(1, {&skipped});
    }
    if (c.at_end_first) con.at_end(1);  // passes the blank lines in front
    std::vector<float> got(static_cast<std::size_t>(c.count), -1.0f);
    std::optional<Failure> failure;
    try {
      if (c.count == 3) {
        con.read_to_last_record(1, {&got[0], &got[1], &got[2]});
      } else {
        con.read_to_last_record(
            1, {&got[0], &got[1], &got[2], &got[3], &got[4], &got[5], &got[6], &got[7], &got[8],
                &got[9], &got[10], &got[11], &got[12], &got[13], &got[14], &got[15]});
      }
      EXPECT_TRUE(con.at_end(1)) << c.name;
    } catch (const ConsoleError& e) {
      failure = e.failure();
      EXPECT_EQ(e.name(), "T.ASC") << c.name;
    }
    con.close_file({1});
    EXPECT_EQ(failure, c.failure) << c.name;
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST_F(Files, TextsAreReadQuotedOrToTheNextComma) {
  h.write_file("S.ASC", "\"A, B\",1.5,plain text ,2\r\n");
  std::string t1, t2;
  float x = 0, y = 0;
  con.open_file("S.ASC", FileMode::Read, 1);
  con.read_values(1, {&t1, &x, &t2, &y});
  EXPECT_TRUE(con.at_end(1));
  con.close_file({1});
  EXPECT_EQ(t1, "A, B");
  EXPECT_EQ(x, 1.5f);
  EXPECT_EQ(t2, "plain text");
  EXPECT_EQ(y, 2);
}

TEST_F(Files, DamagedFilesFailWithTheFileNameInsteadOfGivingGarbage) {
  struct Case {
    std::string bytes;
    Failure failure;
  };
  const Case cases[] = {
      {"910612,abc,1\r\n", Failure::BadValue},
      {std::string("910612,.65\0,1\r\n", 15), Failure::BadValue},
      {"1," + std::string(1 << 20, '9') + "\r\n", Failure::BadValue},  // a 1 MB value
      {"1.2.3\r\n", Failure::BadValue},
      {"1,2\r\n", Failure::ReadPastEnd},  // a record of three wanted
  };
  for (const Case& c : cases) {
    h.write_file("BAD.ASC", c.bytes);
    EXPECT_EQ(failure_of([&] { read_all("BAD.ASC", 3); }), c.failure) << c.bytes.substr(0, 20);
    con.abandon_files();
  }
  try {
    h.write_file("BAD.ASC", "x\r\n");
    read_all("BAD.ASC", 1);
  } catch (const ConsoleError& e) {
    EXPECT_EQ(e.message(), "BAD VALUE IN BAD.ASC");
  }
}

TEST_F(Files, FileNumberMistakesAreFailures) {
  h.write_file("A.ASC", "1\r\n");
  EXPECT_EQ(failure_of([&] { con.open_file("MISSING.ASC", FileMode::Read, 1); }),
            Failure::FileNotFound);
  con.open_file("A.ASC", FileMode::Read, 1);
  EXPECT_EQ(failure_of([&] { con.open_file("A.ASC", FileMode::Read, 1); }),
            Failure::FileAlreadyOpen);
  EXPECT_EQ(failure_of([&] { con.write_record(1, {1.0f}); }), Failure::WrongMode);
  float v;
  EXPECT_EQ(failure_of([&] { con.read_values(2, {&v}); }), Failure::FileNotOpen);
  EXPECT_EQ(failure_of([&] { con.read_to_last_record(2, {&v}); }), Failure::FileNotOpen);
  // Printing to a number not open, or opened for reading, fails at the print
  // itself, blanks included; nothing is left over to fail at the close.
  EXPECT_EQ(failure_of([&] { con.print_spaces(3, Dest::file(2)); }), Failure::FileNotOpen);
  EXPECT_EQ(failure_of([&] { con.print_text("X", Ending::Stay, Dest::file(1)); }),
            Failure::WrongMode);
  EXPECT_EQ(failure_of([&] { con.print_spaces(3, Dest::file(1)); }), Failure::WrongMode);
  con.close_file({1});
  EXPECT_EQ(h.read_file("A.ASC"), "1\r\n");
  con.open_file("A.ASC", FileMode::Read, 1);
  con.open_file("B.ASC", FileMode::Append, 2);
  EXPECT_EQ(failure_of([&] { con.read_to_last_record(2, {&v}); }), Failure::WrongMode);
  con.close_file({1, 2, 3});  // numbers that are not open are ignored
  EXPECT_FALSE(con.is_open(1));
}

TEST_F(Files, NamesMatchWithoutRegardToCase) {
  h.write_file("dm.asc", "5\r\n");
  EXPECT_EQ(read_all("DM.ASC", 1), std::vector<float>{5});
  // Appending goes to the same file, not to a new one beside it.
  con.open_file("DM.ASC", FileMode::Append, 1);
  con.write_record(1, {6.0f});
  con.close_file({1});
  EXPECT_EQ(h.read_file("dm.asc"), "5\r\n6\r\n");
  EXPECT_FALSE(h.file_exists("DM.ASC"));
}

TEST_F(Files, AReplacementAppearsWholeOnCloseAndNotBefore) {
  h.write_file("CHM.ASC", ".7,.6\r\n.1,.2\r\n");
  con.open_file("CHM.ASC", FileMode::Replace, 3);
  con.write_record(3, {0.685f, 0.571f});
  EXPECT_EQ(h.read_file("CHM.ASC"), ".7,.6\r\n.1,.2\r\n");  // old pair until the close
  con.close_file({3});
  EXPECT_EQ(h.read_file("CHM.ASC"), ".685,.571\r\n");
  // An abandoned replacement leaves the old file and no temporary behind.
  con.open_file("CHM.ASC", FileMode::Replace, 3);
  con.write_record(3, {1.0f, 2.0f});
  con.abandon_files();
  EXPECT_EQ(h.read_file("CHM.ASC"), ".685,.571\r\n");
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(h.dir())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1);
}

// Each step of a write that fails, as a full disk, a failing disk or a
// folder that cannot be written would make it fail, is the write failing,
// and the file stays byte for byte as it was: no half line, no lost
// end-of-file mark, no replacement with the wrong permissions, no rename
// reported durable that was not.
TEST_F(Files, EveryFailedStepOfAWriteIsACannotWriteAndTheOldFileStays) {
  struct Case {
    const char* name;
    FileMode mode;
    std::string before;
    SysCall kind;  // every call of this kind fails, from the `from`-th on
    int from;
    int error;
  };
  const std::string marked = kOld + "\r\n\x1a";
  const Case cases[] = {
      {"the disk is full", FileMode::Append, kOld + "\r\n", SysCall::Pwrite, 1, ENOSPC},
      {"the disk is full at a file ending in a mark", FileMode::Append, marked, SysCall::Pwrite, 1,
       ENOSPC},
      {"the sync fails", FileMode::Append, kOld + "\r\n", SysCall::Fsync, 1, EIO},
      {"the sync fails at a file ending in a mark", FileMode::Append, marked, SysCall::Fsync, 1,
       EIO},
      {"the file cannot be opened", FileMode::Append, kOld + "\r\n", SysCall::Open, 1, EROFS},
      {"the disk is full for the replacement", FileMode::Replace, ".7,.6\r\n", SysCall::Pwrite, 1,
       ENOSPC},
      {"the folder cannot take a new file", FileMode::Replace, ".7,.6\r\n", SysCall::Mkstemp, 1,
       EROFS},
      {"the permissions cannot be set", FileMode::Replace, ".7,.6\r\n", SysCall::Fchmod, 1, EPERM},
      {"the replacement cannot be synced", FileMode::Replace, ".7,.6\r\n", SysCall::Fsync, 1, EIO},
      {"the replacement cannot be closed", FileMode::Replace, ".7,.6\r\n", SysCall::Close, 1, EIO},
      {"the folder cannot be opened to sync", FileMode::Replace, ".7,.6\r\n", SysCall::Open, 1,
       EMFILE},
      {"the folder cannot be synced", FileMode::Replace, ".7,.6\r\n", SysCall::Fsync, 2, EIO},
      {"the rename fails", FileMode::Replace, ".7,.6\r\n", SysCall::Rename, 1, EIO},
  };
  for (const Case& c : cases) {
    h.write_file("DM.ASC", c.before);
    ::chmod((h.dir() / "DM.ASC").c_str(), 0640);
    FaultyCalls faults;
    faults.fail_kind = true;
    faults.kind = c.kind;
    faults.kind_from = c.from;
    faults.kind_count = 1;  // overwriting bytes already on the disk takes no room
    faults.error = c.error;
    const std::optional<Failure> failure = write_day_with(faults, c.mode);
    EXPECT_EQ(failure, Failure::CannotWrite) << c.name;
    EXPECT_EQ(h.read_file("DM.ASC"), c.before) << c.name;
    struct stat st {};
    ::stat((h.dir() / "DM.ASC").c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << c.name;
    EXPECT_EQ(temp_files(), std::vector<std::string>{}) << c.name;
  }
}

// A full disk, as the disk itself reports it: the file may grow no more,
// bytes already on it may still be overwritten. Many lines fail inside the
// writes, one line only when the file is closed; either way the old file
// stays byte for byte.
TEST_F(Files, AFullDiskIsACannotWriteAndTheOldFileStays) {
  struct FullDisk : PosixCalls {
    ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t at) override {
      struct stat st {};
      ::fstat(fd, &st);
      if (at + static_cast<off_t>(n) <= st.st_size) return PosixCalls::pwrite(fd, buf, n, at);
      errno = ENOSPC;
      return -1;
    }
  } full;
  for (FileMode mode : {FileMode::Append, FileMode::Replace}) {
    for (int records : {1, 10000}) {
      h.write_file("DM.ASC", kOld + "\r\n\x1a");
      UsePosixCalls use(full);
      EXPECT_EQ(failure_of([&] {
                  con.open_file("DM.ASC", mode, 1);
                  for (int i = 0; i < records; ++i) append_day(con, 1);
                  con.close_file({1});
                }),
                Failure::CannotWrite);
      con.abandon_files();
      EXPECT_EQ(h.read_file("DM.ASC"), kOld + "\r\n\x1a") << records;
      EXPECT_EQ(temp_files(), std::vector<std::string>{}) << records;
    }
  }
}

// Two faults in a row, the write and then the undoing of it, never leave a
// torn line: the next append lands on a line of its own and every reader
// still sees whole records.
TEST_F(Files, AFailedAppendWhoseCutBackFailsToo) {
  struct Case {
    const char* name;
    std::string before;
    SysCall first;
  };
  const Case cases[] = {
      {"a full disk, then the cut fails", kOld + "\r\n", SysCall::Pwrite},
      {"a failed sync, then the cut fails", kOld + "\r\n", SysCall::Fsync},
      {"a full disk at a mark, then the cut fails", kOld + "\r\n\x1a", SysCall::Pwrite},
  };
  for (const Case& c : cases) {
    h.write_file("DM.ASC", c.before);
    // The first write lands half-way, the next one finds the disk full (or
    // the sync fails), and the file cannot be cut back.
    struct Faults : PosixCalls {
      SysCall first = SysCall::Pwrite;
      int pwrites = 0;
      int fsyncs = 0;
      ssize_t pwrite(int fd, const void* buf, std::size_t n, off_t at) override {
        ++pwrites;
        if (first == SysCall::Pwrite && pwrites == 1) return PosixCalls::pwrite(fd, buf, n / 2, at);
        if (first == SysCall::Pwrite && pwrites == 2) {
          errno = ENOSPC;
          return -1;
        }
        return PosixCalls::pwrite(fd, buf, n, at);
      }
      int fsync(int fd) override {
        if (first == SysCall::Fsync && ++fsyncs == 1) {
          errno = EIO;
          return -1;
        }
        return PosixCalls::fsync(fd);
      }
      int ftruncate(int, off_t) override {
        errno = EIO;
        return -1;
      }
    } faults;
    faults.first = c.first;
    std::optional<Failure> failure;
    {
      UsePosixCalls use(faults);
      failure = failure_of([&] {
        con.open_file("DM.ASC", FileMode::Append, 1);
        for (int i = 0; i < 4000; ++i) append_day(con, 1);
        con.close_file({1});
      });
    }
    con.abandon_files();
    EXPECT_EQ(failure, Failure::CannotWrite) << c.name;
    con.open_file("DM.ASC", FileMode::Append, 1);
    con.write_record(1, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f});
    con.close_file({1});
    const std::vector<float> values = read_all("DM.ASC", 7);
    ASSERT_EQ(values.size(), 14u) << c.name << ": " << h.read_file("DM.ASC");
    EXPECT_EQ(values[0], 910612.0f) << c.name;
    EXPECT_EQ(values[13], 7.0f) << c.name;
    // The blanks the undo left are written over: no empty line between.
    EXPECT_EQ(h.read_file("DM.ASC"), kOld + "\r\n1,2,3,4,5,6,7\r\n") << c.name;
  }
}

// A data file's name on something that is not a plain file is refused at
// once with a message naming it: nothing is read from a device that never
// ends, nothing waits on a pipe, and a folder is no missing file.
TEST_F(Files, ANameOnSomethingElseThanAPlainFileIsRefusedWithoutWaiting) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    std::string read_message;
  };
  const Case cases[] = {
      {"a link to /dev/zero",
       [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
       "CANNOT READ DM.ASC - NOT A PLAIN FILE"},
      {"a pipe", [](const std::filesystem::path& p) { ::mkfifo(p.c_str(), 0644); },
       "CANNOT READ DM.ASC - NOT A PLAIN FILE"},
      {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
       "CANNOT READ DM.ASC - IT IS A FOLDER"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(h.dir() / "DM.ASC");
    c.make(h.dir() / "DM.ASC");
    for (FileMode mode : {FileMode::Read, FileMode::Append, FileMode::Replace}) {
      try {
        con.open_file("DM.ASC", mode, 1);
        ADD_FAILURE() << c.name << ": opened";
      } catch (const ConsoleError& e) {
        if (mode == FileMode::Read) {
          EXPECT_EQ(e.message(), c.read_message) << c.name;
          EXPECT_EQ(e.cause() == Cause::IsAFolder, std::string(c.name) == "a folder") << c.name;
        } else {
          EXPECT_EQ(e.failure(), Failure::CannotWrite) << c.name;
        }
      }
      EXPECT_FALSE(con.is_open(1)) << c.name;
    }
    EXPECT_EQ(temp_files(), std::vector<std::string>{}) << c.name;
  }
}

TEST_F(Files, AFileThatCannotBeReadIsNotAMissingFile) {
  h.write_file("DM.ASC", kOld + "\r\n");
  const struct {
    SysCall kind;
    int error;
    std::string message;
  } cases[] = {
      {SysCall::Open, EACCES, "CANNOT READ DM.ASC - PERMISSION DENIED"},
      {SysCall::Read, EIO, "CANNOT READ DM.ASC - INPUT/OUTPUT ERROR"},
      {SysCall::Pread, EIO, "CANNOT READ DM.ASC - INPUT/OUTPUT ERROR"},
  };
  for (const auto& c : cases) {
    FaultyCalls faults;
    faults.fail_kind = true;
    faults.kind = c.kind;
    faults.error = c.error;
    UsePosixCalls use(faults);
    float v = -1;
    try {
      con.open_file("DM.ASC", FileMode::Read, 1);
      // Value by value the file is read in turn; the read loop as one
      // operation reads it at offsets.
      if (c.kind == SysCall::Read) {
        con.read_values(1, {&v});
      } else {
        con.read_to_last_record(1, {&v, &v, &v, &v, &v, &v, &v});
      }
      ADD_FAILURE() << c.message;
    } catch (const ConsoleError& e) {
      EXPECT_EQ(e.message(), c.message);
    }
    EXPECT_EQ(v, -1.0f) << c.message;
    con.abandon_files();
  }
}

// Replacement files left behind by a program that was killed while writing
// are cleared away by the next write of that file that succeeds; those of
// other files and other names stay.
TEST_F(Files, LeftOverReplacementsGoWithTheNextWrite) {
  const char* stale[] = {".CHM.ASC.quovant-new.a1B2c3", ".CHM.ASC.quovant-new.zzzzzz"};
  // The user's own files beside the data file stay, however they are named.
  const char* kept[] = {".CHM.ASC.toolong1",
                        ".CHS.ASC.quovant-new.a1B2c3",
                        "CHM.ASC.quovant-new.a1B2c3",
                        ".CHM.ASC.a1B2c3",
                        ".CHM.ASC.backup",
                        ".CHM.ASC.saved1",
                        ".CHM.ASC.quovant-new.toolong"};
  for (const char* n : stale) h.write_file(n, ".7,");
  for (const char* n : kept) h.write_file(n, ".7,");
  h.write_file("CHM.ASC", ".7,.6\r\n");
  con.open_file("CHM.ASC", FileMode::Replace, 3);
  con.write_record(3, {0.685f, 0.571f});
  con.close_file({3});
  EXPECT_EQ(h.read_file("CHM.ASC"), ".685,.571\r\n");
  for (const char* n : stale) EXPECT_FALSE(h.file_exists(n)) << n;
  for (const char* n : kept) EXPECT_TRUE(h.file_exists(n)) << n;
  // An append clears them too.
  h.write_file(".DM.ASC.quovant-new.q1w2e3", "9");
  h.write_file(".DM.ASC.q1w2e3", "mine");
  h.write_file(".DM.ASC.backup", "mine");
  con.open_file("DM.ASC", FileMode::Append, 1);
  append_day(con, 1);
  con.close_file({1});
  EXPECT_FALSE(h.file_exists(".DM.ASC.quovant-new.q1w2e3"));
  EXPECT_EQ(h.read_file(".DM.ASC.q1w2e3"), "mine");
  EXPECT_EQ(h.read_file(".DM.ASC.backup"), "mine");
}

// A failure that comes after the new bytes are in place, where they cannot
// be taken back, is no CannotWrite: the file may hold them. One that could
// be taken back leaves the old file and says it is unchanged.
TEST_F(Files, AFailureTooLateToTakeBackSaysTheNewLinesMayBeThere) {
  struct Case {
    const char* name;
    FileMode mode;
    std::optional<std::string> before;  // none: no file yet
    std::map<SysCall, std::set<int>> failing;
    Failure failure;
    std::optional<std::string> after;  // none: no file
  };
  const std::string day = kOld + "\r\n";
  const Case cases[] = {
      {"a replace whose folder sync fails, the old file put back",
       FileMode::Replace,
       day,
       {{SysCall::Fsync, {2}}},
       Failure::CannotWrite,
       day},
      {"a replace whose folder sync fails with no second name to put back",
       FileMode::Replace,
       day,
       {{SysCall::Link, {1}}, {SysCall::Fsync, {2}}},
       Failure::MayBeWritten,
       kDayLine},
      {"a replace whose folder sync fails and whose old file cannot be put back",
       FileMode::Replace,
       day,
       {{SysCall::Fsync, {2}}, {SysCall::Rename, {2}}},
       Failure::MayBeWritten,
       kDayLine},
      {"a new file whose folder sync fails, taken away again",
       FileMode::Replace,
       std::nullopt,
       {{SysCall::Fsync, {2}}},
       Failure::CannotWrite,
       std::nullopt},
      {"an append creating the file whose folder sync fails",
       FileMode::Append,
       std::nullopt,
       {{SysCall::Fsync, {2}}},
       Failure::MayBeWritten,
       kDayLine},
      {"an append whose sync fails, cut back",
       FileMode::Append,
       day,
       {{SysCall::Fsync, {1}}},
       Failure::CannotWrite,
       day},
      {"an append whose sync, cut and blanking all fail",
       FileMode::Append,
       day,
       {{SysCall::Fsync, {1}}, {SysCall::Ftruncate, {1}}, {SysCall::Pwrite, {2}}},
       Failure::MayBeWritten,
       day + kDayLine},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(h.dir() / "DM.ASC");
    if (c.before) h.write_file("DM.ASC", *c.before);
    FaultyCalls faults;
    faults.fail_nth = c.failing;
    const std::optional<Failure> failure = write_day_with(faults, c.mode);
    EXPECT_EQ(failure, c.failure) << c.name;
    EXPECT_EQ(h.file_exists("DM.ASC"), c.after.has_value()) << c.name;
    if (c.after && h.file_exists("DM.ASC")) {
      EXPECT_EQ(h.read_file("DM.ASC"), *c.after) << c.name;
    }
    EXPECT_EQ(temp_files(), std::vector<std::string>{}) << c.name;
  }
  EXPECT_EQ(ConsoleError(Failure::MayBeWritten, "SPOT.ASC").message(),
            "THE NEW LINES MAY BE IN SPOT.ASC - CHECK IT BEFORE WRITING THEM AGAIN");
}

// The start of a program tidies its data folder: sets of replacements a
// killed program committed together are finished, its replacement and
// backup files are removed, and nothing else is touched.
TEST_F(Files, TheStartFinishesWhatAKilledProgramLeftAndRemovesOnlyItsOwnFiles) {
  const char* stale[] = {".CHM.ASC.quovant-new.a1B2c3", ".DM.ASC.quovant-new.zzzzzz",
                         ".SPOT.ASC.quovant-new.000000"};
  const char* kept[] = {".CHM.ASC.toolong1",
                        "CHM.ASC.quovant-new.a1B2c3",
                        ".CHM.ASC.a1B2c3",
                        ".DM.ASC.backup",
                        ".DM.ASC.saved1",
                        ".quovant-new.a1B2c3",
                        ".CHM.ASC.quovant-new.toolong"};
  for (const char* n : stale) h.write_file(n, ".7,");
  for (const char* n : kept) h.write_file(n, "mine");
  // A pair killed after its journal: the averages renamed, yesterday's not yet.
  const auto dir = std::filesystem::absolute(h.dir());
  h.write_file("DRSI.ASC", " 7             3 \r\n");
  h.write_file("DRSI1.ASC", "50\r\n");
  h.write_file(".DRSI1.ASC.quovant-new.Q1w2E3", "70\r\n");
  h.write_file(".DRSI.ASC.quovant-pair", (dir / ".DRSI.ASC.quovant-new.Z9y8X7").string() + "\n" +
                                             (dir / "DRSI.ASC").string() + "\n" +
                                             (dir / ".DRSI1.ASC.quovant-new.Q1w2E3").string() +
                                             "\n" + (dir / "DRSI1.ASC").string() + "\nend\n");
  // A journal that was never whole names nothing: it is kept aside.
  h.write_file(".CRSI.ASC.quovant-pair", "half a line");
  EXPECT_EQ(tidy_data_folder(h.dir(), kPairs), 1);
  EXPECT_EQ(h.read_file(".CRSI.ASC.quovant-refused"), "half a line");
  std::filesystem::remove(h.dir() / ".CRSI.ASC.quovant-refused");
  EXPECT_EQ(h.read_file("DRSI.ASC"), " 7             3 \r\n");
  EXPECT_EQ(h.read_file("DRSI1.ASC"), "70\r\n");
  std::vector<std::string> left = temp_files();
  std::sort(left.begin(), left.end());
  std::vector<std::string> want(std::begin(kept), std::end(kept));
  want.erase(
      std::remove_if(want.begin(), want.end(), [](const std::string& n) { return n[0] != '.'; }),
      want.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(left, want);
  for (const char* n : kept) EXPECT_EQ(h.read_file(n), "mine") << n;

  // A pair whose renames fail keeps its journal and the files it needs, and
  // the next try finishes it.
  h.write_file(".DRSI1.ASC.quovant-new.Q1w2E3", "71\r\n");
  h.write_file(
      ".DRSI.ASC.quovant-pair",
      ".DRSI.ASC.quovant-new.Z9y8X7\nDRSI.ASC\n.DRSI1.ASC.quovant-new.Q1w2E3\nDRSI1.ASC\nend\n");
  FaultyCalls faults;
  faults.fail_kind = true;
  faults.kind = SysCall::Rename;
  {
    UsePosixCalls use(faults);
    tidy_data_folder(h.dir(), kPairs);
    EXPECT_EQ(failure_of([&] { finish_replacements(h.dir(), kPairs); }), Failure::CannotWrite);
  }
  EXPECT_TRUE(h.file_exists(".DRSI1.ASC.quovant-new.Q1w2E3"));
  EXPECT_TRUE(h.file_exists(".DRSI.ASC.quovant-pair"));
  EXPECT_EQ(h.read_file("DRSI1.ASC"), "70\r\n");
  finish_replacements(h.dir(), kPairs);
  EXPECT_EQ(h.read_file("DRSI1.ASC"), "71\r\n");
  EXPECT_FALSE(h.file_exists(".DRSI.ASC.quovant-pair"));
}

// An append to a file that ends in end-of-file marks writes the file anew
// and renames it over the old one: the old file stays whole until then, the
// mode stays, and the next append is a plain one.
TEST_F(Files, AnAppendBehindAMarkWritesTheFileAnew) {
  h.write_file("DM.ASC", kOld + "\r\n\x1a\x1a\r\n");
  ASSERT_EQ(::chmod((h.dir() / "DM.ASC").c_str(), 0604), 0);
  struct stat before {};
  ASSERT_EQ(::stat((h.dir() / "DM.ASC").c_str(), &before), 0);
  con.open_file("DM.ASC", FileMode::Append, 1);
  append_day(con, 1);
  con.flush_file(1);
  EXPECT_EQ(h.read_file("DM.ASC"), kOld + "\r\n\x1a\x1a\r\n");  // nothing in place before the close
  con.close_file({1});
  EXPECT_EQ(h.read_file("DM.ASC"), kOld + "\r\n" + kDayLine);
  struct stat after {};
  ASSERT_EQ(::stat((h.dir() / "DM.ASC").c_str(), &after), 0);
  EXPECT_NE(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0604u);
  con.open_file("DM.ASC", FileMode::Append, 1);
  append_day(con, 1);
  con.close_file({1});
  struct stat again {};
  ASSERT_EQ(::stat((h.dir() / "DM.ASC").c_str(), &again), 0);
  EXPECT_EQ(again.st_ino, after.st_ino);
  EXPECT_EQ(h.read_file("DM.ASC"), kOld + "\r\n" + kDayLine + kDayLine);
  EXPECT_EQ(temp_files(), std::vector<std::string>{});
  // Opened and closed with nothing written, it stays as it is, marks and all.
  h.write_file("CHM.ASC", ".7,.6\r\n\x1a");
  con.open_file("CHM.ASC", FileMode::Append, 3);
  con.close_file({3});
  EXPECT_EQ(h.read_file("CHM.ASC"), ".7,.6\r\n\x1a");
  EXPECT_EQ(temp_files(), std::vector<std::string>{});
}

// A data file's name that is a symbolic link is written through it, in the
// folder of the file it leads to, whichever way it is written; a link that
// leads round in a circle is refused with a message naming it.
TEST_F(Files, ALinkIsWrittenThroughInItsTargetsFolder) {
  namespace fs = std::filesystem;
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path& dir)> make;  // the link made, the target's path
  };
  const Case cases[] = {
      {"a relative link into a folder",
       [](const fs::path& dir) {
         fs::create_directory(dir / "real");
         fs::create_symlink("real/DM.ASC", dir / "DM.ASC");
         return dir / "real" / "DM.ASC";
       }},
      {"an absolute link",
       [](const fs::path& dir) {
         fs::create_directory(dir / "real");
         fs::create_symlink(fs::absolute(dir / "real" / "DM.ASC"), dir / "DM.ASC");
         return dir / "real" / "DM.ASC";
       }},
      {"a link to a link",
       [](const fs::path& dir) {
         fs::create_directories(dir / "a" / "b");
         fs::create_symlink("b/DM.ASC", dir / "a" / "DM.ASC");
         fs::create_symlink("a/DM.ASC", dir / "DM.ASC");
         return dir / "a" / "b" / "DM.ASC";
       }},
  };
  for (FileMode mode : {FileMode::Append, FileMode::Replace}) {
    for (const Case& c : cases) {
      for (const auto& e : fs::directory_iterator(h.dir())) fs::remove_all(e.path());
      const fs::path target = c.make(h.dir());
      for (const std::string& before : {std::string("none"), kOld + "\r\n", kOld + "\r\n\x1a"}) {
        fs::remove(target);
        if (before != "none") {
          std::FILE* f = std::fopen(target.c_str(), "wb");
          std::fwrite(before.data(), 1, before.size(), f);
          std::fclose(f);
        }
        con.open_file("DM.ASC", mode, 1);
        append_day(con, 1);
        con.close_file({1});
        const std::string kept = mode == FileMode::Replace || before == "none" ? "" : kOld + "\r\n";
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(h.dir() / "DM.ASC"))) << c.name;
        EXPECT_EQ(read_file_bytes(target), kept + kDayLine) << c.name << ", " << before;
        for (const auto& e : fs::recursive_directory_iterator(h.dir())) {
          EXPECT_NE(e.path().filename().string()[0], '.') << c.name << ": " << e.path();
        }
      }
    }
  }
  for (const auto& e : fs::directory_iterator(h.dir())) fs::remove_all(e.path());
  fs::create_symlink("CHM.ASC", h.dir() / "CHM.ASC");
  for (FileMode mode : {FileMode::Append, FileMode::Replace}) {
    try {
      con.open_file("CHM.ASC", mode, 3);
      ADD_FAILURE() << "a link in a circle was written";
    } catch (const ConsoleError& e) {
      EXPECT_EQ(e.message(), "CANNOT WRITE CHM.ASC - ITS LINK LEADS NOWHERE");
    }
  }
}

TEST_F(Files, LinesPrintedToAFileReadBackAsNumbers) {
  con.open_file("P.ASC", FileMode::Replace, 2);
  con.print_number(1.5f, Ending::Stay, Dest::file(2));
  con.print_number(-2, Ending::Newline, Dest::file(2));
  con.close_file({2});
  EXPECT_EQ(h.read_file("P.ASC"), " 1.5 -2 \r\n");
  EXPECT_EQ(read_all("P.ASC", 2), (std::vector<float>{1.5f, -2}));
}

// A file of more than 4 MiB is read to its last record in two parts at
// once, so the positioned reads come from two threads: a read failing in
// either part fails the read, and none passes for the end of the file.
TEST_F(Files, AFailingReadOfALongFileInTwoPartsFailsTheRead) {
  std::string bytes;
  for (int day = 0; bytes.size() < kSplitScanBytes + (std::size_t{1} << 20); ++day) {
    bytes += kOld + "\r\n";
  }
  bytes += "910613,.66,.67,.65,.665,101,201\r\n";
  const auto read_last = [&] {
    con.open_file("DM.ASC", FileMode::Read, 1);
    float last[7] = {};
    con.read_to_last_record(1,
                            {&last[0], &last[1], &last[2], &last[3], &last[4], &last[5], &last[6]});
    con.close_file({1});
    return last[0];
  };
  h.write_file("DM.ASC", bytes);
  FaultyCalls counted;
  {
    UsePosixCalls use(counted);
    EXPECT_EQ(read_last(), 910613.0f);
  }
  const auto reads =
      static_cast<int>(std::count(counted.made.begin(), counted.made.end(), SysCall::Pread));
  ASSERT_GT(reads, 2);
  for (int n = 1; n <= reads; ++n) {
    SCOPED_TRACE("read " + std::to_string(n) + " of " + std::to_string(reads) + " failing");
    FaultyCalls faults;
    faults.fail_nth[SysCall::Pread] = {n};
    UsePosixCalls use(faults);
    EXPECT_TRUE(failure_of([&] { read_last(); }).has_value());
    con.abandon_files();
  }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

std::size_t open_descriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// Whichever system call fails, in a read, an append or a replacement, no
// descriptor is left open behind the failure.
TEST_F(Files, AFailingCallAnywhereLeavesNoDescriptorOpen) {
  const auto use_file = [&](FileMode mode) {
    con.open_file("DM.ASC", mode, 1);
    if (mode == FileMode::Read) {
      float last[7] = {};
      con.read_to_last_record(
          1, {&last[0], &last[1], &last[2], &last[3], &last[4], &last[5], &last[6]});
    } else {
      append_day(con, 1);
    }
    con.close_file({1});
  };
  for (FileMode mode : {FileMode::Read, FileMode::Append, FileMode::Replace}) {
    h.write_file("DM.ASC", kOld + "\r\n");
    FaultyCalls counted;
    {
      UsePosixCalls use(counted);
      use_file(mode);
    }
    const int calls = static_cast<int>(counted.made.size());
    ASSERT_GT(calls, 1);
    for (int n = 1; n <= calls; ++n) {
      SCOPED_TRACE("mode " + std::to_string(static_cast<int>(mode)) + ", call " +
                   std::to_string(n) + " failing");
      h.write_file("DM.ASC", kOld + "\r\n");
      const std::size_t before = open_descriptors();
      FaultyCalls faults;
      faults.fail_at = {n};
      {
        UsePosixCalls use(faults);
        failure_of([&] { use_file(mode); });
        con.abandon_files();
      }
      EXPECT_EQ(open_descriptors(), before);
    }
  }
}

}  // namespace
}  // namespace qv
