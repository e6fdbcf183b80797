// qvdata as a user runs it: imports into daily files and exports from them
// in a scratch folder, compared byte for byte with what data entry writes,
// and every failure leaving the daily file as it was.
#include "qvdata/qvdata_tool.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "console/records/file_size_limit.h"
#include "console/records/number_format.h"
#include "console/testing/headless.h"
#include "console/testing/posix_faults.h"
#include "marketdata/currency.h"
#include "marketdata/data_entry.h"
#include "marketdata/records.h"
#include "qvdata/csv_rows.h"
#include "qvdata/qvdata_test_support.h"
#include "qvdata/trading_day.h"

namespace qv::data {
namespace {

namespace fs = std::filesystem;

using test::Outcome;

// A fixture over one scratch folder: `write` and `csv` put bytes there, `run` starts the program
// on that folder, and `read` fetches what the program left. No expectation lives here, so a test
// that runs several cases must reset the daily file itself before each one.
class Qvdata : public test::ScratchFolderTest {
 protected:
  Qvdata() : ScratchFolderTest("qvdata") {}

  // Binary mode keeps CR LF, code 26 and lone CRs exactly as given. Opening truncates, so writing
  // a name again replaces the whole file, which is how the tests reset DM.ASC between cases. The
  // temporary stream closes at the end of the statement, so the bytes are in the file before the
  // next `run`.
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const { return read_file_bytes(dir / name); }
  // Returns the path with the scratch folder in front, in the form the program repeats in its
  // messages. The default name is reused, so a second call overwrites the first CSV file; a test
  // that needs two at the same time passes its own names.
  std::string csv(const std::string& bytes, const std::string& name = "in.csv") const {
    write(name, bytes);
    return (dir / name).string();
  }

  // qvdata with `args`, the daily files in the scratch folder.
  Outcome run(std::vector<std::string> args) const { return test::run_in(dir, std::move(args)); }
};

// Three days that all come after `kHistory`. The trailing zeros and the two empty cells on the
// 14th are there on purpose: they must be normalised on the way into the daily file, as
// `kDaysLines` shows.
const std::string kDays =
    "date,open,high,low,close,volume,open interest\n"
    "1991-06-13,0.6570,0.6600,0.6555,0.6598,25000,68000\n"
    "1991-06-14,0.6598,0.6612,0.6571,0.6580,,\n"
    "1991-06-17,0.6580,0.6630,0.6577,0.6625,26001,69000\n";
// The days of `kDays` in file form: the date as YYMMDD, no zero before the point and none at the
// end (0.6570 becomes .657), an empty volume or open interest as 0, and CR LF line ends.
const std::string kDaysLines =
    "910613,.657,.66,.6555,.6598,25000,68000\r\n"
    "910614,.6598,.6612,.6571,.658,0,0\r\n"
    "910617,.658,.663,.6577,.6625,26001,69000\r\n";
// The two days just before `kDays`. Its last day, 910612, is what an append continues from, so all
// three rows of `kDays` are newer and are taken.
const std::string kHistory =
    "910611,.6522,.6561,.6501,.6544,23000,66000\r\n"
    "910612,.6544,.6581,.6522,.657,24561,67890\r\n";

// `lines`, ended by CR LF, with `end` in place of each CR LF.
std::string with_line_end(std::string_view lines, std::string_view end) {
  std::string out;
  for (std::size_t at = 0; at < lines.size();) {
    const std::size_t crlf = lines.find("\r\n", at);
    out.append(lines.substr(at, crlf - at));
    out.append(end);
    at = crlf + 2;
  }
  return out;
}

TEST_F(Qvdata, ImportedDaysAreTheBytesDataEntryWritesForTheSameTyping) {
  // The three days typed at the data entry screen, one run each.
  Headless typed;
  typed.write_file("DM.ASC", kHistory);
  typed.write_file("CHM.ASC", ".685,.571\r\n");
  SharedRecords state;
  // One string per day, each value ended by a CR. The two bare CRs at the end of 910614 are
  // prompts left empty; they stand for the two empty cells of the same day in `kDays`.
  for (const char* day : {"910613\r.6570\r.66\r.6555\r.6598\r25000\r68000\r",
                          "910614\r.6598\r.6612\r.6571\r.6580\r\r\r",
                          "910617\r.6580\r.6630\r.6577\r.6625\r26001\r69000\r"}) {
    typed.type(std::string("C") + day + "\r");
    typed.run([&] { run_data_entry(typed.console(), state, currency(1)); });
    // Each pass of the loop stands for a run of its own, so the console's files are closed before
    // the next day is typed.
    typed.console().close_all_files();
  }
  // Ties the constant to the data entry code: many later tests compare with `kDaysLines`, and this
  // line shows that those are the bytes data entry really writes. It is an ASSERT because the rest
  // of the test means nothing without it.
  ASSERT_EQ(typed.read_file("DM.ASC"), kHistory + kDaysLines);

  write("DM.ASC", kHistory);
  const Outcome o = run({"import", "DM.ASC", csv(kDays)});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, "DM.ASC: 3 days appended (1991-06-13 to 1991-06-17)\n");
  EXPECT_EQ(read("DM.ASC"), typed.read_file("DM.ASC"));
}

TEST_F(Qvdata, TheShapesOfCsvFilesGiveOneDailyFile) {
  // Each of these must end as `kHistory + kDaysLines`. The newest-first shape also carries
  // 1991-06-12, the last day already in the daily file; that row is left out, so the result is
  // still the same. In the last shape a row of five cells gives the same zeros as two empty cells.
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
    // The file is put back on each pass. Without this the second shape would find 910617 as the
    // last day, take no row and exit with 1.
    write("DM.ASC", kHistory);
    const Outcome o = run({"import", "dmark", csv(shape)});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(read("DM.ASC"), kHistory + kDaysLines);
  }
}

TEST_F(Qvdata, OnlyDaysAfterTheLastDayAreAppended) {
  // With 910613 already in the file, the first of the three rows is no longer after the last day,
  // which leaves two to append. The row left out is counted in the message, and the status stays 0
  // because something was taken.
  write("DM.ASC", kHistory + "910613,.657,.66,.6555,.6598,25000,68000\r\n");
  const Outcome again = run({"import", "D MARK", csv(kDays)});
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.out,
            "DM.ASC: 2 days appended (1991-06-14 to 1991-06-17), 1 row on or before DM.ASC's "
            "last day left out\n");
  EXPECT_EQ(read("DM.ASC"), kHistory + kDaysLines);

  // Nothing could be taken: said so, with the ways to take them, and exit 1.
  const Outcome none = run({"import", "D MARK", csv(kDays)});
  // The file was not reset, so its last day is now 910617 and the same three rows are all old. An
  // import that takes no row for this reason is a failure, and its message goes to standard error
  // with nothing on standard output.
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

  // The dry run shows the days in file form but with a bare newline, as text for standard output;
  // the daily file gets CR LF. With `--skip-bad` the bad rows do not make the status 1.
  const Outcome dry = run({"import", "--dry-run", "--skip-bad", "DM.ASC", csv(kBroken)});
  EXPECT_EQ(dry.status, 0);
  EXPECT_EQ(dry.out,
            "910613,.657,.66,.6555,.6598,25000,68000\n"
            "910618,.658,.663,.6577,.66,1,1\n"
            "DM.ASC: 2 days would be appended (1991-06-13 to 1991-06-18), 6 bad rows left out; "
            "nothing written\n");
  EXPECT_EQ(read("DM.ASC"), kHistory);

  // The same import without `--dry-run`. DM.ASC needs no reset first, since the check above has
  // just shown that the dry run left it alone.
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
  // A successful import can still write to standard error: one note for each column stored as 0
  // and one line for each bad row left out. The status above is 0 all the same.
  EXPECT_EQ(o.err, p + ": no volume column, 0 stored as every day's volume\n" + p +
                       ": no open interest column, 0 stored as every day's open interest\n" + p +
                       " line 3: 1991-06-18 comes after the date of line 2 (the rows run newest "
                       "first)\n");
  EXPECT_EQ(read("DM.ASC"), kHistory +
                                "910613,.657,.66,.6555,.6598,0,0\r\n"
                                "910614,.6598,.6612,.6571,.658,0,0\r\n"
                                "910617,.658,.663,.6577,.6625,0,0\r\n");
}

TEST_F(Qvdata, TheFirstAndLastDatesThatCanBeReadSettleTheOrderOfTheRows) {
  // The same junk row stands first and last, where a reading of just the outer rows would look for
  // the order. Neither form has a date that can be read, so the order has to come from the 17th
  // and the 13th, which makes the file newest first.
  for (const char* junk : {"total,,,,,,\n", "n/a,.65,.66,.64,.655,1,1\n"}) {
    SCOPED_TRACE(junk);
    write("DM.ASC", kHistory);
    const std::string p = csv("date,open,high,low,close,volume,oi\n" + std::string(junk) +
                              "1991-06-17,0.6580,0.6630,0.6577,0.6625,26001,69000\n"
                              "1991-06-14,0.6598,0.6612,0.6571,0.6580,,\n"
                              "1991-06-13,0.6570,0.6600,0.6555,0.6598,25000,68000\n" +
                              junk);
    const Outcome o = run({"import", "--skip-bad", "DM.ASC", p});
    EXPECT_EQ(o.status, 0) << o.err;
    // The junk rows are still reported as bad, so standard error is not empty. What must not
    // appear is a "comes before" or "comes after" message, which would mean that the order was
    // settled wrongly and good days were dropped.
    EXPECT_EQ(o.err.find("comes"), std::string::npos) << o.err;
    EXPECT_EQ(read("DM.ASC"), kHistory + kDaysLines);
  }
}

