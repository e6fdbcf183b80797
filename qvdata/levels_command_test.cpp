// qvdata levels: its figures against the sheets the console shows for the
// same file and forward, its three output forms, and its failures.
#include "qvdata/levels_command.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/testing/headless.h"
#include "levels/fibonacci_screen.h"
#include "levels/support_resistance.h"
#include "marketdata/records.h"
#include "qvdata/levels_report.h"
#include "qvdata/qvdata_test_support.h"
#include "qvdata/qvdata_tool.h"

namespace qv::data {
namespace {

namespace fs = std::filesystem;

using test::Outcome;

// qvdata with `args` after "--dir DIR".
Outcome qvdata(const fs::path& dir, std::vector<std::string> args) {
  return test::run_in(dir, std::move(args));
}

// Splitting on blanks drops indentation and column padding, so sheet rows and command lines can
// both be recognised by their first word. A blank line gives an empty vector, which callers must
// test before they look at w[0].
std::vector<std::string> words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// The "futures cash" pair at the end of a level line: two figures of the
// mask "#.####" (or its overflow form) with blanks between.
std::optional<std::string> pair_of(const std::string& line) {
  // The `$` ties the match to the end of the line, so an earlier number, such as the ratio after a
  // Fibonacci tag, is passed over. '%' is let in beside the digits for the overflow form.
  static const std::regex pair(R"(([0-9%]+\.[0-9]{4})\s+([0-9%]+\.[0-9]{4})\s*$)");
  std::smatch m;
  if (!std::regex_search(line, m, pair)) return std::nullopt;
  // Joining with one blank makes pairs comparable as strings even where the screen and the command
  // space their columns differently.
  return m[1].str() + " " + m[2].str();
}

// The pairs of every screen row whose text starts with one of `labels`.
std::vector<std::string> sheet_pairs(const Headless& h, std::vector<std::string> labels) {
  std::vector<std::string> pairs;
  for (int r = 1; r <= 25; ++r) {
    const std::vector<std::string> w = words(h.row(r));
    if (w.empty()) continue;
    for (const std::string& l : labels) {
      // rfind with position 0 can match only at the start, so this is a prefix test on the first
      // word of the row.
      if (w[0].rfind(l, 0) != 0) continue;
      // A row with the right label but no two figures at its end, such as a heading, adds nothing.
      // The labels passed in must not be prefixes of one another, or a row would be counted twice.
      if (const auto p = pair_of(h.row(r))) pairs.push_back(*p);
    }
  }
  return pairs;
}

// The same pairs from the command's text: the pivot lines (R4 ... S4) or the
// Fibonacci lines (F+7 ... F-7).
std::vector<std::string> text_pairs(const std::string& text, bool fibonacci) {
  std::vector<std::string> pairs;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> w = words(line);
    if (w.empty()) continue;
    // "FORWARD" and the "FUTURES" heading also begin with F, hence the test for the sign or for
    // the whole word FS.
    const bool fib = w[0] == "FS" || w[0].rfind("F+", 0) == 0 || w[0].rfind("F-", 0) == 0;
    // Two characters with a digit second accepts R4 and S1 but keeps out RSI, SIMPLE and SETTLE.
    // The cast is needed because isdigit is undefined for negative char values.
    const bool pivot = w[0] == "P" || ((w[0][0] == 'R' || w[0][0] == 'S') && w[0].size() == 2 &&
                                       std::isdigit(static_cast<unsigned char>(w[0][1])));
    if (fibonacci ? !fib : !pivot) continue;
    if (const auto p = pair_of(line)) pairs.push_back(*p);
  }
  return pairs;
}

// The forward and the days stay text because the same characters are typed into the screens,
// written to the files and put on the command line; no conversion in the test can hide a
// difference.
struct SheetCase {
  const char* currency;  // as qvdata takes it
  const char* menu_key;  // the currency's choice on both menus
  const char* file;
  const char* days;
  const char* forward;
};

// One currency of each cash form, prices in points and as quotations;
// STERLING's support and resistance sheet never scales its prices.
const SheetCase kSheetCases[] = {
    {"DMARK", "1", "DM.ASC",
     "910611,.6500,.6700,.6400,.6600,20000,60000\r\n910612,.6560,.6600,.6500,.6550,24561,67890\r\n",
     "20"},
    {"YEN", "3", "JY.ASC", "910612,72.35,72.91,71.88,72.50,31000,80000\r\n", "-15"},
    {"AUSSIE", "6", "AD.ASC", "910612,.7741,.7790,.7702,.7766,9000,30000\r\n", "12.5"},
    {"STERLING", "5", "BP.ASC", "910612,1.6400,1.6522,1.6388,1.6470,15000,40000\r\n", "30"},
};

// Runs both screens without a display, then the command on the same data, and compares the printed
// figures as strings and in order. A change in rounding, scaling or line order on either side
// therefore fails here.
TEST(LevelsAgainstTheSheets, PivotAndFibonacciFigureForFigure) {
  for (const SheetCase& c : kSheetCases) {
    SCOPED_TRACE(c.currency);
    Headless sr(std::string(c.menu_key) + "\r" + c.forward + "\r");
    sr.write_file(c.file, c.days);
    // The same records object is handed to both screens, one after the other.
    SharedRecords records;
    sr.run([&] { run_support_resistance(sr.console(), records); });
    const std::vector<std::string> sheet = sheet_pairs(sr, {"RESISTANCE..", "DAILY", "SUPPORT.."});
    // Four resistances, the pivot and four supports. Checking the count first stops two empty
    // lists from comparing as equal.
    ASSERT_EQ(sheet.size(), 9u) << sr.text();

    // This screen takes one more key, D, between the currency and the forward.
    Headless fib(std::string(c.menu_key) + "\rD" + c.forward + "\r");
    fib.write_file(c.file, c.days);
    fib.run([&] { run_fibonacci(fib.console(), records); });
    const std::vector<std::string> fib_sheet =
        sheet_pairs(fib, {"RESISTANCE..", "SETTLEMENT..", "SUPPORT.."});
    // Seven resistances, the settlement and seven supports.
    ASSERT_EQ(fib_sheet.size(), 15u) << fib.text();

    // The command reads the first screen's folder; the second one holds the same bytes under the
    // same file name.
    const Outcome o = qvdata(sr.dir(), {"levels", c.currency, "--forward", c.forward});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(text_pairs(o.out, false), sheet);
    EXPECT_EQ(text_pairs(o.out, true), fib_sheet);
  }
}

// Each test gets its own fixture object from GoogleTest, so files written through `h` in one test
// are not carried to another by it.
class Levels : public testing::Test {
 protected:
  Outcome run(std::vector<std::string> args) const { return qvdata(h.dir(), std::move(args)); }
  Headless h;
};

// Days stand oldest first. Without --date the command reports the last of them, 910612.
const char kThreeDays[] =
    "910610,.6480,.6520,.6470,.6500,21000,60000\r\n"
    "910611,.6500,.6700,.6400,.6600,20000,60000\r\n"
    "910612,.6560,.6600,.6500,.6550,24561,67890\r\n";

// Checks the JSON in two ways: its levels against a report worked out directly from the same day,
// and then the text of each number against shortest().
TEST_F(Levels, JsonNumbersAreTheShortestDecimalsOfTheFloats) {
  h.write_file("DM.ASC", kThreeDays);
  const Outcome o = run({"levels", "dm", "--forward", "20", "--ma", "3", "--format", "json"});
  ASSERT_EQ(o.status, 0) << o.err;
  const nlohmann::json j = nlohmann::json::parse(o.out);
  EXPECT_EQ(j["currency"], "D MARK");
  EXPECT_EQ(j["day"]["date"], 910612);
  EXPECT_EQ(j["day"]["volume"], 24561);
  // The same figures as the text, each exactly.
  LevelsReport r;
  // The currency must be set before work_out_levels, which dereferences it.
  r.currency = &currency(1);
  work_out_levels(r, DailyRecord{910612, .6560f, .6600f, .6500f, .6550f, 24561, 67890}, 20);
  for (std::size_t i = 0; i < 9; ++i) {
    const nlohmann::json& level = j["pivot"][kPivotNames[i]];
    // The comparison is exact, with no tolerance, because the written decimal has to give back the
    // very same float.
    EXPECT_EQ(level["futures"].get<float>(), (*r.pivot)[i].futures) << kPivotNames[i];
    EXPECT_EQ(level["cash"].get<float>(), *(*r.pivot)[i].cash) << kPivotNames[i];
  }
  EXPECT_EQ(j["fibonacci"]["resistance"].size(), 7u);
  EXPECT_EQ(j["fibonacci"]["support"][0]["ratio"].get<float>(), 0.00236f);
  EXPECT_EQ(j["moving_average"]["days"], 3);
  EXPECT_TRUE(j["moving_average"]["simple"].is_number());
  // No saved R.S.I. file was written to this folder, so the figure is null while its key stays.
  EXPECT_TRUE(j["rsi"]["up_average"].is_null());
  // Every number as written reads back as its float, and no shorter text would.
  std::istringstream in(o.out);
  // The scan relies on the indented JSON having one key to a line. It cuts the text after ": ",
  // drops a closing comma and skips strings, nulls and opening brackets.
  for (std::string line; std::getline(in, line);) {
    const std::size_t colon = line.find(": ");
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 2);
    if (!value.empty() && value.back() == ',') value.pop_back();
    if (value.empty() || !(std::isdigit(static_cast<unsigned char>(value[0])) || value[0] == '-'))
      continue;
    float f = 0;
    std::from_chars(value.data(), value.data() + value.size(), f);
    EXPECT_EQ(value, shortest(f)) << line;
  }
}

