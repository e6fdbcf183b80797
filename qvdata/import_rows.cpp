// The import's readings of a CSV file's rows.
#include "qvdata/import_rows.h"

#include <algorithm>

#include "qvdata/tool_error.h"

namespace qv::data {

namespace fs = std::filesystem;

void Rows::bad(const std::string& file, long line, std::string_view kind,
               const std::string& problem) {
  problems_.add(kind, [&] { return where(file, line) + problem; });
}

void Rows::take(const std::string& file, long line, const RowReading& row) {
  if (previous_line_ > 0 && row.day == previous_) {
    return problems_.add("a date repeated", [&] {
      return where(file, line) + iso_date(row.day) + " repeats" + of_previous();
    });
  }
  if (previous_line_ > 0 && (row.day - previous_) * sign_ < 0) {
    return problems_.add("out of date order", [&] {
      return where(file, line) + iso_date(row.day) +
             (sign_ > 0 ? " comes before" + of_previous()
                        : " comes after" + of_previous() + " (the rows run newest first)");
    });
  }
  previous_ = row.day;
  previous_line_ = line;
  if (after_ && row.day <= *after_) {
    ++on_or_before_;
    return;
  }
  first_ = days_ == 0 ? row.day : std::min(first_, row.day);
  last_ = days_ == 0 ? row.day : std::max(last_, row.day);
  ++days_;
  store_.add(*row.record, line, row.line);
}

namespace {

// One row that is not empty (and holds no NUL byte), on line `n`, checked
// into `rows`; `fields` and `row` serve row after row.
void check_row(std::string_view line, long n, const std::string& shown, const CsvLayout& layout,
               DateRule rule, Rows& rows, RowFields& fields, RowReading& row) {
  if (!fields.split(line, layout.separator)) {
    rows.bad(shown, n, "a quote never closed or text behind one",
             "a quote that is never closed, or text behind a closing quote");
    return;
  }
  read_row(layout, fields.views(), rule, row);
  if (!row.record) {
    rows.bad(shown, n, row.reason, row.problem);
    return;
  }
  rows.take(shown, n, row);
}

std::string binary_data(const std::string& shown, long n) {
  return where(shown, n) + "not a CSV file (binary data)";
}

}  // namespace

void read_rows(const fs::path& csv, const std::string& shown, const CsvShape& shape, Rows& rows) {
  CsvLines lines(csv, shown);
  std::string_view line;
  lines.next(line);  // the header, read before
  RowFields fields;
  RowReading row;  // one for every row, its strings' room kept
  while (lines.next(line)) {
    const long n = lines.line_number();
    if (empty_row(line)) continue;
    if (line.find('\0') != std::string_view::npos) throw ToolError(binary_data(shown, n));
    check_row(line, n, shown, shape.layout, shape.rule, rows, fields, row);
  }
}

FirstReading first_reading(CsvLines& lines, const CsvLayout& header, const std::string& shown,
                           std::optional<DateFormat> given, const CsvLayout& layout_of_rows,
                           Rows& rows) {
  const DateRule assumed = given ? DateRule{*given} : DateRule{};
  ShapeScan scan(header, given);
  bool checking = true;
  std::optional<bool> newest_first;  // as the first two dates run
  RowFields fields;
  RowReading row;
  std::string_view line;
  while (lines.next(line)) {
    const long n = lines.line_number();
    if (empty_row(line)) continue;
    scan.add(line, n);
    if (!checking) continue;
    if (!newest_first) {
      newest_first = scan.first_two_newest_first(assumed);
      if (newest_first) rows.run_newest_first(*newest_first);
    }
    // A day put first, an order not known by the second row taken, or a
    // NUL byte (refused by the second reading at its line) end the checking.
    checking = !(scan.day_first_met() || (!newest_first && rows.any_taken_before()) ||
                 line.find('\0') != std::string_view::npos);
    if (checking) check_row(line, n, shown, layout_of_rows, assumed, rows, fields, row);
  }
  FirstReading r;
  r.shape = scan.settle(shown);
  if (!newest_first) rows.run_newest_first(r.shape.newest_first);
  r.rows_hold = checking && r.shape.rule.format == assumed.format &&
                r.shape.rule.day_first == assumed.day_first &&
                r.shape.newest_first == rows.newest_first();
  return r;
}

}  // namespace qv::data
