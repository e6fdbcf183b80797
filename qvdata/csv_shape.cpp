// The first reading's scan of a CSV file's dates for the file's shape.
#include "qvdata/csv_shape.h"

#include <algorithm>
#include <cstddef>

#include "cli/quote.h"
#include "qvdata/tool_error.h"

namespace qv::data {

// Whether a row holds nothing but separators and blanks.
bool empty_row(std::string_view line) {
  return std::all_of(line.begin(), line.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; });
}

namespace {

// The date field of a row: found by counting separators where the row has
// no quotes, else through the whole row's fields. False for a row too short
// or with a quote never closed.
bool date_field(std::string_view line, char separator, std::size_t column, RowFields& fields,
                std::string_view& text) {
  if (line.find('"') == std::string_view::npos) {
    std::size_t start = 0;
    for (std::size_t n = 0; n < column; ++n) {
      const std::size_t next = line.find(separator, start);
      if (next == std::string_view::npos) return false;
      start = next + 1;
    }
    text = line.substr(start, std::min(line.find(separator, start), line.size()) - start);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return true;
  }
  if (!fields.split(line, separator) || fields.size() <= column) return false;
  text = fields[column];
  return true;
}

}  // namespace

void ShapeScan::add(std::string_view line, long n) {
  std::string_view text;
  const auto column = static_cast<std::size_t>(layout_.column[kDate]);
  if (!date_field(line, layout_.separator, column, fields_, text)) return;
  const std::string_view date = text.substr(std::min(text.find_first_not_of(" \t"), text.size()));
  if (!given_) {
    const OrderHint hint = order_hint(date);
    if (hint == OrderHint::DayFirst && day_first_ == 0) {
      day_first_ = n;
      day_first_text_ = date;
    } else if (hint == OrderHint::MonthFirst && month_first_ == 0) {
      month_first_ = n;
      month_first_text_ = date;
    } else if (hint == OrderHint::Either && either_ == 0) {
      either_ = n;
      either_text_ = date;
    }
  }
  // Only dates that can be read count for the order of the rows.
  const bool readable = given_ ? read_csv_date(date, DateRule{*given_}).day.has_value()
                               : read_csv_date(date, DateRule{}).day ||
                                     read_csv_date(date, DateRule{DateFormat::Any, true}).day;
  if (!readable) return;
  if (first_date_.empty()) {
    first_date_ = date;
  } else {
    if (second_date_.empty()) second_date_ = date;
    last_date_ = date;
  }
}

std::optional<bool> ShapeScan::first_two_newest_first(DateRule rule) const {
  if (second_date_.empty()) return std::nullopt;
  return newest_first(first_date_, second_date_, rule);
}

CsvShape ShapeScan::settle(const std::string& shown) const {
  CsvShape shape;
  shape.layout = layout_;
  if (given_) {
    shape.rule.format = *given_;
  } else if (day_first_ > 0 && month_first_ > 0) {
    throw ToolError(where(shown) + "line " + std::to_string(day_first_) + " puts the day first ('" +
                    quoted(day_first_text_) + "'), line " + std::to_string(month_first_) +
                    " the month ('" + quoted(month_first_text_) +
                    "'); --date-format DMY or MDY says which");
  } else if (day_first_ > 0) {
    shape.rule.day_first = true;
  } else if (month_first_ == 0 && either_ > 0) {
    throw ToolError(where(shown) + "every date reads as day/month/year and as month/day/year ('" +
                    quoted(either_text_) + "' on line " + std::to_string(either_) +
                    "); --date-format DMY or MDY says which");
  }
  if (!last_date_.empty()) shape.newest_first = newest_first(first_date_, last_date_, shape.rule);
  return shape;
}

bool ShapeScan::newest_first(std::string_view first, std::string_view later, DateRule rule) {
  const DateReading a = read_csv_date(first, rule);
  const DateReading b = read_csv_date(later, rule);
  return a.day && b.day && *b.day < *a.day;
}

}  // namespace qv::data
