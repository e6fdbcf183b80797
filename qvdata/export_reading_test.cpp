// qvdata export beside the long road: every record read value by value
// through the record files, as the screens read it, and each row made by
// export_row from the values, every figure formatted anew. The files mix
// figures as spreadsheets write them with the console's own lines and with
// every layout the record grammar allows, so that the export's reading of
// the texts, its taking of whole lines and its falling back to reading value
// by value all meet the same bytes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "console/records/failure.h"
#include "console/records/number_format.h"
#include "console/records/record_files.h"
#include "console/testing/posix_faults.h"
#include "marketdata/records.h"
#include "qvdata/csv_rows.h"
#include "qvdata/daily_reader.h"
#include "qvdata/file_form.h"
#include "qvdata/qvdata_test_support.h"
#include "qvdata/tool_error.h"
#include "qvdata/trading_day.h"

namespace qv::data {
namespace {

namespace fs = std::filesystem;

using test::Outcome;

// Figures in every form a daily file may hold them.
const char* const kOddFigures[] = {
    "0.6500",   "00.70",      "+.25",      "+0012.50",   "-0.0015", "-.5",       "1.5e-3",
    "1E+07",    "2.5E-05",    "0",         "0.000",      "-0",      "000",       "1.2345678",
    "12345678", "123456.789", "9999999",   "10000000",   ".00012",  "0.0004567", ".0001",
    "0.000999", ".000000123", "0.0000005", "0.00000099", "1e-7",    "7.",        "-12.",
    ".1234567", "999999.9",   "0.1000000", "100",        "-65.430"};

// One daily file of `records` records, its bytes as a generator lays them.
struct DailyFileMaker {
  std::mt19937 rng;
  int odd_in = 0;            // one record in so many in an odd layout (0: none)
  std::set<int> odd_at;      // and these records
  bool in_file_form = true;  // some records as the console writes them
  bool end_with_line_end = true;

  explicit DailyFileMaker(unsigned seed) : rng(seed) {}

  std::string figure() {
    char buf[48];
    switch (rng() % 8) {
      case 0: return kOddFigures[rng() % std::size(kOddFigures)];
      case 1: std::snprintf(buf, sizeof buf, "%d", static_cast<int>(rng() % 100000)); break;
      case 2:  // a figure of the decade [1e-4, 1e-3) or [1e-7, 1e-6), to seven places
        std::snprintf(buf, sizeof buf, "%.*f", rng() % 2 ? 10 : 13,
                      static_cast<double>(1000000 + rng() % 9000000) * (rng() % 2 ? 1e-10 : 1e-13));
        break;
      default:  // a price as a spreadsheet writes it
        std::snprintf(buf, sizeof buf, "%.4f", static_cast<double>(rng() % 30000) / 10000);
    }
    return buf;
  }

  std::string date() {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d",
                  static_cast<int>(rng() % 100) * 10000 + static_cast<int>(1 + rng() % 12) * 100 +
                      static_cast<int>(1 + rng() % 28));
    return buf;
  }

  std::string line_end() {
    static const char* const kEnds[] = {"\r\n", "\r\n", "\r\n", "\n", "\r", "\r\r\n"};
    return kEnds[rng() % std::size(kEnds)];
  }

  // A record laid out as the grammar allows, though no spreadsheet writes
  // it: blanks, tabs, a record over two lines (also behind a comma that
  // ends the first), values parted by blanks, an empty value, a comma at the
  // end of the line.
  std::string odd_record(const std::vector<std::string>& v) {
    std::string out;
    const auto kind = static_cast<unsigned>(rng() % 7);
    for (std::size_t i = 0; i < v.size(); ++i) {
      if (i > 0) {
        switch (kind) {
          case 0: out += " , "; break;
          case 1: out += i == 3 ? line_end() : ","; break;
          case 6: out += i == 6 ? "," + line_end() : ","; break;
          case 2: out += i % 2 ? " " : "\t"; break;
          default: out += ',';
        }
      }
      out += kind == 3 && i == 5 ? "" : v[i];
    }
    if (kind == 4) out += ",";
    if (kind == 5) out = "  " + out + " ";
    return out;
  }

