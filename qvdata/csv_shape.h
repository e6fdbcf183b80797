// The shape of a CSV file an import settles on its first reading: its
// columns, how its dates are read and which way its rows run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "qvdata/csv_rows.h"
#include "qvdata/trading_day.h"

namespace qv::data {

// What the first reading of a CSV file settles: its columns, how its dates
// are read and which way its rows run.
struct CsvShape {
  CsvLayout layout;
  DateRule rule;
  bool newest_first = false;
};

// Whether a row holds nothing but separators and blanks.
bool empty_row(std::string_view line);

// The dates of a CSV file's rows as a reading meets them. A day before the
// month anywhere (a first number above 12) makes the file's slashed dates
// DD/MM; a month before the day, MM/DD; both, or neither where some date
// could be read either way, is refused unless --date-format decides. The rows
// run newest first when the last date that can be read is before the first.
class ShapeScan {
 public:
  ShapeScan(const CsvLayout& layout, std::optional<DateFormat> given)
      : layout_(layout), given_(given) {}

  // A row that is not empty, on line `n`.
  void add(std::string_view line, long n);

  // Whether a row so far put the day first.
  bool day_first_met() const { return day_first_ > 0; }
  // Whether the first two dates that can be read, read by `rule`, run
  // newest first; none before two were met.
  std::optional<bool> first_two_newest_first(DateRule rule) const;

  // The shape of the whole file; throws where the day/month order is not
  // settled.
  CsvShape settle(const std::string& shown) const;

 private:
  static bool newest_first(std::string_view first, std::string_view later, DateRule rule);

  CsvLayout layout_;
  std::optional<DateFormat> given_;
  RowFields fields_;
  long day_first_ = 0, month_first_ = 0, either_ = 0;
  std::string day_first_text_, month_first_text_, either_text_;
  std::string first_date_, second_date_, last_date_;
};

}  // namespace qv::data
