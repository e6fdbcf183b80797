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
  int header_fields = 0;                  // the header's fields, up to its last named one
  long header_line = 1;                   // the line of the header row
  // The decimal sign of prices, '.' or ','; 0 where the file's prices do not
  // settle it, so that a grouped-looking volume (23,456) is refused.
  char decimal = '.';
  // The power of ten every price is multiplied by (--scale), as its exponent.
  int scale_exponent = 0;
};

// The header row: "date" (or "trade date"), "open", "high", "low", "settle"
// (or "settlement"), else "close", else "last", "volume" (or "vol",
// "estimated volume", "est. volume", "total volume"), "open interest" (or
// "oi", "open int", "prior day open interest", "prior day oi", ...), and the
// German and French words of spreadsheets in those languages ("Datum",
// "Eröffnung", "Schluss", "Plus haut", "Clôture", "Position ouverte", ...).
// Blanks, "_", "-", "." and "*" inside a name do not count, nor does a unit
// in brackets ("Volume (contracts)"), letter case or a letter's accent.
// Other columns are left alone. Commas, semicolons or tabs, whichever the
// header uses; the decimal sign of a semicolon file is first taken to be
// the comma, of the others the point, until the prices settle it. Throws
// ToolError naming `file` and the line when a needed column (date, open,
// high, low, close) is missing, when two columns are taken for one field
// alike (two named "Close"), or the row is not text.
CsvLayout read_header(std::string_view line, std::string_view file, long line_no = 1);

// The header of a file read line by line: the first line that names a date
// column and a price, so that the title lines a spreadsheet puts above it
// are passed by (within the first kTitleLines lines; where none of those
// names them, the first line is refused as read_header refuses it).
inline constexpr long kTitleLines = 10;
class CsvLines;
CsvLayout find_header(CsvLines& lines, std::string_view file);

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

// One row as a day, its date read by `rule`. Prices must be numbers, a
// currency sign in front or behind left off ("$0.6520", "0,6520 €"); with
// the layout's decimal sign a comma, a decimal comma is read as a point;
// every price is multiplied by the layout's power of ten. Volume and open
// interest are whole numbers, 0 when blank (or when the column is absent),
// as whole_number reads them; a fraction other than zeros is refused. A high
// below the low is refused, and so is a row with more fields than the
// header where a field beyond the header's is not blank: a decimal comma or
// a thousands comma outside quotes in a comma file, which would shift every
// column behind it (a trailing separator, a blank field, is left alone).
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
  // The values with more digits than the file form keeps, which the record
  // holds as that form reads back, each said: "volume 23456789 is kept as
  // 23456790; open interest 123456789 is kept as 123456800".
  std::string note;
};
RowReading read_row(const CsvLayout& layout, std::span<const std::string_view> fields,
                    DateRule rule = {});
// The same into `r`, whose strings keep their room from row to row.
void read_row(const CsvLayout& layout, std::span<const std::string_view> fields, DateRule rule,
              RowReading& r);

// A volume or open interest as the whole number it stands for. Blanks, a
// no-break space, "'" or "’" group the thousands in threes ("23 456") in any
// file; the sign other than `decimal` ('.' or ',') groups them too, and
// `decimal` may stand with zeros behind it ("24000,00"). A text that reads
// as two different whole numbers is ambiguous: with `decimal` and three
// digits behind it ("23.000" in a file of 0.6520 prices), or, where no price
// settles the decimal sign (`decimal` 0), any "." or "," that could be
// either ("23,456").
struct WholeNumber {
  std::string digits;  // the number ("23456"), empty when the text is none
  bool ambiguous = false;
  std::string other;  // for an ambiguous text, the other number it reads as
};
WholeNumber whole_number(std::string_view text, char decimal);
// The same, with the separator's sign: the comma for a semicolon file;
// none for an ambiguous text.
std::optional<std::string> whole_number(std::string_view text, bool decimal_comma);

// A price's text without a currency sign in front or behind ("$", "US$",
// "€", "£", "¥"), nor the blank beside it.
std::string_view without_currency_sign(std::string_view text);

// The decimal sign a row's prices show ('.' or ','; the last one in a price
// that has both), 0 where none shows one; `price` is the price that shows it.
char decimal_shown(const CsvLayout& layout, std::span<const std::string_view> fields,
                   std::string_view* price = nullptr);

// The decimal sign of a whole file, settled from its prices row by row, as
// the day/month order of its dates is.
class DecimalSigns {
 public:
  explicit DecimalSigns(char given = 0) : given_(given) {}  // --decimal
  void add(const CsvLayout& layout, std::span<const std::string_view> fields, long line);
  // '.' or ',' as the prices or --decimal settle it, 0 where nothing does.
  // Throws ToolError naming two lines where the prices show both.
  char settle(std::string_view file) const;

 private:
  struct Seen {
    long line = 0;
    std::string price;
  };
  char given_;
  Seen point_, comma_;
};

// A whole number in file form written as plain digits ("2.345679E+07" as
// "23456790"); any other form as it is.
std::string plain_whole_form(std::string_view form);
// The volume and open interest of an exported row (its last two values,
// behind `from`) as plain whole numbers, so that the row imports again.
void plain_whole_numbers(std::string& row, std::size_t from);

// The header export writes, and one exported row: ISO date, then the
// figures in the daily file's own form, volume and open interest as plain
// whole numbers (plain_whole_numbers).
inline constexpr std::string_view kExportHeader = "date,open,high,low,close,volume,open interest";
std::string export_row(DayNumber day, const DailyRecord& rec);
// A day of the years 1000 to 9999 as YYYY-MM-DD, as iso_date writes it.
std::array<char, 10> iso_date_text(DayNumber day);

}  // namespace qv::data
