// qvdata as a user runs it: imports into daily files and exports from them
// in a scratch folder, compared byte for byte with what data entry writes,
// and every failure leaving the daily file as it was.
#include "qvdata/qvdata_tool.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/file_size_limit.h"
#include "console/headless.h"
#include "console/posix_faults.h"
#include "marketdata/currency.h"
#include "marketdata/data_entry.h"
#include "marketdata/records.h"

namespace qv::data {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

class Qvdata : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("qvdata-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const { return read_file_bytes(dir / name); }
  std::string csv(const std::string& bytes, const std::string& name = "in.csv") const {
    write(name, bytes);
    return (dir / name).string();
  }

  // qvdata with `args`, the daily files in the scratch folder.
  Outcome run(std::vector<std::string> args) const {
    args.insert(args.begin(), {"qvdata", "--dir", dir.string()});
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    Outcome o;
    char* out = nullptr;
    char* err = nullptr;
    std::size_t out_n = 0, err_n = 0;
    FILE* fo = open_memstream(&out, &out_n);
    FILE* fe = open_memstream(&err, &err_n);
    o.status = run_qvdata(static_cast<int>(argv.size()), argv.data(), fo, fe);
    std::fclose(fo);
    std::fclose(fe);
    o.out.assign(out, out_n);
    o.err.assign(err, err_n);
    std::free(out);
    std::free(err);
    return o;
  }

  fs::path dir;
};

const std::string kDays =
    "date,open,high,low,close,volume,open interest\n"
    "1991-06-13,0.6570,0.6600,0.6555,0.6598,25000,68000\n"
    "1991-06-14,0.6598,0.6612,0.6571,0.6580,,\n"
    "1991-06-17,0.6580,0.6630,0.6577,0.6625,26001,69000\n";
const std::string kDaysLines =
    "910613,.657,.66,.6555,.6598,25000,68000\r\n"
    "910614,.6598,.6612,.6571,.658,0,0\r\n"
    "910617,.658,.663,.6577,.6625,26001,69000\r\n";
const std::string kHistory =
    "910611,.6522,.6561,.6501,.6544,23000,66000\r\n"
    "910612,.6544,.6581,.6522,.657,24561,67890\r\n";

TEST_F(Qvdata, ImportedDaysAreTheBytesDataEntryWritesForTheSameTyping) {
  // The three days typed at the data entry screen, one run each.
  Headless typed;
  typed.write_file("DM.ASC", kHistory);
  typed.write_file("CHM.ASC", ".685,.571\r\n");
  SharedRecords state;
  for (const char* day : {"910613\r.6570\r.66\r.6555\r.6598\r25000\r68000\r",
                          "910614\r.6598\r.6612\r.6571\r.6580\r\r\r",
                          "910617\r.6580\r.6630\r.6577\r.6625\r26001\r69000\r"}) {
    typed.type(std::string("C") + day + "\r");
    typed.run([&] { run_data_entry(typed.console(), state, currency(1)); });
    typed.console().close_all_files();
  }
  ASSERT_EQ(typed.read_file("DM.ASC"), kHistory + kDaysLines);

  write("DM.ASC", kHistory);
  const Outcome o = run({"import", "DM.ASC", csv(kDays)});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, "DM.ASC: 3 days appended (1991-06-13 to 1991-06-17)\n");
  EXPECT_EQ(read("DM.ASC"), typed.read_file("DM.ASC"));
}

