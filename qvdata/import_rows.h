// The rows of a CSV file an import checks: against the order of days the
// file runs in and the daily file's last day, the days to write kept in a
// scratch store.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "qvdata/command_support.h"  // Problems
#include "qvdata/csv_lines.h"
#include "qvdata/csv_rows.h"
#include "qvdata/csv_shape.h"
#include "qvdata/day_store.h"
#include "qvdata/trading_day.h"

namespace qv::data {

// The rows of a CSV file checked against the order of days it runs in,
// and the days to write kept in a scratch file.
class Rows {
 public:
  Rows(bool newest_first, std::optional<DayNumber> after, bool with_records)
      : sign_(newest_first ? -1 : 1), after_(after), store_(with_records) {}

  void bad(const std::string& file, long line, std::string_view kind, const std::string& problem);
  // A value kept with fewer digits than the row gives it, said aloud.
  void note(const std::string& file, long line, const std::string& what);
  void take(const std::string& file, long line, const RowReading& row);

  const Problems& problems() const { return problems_; }
  const Problems& notes() const { return notes_; }
  DayStore& store() { return store_; }
  // The order is needed from the second row taken on.
  void run_newest_first(bool newest_first) { sign_ = newest_first ? -1 : 1; }
  bool any_taken_before() const { return previous_line_ > 0; }
  bool newest_first() const { return sign_ < 0; }
  long days() const { return days_; }
  long on_or_before() const { return on_or_before_; }
  std::string span() const { return span_of(days_, first_, last_); }
  DayNumber first() const { return first_; }
  DayNumber last() const { return last_; }

 private:
  std::string of_previous() const { return " the date of line " + std::to_string(previous_line_); }

  int sign_;
  std::optional<DayNumber> after_;
  Problems problems_;
  Problems notes_;
  DayStore store_;
  DayNumber previous_ = 0;
  DailyRecord previous_record_;
  long previous_line_ = 0;
  long days_ = 0;
  long on_or_before_ = 0;
  DayNumber first_ = 0;
  DayNumber last_ = 0;
};

// The second reading: every row checked in turn.
void read_rows(const std::filesystem::path& csv, const std::string& shown, const CsvShape& shape,
               Rows& rows);

// The first reading: the header, then every row's date for the file's
// shape. While the shape is what it is most often (the month before the
// day unless a row puts the day first, the order that of the first two
// dates), the rows are checked into `rows` on the way, as the second
// reading would check them; `rows_hold` says whether that held to the end
// for the shape settled, so that the second reading is needed only where it
// did not. `layout_of_rows` gives the columns the rows are read by, and
// their decimal sign as assumed until the prices settle it.
struct FirstReading {
  CsvShape shape;
  bool rows_hold = false;
};
// The decimal sign of the prices is settled on the way as well (`decimal`
// as --decimal gives it, else 0): where the rows were read with another,
// they do not hold either.
FirstReading first_reading(CsvLines& lines, const CsvLayout& header, const std::string& shown,
                           std::optional<DateFormat> given, char decimal,
                           const CsvLayout& layout_of_rows, Rows& rows);

}  // namespace qv::data
