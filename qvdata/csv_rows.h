// Rows of daily prices from a spreadsheet's CSV file: the header row names
// the columns (in any order and letter case), the rows below are days.
#pragma once

#include <array>
#include <optional>
#include <span>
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
  int header_fields = 0;                  // how many fields the header row has
};

// The header row: "date" (or "trade date"), "open", "high", "low", "settle"
// (or "settlement"), else "close", else "last", "volume" (or "vol",
// "estimated volume", "est. volume", "total volume"), "open interest" (or
// "oi", "open int", "prior day open interest", "prior day oi", ...); blanks,
// "_", "-" and "." inside a name do not count, nor does letter case. Other
// columns are left alone. Commas or semicolons, whichever the header uses.
// Throws ToolError naming `file` line 1 when a needed column (date, open,
// high, low, close) is missing or the row is not text.
CsvLayout read_header(std::string_view line, std::string_view file);

// A row's fields, with double quotes taken off ("" inside stands for one ")
// and the blanks around a field left out. Each field is a view: into the row
// itself, or for a quoted field with "" inside, into its unquoted text kept
// here; valid until the next split or until the row's text goes. The same
// object serves row after row, so that a file's rows are split without
// making a string of every field.
class RowFields {
 public:
  // False for a quote that is never closed or text behind a closing quote
  // ("0.6"5), which cannot be told apart from a misplaced quote.
  bool split(std::string_view line, char separator);
  std::size_t size() const { return views_.size(); }
  std::string_view operator[](std::size_t i) const { return views_[i]; }
  std::span<const std::string_view> views() const { return views_; }

 private:
  std::vector<std::string_view> views_;
  std::string unquoted_;  // texts of quoted fields with "" inside
};

// The same fields as strings, for a header row or a test.
bool split_fields(std::string_view line, char separator, std::vector<std::string>& fields);

// One row as a day, its date read by `rule`. Prices must be numbers; with
// semicolons a decimal comma is read as a point. Volume and open interest
// are whole numbers, 0 when blank (or when the column is absent): with
// semicolons "." groups thousands ("23.456" is 23456) and "," is the decimal
// comma, with commas "," groups thousands (inside quotes) and "." is the
// decimal point; a fraction other than zeros is refused. A high below the
// low is refused, and so is a row with more fields than the header where a
// field beyond the header's is not blank: a decimal comma or a thousands
// comma outside quotes in a comma file, which would shift every column
// behind it (a trailing separator, a blank field, is left alone).
struct RowReading {
  std::optional<DailyRecord> record;  // date as YYMMDD
  DayNumber day = 0;
  std::string problem;  // why the row cannot be taken
  std::string reason;   // the kind of problem, the same for rows alike
  // The day's line of the daily file ("910613,.657,...", no line end), the
  // record's values in file form as the console writes them: read off a
  // value's text where the text is that form (less a "+", leading and
  // trailing zeros), else formatted from the value. Set when taken.
  std::string line;
};
RowReading read_row(const CsvLayout& layout, std::span<const std::string_view> fields,
                    DateRule rule = {});
// The same into `r`, whose strings keep their room from row to row.
void read_row(const CsvLayout& layout, std::span<const std::string_view> fields, DateRule rule,
              RowReading& r);

// A volume or open interest as the whole number it stands for, in the
// typed-number form ("23456"); none when it is not one. `decimal_comma`
// for a file with semicolons.
std::optional<std::string> whole_number(std::string_view text, bool decimal_comma);

// The header export writes, and one exported row: ISO date, then the
// figures in the daily file's own form.
inline constexpr std::string_view kExportHeader = "date,open,high,low,close,volume,open interest";
std::string export_row(DayNumber day, const DailyRecord& rec);
// A day of the years 1000 to 9999 as YYYY-MM-DD, as iso_date writes it.
std::array<char, 10> iso_date_text(DayNumber day);

}  // namespace qv::data
