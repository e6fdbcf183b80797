// Daily and contract records on disk: the one-pass read to the last record
// by file name, the care an append takes with files edited by hand, records
// written and read back, and the price scaling.
#include "marketdata/daily_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/failure.h"
#include "console/headless.h"

namespace qv {
namespace {

const DailyRecord kDay{910613, .6544f, .6581f, .6522f, .657f, 24561, 67890};
const std::string kDayLine = "910613,.6544,.6581,.6522,.657,24561,67890\r\n";
const std::string kOld = "910612,.65,.66,.64,.655,100,200";

std::optional<Failure> failure_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const ConsoleError& err) {
    return err.what();
  }
  return std::nullopt;
}

struct AppendCase {
  const char* name;
  std::string before;
  std::uintmax_t size;  // where the new day goes
  bool needs_line_end;
  std::string after;  // the file once the day is appended
};

const AppendCase kAppendCases[] = {
    {"empty file", "", 0, false, kDayLine},
    {"a day with its line end", kOld + "\r\n", kOld.size() + 2, false, kOld + "\r\n" + kDayLine},
    {"LF alone", kOld + "\n", kOld.size() + 1, false, kOld + "\n" + kDayLine},
    {"no line end after the last day", kOld, kOld.size(), true, kOld + "\r\n" + kDayLine},
    {"an end-of-file mark", kOld + "\r\n\x1a", kOld.size() + 2, false, kOld + "\r\n" + kDayLine},
    {"marks and line ends behind the last day", kOld + "\x1a\x1a\r\n", kOld.size(), true,
     kOld + "\r\n" + kDayLine},
    {"a mark alone", "\x1a", 0, false, kDayLine},
    {"a mark past the first chunk", std::string(70000, '\n') + kOld + "\r\n\x1a",
     70000 + kOld.size() + 2, false, std::string(70000, '\n') + kOld + "\r\n" + kDayLine},
};

TEST(DailyAppend, NewDayLandsOnALineOfItsOwnWhereReadersSeeIt) {
  for (const AppendCase& c : kAppendCases) {
    Headless h;
    Console& con = h.console();
    h.write_file("DM.ASC", c.before);
    const AppendPoint at = prepare_daily_append(con, "DM.ASC");
    EXPECT_EQ(at.size, c.size) << c.name;
    EXPECT_EQ(at.needs_line_end, c.needs_line_end) << c.name;

    con.open_file("DM.ASC", FileMode::Append, 1);
    append_daily_record(con, 1, at, kDay);
    con.close_file({1});
    EXPECT_EQ(h.read_file("DM.ASC"), c.after) << c.name;

    DailyRecord last;
    scan_to_last_record(con, "DM.ASC", last);
    EXPECT_EQ(last.date, kDay.date) << c.name;
  }
}

TEST(DailyAppend, MissingFileIsAnEmptyOneAndIsNotCreatedYet) {
  Headless h;
  const AppendPoint at = prepare_daily_append(h.console(), "DM.ASC");
  EXPECT_EQ(at.size, 0u);
  EXPECT_FALSE(at.needs_line_end);
  EXPECT_FALSE(h.file_exists("DM.ASC"));
}

TEST(DailyAppend, ValuesBehindAMarkAreNeitherCutNorHidden) {
  Headless h;
  const std::string before = kOld + "\r\n\x1a" + "910613,1,2,3,4,5,6\r\n";
  h.write_file("DM.ASC", before);
  EXPECT_EQ(failure_of([&] { prepare_daily_append(h.console(), "DM.ASC"); }), Failure::BadValue);
  EXPECT_EQ(h.read_file("DM.ASC"), before);
}

TEST(DailyAppend, UndoCutsAHalfWrittenLineAway) {
  Headless h;
  h.write_file("DM.ASC", kOld + "\r\n");
  const AppendPoint at = prepare_daily_append(h.console(), "DM.ASC");
  h.write_file("DM.ASC", kOld + "\r\n910613,.65");  // what a full disk may leave
  undo_daily_append(h.console(), "DM.ASC", at);
  EXPECT_EQ(h.read_file("DM.ASC"), kOld + "\r\n");
}