// A quoted date with a blank inside its quotes is a day to the reading of
// the rows but no date to the order of the rows, which the dates after it
// settle: newest first here, though the first of them is the first row
// taken.
TEST_F(Qvdata, ADateTheOrderDoesNotCountStillRunsInTheOrderSettled) {
  write("DM.ASC", kHistory);
  // The dates that count for the order are the 14th and the 13th, which fall, so the rows run
  // newest first. The 17th must be held to that order too: taken as the start of an oldest-first
  // file, it would make both rows below it bad.
  const std::string p =
      csv("date,open,high,low,close,volume,oi\n"
          "\"1991-06-17 \",0.6580,0.6630,0.6577,0.6625,26001,69000\n"
          "1991-06-14,0.6598,0.6612,0.6571,0.6580,,\n"
          "1991-06-13,0.6570,0.6600,0.6555,0.6598,25000,68000\n");
  const Outcome o = run({"import", "DM.ASC", p});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(read("DM.ASC"), kHistory + kDaysLines);
}

TEST_F(Qvdata, AnImportWithNothingToTakeWritesNothing) {
  // Both dates can be read and only the closes are bad, so it is the values that leave nothing to
  // take. The two CSV files have names of their own because both must exist while the cases run.
  const std::string all_bad =
      csv("date,open,high,low,close,volume,oi\n"
          "1991-06-13,.65,.66,.64,x,1,1\n"
          "1991-06-14,.65,.66,.64,y,1,1\n",
          "bad.csv");
  const std::string no_rows = csv("date,open,high,low,close,volume,oi\n", "empty.csv");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string last_err;  // the last line on standard error
  };
  // A CSV file with a header and no rows is no failure for an append or a merge: status 0 and no
  // message. With `--replace` it is one, since no days in place of the old ones would empty the
  // daily file.
  const Case cases[] = {
      {{"import", "--skip-bad", "AD.ASC", all_bad},
       1,
       "qvdata: no row of " + all_bad + " could be taken, nothing written to AD.ASC"},
      {{"import", "--skip-bad", "--merge", "AD.ASC", all_bad},
       1,
       "qvdata: no row of " + all_bad + " could be taken, nothing written to AD.ASC"},
      {{"import", "AD.ASC", no_rows}, 0, ""},
      {{"import", "--merge", "AD.ASC", no_rows}, 0, ""},
      {{"import", "--replace", "AD.ASC", no_rows},
       1,
       "qvdata: no days in " + no_rows + ", AD.ASC left as it was"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args.back());
    const Outcome o = run(c.args);
    EXPECT_EQ(o.status, c.status);
    // Drops the final newline and keeps what follows the last one left. For a single line `rfind`
    // gives npos, and npos + 1 is 0, so the whole text is compared; the same holds for empty
    // output.
    const std::string err = o.err.empty() ? "" : o.err.substr(0, o.err.size() - 1);
    EXPECT_EQ(err.substr(err.rfind('\n') + 1), c.last_err) << o.err;
    EXPECT_FALSE(fs::exists(dir / "AD.ASC"));  // not started empty
  }
}

TEST_F(Qvdata, ExportThenImportGivesTheDailyFileByteForByte) {
  // The sample comes from the source tree, not the scratch folder. It must not be empty, or the
  // round trip below would prove nothing.
  const std::string daily = read_file_bytes(fs::path(QV_SOURCE_DIR) / "sample" / "BP.ASC");
  ASSERT_FALSE(daily.empty());
  write("BP.ASC", daily);
  const Outcome out = run({"export", "sterling"});
  ASSERT_EQ(out.status, 0) << out.err;
  EXPECT_EQ(out.out.substr(0, out.out.find('\n')), "date,open,high,low,close,volume,open interest");
  // The sample's first day, 250102, is of this century.
  EXPECT_EQ(out.out.substr(out.out.find('\n') + 1, 11), "2025-01-02,");

  fs::create_directories(dir / "empty");
  // The import goes to an empty folder, so BP.ASC is started from the CSV file alone and no old
  // bytes can help the comparison. `run` names the scratch folder itself; the `--dir` given here
  // comes later and is the one that counts.
  std::vector<std::string> args = {"import", "--dir", (dir / "empty").string(), "BP.ASC",
                                   csv(out.out)};
  const Outcome in = run(args);
  ASSERT_EQ(in.status, 0) << in.err;
  EXPECT_EQ(read("empty/BP.ASC"), daily);
}

TEST_F(Qvdata, TwoDigitYearsOnExport) {
  // Years 70 to 99 belong to the 1900s and 00 to 69 to the 2000s. A date in the daily file is a
  // number without leading zeros, so 103 is 000103, the 3rd of January 2000. 691231 is the last
  // day the form can hold, and the three records are in date order although their numbers are not.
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
  // Only the expected file exists while a case runs, and it is removed afterwards. A name that led
  // to another currency would therefore find no file and fail, rather than export the wrong days
  // unnoticed.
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
  // The literal is split after \x7f because E is a hex digit and would be read as part of the
  // escape. The length 11 is given because the bytes hold NULs, at which a plain C string would
  // end.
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
  // These two strings and `kHistory` must outlive `cases`, because `Case::daily` keeps only a
  // pointer to their characters.
  const std::string bad_daily = "910611,.65,.66,.64,.655,1,1\r\n910612,.65,x6,.64,.655,1,1\r\n";
  const std::string short_daily = "910611,.65,.66,.64,.655,1,1\r\n910612,.65\r\n";
  // The first five cases have a CSV file that cannot be used, the last four a daily file that
  // cannot be continued. A message names a line when the fault sits on one and only the file
  // otherwise. 9106.5 is a readable number and fails later than x6 does: it is no date, so no row
  // can be said to come after it.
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
    // Comparing the whole of standard error also proves that nothing else was printed: one cause,
    // one line.
    EXPECT_EQ(o.err, c.message + "\n");
    EXPECT_EQ(read("DM.ASC"), c.daily);
  }
  // Export reads the daily file by the same rules, so it gives the same message for the same bad
  // value. A daily file that is missing is a failure for export, while import would start a new
  // one.
  write("DM.ASC", bad_daily);
  const Outcome e = run({"export", "DM.ASC"});
  EXPECT_EQ(e.status, 1);
  EXPECT_EQ(e.err, "DM.ASC line 2: 'x6' is not a number\n");
  fs::remove(dir / "DM.ASC");
  EXPECT_EQ(run({"export", "DM.ASC"}).status, 1);
}

// The day an append continues from is the last record's, however the file
// is laid out: line ends of any kind or none at the end, an end-of-file mark
// with filler behind it, a record over two lines, records that are no day
// before the last one.
TEST_F(Qvdata, AnAppendContinuesFromTheLastRecordWhateverTheFilesShape) {
  const std::string appended = "DM.ASC: 3 days appended (1991-06-13 to 1991-06-17)\n";
  struct Case {
    const char* name;
    std::string daily;
    std::string out;                // empty: refused, as the last day is on or after the rows
    std::string line_end = "\r\n";  // the file's own, which the new lines take
  };
  const Case cases[] = {
      {"CR LF", kHistory, appended},
      {"no line end at the end", "910611,.65,.66,.64,.655,1,1\r\n910612,.65,.66,.64,.655,1,1",
       appended},
      {"LF only", "910611,.65,.66,.64,.655,1,1\n910612,.65,.66,.64,.655,1,1\n", appended, "\n"},
      {"CR only", "910611,.65,.66,.64,.655,1,1\r910612,.65,.66,.64,.655,1,1\r", appended, "\r"},
      {"an end-of-file mark and filler", kHistory + "\x1a   \r\n", appended},
      {"a record over two lines",
       "910611,.65,.66\r\n.64,.655,1,1\r\n910612,.65,.66,.64,.655,1,1\r\n", appended},
      {"blanks and zeros in the values",
       "0,.65,.66,.64,.655,1,1\r\n910612, 0.65 ,.66,.64,.6550,1,1\r\n", appended},
      {"the last day after the rows", kHistory + "910617,.65,.66,.64,.655,1,1\r\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write("DM.ASC", c.daily);
    const Outcome o = run({"import", "DM.ASC", csv(kDays)});
    EXPECT_EQ(o.status, c.out.empty() ? 1 : 0) << o.err;
    EXPECT_EQ(o.out, c.out);
    if (c.out.empty()) {
      EXPECT_EQ(o.err,
                "qvdata: 3 rows are on or before DM.ASC's last day, 1991-06-17: nothing appended; "
                "--merge or --replace\n");
      EXPECT_EQ(read("DM.ASC"), c.daily);
    } else {
      const std::string now = read("DM.ASC");
      const std::string added = with_line_end(kDaysLines, c.line_end);
      EXPECT_EQ(now.substr(now.size() - added.size()), added);
    }
  }
}

TEST_F(Qvdata, AMissingDailyFileIsStartedAndADryRunWritesNothing) {
  // The dry run has to come first, while there is no daily file: it must not create one. The real
  // import then starts AD.ASC with nothing but the new days.
  const Outcome dry = run({"import", "-n", "AD.ASC", csv(kDays)});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_FALSE(fs::exists(dir / "AD.ASC"));
  const Outcome o = run({"import", "AD.ASC", csv(kDays)});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(read("AD.ASC"), kDaysLines);
}

TEST_F(Qvdata, AFullDiskLeavesTheDailyFileAsItWas) {
  // A long history, so that the new daily file is the largest file written.
  std::string history = kHistory;
  // Six months of 28 days at 44 bytes a line make 7392 bytes, and with the 87 of `kHistory` the
  // file has 7479. `9100 + m` gives the year and month, so July is 9107 and its first day 910701.
  for (int m = 7; m <= 12; ++m) {
    for (int d = 1; d <= 28; ++d) {
      history += std::to_string(9100 + m) + (d < 10 ? "0" : "") + std::to_string(d) +
                 ",.6522,.6561,.6501,.6544,23000,66000\r\n";
    }
  }
  write("DM.ASC", history);
  std::string many = "date,open,high,low,close,volume,oi\n";
  // These 28 days fall in 1992, after the whole history, so all are due to be appended. At 43
  // bytes each they add 1204 bytes and take the file to 8683, past the limit of 8000.
  for (int d = 1; d <= 28; ++d) {
    many += "1992-02-" + std::string(d < 10 ? "0" : "") + std::to_string(d) +
            ",.6598,.6612,.6571,.658,12345,67890\n";
  }
  const std::string path = csv(many);
  ASSERT_LT(history.size(), 8000u);  // and the new days take it past the limit
  Outcome o;
  {
    // The inner block ends the limit as soon as the program returns, so it covers the import and
    // nothing the test does afterwards.
    FileSizeLimit limit(8000);  // room for the scratch file, not for all the days
    o = run({"import", "DM.ASC", path});
  }
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "DM.ASC: cannot append the days (File too large), left as it was\n");
  EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1);
  EXPECT_EQ(read("DM.ASC"), history);
}