TEST_F(Qvdata, TheShapesOfCsvFilesGiveOneDailyFile) {
  const std::string shapes[] = {
      kDays,
      // Another order, upper case, CR LF, quotes, YYYYMMDD, settle, oi.
      "\"OI\",\"DATE\",\"OPEN\",\"HIGH\",\"LOW\",\"SETTLE\",\"VOLUME\"\r\n"
      "\"68000\",\"19910613\",\"0.6570\",\"0.6600\",\"0.6555\",\"0.6598\",\"25000\"\r\n"
      "\"\",\"19910614\",\"0.6598\",\"0.6612\",\"0.6571\",\"0.6580\",\"\"\r\n"
      "\"69000\",\"19910617\",\"0.6580\",\"0.6630\",\"0.6577\",\"0.6625\",\"26001\"\r\n",
      // Semicolons with decimal commas, MM/DD/YYYY, a blank line, no final line end.
      "Date;Open;High;Low;Close;Volume;Open Interest\n"
      "06/13/1991;0,6570;0,6600;0,6555;0,6598;25000;68000\n\n"
      "6/14/1991;0,6598;0,6612;0,6571;0,6580;;\n"
      "06/17/1991;0,6580;0,6630;0,6577;0,6625;26001;69000",
      // Newest first, as many price services write them.
      "date,open,high,low,close,volume,open interest\n"
      "1991-06-17,0.6580,0.6630,0.6577,0.6625,26001,69000\n"
      "1991-06-14,0.6598,0.6612,0.6571,0.6580,,\n"
      "1991-06-13,0.6570,0.6600,0.6555,0.6598,25000,68000\n"
      "1991-06-12,0.6544,0.6581,0.6522,0.657,24561,67890\n",
      // YYMMDD, spaces, no volume or open interest column for the day without.
      "date, open, high, low, close, volume, oi\n"
      "910613, .657, .66, .6555, .6598, 25000, 68000\n"
      "910614, .6598, .6612, .6571, .658\n"
      "910617, .658, .663, .6577, .6625, 26001, 69000\n",
  };
  for (const std::string& shape : shapes) {
    SCOPED_TRACE(shape);
    write("DM.ASC", kHistory);
    const Outcome o = run({"import", "dmark", csv(shape)});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(read("DM.ASC"), kHistory + kDaysLines);
  }
}

TEST_F(Qvdata, OnlyDaysAfterTheLastDayAreAppended) {
  write("DM.ASC", kHistory + "910613,.657,.66,.6555,.6598,25000,68000\r\n");
  const Outcome again = run({"import", "D MARK", csv(kDays)});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out,
            "DM.ASC: 2 days appended (1991-06-14 to 1991-06-17), 1 row on or before DM.ASC's "
            "last day left out\n");
  EXPECT_EQ(read("DM.ASC"), kHistory + kDaysLines);

  // Nothing could be taken: said so, with the ways to take them, and exit 1.
  const Outcome none = run({"import", "D MARK", csv(kDays)});
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_EQ(none.err,
            "qvdata: 3 rows are on or before DM.ASC's last day, 1991-06-17: nothing appended; "
            "--merge or --replace\n");
  EXPECT_EQ(read("DM.ASC"), kHistory + kDaysLines);
}

const std::string kBroken =
    "date,open,high,low,close,volume,oi\n"
    "1991-06-13,.657,.66,.6555,.6598,25000,68000\n"
    "1991-06-14,.6598,.6571,.6612,.658,1,1\n"
    "1991-06-1x,.6598,.6612,.6571,.658,1,1\n"
    "1991-06-17,.658,.663,.6577,abc,1,1\n"
    "1991-06-13,.658,.663,.6577,.66,1,1\n"
    "1991-06-12,.658,.663,.6577,.66,1,1\n"
    "1991-06-18,.658,.663,.6577,.66,1,1\n"
    "1969-12-31,.658,.663,.6577,.66,1,1\n";