TEST(ScanToLastRecord, FailuresNameTheFileAndLeaveTheRecordAlone) {
  struct FailCase {
    const char* name;
    std::optional<std::string> bytes;  // none: no file at all
    Failure failure;
  };
  const FailCase cases[] = {
      {"missing", std::nullopt, Failure::FileNotFound},
      {"a word", kOld + "\r\n910613,OPEN,1,2,3,4,5\r\n", Failure::BadValue},
      {"a day cut short", kOld + "\r\n910613,.65\r\n", Failure::ReadPastEnd},
  };
  for (const FailCase& c : cases) {
    Headless h;
    if (c.bytes) h.write_file("DM.ASC", *c.bytes);
    DailyRecord rec = kDay;
    try {
      read_last_record_of(h.console(), "DM.ASC", 1, rec);
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const ConsoleError& err) {
      EXPECT_EQ(err.what(), c.failure) << c.name;
      EXPECT_EQ(err.name(), "DM.ASC") << c.name;
    }
    EXPECT_EQ(rec.date, kDay.date) << c.name;
    EXPECT_EQ(rec.open_interest, kDay.open_interest) << c.name;
    EXPECT_FALSE(h.console().is_open(1)) << c.name;
  }
}

TEST(ScanToLastRecord, AFolderIsNoFile) {
  Headless h;
  std::filesystem::create_directory(h.dir() / "DM.ASC");
  DailyRecord rec;
  EXPECT_EQ(failure_of([&] { scan_to_last_record(h.console(), "DM.ASC", rec); }),
            Failure::FileNotFound);
}

TEST(ScanToLastRecord, FindsAFileNamedInLowerCase) {
  Headless h;
  h.write_file("dm.asc", kDayLine);
  DailyRecord rec;
  scan_to_last_record(h.console(), "DM.ASC", rec);
  EXPECT_EQ(rec.open, .6544f);
}

TEST(ScanToLastRecord, EmptyFileLeavesTheRecordAsItWas) {
  Headless h;
  h.write_file("DM.ASC", "");
  DailyRecord rec = kDay;
  read_last_record_of(h.console(), "DM.ASC", 1, rec);
  EXPECT_EQ(rec.date, kDay.date);
  EXPECT_EQ(rec.close, kDay.close);
}

TEST(DailyRecords, WrittenInFileFormAndReadBackAsWritten) {
  Headless h;
  Console& con = h.console();
  con.open_file("DM.ASC", FileMode::Append, 1);
  write_daily_record(con, 1, {910612, 1.80f, 0.5f, -0.0015f, 0, 45000, 1234567});
  con.close_file({1});
  EXPECT_EQ(h.read_file("DM.ASC"), "910612,1.8,.5,-.0015,0,45000,1234567\r\n");

  DailyRecord rec;
  read_last_record_of(con, "DM.ASC", 1, rec);
  EXPECT_EQ(rec.open, 1.8f);
  EXPECT_EQ(rec.low, -0.0015f);
  EXPECT_EQ(rec.open_interest, 1234567.0f);
}

TEST(ContractPair, OnlyTheFirstRecordIsRead) {
  Headless h;
  h.write_file("CHM.ASC", ".685,.571\r\n.7,.5\r\n");
  ContractPair pair;
  read_contract_pair(h.console(), "CHM.ASC", 3, pair);
  EXPECT_EQ(pair.high, .685f);
  EXPECT_EQ(pair.low, .571f);
  EXPECT_FALSE(h.console().is_open(3));
}

TEST(ScalePrices, PricesInPointsBecomeDecimalQuotations) {
  DailyRecord rec{910612, 65.43f, 2.0f, 2.5f, 0.65f, 24561, 67890};
  scale_prices(rec);
  EXPECT_EQ(rec.open, 65.43f * 0.01f);
  EXPECT_EQ(rec.high, 2.0f);  // only prices greater than 2
  EXPECT_EQ(rec.low, 2.5f * 0.01f);
  EXPECT_EQ(rec.close, 0.65f);
  EXPECT_EQ(rec.date, 910612.0f);
  EXPECT_EQ(rec.volume, 24561.0f);
}

}  // namespace
}  // namespace qv