// Starting on one's own history in a folder holding a later year: a plain
// import takes none of the older days and says why; --merge puts them in
// front of the days there, --replace in place of them.
TEST_F(Qvdata, OlderDaysAreMergedOrReplaceTheFile) {
  // As numbers 251230 and 251231 are smaller than 910613, but as days they are 34 years later. An
  // import that compared the stored numbers would append the 1991 days behind them; by real dates
  // a plain import refuses them and a merge puts them in front.
  const std::string year_end =
      "251230,.6522,.6561,.6501,.6544,23000,66000\r\n"
      "251231,.6544,.6581,.6522,.657,24561,67890\r\n";
  const std::string p = csv(kDays);
  struct Case {
    std::vector<std::string> options;
    int status;
    std::string out;
    std::string err;
    std::string after;
  };
  const Case cases[] = {
      {{},
       1,
       "",
       "qvdata: 3 rows are on or before DM.ASC's last day, 2025-12-31: nothing appended; --merge "
       "or --replace\n",
       year_end},
      {{"--merge"},
       0,
       "DM.ASC: 3 days merged (1991-06-13 to 1991-06-17)\n",
       "",
       kDaysLines + year_end},
      {{"--replace"},
       0,
       "DM.ASC: 3 days in place of the old ones (1991-06-13 to 1991-06-17)\n",
       "",
       kDaysLines},
      {{"--merge", "--dry-run"},
       0,
       "910613,.657,.66,.6555,.6598,25000,68000\n910614,.6598,.6612,.6571,.658,0,0\n"
       "910617,.658,.663,.6577,.6625,26001,69000\n"
       "DM.ASC: 3 days would be merged (1991-06-13 to 1991-06-17); nothing written\n",
       "",
       year_end},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.empty() ? "append" : c.options[0]);
    write("DM.ASC", year_end);
    std::vector<std::string> args = {"import"};
    // The options go between the command and the currency. With no option the list is just the
    // plain import.
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"dmark", p});
    const Outcome o = run(args);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, c.err);
    EXPECT_EQ(read("DM.ASC"), c.after);
  }
  // The two options contradict each other, so this is a command line the program does not take,
  // status 2, and not a failed import.
  EXPECT_EQ(run({"import", "--merge", "--replace", "dmark", p}).status, 2);
}

// Enough days that the days to write go through the scratch file and are
// read back a block at a time, forwards and backwards: a file of every day
// from 1970 on, oldest first and newest first, appended, dry-run and merged
// into a daily file that holds every other one of those days.
TEST_F(Qvdata, ManyDaysComeOutInDateOrderWhateverWayTheRowsRun) {
  // Day number 20000 counted from 1970-01-01 is 2024-10-03, well inside the years up to 2069 that
  // a daily file can hold.
  constexpr int kDaysInAll = 20000;
  std::vector<std::string> rows, lines;
  int y = 1970, m = 1, d = 1;
  for (int i = 0; i < kDaysInAll; ++i) {
    // The price runs from 6000 to 6999, so with the offsets below every figure lies between 5958
    // and 7030 and has four digits. The high (k + 31) is the largest of the four and the low (k -
    // 42) the smallest, which keeps each row valid.
    const int k = 6000 + i % 1000;  // a price in ten-thousandths
    char row[96], price[8];
    std::snprintf(row, sizeof row, "%04d-%02d-%02d,0.%04d,0.%04d,0.%04d,0.%04d,%d,%d", y, m, d, k,
                  k + 31, k - 42, k + 7, 20000 + i % 977, 60000);
    rows.emplace_back(row);
    // The expected line is built here by hand and not with the program's own formatting. The date
    // is made as a number, so leading zeros vanish as they do in a daily file: 2000-01-03 gives
    // 103.
    std::string line = std::to_string((y % 100) * 10000 + m * 100 + d);
    // Turns each price into file form by cutting the zeros at its end: 6570 becomes .657 and 6000
    // becomes .6. The cutting stops in time because the first digit is at least 5.
    for (int v : {k, k + 31, k - 42, k + 7}) {
      std::snprintf(price, sizeof price, "%04d", v);
      std::string digits = price;
      while (digits.back() == '0') digits.pop_back();
      line += ",." + digits;
    }
    lines.push_back(line + "," + std::to_string(20000 + i % 977) + ",60000");
    // The full Gregorian rule. 2000 lies in the range and is a leap year although it can be
    // divided by 100, so a shorter rule that dropped it would put every later date one day off.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const int month_days[] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (++d > month_days[m - 1]) {
      d = 1;
      if (++m > 12) m = 1, ++y;
    }
  }
  const std::string header = "date,open,high,low,close,volume,open interest\n";
  std::string oldest = header, newest = header, all, every_other;
  for (const std::string& r : rows) oldest += r + "\n";
  for (auto r = rows.rbegin(); r != rows.rend(); ++r) newest += *r + "\n";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    all += lines[i] + "\r\n";
    // Even positions go into the old daily file, beginning with 1970-01-01. A merge then has the
    // odd ones to add: 10000 days from 1970-01-02 to the last row, position 19999. The other 10000
    // have the same values in both files and count as already there.
    if (i % 2 == 0) every_other += lines[i] + "\r\n";
  }
  std::string shown;
  for (const std::string& l : lines) shown += l + "\n";
  const std::string span = " (1970-01-01 to " + rows.back().substr(0, 10) + ")";
  const std::string days = std::to_string(kDaysInAll) + " days";
  struct Case {
    const char* name;
    const std::string* csv;
    std::vector<std::string> options;
    const std::string* before;  // nullptr: no daily file
    std::string out;
  };
  const std::string none;
  const Case cases[] = {
      {"oldest first", &oldest, {}, nullptr, "DM.ASC: " + days + " appended" + span + "\n"},
      {"newest first", &newest, {}, nullptr, "DM.ASC: " + days + " appended" + span + "\n"},
      {"newest first, dry run",
       &newest,
       {"--dry-run"},
       nullptr,
       shown + "DM.ASC: " + days + " would be appended" + span + "; nothing written\n"},
      {"newest first, merged",
       &newest,
       {"--merge"},
       &every_other,
       "DM.ASC: " + std::to_string(kDaysInAll / 2) + " days merged (1970-01-02 to " +
           rows.back().substr(0, 10) + "), " + std::to_string(kDaysInAll / 2) +
           " days already there\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from no daily file or from its `before` file, never from the result of the
    // case before it.
    fs::remove(dir / "DM.ASC");
    if (c.before) write("DM.ASC", *c.before);
    std::vector<std::string> args = {"import"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"DM.ASC", csv(*c.csv)});
    const Outcome o = run(args);
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, c.out);
    const bool dry = !c.options.empty() && c.options[0] == "--dry-run";
    if (dry) {
      EXPECT_FALSE(fs::exists(dir / "DM.ASC"));
    } else {
      // EXPECT_TRUE on the comparison, because EXPECT_EQ would print both texts, 20000 lines each,
      // when they differ.
      EXPECT_TRUE(read("DM.ASC") == all) << "the daily file is not every day in date order";
    }
  }
}

