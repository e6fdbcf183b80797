// qvdata levels by method and period: the period a file's last days make,
// the history and the statistics of a small file counted by hand, and the
// failures.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "qvdata/qvdata_test_support.h"

namespace qv::data {
namespace {

namespace fs = std::filesystem;

using test::Outcome;

// Monday 2026-12-28 to Thursday 2026-12-31 (New Year's Day a holiday
// Friday), Monday and Tuesday 2027-01-04 and 05, and a record dated
// Saturday 2027-01-09, which counts with the week of Monday the 11th.
const char* const kDays[] = {
    "261228,.6500,.6600,.6400,.6550,100,200", "261229,.6550,.6650,.6500,.6600,100,200",
    "261230,.6600,.6700,.6550,.6650,100,200", "261231,.6650,.6680,.6600,.6620,100,200",
    "270104,.6620,.6700,.6610,.6690,100,200", "270105,.6690,.6750,.6680,.6700,100,200",
    "270109,.6700,.6800,.6690,.6790,100,200",
};

class PeriodLevels : public test::ScratchFolderTest {
 protected:
  PeriodLevels() : ScratchFolderTest("qvdata-periods") {}
  void write_days(std::size_t count, const std::string& extra_first = "") {
    std::ofstream f(dir / "DM.ASC", std::ios::binary);
    f << extra_first;
    for (std::size_t i = 0; i < count; ++i) f << kDays[i] << "\r\n";
  }
  Outcome levels(std::vector<std::string> args) {
    args.insert(args.begin(), {"levels", "DM"});
    return test::run_in(dir, std::move(args));
  }
};

std::vector<std::string> csv_lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The column `name` of CSV row `row` (1 the first after the header).
std::string column(const std::string& text, std::size_t row, const std::string& name) {
  const std::vector<std::string> lines = csv_lines(text);
  const auto split = [](const std::string& l) {
    std::vector<std::string> cells;
    std::string cell;
    std::istringstream in(l);
    while (std::getline(in, cell, ',')) cells.push_back(cell);
    if (!l.empty() && l.back() == ',') cells.emplace_back();
    return cells;
  };
  const std::vector<std::string> head = split(lines.at(0));
  const std::vector<std::string> cells = split(lines.at(row));
  for (std::size_t i = 0; i < head.size(); ++i) {
    if (head[i] == name) return i < cells.size() ? cells[i] : "";
  }
  ADD_FAILURE() << "no column " << name;
  return "";
}

TEST_F(PeriodLevels, TheLastCompletePeriodOfTheFile) {
  struct Case {
    const char* what;
    std::size_t days;
    const char* period;
    const char* from_first;
    const char* from_last;
    const char* made_days;
    const char* for_first;
    const char* for_last;
    float classic_p;  // to six decimals
  };
  const Case kCases[] = {
      // The Saturday record opens next week, which is not over: the week of
      // the 4th, over because the file holds a later day, makes the levels.
      {"a weekend record", 7, "week", "2027-01-04", "2027-01-05", "2", "2027-01-11", "2027-01-15",
       0.668667f},
      // Ending on a Tuesday: the week before, its Friday a holiday.
      {"a file ending mid-week", 6, "week", "2026-12-28", "2026-12-31", "4", "2027-01-04",
       "2027-01-08", 0.657333f},
      {"the day", 6, "day", "2027-01-05", "2027-01-05", "1", "2027-01-06", "2027-01-06", 0.671f},
      {"December, over on its last weekday", 4, "month", "2026-12-28", "2026-12-31", "4",
       "2027-01-01", "2027-01-29", 0.657333f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    write_days(c.days);
    const Outcome o = levels({"--method", "classic", "--period", c.period, "--format", "csv"});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(column(o.out, 1, "from_first"), c.from_first);
    EXPECT_EQ(column(o.out, 1, "from_last"), c.from_last);
    EXPECT_EQ(column(o.out, 1, "days"), c.made_days);
    EXPECT_EQ(column(o.out, 1, "for_first"), c.for_first);
    EXPECT_EQ(column(o.out, 1, "for_last"), c.for_last);
    // Row 4 is the pivot: R3, R2, R1, P.
    EXPECT_EQ(column(o.out, 4, "level"), "p");
    EXPECT_NEAR(std::stof(column(o.out, 4, "futures")), c.classic_p, 5e-7f);
  }
}

// February 2026 begins on a Sunday: the levels are for its first Monday to
// its last Friday, as the output names a period by its weekdays.
TEST_F(PeriodLevels, AMonthBeginningOnAWeekendIsNamedFromItsMonday) {
  {
    std::ofstream f(dir / "DM.ASC", std::ios::binary);
    f << "260129,.6500,.6600,.6400,.6550,100,200\r\n"
      << "260130,.6550,.6650,.6500,.6600,100,200\r\n";
  }
  const Outcome o = levels({"--method", "classic", "--period", "month", "--format", "csv"});
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(column(o.out, 1, "for_first"), "2026-02-02");
  EXPECT_EQ(column(o.out, 1, "for_last"), "2026-02-27");
}

TEST_F(PeriodLevels, EveryMethodInJsonWithWoodiesNewOpen) {
  write_days(6);
  const Outcome o =
      levels({"--method", "all", "--open", "66.00", "--forward", "20", "--format", "json"});
  ASSERT_EQ(o.status, 0) << o.err;
  const nlohmann::json j = nlohmann::json::parse(o.out);
  EXPECT_EQ(j["period"], "day");
  EXPECT_EQ(j["made_from"]["last_day"], "2027-01-05");
  EXPECT_FLOAT_EQ(j["new_open"].get<float>(), 0.66f);  // typed in points, scaled
  for (const char* m : {"sheet", "classic", "woodie", "camarilla", "fibonacci", "demark"}) {
    EXPECT_TRUE(j["methods"].contains(m)) << m;
  }
  // Woodie: (H + L + 2 x the new open) / 4.
  EXPECT_FLOAT_EQ(j["methods"]["woodie"]["p"]["futures"].get<float>(),
                  ((0.675f + 0.668f) + 2.0f * 0.66f) / 4.0f);
  // D MARK's cash value is the reciprocal after the forward.
  EXPECT_FLOAT_EQ(j["methods"]["demark"]["r1"]["cash"].get<float>(),
                  1.0f / (j["methods"]["demark"]["r1"]["futures"].get<float>() - 0.002f));
  EXPECT_FALSE(j["methods"]["camarilla"].contains("p"));
}

TEST_F(PeriodLevels, HistoryCountedByHand) {
  write_days(7);
  // Week of the 4th, with the levels of the week of 2026-12-28 (H .67, L .64,
  // C .662): R1 .674667 reached by the high .675, not settled beyond (.67);
  // the pivot .657333 below the week's low .661. The Saturday's week is not
  // over and has no row.
  const Outcome o = levels({"--method", "classic", "--period", "week", "--from", "261201", "--to",
                            "2027-01-31", "--format", "csv"});
  ASSERT_EQ(o.status, 0) << o.err;
  ASSERT_EQ(csv_lines(o.out).size(), 2u) << o.out;
  EXPECT_EQ(column(o.out, 1, "period"), "2027-01-04");
  EXPECT_EQ(column(o.out, 1, "open"), "0.662");
  EXPECT_EQ(column(o.out, 1, "high"), "0.675");
  EXPECT_EQ(column(o.out, 1, "low"), "0.661");
  EXPECT_EQ(column(o.out, 1, "settle"), "0.67");
  EXPECT_EQ(column(o.out, 1, "classic_r1_reached"), "1");
  EXPECT_EQ(column(o.out, 1, "classic_r1_beyond"), "0");
  EXPECT_EQ(column(o.out, 1, "classic_p_reached"), "0");
  EXPECT_EQ(column(o.out, 1, "classic_s1_reached"), "0");
  EXPECT_EQ(column(o.out, 1, "classic_r2_reached"), "0");
}

TEST_F(PeriodLevels, StatisticsCountedByHand) {
  write_days(7);
  // Each day against the classic R1 of the day before: reached on the 29th,
  // the 30th, the 4th, the 5th and the 9th (not the 31st), settled beyond on
  // the 4th and the 9th: six days.
  const Outcome o = levels({"--method", "classic", "--stats", "--format", "csv"});
  ASSERT_EQ(o.status, 0) << o.err;
  const std::vector<std::string> lines = csv_lines(o.out);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0],
            "method,level,periods,reached,reached_share,settled_beyond,settled_beyond_share");
  EXPECT_EQ(lines[3], "classic,r1,6,5,0.8333,2,0.3333");
  EXPECT_EQ(lines[4], "classic,p,6,5,0.8333,,");
  // The range narrows what is counted: the 4th and the 5th.
  const Outcome narrow = levels(
      {"--method", "classic", "--stats", "--from", "270104", "--to", "270105", "--format", "csv"});
  ASSERT_EQ(narrow.status, 0) << narrow.err;
  EXPECT_EQ(csv_lines(narrow.out).at(3), "classic,r1,2,2,1.0000,1,0.5000");
}

TEST_F(PeriodLevels, Failures) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* message;
  };
  write_days(2);  // Monday and Tuesday of one week
  const Case kCases[] = {
      {"an unknown method", {"--method", "pivot"}, 2, "--method takes sheet"},
      {"an unknown period",
       {"--method", "classic", "--period", "year"},
       2,
       "--period takes day, week or month, not 'year'"},
      {"no complete predecessor",
       {"--method", "classic", "--period", "week"},
       1,
       "qvdata: DM.ASC: holds no complete week to make levels from\n"},
      {"a range with no day",
       {"--method", "classic", "--from", "270101", "--to", "270131"},
       1,
       "qvdata: DM.ASC: holds no day from 2027-01-01 up to 2027-01-31\n"},
      {"a day that is not one", {"--from", "270230", "--stats"}, 2, "--from takes a day"},
      {"--open with another method",
       {"--method", "classic", "--open", "1"},
       2,
       "--open goes with --method woodie or all"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Outcome o = levels(c.args);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.out, "");
    EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  }
}