TEST_F(Qvdata, BadRowsAreListedByLineAndNothingIsWritten) {
  write("DM.ASC", kHistory);
  const std::string p = csv(kBroken);
  const Outcome o = run({"import", "DM.ASC", p});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err,
            p + " line 3: high .6571 is below low .6612\n" + p +
                " line 4: cannot read the date '1991-06-1x' (YYYY-MM-DD, YYYYMMDD, DD/MM/YYYY, "
                "MM/DD/YYYY or YYMMDD)\n" +
                p + " line 5: close 'abc' is not a number\n" + p +
                " line 6: 1991-06-13 repeats the date of line 2\n" + p +
                " line 7: 1991-06-12 comes before the date of line 2\n" + p +
                " line 9: '1969-12-31' is outside 1970 to 2069, the years a daily file can "
                "hold\n" +
                "qvdata: 6 bad rows in " + p +
                ", nothing written to DM.ASC (--skip-bad imports the "
                "others)\n");
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(read("DM.ASC"), kHistory);

  const Outcome dry = run({"import", "--dry-run", "--skip-bad", "DM.ASC", csv(kBroken)});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.out,
            "910613,.657,.66,.6555,.6598,25000,68000\n"
            "910618,.658,.663,.6577,.66,1,1\n"
            "DM.ASC: 2 days would be appended (1991-06-13 to 1991-06-18), 6 bad rows left out; "
            "nothing written\n");
  EXPECT_EQ(read("DM.ASC"), kHistory);

  const Outcome skip = run({"import", "--skip-bad", "DM.ASC", csv(kBroken)});
  EXPECT_EQ(skip.status, 0) << skip.err;
  EXPECT_EQ(read("DM.ASC"), kHistory +
                                "910613,.657,.66,.6555,.6598,25000,68000\r\n"
                                "910618,.658,.663,.6577,.66,1,1\r\n");
}

TEST_F(Qvdata, InANewestFirstFileARowAgainstThatOrderIsBad) {
  write("DM.ASC", kHistory);
  const std::string p =
      csv("date,open,high,low,close\n"
          "1991-06-17,.658,.663,.6577,.6625\n"
          "1991-06-18,.658,.663,.6577,.6625\n"
          "1991-06-14,.6598,.6612,.6571,.658\n"
          "1991-06-13,.657,.66,.6555,.6598\n");
  const Outcome o = run({"import", "--skip-bad", "--no-volume", "--no-oi", "DM.ASC", p});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, p + ": no volume column, 0 stored as every day's volume\n" + p +
                       ": no open interest column, 0 stored as every day's open interest\n" + p +
                       " line 3: 1991-06-18 comes after the date of line 2 (the rows run newest "
                       "first)\n");
  EXPECT_EQ(read("DM.ASC"), kHistory +
                                "910613,.657,.66,.6555,.6598,0,0\r\n"
                                "910614,.6598,.6612,.6571,.658,0,0\r\n"
                                "910617,.658,.663,.6577,.6625,0,0\r\n");
}

TEST_F(Qvdata, ExportThenImportGivesTheDailyFileByteForByte) {
  const std::string daily = read_file_bytes(fs::path(QV_SOURCE_DIR) / "sample" / "BP.ASC");
  ASSERT_FALSE(daily.empty());
  write("BP.ASC", daily);
  const Outcome out = run({"export", "sterling"});
  ASSERT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out.substr(0, out.out.find('\n')), "date,open,high,low,close,volume,open interest");
  // The sample's first day, 250102, is of this century.
  EXPECT_EQ(out.out.substr(out.out.find('\n') + 1, 11), "2025-01-02,");

  fs::create_directories(dir / "empty");
  std::vector<std::string> args = {"import", "--dir", (dir / "empty").string(), "BP.ASC",
                                   csv(out.out)};
  const Outcome in = run(args);
  ASSERT_EQ(in.status, 0) << in.err;
  EXPECT_EQ(read("empty/BP.ASC"), daily);
}