TEST_F(Qvdata, AMergeTakesEachDayOnceAndStopsAtADayWithOtherValues) {
  // The days of the file again with one more between them, newest first.
  write("DM.ASC", kHistory + kDaysLines);
  // The 17th and the 14th are in the file already with equal values, though written differently:
  // 0.6580 here is .658 there. Only the 15th is new. The rows run newest first, and the merge
  // still puts the 15th between the 14th and the 17th.
  const std::string overlap =
      "date,open,high,low,close,volume,oi\n"
      "1991-06-17,0.6580,0.6630,0.6577,0.6625,26001,69000\n"
      "1991-06-15,0.6598,0.6612,0.6571,0.6580,1,2\n"
      "1991-06-14,0.6598,0.6612,0.6571,0.6580,0,0\n";
  const Outcome o = run({"import", "--merge", "DM.ASC", csv(overlap)});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.out, "DM.ASC: 1 day merged (1991-06-15), 2 days already there\n");
  EXPECT_EQ(read("DM.ASC"), kHistory +
                                "910613,.657,.66,.6555,.6598,25000,68000\r\n"
                                "910614,.6598,.6612,.6571,.658,0,0\r\n"
                                "910615,.6598,.6612,.6571,.658,1,2\r\n"
                                "910617,.658,.663,.6577,.6625,26001,69000\r\n");

  write("DM.ASC", kHistory + kDaysLines);
  // The 10th could be merged, but the 12th closes at .6571 here and at .657 in the daily file. One
  // such conflict stops the whole merge, so the 10th is not written either; the message shows both
  // versions so that the user can choose.
  const std::string p =
      csv("date,open,high,low,close,volume,oi\n"
          "1991-06-10,0.6580,0.6630,0.6577,0.6625,1,1\n"
          "1991-06-12,0.6544,0.6581,0.6522,0.6571,24561,67890\n");
  const Outcome other = run({"import", "--merge", "DM.ASC", p});
  EXPECT_EQ(other.status, 1);
  EXPECT_EQ(other.err, p +
                           " line 3: 1991-06-12 is in DM.ASC (line 2) with other values: "
                           "910612,.6544,.6581,.6522,.657,24561,67890 there, "
                           "910612,.6544,.6581,.6522,.6571,24561,67890 here\n"
                           "qvdata: 1 day is in " +
                           p + " and in DM.ASC with other values, nothing written\n");
  EXPECT_EQ(read("DM.ASC"), kHistory + kDaysLines);

  // A daily file out of date order cannot take a merge; check lists why.
  const std::string unordered = kDaysLines + kHistory;
  write("DM.ASC", unordered);
  const Outcome refused = run({"import", "--merge", "DM.ASC", p});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "DM.ASC line 4: 1991-06-11 is not after the day before it, 1991-06-17; --merge needs "
            "the days in order (qvdata check DM.ASC lists them)\n");
  EXPECT_EQ(read("DM.ASC"), unordered);
}

// The old days a merge keeps are written in file form, whatever form their
// figures stood in, and a conflict shows them so.
TEST_F(Qvdata, AMergeWritesTheOldDaysInFileForm) {
  // Every figure here that is not in file form has a counterpart in `in_file_form`: +.6561 becomes
  // .6561, 6.501E-01 becomes .6501, 23000.0 becomes 23000, 00.70 becomes .7 and 1e0 becomes 1.
  // 1E+07 stays, as that is how file form writes ten million.
  const std::string old_days =
      "910611,0.6522,+.6561,6.501E-01,.65440,23000.0,1E+07\r\n"
      "910612,.6544,.6581,.6522,.657,24561,67890\r\n"
      "910614,00.70,.7,.7,.7,1e0,0.0\r\n";
  const std::string in_file_form =
      "910611,.6522,.6561,.6501,.6544,23000,1E+07\r\n"
      "910612,.6544,.6581,.6522,.657,24561,67890\r\n"
      "910614,.7,.7,.7,.7,1,0\r\n";
  write("DM.ASC", old_days);
  const Outcome o = run({"import", "--merge", "DM.ASC",
                         csv("date,open,high,low,close,volume,oi\n"
                             "1991-06-13,0.6570,0.6600,0.6555,0.6598,25000,68000\n")});
  EXPECT_EQ(o.status, 0) << o.err;
  // The part of the expected text before 910614 is the first two old lines; the new 13th follows,
  // and then the 14th as rewritten. So the old lines on both sides of the new day are put into
  // file form.
  EXPECT_EQ(read("DM.ASC"),
            in_file_form.substr(0, in_file_form.rfind("910614")) +
                "910613,.657,.66,.6555,.6598,25000,68000\r\n910614,.7,.7,.7,.7,1,0\r\n");

  // The merge above rewrote the file, so the old spellings are put back. The new row then differs
  // from the old day in open interest alone, 1 against 1E+07: the other five figures are equal as
  // numbers and must not count as a difference.
  write("DM.ASC", old_days);
  const std::string p =
      csv("date,open,high,low,close,volume,oi\n1991-06-11,.6522,.6561,.6501,.6544,23000,1\n");
  const Outcome other = run({"import", "--merge", "DM.ASC", p});
  EXPECT_EQ(other.status, 1);
  EXPECT_EQ(other.err.substr(0, other.err.find('\n')),
            p + " line 2: 1991-06-11 is in DM.ASC (line 1) with other values: "
                "910611,.6522,.6561,.6501,.6544,23000,1E+07 there, "
                "910611,.6522,.6561,.6501,.6544,23000,1 here");
  EXPECT_EQ(read("DM.ASC"), old_days);
}

TEST_F(Qvdata, TheDayMonthOrderIsSettledFromTheWholeFile) {
  const std::string header = "date,open,high,low,close,volume,oi\n";
  const std::string row = ",.65,.66,.64,.655,1,1\n";
  // Builds a CSV file in which only the dates vary. The prices are the same valid ones in each
  // row, so any refusal is due to a date.
  auto rows = [&](std::initializer_list<const char*> dates) {
    std::string text = header;
    for (const char* d : dates) text += d + row;
    return text;
  };
  struct Case {
    const char* name;
    std::string csv;
    std::vector<std::string> options;
    std::string dates;  // the days stored, or the message behind the file's name
  };
  // 15/01/2024 can only put the day first, and that settles 02/01/2024 above it as the 2nd of
  // January, stored as 240102. When no date in the file decides, or two dates decide differently,
  // the import is refused. 01/01/2024 is the same day either way and raises no question. The
  // format can follow the option as its own argument or after an equals sign, in either case.
  const Case cases[] = {
      {"a day above 12 further down makes it DD/MM",
       rows({"02/01/2024", "03/01/2024", "15/01/2024"}),
       {},
       "240102 240103 240115"},
      {"a month first",
       rows({"01/02/2024", "01/03/2024", "01/15/2024"}),
       {},
       "240102 240103 240115"},
      {"European dots", rows({"02.01.2024", "13.01.2024"}), {}, "240102 240113"},
      {"either reading for every row",
       rows({"02/01/2024", "03/01/2024"}),
       {},
       ": every date reads as day/month/year and as month/day/year ('02/01/2024' on line 2); "
       "--date-format DMY or MDY says which"},
      {"DMY decides",
       rows({"02/01/2024", "03/01/2024"}),
       {"--date-format", "DMY"},
       "240102 240103"},
      {"MDY decides", rows({"02/01/2024", "03/01/2024"}), {"--date-format=mdy"}, "240201 240301"},
      {"both orders",
       rows({"13/01/2024", "01/14/2024"}),
       {},
       ": line 2 puts the day first ('13/01/2024'), line 3 the month ('01/14/2024'); "
       "--date-format DMY or MDY says which"},
      {"the same day either way", rows({"01/01/2024", "2024-01-02"}), {}, "240101 240102"},
      {"day serials",
       rows({"45292", "45293"}),
       {},
       " line 2: '45292' has five digits: a spreadsheet's day number or a YYMMDD date without its "
       "leading zero (--date-format YYMMDD reads it as YYMMDD)"},
      {"YYMMDD without its zero",
       rows({"50612", "50613"}),
       {"--date-format", "YYMMDD"},
       "50612 50613"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(dir / "DM.ASC");
    const std::string p = csv(c.csv);
    std::vector<std::string> args = {"import"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {"DM.ASC", p});
    const Outcome o = run(args);
    // The branch follows what happened, not what the case expects. That loses nothing: an
    // unexpected failure compares the message with a list of days, an unexpected success compares
    // days with a message, and both fail.
    if (o.status != 0) {
      EXPECT_FALSE(fs::exists(dir / "DM.ASC"));
      EXPECT_EQ(o.err.substr(0, o.err.find('\n')), p + c.dates) << o.err;
      continue;
    }
    std::string dates;
    std::string stored = read("DM.ASC");
    // Collects the first field of each stored line. The loop needs a newline at the end of the
    // file: the step behind the last one lands on `size()` and ends it, while a last line without
    // one would send `at` back to 0.
    for (std::size_t at = 0; at < stored.size(); at = stored.find('\n', at) + 1) {
      if (!dates.empty()) dates += ' ';
      dates += stored.substr(at, stored.find(',', at) - at);
    }
    EXPECT_EQ(dates, c.dates);
  }
  // An unknown format name is an error in the command line, status 2, and is not treated as a
  // problem of the CSV file.
  EXPECT_EQ(run({"import", "--date-format", "DDMMYY", "DM.ASC", csv(kDays)}).status, 2);
}

TEST_F(Qvdata, EveryLineEndGivesTheSameDays) {
  // CR CR LF is what CR LF text becomes when it is converted once more. It must count as one line
  // end; counted as two it would put blank lines between the rows and shift the line numbers
  // checked below.
  for (const char* end : {"\n", "\r\n", "\r", "\r\r\n"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(end)));
    std::string text = kDays;
    std::string converted;
    for (char c : text) {
      if (c == '\n') {
        converted += end;
      } else {
        converted += c;
      }
    }
    write("DM.ASC", kHistory);
    const Outcome o = run({"import", "DM.ASC", csv(converted)});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(read("DM.ASC"), kHistory + kDaysLines);
    // A bad row is named by its own line.
    const std::string p = csv(converted + std::string("1991-06-18,.65,x,.64,.655,1,1") + end);
    write("DM.ASC", kHistory);
    EXPECT_EQ(run({"import", "DM.ASC", p}).err.substr(0, p.size() + 8), p + " line 5:");
  }
}