// A history from a day on reads the file from where that day's period
// needs: a damaged record before is not reported, and a file whose lines are
// not one record each gives the same rows through the reading from the start.
TEST_F(PeriodLevels, AHistoryFromADayReadsWhatItNeeds) {
  write_days(7);
  const std::vector<std::string> args = {"--method", "classic",  "--from",
                                         "261230",   "--format", "csv"};
  const Outcome clean = levels(args);
  ASSERT_EQ(clean.status, 0) << clean.err;
  ASSERT_EQ(csv_lines(clean.out).size(), 6u) << clean.out;  // the 30th to the 9th
  // Damaged in front of the day before the range's first day's predecessor:
  // never read.
  write_days(7, "261201,.65,x,.64,.655,100,200\r\n261202,.65,.66,.64,.655,100,200\r\n");
  const Outcome before = levels(args);
  EXPECT_EQ(before.status, 0) << before.err;
  EXPECT_EQ(before.out, clean.out);
  // The 5th's record across two lines: the reading from the start takes it,
  // and the rows are those of the clean file, each once.
  {
    std::ofstream f(dir / "DM.ASC", std::ios::binary);
    for (std::size_t i = 0; i < 5; ++i) f << kDays[i] << "\r\n";
    f << "270105,.6690,.6750\r\n.6680,.6700,100,200\r\n" << kDays[6] << "\r\n";
  }
  const Outcome split = levels(args);
  EXPECT_EQ(split.status, 0) << split.err;
  EXPECT_EQ(split.out, clean.out);
  // Damaged within the range: refused with its line.
  {
    std::ofstream f(dir / "DM.ASC", std::ios::binary);
    for (std::size_t i = 0; i < 5; ++i) f << kDays[i] << "\r\n";
    f << "270105,.6690,.6750,.66x,.6700,100,200\r\n" << kDays[6] << "\r\n";
  }
  const Outcome inside = levels(args);
  EXPECT_EQ(inside.status, 1);
  EXPECT_EQ(inside.out, "");
  EXPECT_EQ(inside.err, "qvdata: DM.ASC line 6: '.66x' is not a number\n");
}

