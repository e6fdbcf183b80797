// The import's readings of a CSV file's rows.
#include "qvdata/import_rows.h"

#include <algorithm>

#include "qvdata/sound_day.h"
#include "qvdata/tool_error.h"

namespace qv::data {

namespace fs = std::filesystem;

void Rows::bad(const std::string& file, long line, std::string_view kind,
               const std::string& problem) {
  problems_.add(kind, [&] { return where(file, line) + problem; });
}

void Rows::note(const std::string& file, long line, const std::string& what) {
  notes_.add("more digits than a daily file keeps", [&] { return where(file, line) + what; });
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
  // A price ten times or a tenth of the day before's is in another scale.
  std::string tenfold;
  if (previous_line_ > 0 && tenfold_from(*row.record, previous_record_, previous_line_, tenfold)) {
    return problems_.add("a price in another scale", [&] { return where(file, line) + tenfold; });
  }
  // A gap check would call wrong is said, with the day as read: a date read
  // in another order than meant (030125 as 2003-01-25) shows as one.
  if (previous_line_ > 0) {
    if (const long gap = gap_between(previous_, row.day); gap > 0) {
      notes_.add("a gap of more than five weekdays", [&] {
        return where(file, line) + "a gap of " + std::to_string(gap) + " weekdays from " +
               iso_date(previous_) + " on line " + std::to_string(previous_line_) + " to " +
               iso_date(row.day) + ", as the dates read; qvdata check calls it wrong";
      });
    }
  }
  previous_ = row.day;
  previous_line_ = line;
  previous_record_ = *row.record;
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
// The decimal signs its prices show go to `signs` where given.
void check_row(std::string_view line, long n, const std::string& shown, const CsvLayout& layout,
               DateRule rule, Rows& rows, RowFields& fields, RowReading& row,
               DecimalSigns* signs = nullptr) {
  if (!fields.split(line, layout.separator)) {
    rows.bad(shown, n, "a quote never closed or text behind one",
             "a quote that is never closed, or text behind a closing quote");
    return;
  }
  if (signs) signs->add(layout, fields.views(), n);
  read_row(layout, fields.views(), rule, row);
  if (!row.record) {
    rows.bad(shown, n, row.reason, row.problem);
    return;
  }
  // What check would call wrong, or the sheets read in another scale, is
  // not written.
  if (day_refused(*row.record, row.problem, row.reason)) {
    rows.bad(shown, n, row.reason, row.problem);
    return;
  }
  if (!row.note.empty()) rows.note(shown, n, row.note);
  rows.take(shown, n, row);
}

std::string binary_data(const std::string& shown, long n) {
  return where(shown, n) + "not a CSV file (binary data)";
}

}  // namespace

void read_rows(const fs::path& csv, const std::string& shown, const CsvShape& shape, Rows& rows) {
  CsvLines lines(csv, shown);
  std::string_view line;
  // The header, and any title lines above it, read before.
  while (lines.line_number() < shape.layout.header_line && lines.next(line)) {
  }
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
                           std::optional<DateFormat> given, char decimal,
                           const CsvLayout& layout_of_rows, Rows& rows) {
  DecimalSigns signs(decimal);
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
    if (!checking) {
      if (fields.split(line, header.separator)) signs.add(header, fields.views(), n);
      continue;
    }
    if (!newest_first) {
      newest_first = scan.first_two_newest_first(assumed);
      if (newest_first) rows.run_newest_first(*newest_first);
    }
    // A day put first, an order not known by the second row taken, or a
    // NUL byte (refused by the second reading at its line) end the checking.
    checking = !(scan.day_first_met() || (!newest_first && rows.any_taken_before()) ||
                 line.find('\0') != std::string_view::npos);
    if (checking) {
      check_row(line, n, shown, layout_of_rows, assumed, rows, fields, row, &signs);
    } else if (fields.split(line, header.separator)) {
      signs.add(header, fields.views(), n);
    }
  }
  FirstReading r;
  r.shape = scan.settle(shown);
  r.shape.layout.decimal = signs.settle(shown);
  if (!newest_first) rows.run_newest_first(r.shape.newest_first);
  r.rows_hold = checking && r.shape.layout.decimal == layout_of_rows.decimal &&
                r.shape.rule.format == assumed.format &&
                r.shape.rule.day_first == assumed.day_first &&
                r.shape.newest_first == rows.newest_first();
  return r;
}

}  // namespace qv::data