// An import into a daily file writes with the file's own line end, so that
// every line of the result, old and new, ends alike: the old lines copied
// through the record lexer, which reads every line end, and the new ones
// given the end of the file's first line.
TEST_F(Qvdata, AnImportWritesWithTheDailyFilesOwnLineEnd) {
  const std::string p = csv(kDays);
  const std::string newer = "251230,.6522,.6561,.6501,.6544,23000,66000\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> options;
    std::string before;  // in CR LF, written in the line end of the table
    std::string after;
  };
  const Case cases[] = {
      {"append", {}, kHistory, kHistory + kDaysLines},
      {"append behind an empty line", {}, kHistory + "\r\n", kHistory + "\r\n" + kDaysLines},
      {"merge", {"--merge"}, kHistory + newer, kHistory + kDaysLines + newer},
  };
  for (const char* end : {"\r\n", "\n", "\r", "\r\r\n"}) {
    for (const Case& c : cases) {
      for (const std::string mark : {"", "\x1a", "\x1a\r\n"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)) + ", " + c.name +
                     (mark.empty() ? "" : ", ending in an end-of-file mark"));
        write("DM.ASC", with_line_end(c.before, end) + mark);
        std::vector<std::string> args = {"import"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.insert(args.end(), {"DM.ASC", p});
        const Outcome o = run(args);
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(read("DM.ASC"), with_line_end(c.after, end));
      }
    }
  }
  // The last line without its line end ends in the file's own.
  write("DM.ASC",
        "910611,.6522,.6561,.6501,.6544,23000,66000\r910612,.6544,.6581,.6522,.657,24561,67890");
  ASSERT_EQ(run({"import", "DM.ASC", p}).status, 0);
  EXPECT_EQ(read("DM.ASC"), with_line_end(kHistory + kDaysLines, "\r"));
  // A replacement is a new file, written as the console writes one.
  write("DM.ASC", with_line_end(kHistory, "\r"));
  ASSERT_EQ(run({"import", "--replace", "DM.ASC", p}).status, 0);
  EXPECT_EQ(read("DM.ASC"), kDaysLines);
}

TEST_F(Qvdata, SettlementFileColumnsAndMissingVolumeOrOpenInterest) {
  write("DM.ASC", kHistory);
  // Last and Settle are both present and differ, .6599 and .6598 on the first day; the stored
  // .6598 shows that Settle is the close. The longer column names are recognised too, and the
  // quoted "26,001" is read as 26001 without its thousands comma.
  const Outcome settle =
      run({"import", "DM.ASC",
           csv("Trade Date,Open,High,Low,Last,Settle,Estimated Volume,Prior Day Open Interest\n"
               "06/13/1991,0.6570,0.6600,0.6555,0.6599,0.6598,25000,68000\n"
               "06/14/1991,0.6598,0.6612,0.6571,0.6575,0.6580,,\n"
               "06/17/1991,0.6580,0.6630,0.6577,0.6620,0.6625,\"26,001\",\"69,000\"\n")});
  EXPECT_EQ(settle.status, 0) << settle.err;
  EXPECT_EQ(read("DM.ASC"), kHistory + kDaysLines);

  const std::string p = csv("date,open,high,low,close,oi\n1991-06-13,.657,.66,.6555,.6598,68000\n");
  write("DM.ASC", kHistory);
  // An empty volume cell is stored as 0 without a word, but a missing column stops the import: it
  // would put 0 into every day, so the user has to ask for that with `--no-volume`. Even then a
  // note on standard error says what was stored.
  const Outcome refused = run({"import", "DM.ASC", p});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            p + " line 1: no volume column; --no-volume stores 0 as every day's volume\n");
  EXPECT_EQ(read("DM.ASC"), kHistory);
  const Outcome zero = run({"import", "--no-volume", "DM.ASC", p});
  EXPECT_EQ(zero.status, 0) << zero.err;
  EXPECT_EQ(zero.err, p + ": no volume column, 0 stored as every day's volume\n");
  EXPECT_EQ(read("DM.ASC"), kHistory + "910613,.657,.66,.6555,.6598,0,68000\r\n");
}

TEST_F(Qvdata, TheFolderIsCheckedBeforeAnythingIsRead) {
  write("DM.ASC", kHistory);
  const std::string missing = (dir / "missing").string();
  const std::string file = (dir / "DM.ASC").string();
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // nowhere.csv does not exist either, so the message shows which check comes first: the folder is
  // reported and the CSV file is not mentioned. The second case names an existing plain file as
  // the folder, which gets a message of its own.
  const Case cases[] = {
      {{"--dir", missing, "import", "dmark", "nowhere.csv"},
       "qvdata: " + missing + ": no such folder\n"},
      {{"--dir", file, "import", "dmark", "nowhere.csv"}, "qvdata: " + file + ": not a folder\n"},
      {{"--dir", missing, "export", "dmark"}, "qvdata: " + missing + ": no such folder\n"},
      {{"--dir", missing, "check", "dmark"}, "qvdata: " + missing + ": no such folder\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const Outcome o = run(c.args);  // the later --dir counts
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, c.message);
  }
}

TEST_F(Qvdata, ACsvThatIsNotAPlainFileIsRefusedWithoutWaiting) {
  write("DM.ASC", kHistory);
  const std::string fifo = (dir / "pipe.csv").string();
  // Nothing ever writes to this FIFO. A program that simply opened it for reading would wait for a
  // writer and the test would hang, so the kind of file has to be found out without that wait.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {fifo, fifo + ": is a FIFO, not a CSV file\n"},
      {"/dev/null", "/dev/null: is a device, not a CSV file\n"},
      {dir.string(), dir.string() + ": is a folder\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = run({"import", "DM.ASC", c.path});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, c.message);
    EXPECT_EQ(read("DM.ASC"), kHistory);
  }
}

TEST_F(Qvdata, RowsThatFailAlikeAreCountedOnce) {
  write("DM.ASC", kHistory);
  std::string text = "date,open,high,low,close,volume,oi\n";
  for (int d = 13; d <= 22; ++d) text += "1991-06-" + std::to_string(d) + ",.65,.66,.64,n/a,1,1\n";
  text += "1991-06-23,.65,.64,.66,.655,1,1\n";
  const std::string p = csv(text);
  const Outcome o = run({"import", "DM.ASC", p});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, p + " line 2: close 'n/a' is not a number\n" + p +
                       " line 3: close 'n/a' is not a number\n" + p +
                       " line 4: close 'n/a' is not a number\n" + p +
                       ": 7 more rows like these (close not a number), 10 in all\n" + p +
                       " line 12: high .64 is below low .66\n" + "qvdata: 11 bad rows in " + p +
                       ", nothing written to DM.ASC (--skip-bad imports the others)\n");
  EXPECT_EQ(read("DM.ASC"), kHistory);
}