// Large whole numbers (a volume, an open interest) are their shortest
// digits, not the float's exact value: each reads back as the same float and
// no decimal of fewer digits does.
TEST(Shortest, LargeWholeNumbersAreTheirShortestDigits) {
  const std::pair<float, const char*> cases[] = {
      {123456789.0f, "123456790"},
      {2147483648.0f, "2147483600"},
      {16777217.0f, "16777216"},
      {987654321.0f, "987654340"},
      {4294967295.0f, "4294967300"},
      {-123456789.0f, "-123456790"},
      {29216.0f, "29216"},
      {77496.0f, "77496"},
      {1e8f, "1e+08"},
      {0.0f, "0"},
      {-0.0f, "-0"},
      {0.6528f, "0.6528"},
      {1e-45f, "1e-45"},
  };
  for (const auto& [value, text] : cases) {
    SCOPED_TRACE(text);
    const std::string got = shortest(value);
    EXPECT_EQ(got, text);
    float back = 0;
    std::from_chars(got.data(), got.data() + got.size(), back);
    EXPECT_EQ(back, value);
  }
}

TEST_F(Levels, LargeVolumeAndOpenInterestInJsonAndCsv) {
  h.write_file("DM.ASC", "910612,.656,.66,.65,.655,123456789,2147483648\r\n");
  const Outcome json = run({"levels", "dm", "--format", "json"});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_NE(json.out.find("\"volume\": 123456790,"), std::string::npos) << json.out;
  EXPECT_NE(json.out.find("\"open_interest\": 2147483600\n"), std::string::npos) << json.out;
  const Outcome csv = run({"levels", "dm", "--format", "csv"});
  ASSERT_EQ(csv.status, 0) << csv.err;
  EXPECT_NE(csv.out.find("\nvolume,123456790,\n"), std::string::npos) << csv.out;
  EXPECT_NE(csv.out.find("\nopen_interest,2147483600,\n"), std::string::npos) << csv.out;
}

