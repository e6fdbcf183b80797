// The shipped sample folder: every daily file a trading year of plausible
// records in the form the system writes, every contract file bracketing its
// currency's year, and the latest entries table showing all six in full.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "console/testing/headless.h"
#include "history/latest_entries.h"
#include "marketdata/currency.h"
#include "marketdata/daily_file.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Copies the shipped daily and contract file of every currency into a headless console, so the
// tests read them through the same calls the screens use. One test walks each daily file record by
// record, carrying the last date and the year's extremes along, then holds those extremes against
// the contract pair. The other test runs the latest entries screen over the same files and reads
// its rows. A missing sample file ends SetUp, and the test body is then skipped.
class SampleData : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path sample = fs::path(QV_SOURCE_DIR) / "sample";
    for (const Currency& c : currencies()) {
      for (const char* name : {c.daily_file, c.contract_file}) {
        const fs::path p = sample / name;
        ASSERT_TRUE(fs::exists(p)) << p;
        h.write_file(name, read_file_bytes(p));
      }
    }
  }
  Headless h;
};

// The date is yymmdd held in a float, which is exact for six digits: 251231 gives 2025, 12 and 31.
// The century is always 2000. An impossible day is built without complaint, so callers must ask
// ok() first.
std::chrono::year_month_day as_day(float date) {
  const int n = static_cast<int>(date);
  return std::chrono::year_month_day{std::chrono::year{2000 + n / 10000},
                                     std::chrono::month{static_cast<unsigned>(n / 100 % 100)},
                                     std::chrono::day{static_cast<unsigned>(n % 100)}};
}

// A price in ten-thousandths. Rounding matters because a float such as .6930 times 10000 may land
// just below 6930, and a plain cast would lose a point.
int points(float price) { return static_cast<int>(std::lround(price * 10000.0f)); }

// Each value as the system writes it: CR LF line ends, no leading zero, no
// trailing zeros after the point.
void expect_file_form(const std::string& bytes, const char* name) {
  std::size_t start = 0;
  int line_no = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << name << ": last line without CR LF";
    const std::string line = bytes.substr(start, end - start);
    ++line_no;
    // The line was cut at the first CR LF, so a line feed still inside it stood without its CR.
    ASSERT_EQ(line.find('\n'), std::string::npos) << name << " line " << line_no;
    std::istringstream fields(line);
    for (std::string v; std::getline(fields, v, ',');) {
      // Asks whether the value starts with "0.": .65 passes, 0.65 fails, and a plain 0 is allowed.
      EXPECT_FALSE(v.rfind("0.", 0) == 0) << name << " line " << line_no << ": " << v;
      // Only values with a point are held to this, so a volume of 5000 may end in zeros.
      if (v.find('.') != std::string::npos) {
        EXPECT_NE(v.back(), '0') << name << " line " << line_no << ": " << v;
      }
    }
    start = end + 2;
  }
}

TEST_F(SampleData, EveryDailyFileIsAPlausibleTradingYear) {
  Console& con = h.console();
  for (const Currency& c : currencies()) {
    SCOPED_TRACE(c.daily_file);
    expect_file_form(h.read_file(c.daily_file), c.daily_file);
    expect_file_form(h.read_file(c.contract_file), c.contract_file);

    const bool sterling = c.number == 5;
    const float lowest = sterling ? 1.7f : 0.5f;
    const float highest = sterling ? 2.0f : 0.9f;
    int count = 0;
    float last_date = 0;
    // Both starting values lie outside the accepted prices, so the first record replaces them.
    float year_high = 0;
    float year_low = 100;
    con.open_file(c.daily_file, FileMode::Read, 1);
    while (!con.at_end(1)) {
      DailyRecord r;
      read_daily_record(con, 1, r);
      ++count;
      SCOPED_TRACE(r.date);
      // Strictly greater, so a repeated day fails as well as one out of order.
      EXPECT_GT(r.date, last_date);
      last_date = r.date;
      const auto day = as_day(r.date);
      // Must come before the weekday is worked out, which means nothing for an impossible date.
      ASSERT_TRUE(day.ok());
      const std::chrono::weekday wd{std::chrono::sys_days{day}};
      EXPECT_NE(wd, std::chrono::Saturday);
      EXPECT_NE(wd, std::chrono::Sunday);

      EXPECT_LE(r.low, r.open);
      EXPECT_LE(r.low, r.close);
      EXPECT_GE(r.high, r.open);
      EXPECT_GE(r.high, r.close);
      EXPECT_GE(r.low, lowest);
      EXPECT_LE(r.high, highest);
      // Compared in whole points, so float error cannot tip a range sitting exactly on 30 or 120.
      const int range = points(r.high) - points(r.low);
      EXPECT_GE(range, 30);
      EXPECT_LE(range, 120);
      EXPECT_GE(r.volume, 5000);
      EXPECT_LE(r.volume, 60000);
      EXPECT_GE(r.open_interest, 20000);
      EXPECT_LE(r.open_interest, 120000);
      EXPECT_EQ(r.volume, std::floor(r.volume));
      EXPECT_EQ(r.open_interest, std::floor(r.open_interest));
      year_high = std::max(year_high, r.high);
      year_low = std::min(year_low, r.low);
    }
    con.close_file({1});
    EXPECT_GE(count, 240);
    // A leap year has at most 52 x 5 + 2 = 262 weekdays; the lower limit leaves room for holidays.
    EXPECT_LE(count, 262);

    ContractPair pair;
    read_contract_pair(con, c.contract_file, 1, pair);
    EXPECT_GE(pair.high, year_high);
    EXPECT_LE(pair.low, year_low);
  }
}

TEST_F(SampleData, LatestEntriesShowEveryColumnInFull) {
  EXPECT_FALSE(h.run([&] { show_latest_entries(h.console()); }));
  for (int r = 9; r <= 14; ++r) {
    SCOPED_TRACE(r);
    const std::string row = h.row(r);
    EXPECT_EQ(row.find('%'), std::string::npos);  // every price in decimal form
    // The column where each of the six values begins, counted from 1, hence the - 1 for the string
    // index. The last gap is one wider: 64, not 63.
    for (int col : {23, 31, 39, 47, 55, 64}) {
      EXPECT_NE(row[static_cast<std::size_t>(col - 1)], ' ') << col;
    }
  }
  // The same last day in every file, each under its own column.
  EXPECT_EQ(h.row(14).substr(21, 49), " 251231  251231  251231  251231  251231   251231 ");
}

}  // namespace
}  // namespace qv
