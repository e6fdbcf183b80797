// Rows of daily prices from a spreadsheet's CSV file: the header row names
// the columns (in any order and letter case), the rows below are days.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "marketdata/daily_file.h"  // DailyRecord
#include "qvdata/trading_day.h"

namespace qv::data {

// The fields of a day, in the daily record's order.
enum Field { kDate, kOpen, kHigh, kLow, kClose, kVolume, kOpenInterest, kFieldCount };

struct CsvLayout {
  char separator = ',';
  std::array<int, kFieldCount> column{};  // the column of each field, -1 when absent
};

// The header row: "date", "open", "high", "low", "close" or "settle",
// "volume", "open interest" or "oi" (blanks, "_" and "-" inside a name do
// not count); other columns are left alone. Commas or semicolons, whichever
// the header uses. Throws ToolError naming `file` line 1 when a needed
// column (date, open, high, low, close) is missing or the row is not text.
CsvLayout read_header(std::string_view line, std::string_view file);

// A row's fields, with double quotes taken off ("" inside stands for one ").
// False for a quote that is never closed.
bool split_fields(std::string_view line, char separator, std::vector<std::string>& fields);

// One row as a day. Volume and open interest may be blank (or absent) and
// are then 0; prices must be numbers; with semicolons a decimal comma is
// read as a point. A high below the low is refused.
struct RowReading {
  std::optional<DailyRecord> record;  // date as YYMMDD
  DayNumber day = 0;
  std::string problem;  // why the row cannot be taken
};
RowReading read_row(const CsvLayout& layout, const std::vector<std::string>& fields);

// The header export writes, and one exported row: ISO date, then the
// figures in the daily file's own form.
inline constexpr std::string_view kExportHeader = "date,open,high,low,close,volume,open interest";
std::string export_row(DayNumber day, const DailyRecord& rec);

}  // namespace qv::data