TEST_F(Qvdata, TwoDigitYearsOnExport) {
  write("JY.ASC",
        "991231,.7,.7,.7,.7,1,1\r\n"
        "103,.7,.7,.7,.7,1,1\r\n"
        "691231,.7,.7,.7,.7,1,1\r\n");
  const Outcome o = run({"export", "yen"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out,
            "date,open,high,low,close,volume,open interest\n"
            "1999-12-31,.7,.7,.7,.7,1,1\n"
            "2000-01-03,.7,.7,.7,.7,1,1\n"
            "2069-12-31,.7,.7,.7,.7,1,1\n");
}

TEST_F(Qvdata, CurrenciesByFileOrNameInAnyCase) {
  struct Case {
    const char* given;
    const char* file;
  };
  const Case cases[] = {{"DM.ASC", "DM.ASC"}, {"dm.asc", "DM.ASC"},   {"DMARK", "DM.ASC"},
                        {"d mark", "DM.ASC"}, {"Swiss", "SF.ASC"},    {"YEN", "JY.ASC"},
                        {"canada", "CD.ASC"}, {"STERLING", "BP.ASC"}, {"aussie", "AD.ASC"},
                        {"AD.ASC", "AD.ASC"}, {"cd", "CD.ASC"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    write(c.file, "910612,.7,.71,.69,.7,1,1\r\n");
    const Outcome o = run({"export", c.given});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out.substr(o.out.find('\n') + 1), "1991-06-12,.7,.71,.69,.7,1,1\n");
    fs::remove(dir / c.file);
  }
  // A daily file copied from a case-blind disk is found as it is named.
  write("sf.asc", "910612,.7,.71,.69,.7,1,1\r\n");
  EXPECT_EQ(run({"export", "SWISS"}).status, 0);
}

TEST_F(Qvdata, FailuresSayFileAndLineAndLeaveTheDailyFileAlone) {
  write("bin.csv", std::string("\x7f"
                               "ELF\2\1\1\0\0\0\0",
                               11));
  write("nocols.csv", "day,price\n910612,.65\n");
  write("empty.csv", "");
  fs::create_directories(dir / "folder.csv");
  struct Case {
    const char* daily;  // DM.ASC's bytes before
    std::string csv;
    std::string message;  // the one line on standard error
  };
  const std::string bad_daily = "910611,.65,.66,.64,.655,1,1\r\n910612,.65,x6,.64,.655,1,1\r\n";
  const std::string short_daily = "910611,.65,.66,.64,.655,1,1\r\n910612,.65\r\n";
  const Case cases[] = {
      {kHistory.c_str(), (dir / "missing.csv").string(),
       (dir / "missing.csv").string() + ": No such file or directory"},
      {kHistory.c_str(), (dir / "folder.csv").string(),
       (dir / "folder.csv").string() + ": is a folder"},
      {kHistory.c_str(), (dir / "bin.csv").string(),
       (dir / "bin.csv").string() + " line 1: not a CSV file (binary data)"},
      {kHistory.c_str(), (dir / "nocols.csv").string(),
       (dir / "nocols.csv").string() +
           " line 1: no date column (the header row names date, open, high, low, close or "
           "settle, volume, open interest)"},
      {kHistory.c_str(), (dir / "empty.csv").string(),
       (dir / "empty.csv").string() + ": empty, no header row"},
      {bad_daily.c_str(), csv(kDays), "DM.ASC line 2: 'x6' is not a number"},
      {short_daily.c_str(), csv(kDays),
       "DM.ASC line 2: the last record has only 2 of its 7 values"},
      {"910611,.65,.66,.64,.655,1,1\r\n\x1a"
       "910612,.65,.66,.64,.655,1,1\r\n",
       csv(kDays), "DM.ASC line 2: values behind the end-of-file mark (code 26)"},
      {"9106.5,.65,.66,.64,.655,1,1\r\n", csv(kDays),
       "DM.ASC line 1: the last day 9106.5 is not a date YYMMDD, so there is no day to import "
       "after"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    write("DM.ASC", c.daily);
    const Outcome o = run({"import", "DM.ASC", c.csv});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, c.message + "\n");
    EXPECT_EQ(read("DM.ASC"), c.daily);
  }
  write("DM.ASC", bad_daily);
  const Outcome e = run({"export", "DM.ASC"});
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.err, "DM.ASC line 2: 'x6' is not a number\n");
  fs::remove(dir / "DM.ASC");
  EXPECT_EQ(run({"export", "DM.ASC"}).status, 1);
}