// No byte that steers a terminal reaches standard output or standard error:
// below 0x20 only newline and tab, never 0x7f or 0x80-0x9f.
::testing::AssertionResult nothing_steers(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // As plain `char` a byte from 0x80 up may be negative, and the comparisons below would then go
    // wrong. The test is made byte by byte, so it also rejects a valid UTF-8 character with a byte
    // in 0x80-0x9f.
    const auto u = static_cast<unsigned char>(text[i]);
    if ((u < 0x20 && u != '\n' && u != '\t') || (u >= 0x7f && u <= 0x9f)) {
      return ::testing::AssertionFailure() << "byte " << int(u) << " at " << i;
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(Qvdata, HostileBytesAreShownNeverSent) {
  struct Case {
    const char* name;
    std::string field;
    std::string shown;  // as the message shows it
  };
  // Each unprintable byte is expected as \x and two hex digits. Some literals are split because
  // the digits after the escape would otherwise be read as part of it, and the NUL case gives its
  // length so that the text does not end at the NUL. The semicolons in a field do not split it, as
  // this CSV file is separated by commas.
  const Case cases[] = {
      {"clipboard write", "\x1b]52;c;aGVsbG8=\x07", "\\x1b]52;c;aGVsbG8=\\x07"},
      {"window title", "\x1b]0;PWNED\x07", "\\x1b]0;PWNED\\x07"},
      {"one-byte CSI",
       "\x9b"
       "31m",
       "\\x9b31m"},
      {"C1 in UTF-8",
       "\xc2\x9b"
       "31m",
       "\\xc2\\x9b31m"},
      {"colour", "\x1b[1;31m", "\\x1b[1;31m"},
      {"NUL",
       std::string("1\0"
                   "2",
                   3),
       "1\\x002"},
      {"backspace and DEL", "9\b\x7f", "9\\x08\\x7f"},
      {"invalid UTF-8", "\xff\xfe", "\\xff\\xfe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // In a CSV row (a NUL there makes the file binary).
    write("DM.ASC", kHistory);
    const std::string p =
        csv("date,open,high,low,close,volume,oi\n1991-06-13,.65,.66,.64," + c.field + ",1,1\n");
    const Outcome in = run({"import", "DM.ASC", p});
    EXPECT_EQ(in.status, 1);
    EXPECT_TRUE(nothing_steers(in.err)) << in.err;
    if (c.field.find('\0') == std::string::npos) {
      EXPECT_EQ(in.err.substr(0, in.err.find('\n')),
                p + " line 2: close '" + c.shown + "' is not a number");
    }
    // Leaving bad rows out takes another path to the same messages, so both streams are checked
    // again. The status is not the point here.
    const Outcome skipped = run({"import", "--skip-bad", "DM.ASC", p});
    EXPECT_TRUE(nothing_steers(skipped.err + skipped.out));

    // In a daily file, through export and check.
    write("DM.ASC", "910612,.65,.66,.64," + c.field + ",1,1\r\n");
    // Export reports a bad value on standard error, while check lists it as a finding on standard
    // output. The two streams are joined so that one expectation serves both commands.
    for (const char* command : {"export", "check"}) {
      const Outcome o = run({command, "DM.ASC"});
      EXPECT_EQ(o.status, 1) << command;
      EXPECT_TRUE(nothing_steers(o.out + o.err)) << command << ": " << o.out << o.err;
      EXPECT_NE((o.out + o.err).find("DM.ASC line 1: '"), std::string::npos) << o.out << o.err;
    }
    // As an argument.
    const Outcome arg = run({"import", c.field, p});
    EXPECT_EQ(arg.status, 2);
    EXPECT_TRUE(nothing_steers(arg.err));
  }
  // A lone CR inside a daily file's value ends the line there, as every
  // reader of the programs takes it; and a field of a megabyte.
  write("DM.ASC", "910612,.65,.66,.64,.6\r5,1,1\r\n");
  const Outcome cr = run({"export", "DM.ASC"});
  EXPECT_EQ(cr.err, "DM.ASC line 2: the last record has only 1 of its 7 values\n");
  write("DM.ASC", kHistory);
  // Written out as \x1b, a megabyte of these bytes would give a message of four. The bound of 300
  // bytes below shows that a long field is cut before it is printed.
  const std::string p = csv("date,open,high,low,close,volume,oi\n1991-06-13,.65,.66,.64," +
                            std::string(1 << 20, '\x1b') + ",1,1\n");
  const Outcome big = run({"import", "DM.ASC", p});
  EXPECT_EQ(big.status, 1);
  EXPECT_TRUE(nothing_steers(big.err));
  EXPECT_LT(big.err.size(), 300u);
}

TEST_F(Qvdata, CheckListsTheRecordsThatLookWrong) {
  write("DM.ASC",
        "251215,.65,.66,.64,.655,1,1\r\n"
        "251216,.65,.64,.66,.655,1,1\r\n"  // high below low
        "251217,.67,.66,.64,.63,1,1\r\n"   // open and settle outside
        "0,0,0,0,0,0,0\r\n"                // every prompt left empty
        "251232,.65,.66,.64,.655,1,1\r\n"  // no calendar day
        "251217,.65,.66,.64,.655,1,1\r\n"  // repeated
        "251216,.65,.66,.64,.655,1,1\r\n"  // out of order
        "260105,.65,.66,.64,.655,1,1\r\n"  // 13 weekdays after the 16th
        "\x1a"
        "260106,.65\r\n");
  const Outcome o = run({"check", "DM.ASC"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out,
            "DM.ASC line 2: the high .64 is below the low .66\n"
            "DM.ASC line 3: the open .67 is outside the day's range, .64 to .66\n"
            "DM.ASC line 3: the settle .63 is outside the day's range, .64 to .66\n"
            "DM.ASC line 4: the date is 0\n"
            "DM.ASC line 5: the date 251232 is no calendar date YYMMDD\n"
            "DM.ASC line 6: 2025-12-17 repeats the date of line 3\n"
            "DM.ASC line 7: 2025-12-16 comes before the date of line 6\n"
            "DM.ASC line 8: a gap of 13 weekdays after 2025-12-16, line 7\n"
            "DM.ASC line 9: values behind the end-of-file mark (code 26)\n"
            "DM.ASC: 9 things look wrong in 8 records\n");
  // Findings are the result that check was asked for, so they go to standard output and standard
  // error stays empty. The status is 1 whenever there is a finding, so a script can tell.
  EXPECT_EQ(o.err, "");
  write("DM.ASC", kHistory);
  const Outcome clean = run({"check", "dmark"});
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.out, "DM.ASC: 2 records, none looks wrong\n");
  // A daily file that cannot be opened is not said to hold records.
  fs::remove(dir / "DM.ASC");
  // A folder with the daily file's name exists but cannot be read as one. Reporting it as a file
  // of 0 records with nothing wrong would hide that.
  fs::create_directories(dir / "DM.ASC");
  const Outcome folder = run({"check", "DM.ASC"});
  EXPECT_EQ(folder.status, 1);
  EXPECT_EQ(folder.out, "DM.ASC: is a folder\n");
}

// The weekdays of 2025 from January 2 on, as YYMMDD dates.
std::vector<std::string> weekdays_of_2025(std::size_t n) {
  const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  std::vector<std::string> out;
  int weekday = 3;  // 2025-01-01 was a Wednesday
  for (int m = 1; m <= 12 && out.size() < n; ++m) {
    for (int d = 1; d <= lengths[m - 1] && out.size() < n; ++d, weekday = (weekday + 1) % 7) {
      if (weekday == 0 || weekday == 6 || (m == 1 && d == 1)) continue;
      out.push_back(std::to_string(250000 + m * 100 + d));
    }
  }
  return out;
}

// A damaged record spoils itself alone: check reads on to the end of the
// file, lists every record that looks wrong with its line and counts the
// file's records, the damaged ones among them.
TEST_F(Qvdata, CheckReadsPastDamagedRecordsToTheEnd) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::size_t, std::string>> damaged;  // line, its values behind the date
    const char* tail;                                          // after the 150 lines
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {"a word at record 100",
       {{100, ".65,.6x6,.64,.655,1,1"}},
       "",
       {"DM.ASC line 100: '.6x6' is not a number", "DM.ASC: 1 thing looks wrong in 150 records"}},
      {"a quoted value, read value by value",
       {{100, ".65,\".66\",.64,.655,1,1"}},
       "",
       {"DM.ASC line 100: '\".66\"' is not a number",
        "DM.ASC: 1 thing looks wrong in 150 records"}},
      {"two in a row and the last",
       {{100, ".65,.66,.64,.655,1,x"}, {101, "y,.66,.64,.655,1,1"}, {150, ".65,.66,.64,z,1,1"}},
       "",
       {"DM.ASC line 100: 'x' is not a number", "DM.ASC line 101: 'y' is not a number",
        "DM.ASC line 150: 'z' is not a number", "DM.ASC: 3 things look wrong in 150 records"}},
      {"a damaged record before one dated in quotes",
       {{100, ".65,.66,.64,?,1,1"}},
       "\"251231\",.65,.66,.64,.655,1,1\r\n",
       {"DM.ASC line 100: '?' is not a number", "DM.ASC line 151: '\"251231\"' is not a number",
        "DM.ASC: 2 things look wrong in 151 records"}},
      {"a damaged record, then one cut short",
       {{120, ".65,.66,.64,.655,1,--"}},
       "251231,.65\r\n",
       {"DM.ASC line 120: '--' is not a number",
        "DM.ASC line 151: the last record has only 2 of its 7 values",
        "DM.ASC: 2 things look wrong in 151 records"}},
      {"a damaged record, then values behind the mark",
       {{100, ".65,.66,.64,.655,1e,1"}},
       "\x1a"
       "251231,.65\r\n",
       {"DM.ASC line 100: '1e' is not a number",
        "DM.ASC line 151: values behind the end-of-file mark (code 26)",
        "DM.ASC: 2 things look wrong in 150 records"}},
  };
  const std::vector<std::string> dates = weekdays_of_2025(150);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file;
    for (std::size_t line = 1; line <= dates.size(); ++line) {
      std::string values = ".65,.66,.64,.655,1,1";
      for (const auto& [at, damaged] : c.damaged) {
        if (at == line) values = damaged;
      }
      file += dates[line - 1] + "," + values + "\r\n";
    }
    write("DM.ASC", file + c.tail);
    const Outcome o = run({"check", "DM.ASC"});
    EXPECT_EQ(o.status, 1);
    std::string said;
    for (const std::string& line : c.said) said += line + "\n";
    EXPECT_EQ(o.out, said);
    EXPECT_EQ(o.err, "");
  }
}