// The currency is given here by its file name. With no --forward the futures and cash columns come
// out equal.
TEST_F(Levels, CsvHasAHeaderAndOneRowAFigure) {
  h.write_file("AD.ASC", kThreeDays);
  const Outcome o = run({"levels", "AD.ASC", "--format", "csv", "--ma", "2"});
  ASSERT_EQ(o.status, 0) << o.err;
  std::istringstream in(o.out);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "figure,futures,cash");
  std::getline(in, line);
  EXPECT_EQ(line, "date,910612,");
  // 0.6750001 shows that CSV keeps the digits the float needs, where the text form's four decimals
  // would round them away.
  EXPECT_NE(o.out.find("\nr4,0.6750001,0.6750001\n"), std::string::npos) << o.out;
  // The mean of the last two settlements: (.6600 + .6550) / 2 = .6575.
  EXPECT_NE(o.out.find("\nsimple_ma_2,0.6575,\n"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("\nrsi,,\n"), std::string::npos);
}

TEST_F(Levels, ADateGivesThatDayAndTheAveragesUpToIt) {
  h.write_file("DM.ASC", kThreeDays);
  const Outcome o = run({"levels", "dm", "--date", "910611", "--ma", "2", "--format", "csv"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("\ndate,910611,\n"), std::string::npos) << o.out;
  // (.6500 + .6600) / 2 = .655. Had the later day 910612 been let in, the last two settlements
  // would give .6575 instead.
  EXPECT_NE(o.out.find("\nsimple_ma_2,0.655,\n"), std::string::npos) << o.out;
  // Too few days up to it for the average: the figure is left empty, said on
  // standard error, and the rest is given.
  const Outcome few = run({"levels", "dm", "--date", "910610", "--ma", "2", "--format", "csv"});
  EXPECT_EQ(few.status, 0);
  EXPECT_NE(few.out.find("\nsimple_ma_2,,\n"), std::string::npos);
  EXPECT_EQ(few.err, "qvdata: DM.ASC holds only 1 day up to that day, no average of 2\n");
}

// The last day and the averages' settles are read from the end of the file:
// every form of line end, marks and blank lines behind the records give the
// figures the whole reading gives, and only a damaged record within the
// averages' reach is reported.
TEST_F(Levels, TheLastDayFromTheEndOfTheFile) {
  h.write_file("DM.ASC", kThreeDays);
  const Outcome whole = run({"levels", "dm", "--ma", "2", "--format", "csv"});
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::string lf =
      "910610,.6480,.6520,.6470,.6500,21000,60000\n"
      "910611,.6500,.6700,.6400,.6600,20000,60000\n"
      "910612,.6560,.6600,.6500,.6550,24561,67890";
  std::string cr = lf;
  std::replace(cr.begin(), cr.end(), '\n', '\r');
  for (const std::string& bytes :
       {lf, cr, lf + "\n\n \x1a\x1a", std::string(kThreeDays) + "\r\n\x1a",
        "910609,x,y\r\n" + std::string(kThreeDays)}) {
    h.write_file("DM.ASC", bytes);
    const Outcome o = run({"levels", "dm", "--ma", "2", "--format", "csv"});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, whole.out);
  }
  // Within the averages' reach (the whole file read then): refused, naming it.
  const Outcome inside = run({"levels", "dm", "--ma", "4"});
  EXPECT_EQ(inside.status, 1);
  EXPECT_EQ(inside.err, "qvdata: DM.ASC: damaged, a value that is not a number (record 1)\n");
  // A file shorter than the average: all of it, and its count said.
  h.write_file("DM.ASC", kThreeDays);
  const Outcome few = run({"levels", "dm", "--ma", "4"});
  EXPECT_EQ(few.status, 0);
  EXPECT_EQ(few.err, "qvdata: DM.ASC holds only 3 days up to that day, no average of 4\n");
}