TEST_F(Qvdata, AMissingDailyFileIsStartedAndADryRunWritesNothing) {
  const Outcome dry = run({"import", "-n", "AD.ASC", csv(kDays)});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_FALSE(fs::exists(dir / "AD.ASC"));
  const Outcome o = run({"import", "AD.ASC", csv(kDays)});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(read("AD.ASC"), kDaysLines);
}

TEST_F(Qvdata, AFullDiskLeavesTheDailyFileAsItWas) {
  write("DM.ASC", kHistory);
  std::string many = "date,open,high,low,close,volume,oi\n";
  for (int d = 1; d <= 28; ++d) {
    many += "1992-02-" + std::string(d < 10 ? "0" : "") + std::to_string(d) +
            ",.6598,.6612,.6571,.658,12345,67890\n";
  }
  const std::string path = csv(many);
  Outcome o;
  {
    FileSizeLimit limit(1000);  // room for the scratch file, not for all the days
    o = run({"import", "DM.ASC", path});
  }
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "DM.ASC: cannot append the days (File too large), left as it was\n");
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1);
  EXPECT_EQ(read("DM.ASC"), kHistory);
}

// Every system call of the append failing in turn (a full disk, a failing
// disk), and the process killed at each: the daily file is the old one or
// the old one with every imported day, a failure says so in one line, and
// no scratch or half-written file stays behind.
TEST_F(Qvdata, EachCallOfTheAppendFailingOrKilledInTurn) {
  const std::string p = csv(kDays);
  write("DM.ASC", kHistory);
  FaultyCalls counted;
  {
    UsePosixCalls use(counted);
    ASSERT_EQ(run({"import", "DM.ASC", p}).status, 0);
  }
  const std::string after = read("DM.ASC");
  ASSERT_EQ(after, kHistory + kDaysLines);
  const int calls = static_cast<int>(counted.made.size());
  ASSERT_GT(calls, 3);

  auto only_the_files = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> files = only_the_files();
  for (int error : {ENOSPC, EIO}) {
    for (int k = 1; k <= calls; ++k) {
      SCOPED_TRACE(std::string(std::strerror(error)) + " at call " + std::to_string(k) + " (" +
                   sys_call_name(counted.made[static_cast<std::size_t>(k - 1)]) + ")");
      write("DM.ASC", kHistory);
      FaultyCalls faulty;
      faulty.fail_at = {k};
      faulty.error = error;
      Outcome o;
      {
        UsePosixCalls use(faulty);
        o = run({"import", "DM.ASC", p});
      }
      const std::string now = read("DM.ASC");
      if (o.status == 0) {
        EXPECT_EQ(now, after);
        EXPECT_EQ(o.err, "");
      } else {
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(now, kHistory);
        EXPECT_EQ(o.err.rfind("DM.ASC: ", 0), 0u) << o.err;
        EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
      }
      EXPECT_EQ(only_the_files(), files);
    }
  }
  for (int k = 1; k <= calls; ++k) {
    SCOPED_TRACE("killed at call " + std::to_string(k));
    write("DM.ASC", kHistory);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      FaultyCalls killing;
      killing.kill_at = k;
      UsePosixCalls use(killing);
      run({"import", "DM.ASC", p});
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFSIGNALED(status));
    const std::string now = read("DM.ASC");
    EXPECT_TRUE(now == kHistory || now == after) << now;
  }
}

TEST_F(Qvdata, CommandLinesItDoesNotTake) {
  const std::vector<std::vector<std::string>> lines = {
      {},
      {"import", "DM.ASC"},
      {"export"},
      {"export", "EURO"},
      {"frobnicate", "DM.ASC"},
      {"export", "--bogus", "DM.ASC"},
      {"export", "DM.ASC", "extra"},
  };
  for (const auto& args : lines) {
    const Outcome o = run(args);
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(o.out, "");
  }
  const Outcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.substr(0, 13), "Usage: qvdata");
  const Outcome version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.substr(0, 17), "qvdata (QUOVANT) ");
}

}  // namespace
}  // namespace qv::data
