// The header, the fields and the days of a CSV file of prices.
#include "qvdata/csv_rows.h"

#include <algorithm>

#include "console/number_format.h"
#include "qvdata/line_reader.h"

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

std::optional<Field> field_named(std::string_view name) {
  const std::string key = name_key(name);
  if (key == "date") return kDate;
  if (key == "open") return kOpen;
  if (key == "high") return kHigh;
  if (key == "low") return kLow;
  if (key == "close" || key == "settle") return kClose;
  if (key == "volume") return kVolume;
  if (key == "openinterest" || key == "oi") return kOpenInterest;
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
  int settle = -1;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::optional<Field> f = field_named(names[i]);
    if (!f) continue;
    const int col = static_cast<int>(i);
    if (*f == kClose && name_key(names[i]) == "settle") {
      if (settle < 0) settle = col;
    } else if (layout.column[*f] < 0) {
      layout.column[*f] = col;  // of two columns of one name, the first
    }
  }
  // The daily file's close is the settlement: a "settle" column wins.
  if (settle >= 0) layout.column[kClose] = settle;
  return layout;
}

int found(const CsvLayout& l) {
  return static_cast<int>(
      std::count_if(l.column.begin(), l.column.end(), [](int c) { return c >= 0; }));
}

}  // namespace

bool split_fields(std::string_view line, char separator, std::vector<std::string>& fields) {
  fields.clear();
  std::size_t i = 0;
  for (;;) {
    std::string& field = fields.emplace_back();
    // Blanks in front of a quote do not count.
    std::size_t j = i;
    while (j < line.size() && (line[j] == ' ' || line[j] == '\t')) ++j;
    if (j < line.size() && line[j] == '"') {
      i = j + 1;
      for (;;) {
        if (i >= line.size()) return false;  // the quote never closes
        if (line[i] == '"') {
          if (i + 1 < line.size() && line[i + 1] == '"') {
            field.push_back('"');
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        field.push_back(line[i++]);
      }
      while (i < line.size() && line[i] != separator) ++i;  // blanks behind the quote
    } else {
      const std::size_t end = std::min(line.find(separator, i), line.size());
      field.assign(trim(line.substr(i, end - i)));
      i = end;
    }
    if (i >= line.size()) return true;
    ++i;  // the separator
  }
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

RowReading read_row(const CsvLayout& layout, const std::vector<std::string>& fields) {
  RowReading r;
  int needed = 0;
  for (int c : layout.column) needed = std::max(needed, c + 1);
  // Trailing optional columns a spreadsheet left off count as blank.
  auto field = [&](Field f) -> std::string_view {
    const int c = layout.column[f];
    return c >= 0 && c < static_cast<int>(fields.size())
               ? std::string_view(fields[static_cast<std::size_t>(c)])
               : std::string_view();
  };
  for (Field f : {kDate, kOpen, kHigh, kLow, kClose}) {
    if (layout.column[f] >= static_cast<int>(fields.size())) {
      r.problem = "has " + std::to_string(fields.size()) + " fields, the header names " +
                  std::to_string(needed);
      return r;
    }
  }
  const DateReading date = read_csv_date(trim(field(kDate)));
  if (!date.day) {
    r.problem = date.problem;
    return r;
  }
  DailyRecord rec;
  rec.date = yymmdd_of(*date.day);
  float* targets[kFieldCount] = {nullptr,    &rec.open,   &rec.high,         &rec.low,
                                 &rec.close, &rec.volume, &rec.open_interest};
  for (int f = kOpen; f < kFieldCount; ++f) {
    std::string text(trim(field(static_cast<Field>(f))));
    if (text.empty() && f < kVolume) {
      r.problem = std::string(kFieldNames[f]) + " is blank";
      return r;
    }
    if (layout.separator == ';' && text.find('.') == std::string::npos) {
      std::replace(text.begin(), text.end(), ',', '.');
    }
    const std::optional<float> v = parse_typed_number(text);
    if (!v) {
      r.problem = std::string(kFieldNames[f]) + " '" + text + "' is not a number";
      return r;
    }
    *targets[f] = *v;
  }
  if (rec.high < rec.low) {
    r.problem = "high " + format_file(rec.high) + " is below low " + format_file(rec.low);
    return r;
  }
  r.record = rec;
  r.day = *date.day;
  return r;
}

std::string export_row(DayNumber day, const DailyRecord& rec) {
  std::string line = iso_date(day);
  for (float v : {rec.open, rec.high, rec.low, rec.close, rec.volume, rec.open_interest}) {
    line += ',';
    line += format_file(v);
  }
  return line;
}

}  // namespace qv::data