// Export beside the long road, record by record: the ISO day, then every
// value read and formatted anew. The file mixes lines already in file form
// with figures in other forms, records over two lines, both line ends,
// blanks and an end-of-file mark, and is long enough to fill many blocks.
TEST_F(Qvdata, ExportIsEveryRecordFormattedAnew) {
  const char* const odd[] = {".6500",  "65.4300",  "1E+07",     "0.5",     "+.25",     "-.0015",
                             "1.5e-3", "12345678", ".00012",    "1e6",     "999999.9", "-0",
                             "0",      ".1234567", "1.2345678", "7000000", ".000001",  "00.70"};
  std::mt19937 rng(1991);
  std::string daily;
  std::string expected = "date,open,high,low,close,volume,open interest\n";
  for (int i = 0; i < 30000; ++i) {
    const int yymmdd = static_cast<int>(rng() % 100) * 10000 +
                       static_cast<int>(1 + rng() % 12) * 100 + static_cast<int>(1 + rng() % 28);
    daily += std::to_string(yymmdd);
    expected += iso_date(*day_of_yymmdd(static_cast<float>(yymmdd)));
    const bool in_file_form = rng() % 2 == 0;
    for (int k = 0; k < 6; ++k) {
      char token[32];
      if (in_file_form) {
        std::snprintf(token, sizeof token, "%d", static_cast<int>(rng() % 100000) + 1);
      } else if (rng() % 4 == 0) {
        std::snprintf(token, sizeof token, "%s", odd[rng() % std::size(odd)]);
      } else {
        std::snprintf(token, sizeof token, "%.4f", static_cast<double>(rng() % 30000) / 10000);
      }
      daily += (!in_file_form && rng() % 50 == 0) ? "\r\n" : ",";
      daily += token;
      // Volume and open interest as plain whole numbers, so that they import.
      const std::string form = format_file(*parse_file_number(token));
      expected += "," + (k >= 4 ? plain_whole_form(form) : form);
    }
    daily += rng() % 3 ? "\r\n" : "\n";
    expected += "\n";
  }
  daily += "\x1a";
  write("DM.ASC", daily);
  const Outcome o = run({"export", "DM.ASC"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_TRUE(o.out == expected) << "the export differs from the records formatted anew";
}

TEST_F(Qvdata, ExportThatCannotWriteSaysSo) {
  // Standard output that takes nothing: a full disk or a closed pipe.
  cookie_io_functions_t refusing{};
  // Sets the errno that the program has to carry into its message: the expectation at the end is
  // built from the text for the same code.
  refusing.write = [](void*, const char*, std::size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  // Two records fit into the stream's buffer, so the failure shows only when it is flushed at the
  // end. 20000 records overflow it and the failure comes in the middle of writing. Both must be
  // noticed and reported once.
  for (const std::size_t records : {2u, 20000u}) {
    SCOPED_TRACE(records);
    std::string daily;
    for (std::size_t i = 0; i < records; ++i) daily += "910612,.65,.66,.64,.655,1,1\r\n";
    write("DM.ASC", daily);
    FILE* out = fopencookie(nullptr, "w", refusing);
    ASSERT_NE(out, nullptr);
    char* err = nullptr;
    std::size_t err_n = 0;
    // A memory stream settles its buffer and length when it is flushed or closed, so it is closed
    // before `message` is built from them. The buffer belongs to the caller, who frees it.
    FILE* fe = open_memstream(&err, &err_n);
    const std::string d = dir.string();
    const char* argv[] = {"qvdata", "--dir", d.c_str(), "export", "DM.ASC"};
    // The program is called directly, because `run` offers no way to pass in an output stream of
    // one's own.
    const int status = run_qvdata(5, argv, out, fe);
    std::fclose(fe);
    const std::string message(err, err_n);
    std::free(err);
    std::fclose(out);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(message, "qvdata: standard output: " + std::string(std::strerror(ENOSPC)) + "\n");
  }
}

TEST_F(Qvdata, ExportWritesNothingOfAFileItCannotConvertWhole) {
  write("DM.ASC", kHistory + "0,0,0,0,0,0,0\r\n" + kDaysLines);
  const Outcome o = run({"export", "DM.ASC"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err,
            "DM.ASC line 3: the date is 0 (a record saved with every prompt left empty), which no "
            "CSV date can stand for\n"
            "qvdata: 1 record of DM.ASC cannot be exported, nothing written\n");
}

// Each way an import writes a daily file: the file before (none: there is
// none), the options, and the file after.
struct ImportWrite {
  const char* name;
  std::optional<std::string> before;
  std::vector<std::string> options;
  std::string after;
};

std::vector<ImportWrite> import_writes() {
  // A day far later than `kDays`, so the merge has to put the new days in the middle and not at
  // either end.
  const std::string newer = "251230,.6522,.6561,.6501,.6544,23000,66000\r\n";
  // After the append the end-of-file mark is gone. Days written behind it would be refused by the
  // next import as values behind the mark.
  return {
      {"append", kHistory, {}, kHistory + kDaysLines},
      {"append to a file ending in an end-of-file mark",
       kHistory + "\x1a",
       {},
       kHistory + kDaysLines},
      {"append into a new file", std::nullopt, {}, kDaysLines},
      {"merge", kHistory + newer, {"--merge"}, kHistory + kDaysLines + newer},
      {"replace", kHistory, {"--replace"}, kDaysLines},
  };
}

// Every system call of each import's write failing in turn (a full disk, a
// failing disk), and the process killed at each: the daily file is the old
// one or the new one (and no file where there was none), a failure says so
// in one line, and no scratch or half-written file stays behind.
TEST_F(Qvdata, EachCallOfTheImportFailingOrKilledInTurn) {
  const std::string p = csv(kDays);
  // The names are sorted because a folder is listed in no fixed order, and the lists are compared
  // as a whole.
  auto only_the_files = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  // The folder holds the CSV file and the daily file as before, and nothing
  // a killed run left behind.
  auto set_up = [&](const ImportWrite& w) {
    for (const auto& e : fs::directory_iterator(dir)) {
      if (e.path().filename() != "in.csv") fs::remove(e.path());
    }
    if (w.before) write("DM.ASC", *w.before);
  };
  auto now = [&]() -> std::optional<std::string> {
    if (!fs::exists(dir / "DM.ASC")) return std::nullopt;
    return read("DM.ASC");
  };
  for (const ImportWrite& w : import_writes()) {
    SCOPED_TRACE(w.name);
    std::vector<std::string> args = {"import"};
    args.insert(args.end(), w.options.begin(), w.options.end());
    args.insert(args.end(), {"DM.ASC", p});
    set_up(w);
    // A first run with nothing set to fail. It records the calls the import makes, and their
    // number tells the loops below how many positions there are to try.
    FaultyCalls counted;
    {
      UsePosixCalls use(counted);
      const Outcome o = run(args);
      ASSERT_EQ(o.status, 0) << o.err;
    }
    ASSERT_EQ(now(), w.after);
    const int calls = static_cast<int>(counted.made.size());
    // If the import stopped going through the replaceable calls, the list would be nearly empty
    // and the loops would pass without testing anything.
    ASSERT_GT(calls, 3);
    const std::vector<std::string> files = only_the_files();
    set_up(w);
    // For a new file the two lists differ: after a success DM.ASC stands beside in.csv, after a
    // failure in.csv must be alone.
    const std::vector<std::string> files_before = only_the_files();

    for (int error : {ENOSPC, EIO}) {
      for (int k = 1; k <= calls; ++k) {
        // Positions count from 1 as `fail_at` does, while `made` counts from 0, hence the k - 1.
        SCOPED_TRACE(std::string(std::strerror(error)) + " at call " + std::to_string(k) + " (" +
                     sys_call_name(counted.made[static_cast<std::size_t>(k - 1)]) + ")");
        set_up(w);
        FaultyCalls faulty;
        faulty.fail_at = {k};
        faulty.error = error;
        Outcome o;
        {
          UsePosixCalls use(faulty);
          o = run(args);
        }
        // Some calls can fail without stopping the import, so either outcome is allowed at each
        // position. What is not allowed is a mixture: status 0 needs the new bytes and no message,
        // status 1 the old bytes, one line and no extra file.
        if (o.status == 0) {
          EXPECT_EQ(now(), w.after);
          EXPECT_EQ(o.err, "");
          EXPECT_EQ(only_the_files(), files);
        } else {
          EXPECT_EQ(o.status, 1);
          EXPECT_EQ(now(), w.before);
          EXPECT_EQ(o.err.rfind("DM.ASC: ", 0), 0u) << o.err;
          EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
          EXPECT_EQ(only_the_files(), files_before);
        }
      }
    }
    for (int k = 1; k <= calls; ++k) {
      SCOPED_TRACE("killed at call " + std::to_string(k));
      set_up(w);
      // The kill ends the whole process, so the import runs in a child and the parent looks at
      // what is left in the folder.
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        FaultyCalls killing;
        killing.kill_at = k;
        UsePosixCalls use(killing);
        run(args);
        ::_exit(0);
      }
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      // The child leaves with `_exit` if it gets through the import alive, and this expectation
      // then fails: it would mean that call k was never reached. `_exit` also keeps the child from
      // running the rest of the tests.
      EXPECT_TRUE(WIFSIGNALED(status));
      const std::optional<std::string> after_kill = now();
      // A kill gives the program no chance to tidy up, so only the daily file is checked here:
      // wholly old or wholly new. For a new file the old state is no file at all, which `now`
      // gives as an empty optional.
      EXPECT_TRUE(after_kill == w.before || after_kill == w.after)
          << after_kill.value_or("(no file)");
    }
  }
}

// When the new file is in place but the folder cannot be synced after the
// rename, and the way back fails too (no second name of the old file, or
// the new file that cannot be taken away again), the new days may stand in
// the daily file: the message says so instead of "left as it was" or "no
// file made", for a new daily file as for an old one.
TEST_F(Qvdata, AFailureAfterTheNewFileIsInPlaceSaysTheDaysMayBeThere) {
  struct Case {
    const char* what;
    bool daily_there;
    const char* option;
    SysCall way_back;  // every one of these fails
  };
  const std::string p = csv(kDays);
  for (const Case& c : {Case{"the old file replaced", true, "--replace", SysCall::Link},
                        Case{"a new daily file", false, "--merge", SysCall::Unlink}}) {
    SCOPED_TRACE(c.what);
    const auto set_up = [&] {
      fs::remove(dir / "DM.ASC");
      if (c.daily_there) write("DM.ASC", kHistory);
    };
    set_up();
    FaultyCalls counted;
    {
      UsePosixCalls use(counted);
      ASSERT_EQ(run({"import", c.option, "DM.ASC", p}).status, 0);
    }
    const std::string all_new = read("DM.ASC");
    // The folder's sync right after the rename of the new file over the old.
    const auto rename = std::find(counted.made.begin(), counted.made.end(), SysCall::Rename);
    const auto sync = std::find(rename, counted.made.end(), SysCall::Fsync);
    ASSERT_NE(sync, counted.made.end());
    set_up();
    FaultyCalls faulty;
    faulty.fail_at = {static_cast<int>(sync - counted.made.begin()) + 1};
    faulty.fail_kind = true;
    faulty.kind = c.way_back;
    Outcome o;
    {
      UsePosixCalls use(faulty);
      o = run({"import", c.option, "DM.ASC", p});
    }
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("the new days may be in it: check it before importing again"),
              std::string::npos)
        << o.err;
    EXPECT_EQ(o.err.find("left as it was"), std::string::npos) << o.err;
    EXPECT_EQ(o.err.find("no file made"), std::string::npos) << o.err;
    EXPECT_EQ(read("DM.ASC"), all_new);
  }
}

// A daily file's name that is a link leading nowhere (to a folder not
// there, or round in a circle of links) is refused as QVMAIN refuses it,
// whichever way the days are imported, and the links are kept.
TEST_F(Qvdata, AnImportThroughALinkLeadingNowhereKeepsTheLink) {
  const std::string p = csv(kDays);
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, const char*>> links;  // name, where it leads
    const char* detail;
  };
  const Case cases[] = {
      {"a folder not there", {{"DM.ASC", "/nowhere/DM.ASC"}}, "No such file or directory"},
      {"a circle", {{"DM.ASC", "DM2.ASC"}, {"DM2.ASC", "DM.ASC"}}, "link leads nowhere"},
  };
  for (const Case& c : cases) {
    for (const char* option : {"", "--merge", "--replace"}) {
      SCOPED_TRACE(std::string(c.what) + " " + option);
      for (const auto& [name, to] : c.links) {
        fs::remove(dir / name);
        fs::create_symlink(to, dir / name);
      }
      std::vector<std::string> args = {"import"};
      if (*option) args.push_back(option);
      args.insert(args.end(), {"DM.ASC", p});
      const Outcome o = run(args);
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(o.err, "DM.ASC: cannot " +
                           std::string(*option == 0       ? "append"
                                       : option[2] == 'm' ? "merge"
                                                          : "write") +
                           " the days (" + c.detail + "), no file made\n");
      for (const auto& [name, to] : c.links) {
        ASSERT_TRUE(fs::is_symlink(fs::symlink_status(dir / name))) << name;
        EXPECT_EQ(fs::read_symlink(dir / name), to);
      }
    }
  }
}

// The hidden leftovers of earlier runs beside the daily file (a run killed
// after its new file was in place left the old file's second name) go at
// the next run of the same file, even one that writes nothing, by the rule
// QVMAIN's start follows: the program's own mark, plain files only.
TEST_F(Qvdata, AnImportTidiesWhatItsEarlierRunsLeft) {
  const std::string p = csv(kDays);
  ASSERT_EQ(run({"import", "DM.ASC", p}).status, 0);
  const std::string daily = read("DM.ASC");
  write(".DM.ASC.quovant-new.aB3dE6", kHistory);
  write(".DM.ASC.backup", "the user's own");
  write(".SF.ASC.quovant-new.aB3dE6", "another file's, left to its own runs");
  fs::create_symlink(dir / "DM.ASC", dir / ".DM.ASC.quovant-new.LiNk00");
  const Outcome again = run({"import", "DM.ASC", p});  // nothing after the last day
  EXPECT_EQ(again.status, 1) << again.err;
  EXPECT_EQ(read("DM.ASC"), daily);
  EXPECT_FALSE(fs::exists(dir / ".DM.ASC.quovant-new.aB3dE6"));
  EXPECT_EQ(read(".DM.ASC.backup"), "the user's own");
  EXPECT_TRUE(fs::exists(dir / ".SF.ASC.quovant-new.aB3dE6"));
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / ".DM.ASC.quovant-new.LiNk00")));
}

