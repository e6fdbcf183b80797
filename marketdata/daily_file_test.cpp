// Daily and contract records on disk: the read loop to the last record on an
// open file and by file name, records written and read back, the contract
// pair, and the price scaling.
#include "marketdata/daily_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "console/model/console.h"
#include "console/records/failure.h"
#include "console/testing/headless.h"
#include "console/testing/test_support.h"

namespace qv {
namespace {

// The file tests put raw bytes into the folder of a Headless console, call one function of
// daily_file.h and then check the record, the bytes on disk and whether the file number is free
// again. The scaling test needs no console. kDayLine is kDay in file form, and kOld is the day
// before it without a line end, so a test that puts another day behind it adds one.
const DailyRecord kDay{910613, .6544f, .6581f, .6522f, .657f, 24561, 67890};
const std::string kDayLine = "910613,.6544,.6581,.6522,.657,24561,67890\r\n";
const std::string kOld = "910612,.65,.66,.64,.655,100,200";

using test::failure_of;

// The record starts as kDay, and both damaged files begin with the good day kOld. A reader that
// stored days as it went would leave 910612 and 200 in the record before it met the bad line.
TEST(ReadLastRecordOf, FailuresNameTheFileAndLeaveTheRecordAlone) {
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
      EXPECT_EQ(err.failure(), c.failure) << c.name;
      EXPECT_EQ(err.name(), "DM.ASC") << c.name;
    }
    EXPECT_EQ(rec.date, kDay.date) << c.name;
    EXPECT_EQ(rec.open_interest, kDay.open_interest) << c.name;
    EXPECT_FALSE(h.console().is_open(1)) << c.name;
  }
}

// CannotRead must stay apart from FileNotFound, because data entry starts a new daily file on
// FileNotFound.
TEST(ReadLastRecordOf, AFolderIsNoFile) {
  Headless h;
  std::filesystem::create_directory(h.dir() / "DM.ASC");
  DailyRecord rec;
  EXPECT_EQ(failure_of([&] { read_last_record_of(h.console(), "DM.ASC", 1, rec); }),
            Failure::CannotRead);
  EXPECT_FALSE(h.console().is_open(1));
}

// The open of .6544 comes from the second line, so the test also shows that the read went past
// kOld.
TEST(ReadLastRecordOf, FindsAFileNamedInLowerCase) {
  Headless h;
  h.write_file("dm.asc", kOld + "\r\n" + kDayLine);
  DailyRecord rec;
  read_last_record_of(h.console(), "DM.ASC", 1, rec);
  EXPECT_EQ(rec.open, .6544f);
}

TEST(ReadLastRecordOf, EmptyFileLeavesTheRecordAsItWas) {
  Headless h;
  h.write_file("DM.ASC", "");
  DailyRecord rec = kDay;
  read_last_record_of(h.console(), "DM.ASC", 1, rec);
  EXPECT_EQ(rec.date, kDay.date);
  EXPECT_EQ(rec.close, kDay.close);
}

TEST(ReadToLastRecord, LeavesTheOpenFileAtItsEnd) {
  Headless h;
  Console& con = h.console();
  h.write_file("DM.ASC", kOld + "\r\n" + kDayLine);
  con.open_file("DM.ASC", FileMode::Read, 1);
  DailyRecord rec;
  read_to_last_record(con, 1, rec);
  EXPECT_EQ(rec.date, kDay.date);
  EXPECT_EQ(rec.open_interest, kDay.open_interest);
  EXPECT_TRUE(con.is_open(1));
  EXPECT_TRUE(con.at_end(1));
  con.close_file({1});
}

// The file form drops leading and trailing zeros: 1.80 becomes 1.8 and -0.0015 becomes -.0015.
// 1234567 survives the round trip because a float holds whole numbers exactly up to 16777216.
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

// Exactly 2.0 is left alone, and date and volume stay unscaled although they exceed 2. The
// expected prices repeat the float product, since 65.43f * 0.01f need not equal .6543f bit for
// bit.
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