// The index follows from the two saved averages: 100 * 1.2 / (1.2 + .8) = 60. Yesterday's figure
// comes from the second file.
TEST_F(Levels, SavedRsiFiguresWhereTheFilesAreThere) {
  h.write_file("DM.ASC", kThreeDays);
  h.write_file("DRSI.ASC", " 1.2  .8 \r\n");
  h.write_file("DRSI1.ASC", "55.5\r\n");
  const Outcome o = run({"levels", "dm", "--format", "csv", "--ma", "1"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(
      o.out.find("\nrsi_up_average,1.2,\nrsi_down_average,0.8,\nrsi,60,\nrsi_yesterday,55.5,\n"),
      std::string::npos)
      << o.out;
  const Outcome text = run({"levels", "dm", "--ma", "1"});
  // The label is padded to 20 columns and the mask "###.##" is six wide, so 60.00 has one more
  // blank before it.
  EXPECT_NE(text.out.find("\nRSI                  60.00\n"), std::string::npos) << text.out;
}

TEST_F(Levels, FailuresGiveOneLineAndTheirStatusAndWriteNothing) {
  struct Case {
    const char* name;
    const char* file;  // nullptr: no DM.ASC
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"missing file", nullptr, {"levels", "dm"}, 1, "DM.ASC: no such daily file in"},
      {"empty file", "", {"levels", "dm"}, 1, "qvdata: DM.ASC: holds no days yet\n"},
      {"damaged file",
       "910611,.65,.66,.64,x,1,2\r\n",
       {"levels", "dm"},
       1,
       "qvdata: DM.ASC: damaged, a value that is not a number (record 1)\n"},
      {"cut short",
       "910611,.65,.66\r\n",
       {"levels", "dm"},
       1,
       "qvdata: DM.ASC: damaged, the last record is cut short (record 1)\n"},
      {"no such day",
       kThreeDays,
       {"levels", "dm", "--date", "910613"},
       1,
       "qvdata: DM.ASC: no day 910613\n"},
      {"no such currency", kThreeDays, {"levels", "euro\x1b[2J"}, 2, "'euro\\x1b[2J'"},
      {"no currency", kThreeDays, {"levels"}, 2, "levels needs a CURRENCY"},
      {"bad format", kThreeDays, {"levels", "dm", "--format", "xml"}, 2, "not 'xml'"},
      {"bad forward", kThreeDays, {"levels", "dm", "--forward", "1,5"}, 2, "not '1,5'"},
      {"bad days", kThreeDays, {"levels", "dm", "--ma", "2.5"}, 2, "not '2.5'"},
      {"no days", kThreeDays, {"levels", "dm", "--ma", "0"}, 2, "not '0'"},
      {"two currencies", kThreeDays, {"levels", "dm", "sf"}, 2, "not also 'sf'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Headless fresh;
    if (c.file) fresh.write_file("DM.ASC", c.file);
    const auto before = std::distance(fs::directory_iterator(fresh.dir()), {});
    const Outcome o = qvdata(fresh.dir(), c.args);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
    EXPECT_EQ(std::distance(fs::directory_iterator(fresh.dir()), {}), before);
  }
}

TEST_F(Levels, ACashValueThatCannotBeComputedLeavesTheFuturesFigures) {
  // Settle .5 and forward 5000: the Fibonacci settlement's cash value is
  // 1 / (C - F) with C - F = 0, and so is the pivot's.
  h.write_file("SF.ASC", "910612,.5,.51,.49,.5,1,1\r\n");
  // An average of one day is asked for because the file holds a single day; a second message about
  // too few days would break the exact comparison of standard error below.
  const Outcome o = run({"levels", "swiss", "--forward", "5000", "--ma", "1", "--format", "json"});
  ASSERT_EQ(o.status, 0);
  const nlohmann::json j = nlohmann::json::parse(o.out);
  EXPECT_TRUE(j["fibonacci"]["settlement"]["cash"].is_null());
  EXPECT_EQ(j["fibonacci"]["settlement"]["futures"].get<float>(), 0.5f);
  EXPECT_TRUE(j["pivot"]["p"]["cash"].is_null());
  EXPECT_EQ(j["pivot"]["p"]["futures"].get<float>(), 0.5f);
  // Both the pivot and the Fibonacci cash values fail, yet the message appears once, since the
  // report keeps a single cash_failure text.
  EXPECT_EQ(o.err, "qvdata: cash value cannot be computed for forward 5000\n");
}

}  // namespace
}  // namespace qv::data