  std::string make(int records) {
    std::string bytes;
    for (int r = 0; r < records; ++r) {
      std::vector<std::string> v = {date()};
      const bool console_line = in_file_form && rng() % 3 == 0;
      for (int k = 0; k < 6; ++k) {
        if (!console_line) {
          v.push_back(figure());
          continue;
        }
        std::string f;
        append_file_form(f, *parse_file_number(figure()));
        v.push_back(f);
      }
      if (odd_at.count(r) || (odd_in > 0 && rng() % odd_in == 0)) {
        bytes += odd_record(v);
      } else {
        for (std::size_t i = 0; i < v.size(); ++i) bytes += (i ? "," : "") + v[i];
      }
      if (r + 1 < records || end_with_line_end) bytes += line_end();
    }
    return bytes;
  }
};

class ExportReading : public test::ScratchFolderTest {
 protected:
  ExportReading() : ScratchFolderTest("export-reading") {}

  void write(const std::string& bytes) const {
    std::ofstream(dir / "DM.ASC", std::ios::binary) << bytes;
  }
  Outcome export_it() const { return test::run_in(dir, {"export", "DM.ASC"}); }

  // The CSV of the file read value by value, every figure formatted anew.
  std::string formatted_anew() const {
    RecordFiles files(dir);
    files.open("DM.ASC", FileMode::Read, 1);
    std::string csv = std::string(kExportHeader) + "\n";
    DailyRecord rec;
    while (!files.at_end(1)) {
      files.read_values(1, {&rec.date, &rec.open, &rec.high, &rec.low, &rec.close, &rec.volume,
                            &rec.open_interest});
      csv += export_row(*day_of_yymmdd(rec.date), rec) + "\n";
    }
    return csv;
  }

  // What the reader of record by record says of a file it refuses.
  std::string refusal() const {
    DailyFileReader reader(dir / "DM.ASC", "DM.ASC");
    DailyRecord rec;
    try {
      while (reader.next(rec)) {
      }
    } catch (const ToolError& e) {
      return std::string(e.what()) + "\n";
    }
    return "(taken whole)";
  }
};

TEST_F(ExportReading, EveryRowAsTheRecordsFormattedAnew) {
  struct Case {
    const char* what;
    int odd_in;
    std::set<int> odd_at;
    bool in_file_form;
    bool end_with_line_end;
  };
  const int kRecords = 20000;
  const Case cases[] = {
      {"figures as spreadsheets write them", 0, {}, false, true},
      {"and the console's own lines among them", 0, {}, true, true},
      {"an odd layout in the middle", 0, {kRecords / 2}, true, true},
      {"an odd layout first", 0, {0}, true, true},
      {"an odd last record without a line end", 0, {kRecords - 1}, true, false},
      {"odd layouts throughout", 40, {}, true, true},
  };
  unsigned seed = 1991;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DailyFileMaker maker(seed++);
    maker.odd_in = c.odd_in;
    maker.odd_at = c.odd_at;
    maker.in_file_form = c.in_file_form;
    maker.end_with_line_end = c.end_with_line_end;
    std::string bytes = maker.make(kRecords);
    if (c.odd_in > 0) bytes += "\x1a\r\n";  // an end-of-file mark, filler behind it
    write(bytes);
    const Outcome o = export_it();
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    const std::string expected = formatted_anew();
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), kRecords + 1);
    EXPECT_TRUE(o.out == expected) << "the export differs from the records formatted anew";
  }
}

// A file the record by record reading refuses is refused with its words,
// wherever the fault stands, and nothing is written.
TEST_F(ExportReading, AFileTheRecordsRefuseIsRefusedInTheirWords) {
  struct Case {
    const char* what;
    std::string fault;  // in place of a figure in the middle of the file
    std::string tail;   // behind the last record
    const char* words;  // in what the record by record reading says
  };
  const Case cases[] = {
      {"a quoted value", "\"0.6522\"", "", "'\"0.6522\"' is not a number"},
      {"letters", "0.65x", "", "'0.65x' is not a number"},
      {"a comma for the point", "0,6522", "", "the last record has only 1 of its 7 values"},
      {"a value too long", std::string(300, '7'), "", "is not a number"},
      {"the last record cut short", "0.6522", "910612,0.6544\r\n",
       "the last record has only 2 of its 7 values"},
      {"values behind the mark", "0.6522",
       "\x1a"
       "910612\r\n",
       "values behind the end-of-file mark (code 26)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DailyFileMaker maker(7);
    maker.in_file_form = false;
    write(maker.make(1500) + "910611,0.6522," + c.fault + ",0.65,0.6544,23000,1\r\n" +
          maker.make(1500) + c.tail);
    const std::string refused = refusal();
    EXPECT_NE(refused.find(c.words), std::string::npos) << refused;
    const Outcome o = export_it();
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.err, refused);
  }
}