// Enough days that the import's scratch store goes to its scratch file,
// and that file's writing or reading failing (a full disk, an I/O error):
// one line says so, and the daily file is as it was, with nothing
// half-written beside it. In a merge the scratch file is read before
// anything is written (the trial for days with other values); in an append
// into no daily file it is read while the new file is written.
TEST_F(Qvdata, AFailingScratchStoreLeavesTheDailyFileAsItWas) {
  // The first 28 days of each month from 1970 on, 8064 in all.
  std::vector<DayNumber> days;
  for (int y = 1970; y < 1994; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= 28; ++d) days.push_back(y * 10000 + m * 100 + d);
    }
  }
  std::string rows = "date,open,high,low,close,volume,open interest\n";
  std::string lines;
  for (DayNumber day : days) {
    rows += iso_date(day) + ",0.6570,0.6600,0.6555,0.6598,25000,68000\n";
    lines += format_file(yymmdd_of(day)) + ",.657,.66,.6555,.6598,25000,68000\r\n";
  }
  const std::string p = csv(rows);
  // One day of the middle, with the same values: the merge must try.
  const std::string middle =
      format_file(yymmdd_of(days[days.size() / 2])) + ",.657,.66,.6555,.6598,25000,68000\r\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::optional<std::string> before;
    SysCall call;  // its first call of this kind is the scratch file's
  };
  const Case cases[] = {
      {"merge, the scratch file's write failing",
       {"import", "--merge", "DM.ASC", p},
       middle,
       SysCall::Pwrite},
      {"merge, the scratch file's read failing",
       {"import", "--merge", "DM.ASC", p},
       middle,
       SysCall::Pread},
      {"append into no daily file, the scratch file's read failing",
       {"import", "DM.ASC", p},
       std::nullopt,
       SysCall::Pread},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto set_up = [&] {
      fs::remove(dir / "DM.ASC");
      if (c.before) write("DM.ASC", *c.before);
    };
    // Undisturbed, the scratch file's first call of the kind comes before
    // the new daily file is made: nothing else of the import makes one.
    set_up();
    FaultyCalls counted;
    {
      UsePosixCalls use(counted);
      const Outcome o = run(c.args);
      ASSERT_EQ(o.status, 0) << o.err;
    }
    ASSERT_EQ(read("DM.ASC"), lines);
    const auto first = std::find(counted.made.begin(), counted.made.end(), c.call);
    ASSERT_NE(first, counted.made.end());
    if (c.before) {
      EXPECT_EQ(std::find(counted.made.begin(), first, SysCall::Mkstemp), first);
    }
    for (int error : {ENOSPC, EIO}) {
      SCOPED_TRACE(std::strerror(error));
      set_up();
      FaultyCalls faulty;
      faulty.fail_nth[c.call] = {1};
      faulty.error = error;
      Outcome o;
      {
        UsePosixCalls use(faulty);
        o = run(c.args);
      }
      EXPECT_EQ(o.status, 1);
      EXPECT_EQ(o.out, "");
      EXPECT_EQ(o.err, std::string("qvdata: scratch file: ") + std::strerror(error) + "\n");
      if (c.before) {
        EXPECT_EQ(read("DM.ASC"), *c.before);
      } else {
        EXPECT_FALSE(fs::exists(dir / "DM.ASC"));
      }
      std::vector<std::string> names;
      for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
      std::sort(names.begin(), names.end());
      const std::vector<std::string> left = c.before ? std::vector<std::string>{"DM.ASC", "in.csv"}
                                                     : std::vector<std::string>{"in.csv"};
      EXPECT_EQ(names, left);
    }
  }
}

TEST_F(Qvdata, CommandLinesItDoesNotTake) {
  // In order: no command, a missing CSV file, a missing currency, an unknown currency, an unknown
  // command, an unknown option and one argument too many. They share one answer: status 2, a
  // single line on standard error and nothing on standard output.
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
  // Help and version are requests and not mistakes, so their text goes to standard output with
  // status 0. Only the beginnings are compared, which leaves the rest of the help and the version
  // number free to change.
  const Outcome help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.substr(0, 13), "Usage: qvdata");
  const Outcome version = run({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.substr(0, 17), "qvdata (QUOVANT) ");
}

}  // namespace
}  // namespace qv::data
