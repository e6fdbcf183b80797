// The header, the fields and the days of a CSV file of prices.
#include "qvdata/csv_rows.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "cli/quote.h"
#include "console/records/number_format.h"
#include "qvdata/file_form.h"
#include "qvdata/tool_error.h"

namespace qv::data {

namespace {

constexpr const char* kFieldNames[kFieldCount] = {"date",  "open",   "high",         "low",
                                                  "close", "volume", "open interest"};

// A column name as compared: lower case, without blanks, "_", "-" or ".".
std::string name_key(std::string_view name) {
  std::string key;
  for (char c : name) {
    if (c == ' ' || c == '\t' || c == '_' || c == '-' || c == '.') continue;
    key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  return key;
}

// A column's field and its rank among the names of that field: of two
// columns of one field the lower rank wins ("settle" before "close" before
// "last"), and of two of one rank the first.
struct Named {
  Field field;
  int rank;
};

std::optional<Named> field_named(std::string_view name) {
  struct Name {
    const char* key;
    Field field;
    int rank;
  };
  static constexpr Name kNames[] = {
      {"date", kDate, 0},
      {"tradedate", kDate, 1},
      {"tradingdate", kDate, 1},
      {"open", kOpen, 0},
      {"high", kHigh, 0},
      {"low", kLow, 0},
      {"settle", kClose, 0},
      {"settlement", kClose, 0},
      {"settleprice", kClose, 0},
      {"settlementprice", kClose, 0},
      {"close", kClose, 1},
      {"closeprice", kClose, 1},
      {"closingprice", kClose, 1},
      {"last", kClose, 2},
      {"lastprice", kClose, 2},
      {"volume", kVolume, 0},
      {"vol", kVolume, 0},
      {"totalvolume", kVolume, 0},
      {"estimatedvolume", kVolume, 1},
      {"estvolume", kVolume, 1},
      {"estvol", kVolume, 1},
      {"openinterest", kOpenInterest, 0},
      {"oi", kOpenInterest, 0},
      {"openint", kOpenInterest, 0},
      {"priordayopeninterest", kOpenInterest, 1},
      {"priordayoi", kOpenInterest, 1},
      {"priordayopenint", kOpenInterest, 1},
      {"previousdayopeninterest", kOpenInterest, 1},
      {"prevdayopeninterest", kOpenInterest, 1},
      {"prevdayoi", kOpenInterest, 1},
  };
  const std::string key = name_key(name);
  for (const Name& n : kNames) {
    if (key == n.key) return Named{n.field, n.rank};
  }
  return std::nullopt;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

CsvLayout layout_for(std::string_view line, char separator) {
  CsvLayout layout;
  layout.separator = separator;
  layout.column.fill(-1);
  std::vector<std::string> names;
  if (!split_fields(line, separator, names)) return layout;
  layout.header_fields = static_cast<int>(names.size());
  // The daily file's close is the settlement: a "settle" column wins.
  std::array<int, kFieldCount> rank{};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::optional<Named> f = field_named(names[i]);
    if (!f) continue;
    if (layout.column[f->field] < 0 || f->rank < rank[f->field]) {
      layout.column[f->field] = static_cast<int>(i);
      rank[f->field] = f->rank;
    }
  }
  return layout;
}

int found(const CsvLayout& l) {
  return static_cast<int>(
      std::count_if(l.column.begin(), l.column.end(), [](int c) { return c >= 0; }));
}

}  // namespace

bool RowFields::split(std::string_view line, char separator) {
  views_.clear();
  unquoted_.clear();
  // No unquoted text is longer than the row, so the views into it stay put.
  if (unquoted_.capacity() < line.size()) unquoted_.reserve(line.size());
  const char* const data = line.data();
  const std::size_t size = line.size();
  std::size_t i = 0;
  for (;;) {
    // Blanks in front of a quote do not count.
    std::size_t j = i;
    while (j < size && (data[j] == ' ' || data[j] == '\t')) ++j;
    if (j < size && data[j] == '"') {
      i = j + 1;
      const std::size_t begin = i;
      bool doubled = false;  // a "" inside: the text is made anew
      std::size_t kept = unquoted_.size();
      for (;;) {
        if (i >= size) return false;  // the quote never closes
        if (data[i] == '"') {
          if (i + 1 < size && data[i + 1] == '"') {
            if (!doubled) unquoted_.append(data + begin, i - begin);
            doubled = true;
            unquoted_.push_back('"');
            i += 2;
            continue;
          }
          break;
        }
        if (doubled) unquoted_.push_back(data[i]);
        ++i;
      }
      views_.push_back(doubled ? std::string_view(unquoted_.data() + kept, unquoted_.size() - kept)
                               : std::string_view(data + begin, i - begin));
      ++i;  // the closing quote
      // Blanks behind the closing quote do not count; anything else does.
      while (i < size && (data[i] == ' ' || data[i] == '\t')) ++i;
      if (i < size && data[i] != separator) return false;
    } else {
      const void* const at = std::memchr(data + i, separator, size - i);
      const std::size_t end =
          at ? static_cast<std::size_t>(static_cast<const char*>(at) - data) : size;
      views_.push_back(trim(std::string_view(data + i, end - i)));
      i = end;
    }
    if (i >= size) return true;
    ++i;  // the separator
  }
}

bool split_fields(std::string_view line, char separator, std::vector<std::string>& fields) {
  RowFields row;
  fields.clear();
  if (!row.split(line, separator)) return false;
  fields.assign(row.views().begin(), row.views().end());
  return true;
}

CsvLayout read_header(std::string_view line, std::string_view file) {
  // A spreadsheet may put a byte order mark in front.
  if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  if (line.find('\0') != std::string_view::npos) {
    throw ToolError(where(file, 1) + "not a CSV file (binary data)");
  }
  const CsvLayout commas = layout_for(line, ',');
  const CsvLayout semicolons = layout_for(line, ';');
  const CsvLayout layout = found(semicolons) > found(commas) ? semicolons : commas;
  for (Field f : {kDate, kOpen, kHigh, kLow, kClose}) {
    if (layout.column[f] < 0) {
      throw ToolError(where(file, 1) + "no " + (f == kClose ? "close or settle" : kFieldNames[f]) +
                      " column (the header row names date, open, high, low, close or settle, "
                      "volume, open interest)");
    }
  }
  return layout;
}

std::optional<std::string> whole_number(std::string_view text, bool decimal_comma) {
  const char group = decimal_comma ? '.' : ',';
  const char point = decimal_comma ? ',' : '.';
  const std::size_t at_point = text.find(point);
  std::string_view whole = text.substr(0, at_point);
  if (at_point != std::string_view::npos) {
    const std::string_view fraction = text.substr(at_point + 1);
    if (fraction.find_first_not_of('0') != std::string_view::npos) return std::nullopt;
  }
  std::string out;
  if (whole.find(group) == std::string_view::npos) {
    out.assign(whole);
  } else {
    // Groups of three digits behind a first group of one to three.
    std::size_t start = 0;
    bool first = true;
    while (start <= whole.size()) {
      const std::size_t end = std::min(whole.find(group, start), whole.size());
      const std::size_t n = end - start;
      if (first ? (n < 1 || n > 3) : n != 3) return std::nullopt;
      out.append(whole.substr(start, n));
      first = false;
      start = end + 1;
    }
  }
  if (out.empty() || out.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return out;
}

namespace {

// A volume or open interest given as plain digits is its own whole number;
// anything else takes the long way through whole_number, into `scratch`.
std::optional<std::string_view> whole_digits(std::string_view text, bool decimal_comma,
                                             std::string& scratch) {
  if (!text.empty() &&
      std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return text;
  }
  std::optional<std::string> whole = whole_number(text, decimal_comma);
  if (!whole) return std::nullopt;
  scratch = std::move(*whole);
  return std::string_view(scratch);
}

}  // namespace

void read_row(const CsvLayout& layout, std::span<const std::string_view> fields, DateRule rule,
              RowReading& r) {
  r.record.reset();
  r.day = 0;
  r.problem.clear();
  r.reason.clear();
  r.line.clear();
  // Trailing optional columns a spreadsheet left off count as blank.
  auto field = [&](Field f) -> std::string_view {
    const int c = layout.column[f];
    return c >= 0 && c < static_cast<int>(fields.size()) ? fields[static_cast<std::size_t>(c)]
                                                         : std::string_view();
  };
  for (Field f : {kDate, kOpen, kHigh, kLow, kClose}) {
    if (layout.column[f] >= static_cast<int>(fields.size())) {
      int needed = 0;
      for (int c : layout.column) needed = std::max(needed, c + 1);
      r.problem = "has " + std::to_string(fields.size()) + " fields, the header names " +
                  std::to_string(needed);
      r.reason = "too few fields";
      return;
    }
  }
  for (std::size_t c = static_cast<std::size_t>(layout.header_fields); c < fields.size(); ++c) {
    if (trim(fields[c]).empty()) continue;
    r.problem = "has " + std::to_string(fields.size()) + " fields, the header names " +
                std::to_string(layout.header_fields) + " (a comma inside a number?)";
    r.reason = "too many fields";
    return;
  }
  const DateReading date = read_csv_date(trim(field(kDate)), rule);
  if (!date.day) {
    r.problem = date.problem;
    r.reason = date.reason;
    return;
  }
  DailyRecord rec;
  rec.date = yymmdd_of(*date.day);
  // A spreadsheet's fields are named in the order of the daily file's.
  static_assert(kFieldCount == kDailyFieldCount);
  const auto targets = daily_fields(rec);
  append_file_form(r.line, rec.date);
  const bool decimal_comma = layout.separator == ';';
  std::string scratch;  // a value's text made anew: digits ungrouped, a decimal comma as a point
  for (int f = kOpen; f < kFieldCount; ++f) {
    const std::string_view given = trim(field(static_cast<Field>(f)));
    std::string_view text = given;
    if (text.empty() && f < kVolume) {
      r.problem = std::string(kFieldNames[f]) + " is blank";
      r.reason = r.problem;
      return;
    }
    if (f >= kVolume) {
      if (text.empty()) {  // 0
        r.line += ',';
        append_file_form(r.line, 0.0f);
        continue;
      }
      const std::optional<std::string_view> whole = whole_digits(text, decimal_comma, scratch);
      if (!whole) {
        r.problem = std::string(kFieldNames[f]) + " '" + quoted(given) + "' is not a whole number";
        r.reason = std::string(kFieldNames[f]) + " not a whole number";
        return;
      }
      // Up to seven digits are the float's exact value and its file form.
      const std::size_t lead = std::min(whole->find_first_not_of('0'), whole->size());
      if (whole->size() - lead >= 1 && whole->size() - lead <= 7) {
        std::int32_t n = 0;
        for (std::size_t i = lead; i < whole->size(); ++i) n = n * 10 + ((*whole)[i] - '0');
        *targets[f] = static_cast<float>(n);
        r.line += ',';
        r.line.append(whole->substr(lead));
        continue;
      }
      text = *whole;
    } else if (decimal_comma && text.find('.') == std::string_view::npos &&
               text.find(',') != std::string_view::npos) {
      scratch.assign(text);
      std::replace(scratch.begin(), scratch.end(), ',', '.');
      text = scratch;
    }
    r.line += ',';
    if (append_plain_figure(r.line, text, *targets[f])) continue;
    const std::optional<float> v = parse_typed_number(text);
    if (!v) {
      r.problem = std::string(kFieldNames[f]) + " '" + quoted(given) + "' is not a number";
      r.reason = std::string(kFieldNames[f]) + " not a number";
      return;
    }
    *targets[f] = *v;
    if (!append_file_form_of_text(r.line, text)) append_file_form(r.line, *v);
  }
  if (rec.high < rec.low) {
    r.problem = "high " + format_file(rec.high) + " is below low " + format_file(rec.low);
    r.reason = "high below low";
    return;
  }
  r.record = rec;
  r.day = *date.day;
}

RowReading read_row(const CsvLayout& layout, std::span<const std::string_view> fields,
                    DateRule rule) {
  RowReading r;
  read_row(layout, fields, rule, r);
  return r;
}

std::array<char, 10> iso_date_text(DayNumber day) {
  std::array<char, 10> date;
  int year = day / 10000;
  for (int i = 3; i >= 0; --i, year /= 10)
    date[static_cast<std::size_t>(i)] = static_cast<char>('0' + year % 10);
  const int month = day / 100 % 100;
  const int dom = day % 100;
  date[4] = '-';
  date[5] = static_cast<char>('0' + month / 10);
  date[6] = static_cast<char>('0' + month % 10);
  date[7] = '-';
  date[8] = static_cast<char>('0' + dom / 10);
  date[9] = static_cast<char>('0' + dom % 10);
  return date;
}

std::string export_row(DayNumber day, const DailyRecord& rec) {
  const std::array<char, 10> date = iso_date_text(day);
  std::string line(date.data(), date.size());
  const auto values = daily_values(rec);
  for (float v : std::span(values).subspan(1)) {  // the values after the date
    line += ',';
    append_file_form(line, v);
  }
  return line;
}

}  // namespace qv::data