TEST_F(PeriodLevels, ADamagedRecordOnlyWhereTheReadingNeedsIt) {
  // Before the days the day's levels need: never read, not reported.
  write_days(6, "260105,.65,x,.64,.655,100,200\r\n");
  const Outcome before = levels({"--method", "classic"});
  EXPECT_EQ(before.status, 0) << before.err;
  // The history reads it: refused with its line.
  const Outcome history = levels({"--method", "classic", "--stats"});
  EXPECT_EQ(history.status, 1);
  EXPECT_EQ(history.err, "qvdata: DM.ASC line 1: 'x' is not a number\n");
  // After the range a history needs: not read.
  write_days(7);
  {
    std::ofstream f(dir / "DM.ASC", std::ios::binary | std::ios::app);
    f << "270201,.67,.68,x,.675,100,200\r\n";
  }
  const Outcome after = levels({"--method", "classic", "--to", "270105", "--format", "csv"});
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(csv_lines(after.out).size(), 6u) << after.out;  // the 29th to the 5th
  EXPECT_EQ(levels({"--method", "classic", "--stats"}).status, 1);
  // Inside the days needed: refused with its line.
  {
    std::ofstream f(dir / "DM.ASC", std::ios::binary);
    for (std::size_t i = 0; i < 5; ++i) f << kDays[i] << "\r\n";
    f << "270105,.6690,.6750,.66x,.6700,100,200\r\n";
  }
  const Outcome inside = levels({"--method", "classic"});
  EXPECT_EQ(inside.status, 1);
  EXPECT_EQ(inside.out, "");
  EXPECT_NE(inside.err.find("DM.ASC line 6"), std::string::npos) << inside.err;
  // A date that names no day, inside the week needed.
  {
    std::ofstream f(dir / "DM.ASC", std::ios::binary);
    for (std::size_t i = 0; i < 4; ++i) f << kDays[i] << "\r\n";
    f << "270132,.6690,.6750,.6680,.6700,100,200\r\n";
  }
  const Outcome date = levels({"--method", "classic", "--period", "week"});
  EXPECT_EQ(date.status, 1);
  EXPECT_EQ(date.err, "qvdata: DM.ASC line 5: the date '270132' names no day of the calendar\n");
}

}  // namespace
}  // namespace qv::data