// A date is read as the record files read it whatever its text, and one
// that is no day is named with its line, however the record is laid out.
TEST_F(ExportReading, DatesAsTheRecordsReadThem) {
  const char* const kLayouts[] = {",.65,.66,.64,.655,1,1", ",0.6500,0.6600,0.6400,0.6550,1,1",
                                  " 0.65\t0.66 , 0.64,0.655 1,1"};
  struct Case {
    const char* date;
    const char* day;  // the ISO day, or none when it is no day
  };
  const Case cases[] = {
      {"910612", "1991-06-12"},  {"0910612", "1991-06-12"},  {"000910612", "1991-06-12"},
      {"+910612", "1991-06-12"}, {"910612.0", "1991-06-12"}, {"9.10612E5", "1991-06-12"},
      {"103", "2000-01-03"},     {"911301", nullptr},        {"910612.5", nullptr},
      {"16777217", nullptr},     {"999999999", nullptr},     {"9999999999", nullptr},
      {"-910612", nullptr},
  };
  for (const char* layout : kLayouts) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.date) + layout);
      write("910611,.65,.66,.64,.655,1,1\r\n" + std::string(c.date) + layout +
            "\r\n910613,.65,.66,.64,.655,1,1\r\n");
      const Outcome o = export_it();
      if (c.day) {
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(o.out, formatted_anew());
        EXPECT_NE(o.out.find(std::string("\n") + c.day + ","), std::string::npos) << o.out;
      } else {
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.err, "DM.ASC line 2: the date " + format_file(*parse_file_number(c.date)) +
                             " is not a day YYMMDD\n"
                             "qvdata: 1 record of DM.ASC cannot be exported, nothing written\n");
      }
    }
  }
}

// A failing system call anywhere in the export gives the same rows, or is
// reported in one line with the file's name (a failed read always is), and
// the rows written before it are those of the file.
TEST_F(ExportReading, AFailingCallGivesTheSameRowsOrSaysSo) {
  DailyFileMaker maker(26);
  maker.odd_in = 40;  // odd layouts among the lines read whole
  write(maker.make(20000));
  const std::string expected = formatted_anew();
  FaultyCalls counted;
  {
    UsePosixCalls use(counted);
    ASSERT_EQ(export_it().out, expected);
  }
  const auto calls = static_cast<int>(counted.made.size());
  const auto reads =
      static_cast<int>(std::count(counted.made.begin(), counted.made.end(), SysCall::Read));
  ASSERT_GT(reads, 20);  // several blocks for each reading
  // The status of the export under `faulty`, its output checked.
  const auto check = [&](FaultyCalls& faulty) {
    Outcome o;
    {
      UsePosixCalls use(faulty);
      o = export_it();
    }
    if (o.status == 0) {
      EXPECT_EQ(o.err, "");
      EXPECT_TRUE(o.out == expected) << "the rows differ from the file's";
      return 0;
    }
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err.rfind("DM.ASC: ", 0), 0u) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(expected.compare(0, o.out.size(), o.out), 0) << "rows that are not the file's";
    return o.status;
  };
  // One call failing, each in turn.
  for (int k = 1; k <= calls; ++k) {
    SCOPED_TRACE("call " + std::to_string(k) + " (" +
                 sys_call_name(counted.made[static_cast<std::size_t>(k - 1)]) + ")");
    FaultyCalls faulty;
    faulty.fail_at = {k};
    const int status = check(faulty);
    // A read that fails is never taken for the end of the file.
    if (counted.made[static_cast<std::size_t>(k - 1)] == SysCall::Read) {
      EXPECT_EQ(status, 1);
    }
  }
  // Every read failing from one on.
  for (int k = 1; k <= reads; ++k) {
    SCOPED_TRACE("reads from " + std::to_string(k));
    FaultyCalls faulty;
    faulty.fail_kind = true;
    faulty.kind = SysCall::Read;
    faulty.kind_from = k;
    check(faulty);
  }
}

}  // namespace
}  // namespace qv::data
