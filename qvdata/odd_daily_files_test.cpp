// Odd daily files, read by every reader of the system: the record file value
// by value and in its one streaming pass, the last-record scan by both of
// its methods, and qvdata's export. They must all take each file the same
// way, so that QVMAIN and qvdata never disagree about a daily file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/records/failure.h"
#include "console/records/last_record_scan.h"
#include "console/records/record_files.h"
#include "qvdata/qvdata_tool.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The order of these names counts: operator<< uses the enumerator's value as the index into its
// table of texts, so a new result needs its text at the same place there.
enum class Result { Found, NoRecord, BadValue, CutShort, BehindMark };

struct Reading {
  Result result = Result::NoRecord;
  float date = 0;  // the last record's date and close, when found
  float close = 0;
  // A reader that does not count leaves -1, which is not the same as 0: 0 means a reader counted
  // and found no record.
  long records = -1;  // how many records, where the reader tells

  // Equality takes in the record count and compares the floats exactly. That holds for dates
  // because a YYMMDD such as 910612 is a whole number below 2^24, which a float stores without
  // rounding; the closes agree when each reader rounds the same decimal to the same float.
  bool operator==(const Reading&) const = default;
};

// GoogleTest finds this operator through the argument's namespace and prints both readings with it
// when an EXPECT_EQ fails, in place of a dump of bytes.
std::ostream& operator<<(std::ostream& os, const Reading& r) {
  static const char* const kNames[] = {"Found", "NoRecord", "BadValue", "CutShort", "BehindMark"};
  return os << kNames[static_cast<int>(r.result)] << " date " << r.date << " close " << r.close
            << " records " << r.records;
}

// The cause is looked at before the failure kind, so an error about values behind the mark is
// BehindMark whatever kind it carries. An error that is neither of the first two and not BadValue
// fails the test here with its message, and the case still goes on as BadValue.
Result result_of(const ConsoleError& e) {
  if (e.cause() == Cause::ValuesBehindMark) return Result::BehindMark;
  if (e.failure() == Failure::ReadPastEnd) return Result::CutShort;
  EXPECT_EQ(e.failure(), Failure::BadValue) << e.message();
  return Result::BadValue;
}

class OddDailyFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folder; the
    // remove_all after it clears what an earlier run with the same id may have left.
    dir_ = fs::temp_directory_path() / ("odd-daily-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& bytes) const {
    // Binary mode keeps CR, LF and the 0x1A mark as given. The stream is a temporary, closed at
    // the end of this statement, so the bytes are in the file before a reader opens it; each call
    // replaces the former content.
    std::ofstream(dir_ / "DM.ASC", std::ios::binary) << bytes;
  }

  // The read loop of a screen: at_end, then seven values, record by record.
  Reading value_by_value() const {
    RecordFiles files(dir_);
    files.open("DM.ASC", FileMode::Read, 1);
    Reading r;
    long records = 0;
    try {
      // The seven values are overwritten by each record, so after the loop they hold the last one:
      // v[0] its date, v[4] its close.
      float v[7] = {};
      while (!files.at_end(1)) {
        files.read_values(1, {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]});
        ++records;
      }
      if (records == 0) return {Result::NoRecord, 0, 0, 0};
      return {Result::Found, v[0], v[4], records};
    } catch (const ConsoleError& e) {
      // An error gives up what was read before it: with one whole record and then a short one, the
      // result is CutShort with date and close 0 and records -1, as the expected readings have it.
      r.result = result_of(e);
    }
    return r;
  }

  // The read loop as one operation, as QVMAIN finds the latest day.
  Reading streaming() const {
    RecordFiles files(dir_);
    files.open("DM.ASC", FileMode::Read, 1);
    // The -1 marks values that were never filled: a date still at -1 after the pass is taken to
    // mean that there was no record.
    float v[7] = {-1, -1, -1, -1, -1, -1, -1};
    try {
      files.read_to_last_record(1, {&v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]});
    } catch (const ConsoleError& e) {
      return {result_of(e), 0, 0, -1};
    }
    if (v[0] == -1) return {Result::NoRecord, 0, 0, -1};
    return {Result::Found, v[0], v[4], -1};
  }

  // The scan works on the bytes in memory through a callback, not on DM.ASC, so the test must hand
  // it the same bytes it wrote.
  Reading scan(const std::string& bytes, ScanMethod method) const {
    const ReadAt read = [&](std::uint64_t offset, char* buf, std::size_t n) {
      if (offset >= bytes.size()) return std::size_t{0};
      // The check above keeps this subtraction from wrapping below zero. With 10 bytes, offset 8
      // and n 4, two bytes are copied and 2 is returned.
      n = std::min<std::size_t>(n, bytes.size() - offset);
      std::memcpy(buf, bytes.data() + offset, n);
      return n;
    };
    float v[7] = {};
    switch (scan_last_record(read, v, method)) {
      case ScanOutcome::Found: return {Result::Found, v[0], v[4], -1};
      case ScanOutcome::NoRecord: return {Result::NoRecord, 0, 0, -1};
      case ScanOutcome::BadValue: return {Result::BadValue, 0, 0, -1};
      case ScanOutcome::CutShort: return {Result::CutShort, 0, 0, -1};
      case ScanOutcome::ValuesBehindMark: return {Result::BehindMark, 0, 0, -1};
    }
    return {};
  }

  // qvdata export: its status, standard output and standard error.
  int export_daily_file(std::string& o, std::string& e) const {
    // The string must live until run_qvdata returns, because argv holds only a pointer into it.
    const std::string d = dir_.string();
    const char* argv[] = {"qvdata", "--dir", d.c_str(), "export", "DM.ASC"};
    char* out = nullptr;
    char* err = nullptr;
    std::size_t out_n = 0, err_n = 0;
    FILE* fo = open_memstream(&out, &out_n);
    FILE* fe = open_memstream(&err, &err_n);
    const int status = data::run_qvdata(5, argv, fo, fe);
    // open_memstream settles the buffer pointer and the size when the stream is flushed or closed,
    // so both streams are closed before the copies are made. The buffers then belong to the caller
    // and are freed below.
    std::fclose(fo);
    std::fclose(fe);
    o.assign(out, out_n);
    e.assign(err, err_n);
    std::free(out);
    std::free(err);
    return status;
  }

  // The rows of qvdata's CSV, the last one's date and close read back.
  Reading exported() const {
    std::string o, e;
    // A failed export is sorted by words in its message, so a change to one of these messages in
    // qvdata must be made here too. A message that matches none of them fails the test and is
    // shown.
    if (export_daily_file(o, e) != 0) {
      if (e.find("is not a number") != std::string::npos) return {Result::BadValue, 0, 0, -1};
      if (e.find("the last record has only") != std::string::npos) {
        return {Result::CutShort, 0, 0, -1};
      }
      if (e.find("values behind the end-of-file mark") != std::string::npos) {
        return {Result::BehindMark, 0, 0, -1};
      }
      ADD_FAILURE() << "qvdata export: " << e;
      return {};
    }
    std::vector<std::string> rows;
    // Each row ends at an LF; text after the last LF would not be counted as a row.
    for (std::size_t at = 0, nl; (nl = o.find('\n', at)) != std::string::npos; at = nl + 1) {
      rows.push_back(o.substr(at, nl - at));
    }
    // The first row is the header, so a single row means a file without records.
    if (rows.size() <= 1) return {Result::NoRecord, 0, 0, 0};
    // "1991-06-12,open,high,low,close,..." back to YYMMDD and the close.
    const std::string& last = rows.back();
    // Two digits each from positions 2, 5 and 8: "1991-06-12" gives "91", "06" and "12", hence
    // 910612.
    const float date = std::stof(last.substr(2, 2) + last.substr(5, 2) + last.substr(8, 2));
    std::size_t at = 0;
    // Each turn moves to just behind the next comma. After four turns, past date, open, high and
    // low, `at` stands at the first character of the close.
    for (int field = 0; field < 4; ++field) at = last.find(',', at) + 1;
    const float close = std::stof(last.substr(at, last.find(',', at) - at));
    return {Result::Found, date, close, static_cast<long>(rows.size() - 1)};
  }

  fs::path dir_;
};

TEST_F(OddDailyFiles, EveryReaderTakesEachFileTheSameWay) {
  const std::string day1 = "910611,.6522,.6561,.6501,.6544,23000,66000";
  const std::string day2 = "910612,.6544,.6581,.6522,.657,24561,67890";
  const Reading two_days{Result::Found, 910612, .657f, 2};
  const Reading one_day{Result::Found, 910611, .6544f, 1};
  const Reading none{Result::NoRecord, 0, 0, 0};
  const Reading bad{Result::BadValue, 0, 0, -1};
  const Reading cut{Result::CutShort, 0, 0, -1};
  const Reading behind{Result::BehindMark, 0, 0, -1};
  struct Case {
    const char* what;
    std::string bytes;
    Reading expected;
  };
  // Only result, date, close and count are compared. The case with an empty volume therefore shows
  // that the gap does not shift the fields, the close still being .6544, and says nothing of the
  // volume itself. In the cut cases the whole first day does not rescue the file: the short second
  // record decides.
  const Case cases[] = {
      {"CR LF", day1 + "\r\n" + day2 + "\r\n", two_days},
      {"LF alone", day1 + "\n" + day2 + "\n", two_days},
      {"CR alone", day1 + "\r" + day2 + "\r", two_days},
      {"CR CR LF", day1 + "\r\r\n" + day2 + "\r\r\n", two_days},
      {"line ends mixed", day1 + "\r" + day2 + "\n\r\n\r\r\n", two_days},
      {"no final line end", day1 + "\r\n" + day2, two_days},
      {"blank lines and blanks", "\r\n  \r\n" + day1 + "\r\n\t\r\n " + day2 + " \r\n\r\n",
       two_days},
      {"blanks and tabs between values", "910611 .6522\t.6561 , .6501,.6544,23000,66000\r\n",
       one_day},
      {"a record across lines", "910611,.6522,.6561\r\n.6501,.6544\r23000,66000\r\n", one_day},
      {"a comma ending each line", day1 + ",\r\n" + day2 + ",\r\n", two_days},
      {"an empty value", "910611,.6522,.6561,.6501,.6544,,66000\r\n", one_day},
      {"figures as a spreadsheet writes them",
       "910611,0.6522,0.6561,0.6501,0.6544,23000,66000\r\n"
       "910612,+0.6544,0.65810,00.6522,0.6570,24561.0,067890\r\n",
       two_days},
      {"figures in exponent form", "910611,6.522E-1,.6561,.6501,6544e-4,2.3E4,66000\r\n", one_day},
      {"spreadsheet figures with blanks", "910611, 0.6522 ,0.6561\t,0.6501,0.6544,23000,66000\r\n",
       one_day},
      {"a record across lines behind a comma",
       "910611,0.6522,0.6561,0.6501,0.6544,23000,\r\n66000\r\n", one_day},
      {"a mark with filler behind it", day1 + "\r\n" + day2 + "\r\n\x1a\x1a \r\n\t", two_days},
      {"a mark with no line end before it", day1 + "\r\n" + day2 + "\x1a", two_days},
      {"a mark with data behind it", day1 + "\r\n\x1a" + day2 + "\r\n", behind},
      {"a mark first", "\x1a" + day1 + "\r\n", behind},
      {"a mark alone", "\x1a\r\n", none},
      {"an empty file", "", none},
      {"only line ends", "\r\n\r\r\n\n", none},
      {"a quoted value", "910611,\".6522\",.6561,.6501,.6544,23000,66000\r\n", bad},
      {"letters", "910611,.6522,x6,.6501,.6544,23000,66000\r\n", bad},
      {"a quoted spreadsheet figure", "910611,\"0.6522\",0.6561,0.6501,0.6544,23000,66000\r\n",
       bad},
      {"letters among spreadsheet figures", "910611,0.6522,0.65x,0.6501,0.6544,23000,66000\r\n",
       bad},
      {"a value too long", "910611," + std::string(300, '6') + ",.6561,.6501,.6544,1,1\r\n", bad},
      {"the last record cut short", day1 + "\r\n910612,.6544\r\n", cut},
      {"cut short by the mark", day1 + "\r\n910612,.6544\x1a", cut},
  };
  for (const Case& c : cases) {
    // Names the case in each failure below. The checks are EXPECT, not ASSERT, so one reader's
    // failure does not hide how the others took the same file.
    SCOPED_TRACE(c.what);
    write(c.bytes);
    // The readers that go record by record also tell how many there are.
    EXPECT_EQ(value_by_value(), c.expected);
    EXPECT_EQ(exported(), c.expected);
    // The streaming pass and the scan report no count, so the expected count is replaced by -1
    // before comparing with them.
    const Reading last_only{c.expected.result, c.expected.date, c.expected.close, -1};
    EXPECT_EQ(streaming(), last_only);
    EXPECT_EQ(scan(c.bytes, ScanMethod::Fast), last_only);
    EXPECT_EQ(scan(c.bytes, ScanMethod::Exact), last_only);
  }
}

// A pipe or a device under the daily file's name would keep a reader waiting
// or reading for ever: qvdata refuses it at once, as the programs do.
TEST_F(OddDailyFiles, APipeForADailyFileIsRefusedWithoutWaiting) {
  // Nothing opens the pipe for writing, so a plain blocking open for reading would hang the test
  // instead of failing it.
  ASSERT_EQ(::mkfifo((dir_ / "DM.ASC").c_str(), 0644), 0);
  std::string o, e;
  EXPECT_EQ(export_daily_file(o, e), 1);
  EXPECT_EQ(e, "DM.ASC: not a plain file\n");
}

}  // namespace
}  // namespace qv
