// The header, the fields and the days of a CSV file of prices.
#include "qvdata/csv_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <span>

#include "cli/quote.h"
#include "console/records/number_format.h"
#include "qvdata/csv_lines.h"
#include "qvdata/file_form.h"
#include "qvdata/sound_day.h"
#include "qvdata/tool_error.h"

namespace qv::data {

namespace {

// Turns the lines of a CSV price file into daily records and writes records back as such lines.
// read_header settles the separator and maps columns to fields in a CsvLayout; later rows must be
// split with that same separator before their fields go to read_row. A header that cannot be used
// throws ToolError, while a bad row is described in its RowReading, so reading can go on with the
// next one. The field order date, open, high, low, close, volume, open interest is shared by the
// names here, the layout and the daily record, and has to stay the same in all of them.
constexpr const char* kFieldNames[kFieldCount] = {"date",  "open",   "high",         "low",
                                                  "close", "volume", "open interest"};

// A column name as compared: lower case, the accents of German and French
// letters left off ("Eröffnung" as "eroffnung", "Clôture" as "cloture", "ß"
// as "ss"), without blanks (a no-break space too), "_", "-", ".", the stars of
// quote sites' notes ("Close*") or a unit in brackets ("Volume (contracts)").
std::string name_key(std::string_view name) {
  std::string key;
  int depth = 0;  // inside brackets
  for (std::size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c == '(' || c == '[') {
      ++depth;
      continue;
    }
    if ((c == ')' || c == ']') && depth > 0) {
      --depth;
      continue;
    }
    if (depth > 0 || c == ' ' || c == '\t' || c == '_' || c == '-' || c == '.' || c == '*') {
      continue;
    }
    if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) == 0xA0) {
      ++i;  // a no-break space
      continue;
    }
    // Latin letters with accents, either case, as their plain letter: in
    // UTF-8 (two bytes, the first 0xC3), or a byte alone as a Windows
    // spreadsheet's "CSV" writes them ("Er\xF6ffnung", Windows-1252); the
    // no-break space of that text too.
    static constexpr char kPlain[] = "aaaaaaaceeeeiiiidnooooo ouuuuy s";
    const bool utf8_pair = i + 1 < name.size() &&
                           (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80 && c >= 0xC0;
    if (c == 0xA0 || (c >= 0xC0 && !utf8_pair) || (c == 0xC3 && utf8_pair)) {
      const unsigned char l = c == 0xC3 && utf8_pair
                                  ? static_cast<unsigned char>(name[i + 1] + 0x40)  // as 0xC0...
                                  : c;
      if (l == 0xA0) continue;
      const std::size_t at = static_cast<std::size_t>(l - (l >= 0xE0 ? 0xE0 : 0xC0));
      if (kPlain[at] != ' ') {
        if (c == 0xC3 && utf8_pair) ++i;
        if (l == 0xDF) {
          key += "ss";
        } else {
          key.push_back(kPlain[at]);
        }
        continue;
      }
    }
    key.push_back(static_cast<char>(std::tolower(c)));
  }
  return key;
}

// A column's field and its rank among the names of that field: of two
// columns of one field the lower rank wins ("settle" before "close" before
// "last"); two of one rank are refused, as nothing tells which is meant.
struct Named {
  Field field;
  int rank;
};

// The words of the header row, by language, as name_key gives them: the one
// place a name for a column is added.
struct Name {
  const char* key;
  Field field;
  int rank;
};
constexpr Name kNames[] = {
    // English, and the names of exchange settlement files and quote sites.
    {"date", kDate, 0},
    {"tradedate", kDate, 1},
    {"tradingdate", kDate, 1},
    {"open", kOpen, 0},
    {"openprice", kOpen, 0},
    {"opening", kOpen, 0},
    {"openingprice", kOpen, 0},
    {"high", kHigh, 0},
    {"highprice", kHigh, 0},
    {"dayhigh", kHigh, 0},
    {"low", kLow, 0},
    {"lowprice", kLow, 0},
    {"daylow", kLow, 0},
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
    // German.
    {"datum", kDate, 0},
    {"handelstag", kDate, 1},
    {"eroffnung", kOpen, 0},
    {"eroeffnung", kOpen, 0},
    {"eroffnungskurs", kOpen, 0},
    {"eroeffnungskurs", kOpen, 0},
    {"erster", kOpen, 0},
    {"hoch", kHigh, 0},
    {"tageshoch", kHigh, 0},
    {"hochst", kHigh, 0},
    {"hoechst", kHigh, 0},
    {"tief", kLow, 0},
    {"tagestief", kLow, 0},
    {"tiefst", kLow, 0},
    {"abrechnungspreis", kClose, 0},
    {"schluss", kClose, 1},
    {"schlusskurs", kClose, 1},
    {"letzter", kClose, 2},
    {"volumen", kVolume, 0},
    {"offenepositionen", kOpenInterest, 0},
    // French ("date", "volume" as in English).
    {"ouverture", kOpen, 0},
    {"coursdouverture", kOpen, 0},
    {"plushaut", kHigh, 0},
    {"haut", kHigh, 0},
    {"plusbas", kLow, 0},
    {"bas", kLow, 0},
    {"coursdecompensation", kClose, 0},
    {"compensation", kClose, 0},
    {"cloture", kClose, 1},
    {"coursdecloture", kClose, 1},
    {"dernier", kClose, 2},
    {"positionouverte", kOpenInterest, 0},
    {"positionsouvertes", kOpenInterest, 0},
    {"interetouvert", kOpenInterest, 0},
    {"interetsouverts", kOpenInterest, 0},
};

std::optional<Named> field_named(std::string_view name) {
  std::string key = name_key(name);
  // "Cours d'ouverture": the apostrophe does not count either.
  key.erase(std::remove(key.begin(), key.end(), '\''), key.end());
  for (const Name& n : kNames) {
    if (key == n.key) return Named{n.field, n.rank};
  }
  return std::nullopt;
}

// Returns a view into the same text, so it lives no longer than the text passed in.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The names of two columns taken for one field, where the header has them.
struct Twice {
  int first = -1, second = -1;
  std::string first_name, second_name;
};

CsvLayout layout_for(std::string_view line, char separator, Twice* twice = nullptr) {
  CsvLayout layout;
  layout.separator = separator;
  layout.decimal = separator == ';' ? ',' : '.';
  layout.column.fill(-1);
  std::vector<std::string> names;
  if (!split_fields(line, separator, names)) return layout;
  // Columns behind the last named one count as beyond the header: a value
  // there is a number shifted by a separator inside it.
  std::size_t named = names.size();
  while (named > 0 && trim(names[named - 1]).empty()) --named;
  layout.header_fields = static_cast<int>(named);
  // The daily file's close is the settlement: a "settle" column wins.
  std::array<int, kFieldCount> rank{};
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::optional<Named> f = field_named(names[i]);
    if (!f) continue;
    const int before = layout.column[f->field];
    if (before >= 0 && f->rank == rank[f->field] && twice && twice->first < 0) {
      *twice =
          Twice{before, static_cast<int>(i), names[static_cast<std::size_t>(before)], names[i]};
    }
    if (before < 0 || f->rank < rank[f->field]) {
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

// The separator a header row uses: commas, semicolons or tabs, whichever
// names the most columns (commas where they tie).
CsvLayout best_layout(std::string_view line) {
  CsvLayout best = layout_for(line, ',');
  for (char sep : {';', '\t'}) {
    CsvLayout l = layout_for(line, sep);
    if (found(l) > found(best)) best = l;
  }
  return best;
}

bool names_date_and_price(const CsvLayout& l) {
  return l.column[kDate] >= 0 && (l.column[kOpen] >= 0 || l.column[kHigh] >= 0 ||
                                  l.column[kLow] >= 0 || l.column[kClose] >= 0);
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
    // Blanks in front of a quote do not count (a tab is one unless it
    // separates the fields).
    const bool tab_blank = separator != '\t';
    std::size_t j = i;
    while (j < size && (data[j] == ' ' || (tab_blank && data[j] == '\t'))) ++j;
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
      while (i < size && (data[i] == ' ' || (tab_blank && data[i] == '\t'))) ++i;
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

// Copies the fields into strings, because the views may point into the local row, which is gone on
// return. On false, fields is left empty.
bool split_fields(std::string_view line, char separator, std::vector<std::string>& fields) {
  RowFields row;
  fields.clear();
  if (!row.split(line, separator)) return false;
  fields.assign(row.views().begin(), row.views().end());
  return true;
}

CsvLayout read_header(std::string_view line, std::string_view file, long line_no) {
  // A spreadsheet may put a byte order mark in front.
  if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  if (line.find('\0') != std::string_view::npos) {
    throw ToolError(where(file, line_no) + "not a CSV file (binary data)");
  }
  CsvLayout layout = best_layout(line);
  for (Field f : {kDate, kOpen, kHigh, kLow, kClose}) {
    if (layout.column[f] < 0) {
      throw ToolError(where(file, line_no) + "no " +
                      (f == kClose ? "close or settle" : kFieldNames[f]) +
                      " column (the header row names date, open, high, low, close or settle, "
                      "volume, open interest)");
    }
  }
  Twice twice;
  layout_for(line, layout.separator, &twice);
  if (twice.first >= 0) {
    throw ToolError(where(file, line_no) + "columns " + std::to_string(twice.first + 1) + " and " +
                    std::to_string(twice.second + 1) + " are both a " +
                    kFieldNames[field_named(twice.first_name)->field] + " column ('" +
                    quoted(twice.first_name) + "' and '" + quoted(twice.second_name) +
                    "'): which one is meant cannot be told; rename or remove one");
  }
  layout.header_line = line_no;
  return layout;
}

CsvLayout find_header(CsvLines& lines, std::string_view file) {
  std::string first;
  std::string_view line;
  while (lines.next(line)) {
    const long n = lines.line_number();
    if (line.find('\0') != std::string_view::npos) {
      throw ToolError(
          where(file, n) + "not a CSV file (binary data" +
          (n == 1 && line.size() > 1 && (line[0] == '\0' || line[1] == '\0')
               ? "; or UTF-16 text without the byte-order mark that tells its byte order)"
               : ")"));
    }
    if (n == 1) first.assign(line);
    std::string_view text = line;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (names_date_and_price(best_layout(text))) return read_header(line, file, n);
    if (n >= kTitleLines) break;
  }
  if (lines.line_number() == 0) throw ToolError(where(file) + "empty, no header row");
  // No header among the first lines: what the first one lacks.
  return read_header(first, file, 1);
}

namespace {

// Digits grouped by `group` in threes behind a first group of one to three,
// appended to `out`; false for any other text.
bool ungrouped(std::string_view whole, char group, std::string& out) {
  if (whole.find(group) == std::string_view::npos) {
    out.append(whole);
    return true;
  }
  std::size_t start = 0;
  bool first = true;
  while (start <= whole.size()) {
    const std::size_t end = std::min(whole.find(group, start), whole.size());
    const std::size_t n = end - start;
    if (first ? (n < 1 || n > 3) : n != 3) return false;
    out.append(whole.substr(start, n));
    first = false;
    start = end + 1;
  }
  return true;
}

bool digits_only(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The text read with `point` as the decimal sign (a fraction of zeros
// only) and `group` grouping the thousands: the digits, or none.
std::optional<std::string> whole_with(std::string_view text, char point, char group) {
  const std::size_t at_point = text.find(point);
  const std::string_view whole = text.substr(0, at_point);
  if (at_point != std::string_view::npos) {
    const std::string_view fraction = text.substr(at_point + 1);
    if (fraction.find_first_not_of('0') != std::string_view::npos) return std::nullopt;
  }
  std::string out;
  if (!ungrouped(whole, group, out) || !digits_only(out)) return std::nullopt;
  return out;
}

// The blanks that group thousands ("23 456", a no-break space, a narrow
// one, "23'456" and the typographic "23’456" of Swiss spreadsheets) taken
// out, in threes; false where they do not group.
bool without_blank_groups(std::string_view text, std::string& out) {
  std::string marked;
  bool any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t len = 0;
    if (c == ' ' || c == '\'') len = 1;
    if (c == 0xC2 && text.substr(i, 2) == "\xC2\xA0") len = 2;
    if (c == 0xE2 && text.substr(i, 3) == "\xE2\x80\xAF") len = 3;
    if (c == 0xE2 && text.substr(i, 3) == "\xE2\x80\x99") len = 3;  // "23’456", Swiss
    if (c == 0xA0) len = 1;  // a no-break space of Windows-1252 text
    if (len == 0) {
      marked.push_back(text[i]);
      continue;
    }
    any = true;
    marked.push_back(' ');
    i += len - 1;
  }
  if (!any) {
    out.assign(text);
    return true;
  }
  // The groups stand in front of any decimal sign.
  const std::size_t sign = marked.find_first_of(".,");
  std::string whole;
  if (!ungrouped(std::string_view(marked).substr(0, sign), ' ', whole)) return false;
  out = whole + (sign == std::string::npos ? "" : marked.substr(sign));
  return true;
}

// A figure's text with its point moved `shift` places (a price times a
// power of ten), into `out`; false for a text that is not plain digits with
// a point among them, which is then multiplied as a number.
bool shifted(std::string_view text, int shift, std::string& out) {
  out.clear();
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  const std::size_t point = text.find('.');
  std::string digits(text.substr(0, point));
  if (point != std::string_view::npos) digits.append(text.substr(point + 1));
  if (!digits_only(digits)) return false;
  long at = static_cast<long>(point == std::string_view::npos ? text.size() : point) + shift;
  if (at < 0) {
    digits.insert(0, static_cast<std::size_t>(-at), '0');
    at = 0;
  }
  if (at > static_cast<long>(digits.size())) {
    digits.append(static_cast<std::size_t>(at) - digits.size(), '0');
  }
  if (negative) out.push_back('-');
  out.append(digits, 0, static_cast<std::size_t>(at));
  out.push_back('.');
  out.append(digits, static_cast<std::size_t>(at));
  return true;
}

// The significant digits of a plain figure (leading zeros, and trailing
// zeros behind its point, not counted); 0 for a text with an exponent.
std::size_t significant_digits(std::string_view text) {
  if (text.find_first_of("eE") != std::string_view::npos) return 0;
  std::string digits;
  for (char c : text) {
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  const std::size_t lead = digits.find_first_not_of('0');
  if (lead == std::string::npos) return 0;
  std::size_t end = digits.size();
  if (text.find('.') != std::string_view::npos) {
    while (end > lead && digits[end - 1] == '0') --end;
  }
  return end - lead;
}

}  // namespace

WholeNumber whole_number(std::string_view text, char decimal) {
  WholeNumber w;
  std::string plain;
  if (!without_blank_groups(text, plain)) return w;
  if (decimal == 0) {
    // No price shows the decimal sign: a "." or a "," with three digits
    // behind it, once, reads as a grouping and as the decimal sign alike.
    for (char sign : {'.', ','}) {
      const std::size_t at = plain.find(sign);
      if (at == std::string::npos) continue;
      const char other = sign == '.' ? ',' : '.';
      std::optional<std::string> grouped = whole_with(plain, other, sign);
      std::optional<std::string> pointed = whole_with(plain, sign, other);
      if (grouped && plain.find(sign, at + 1) == std::string::npos && plain.size() - at - 1 == 3) {
        w.ambiguous = true;
        w.digits = std::move(*grouped);
        if (pointed) {
          w.other = pointed->substr(std::min(pointed->find_first_not_of('0'), pointed->size() - 1));
        } else {
          w.other = plain;
          w.other[at] = '.';
        }
        return w;
      }
      if (grouped || pointed) w.digits = grouped ? std::move(*grouped) : std::move(*pointed);
      return w;
    }
    if (digits_only(plain)) w.digits = plain;
    return w;
  }
  const char group = decimal == '.' ? ',' : '.';
  std::optional<std::string> digits = whole_with(plain, decimal, group);
  // The decimal sign once, with three digits behind it, reads as a grouping
  // too ("23.000" as 23 or 23000, "23.456" as 23.456 or 23456).
  const std::size_t at = plain.find(decimal);
  if (at != std::string::npos && plain.size() - at - 1 == 3 &&
      plain.find(decimal, at + 1) == std::string::npos) {
    std::optional<std::string> grouped = whole_with(plain, group, decimal);
    const auto value = [](const std::string& d) {
      return d.substr(std::min(d.find_first_not_of('0'), d.size() - 1));
    };
    if (grouped && (!digits || value(*grouped) != value(*digits))) {
      w.ambiguous = true;
      w.other = std::move(*grouped);
      if (digits) {
        w.digits = std::move(*digits);
      } else {
        w.digits = plain;
        w.digits[at] = '.';
      }
      return w;
    }
  }
  if (digits) w.digits = std::move(*digits);
  return w;
}

std::optional<std::string> whole_number(std::string_view text, bool decimal_comma) {
  WholeNumber w = whole_number(text, decimal_comma ? ',' : '.');
  if (w.ambiguous) return std::nullopt;
  return w.digits;
}

std::string_view without_currency_sign(std::string_view text) {
  // A figure as most files write it has none: a digit or a point at each end.
  const auto plain = [](char c) { return (c >= '0' && c <= '9') || c == '.' || c == ','; };
  if (!text.empty() && (plain(text.front()) || text.front() == '-' || text.front() == '+') &&
      plain(text.back())) {
    return text;
  }
  static constexpr std::string_view kSigns[] = {
      "US$", "A$", "C$", "$", "\xE2\x82\xAC" /* euro */, "\xC2\xA3" /* pound */,
      "\xC2\xA5" /* yen */,
      // The same as a Windows spreadsheet's "CSV" writes them (Windows-1252).
      "\x80", "\xA3", "\xA5"};
  const auto blanks = [](std::string_view t, bool front) {
    for (;;) {
      if (!t.empty() && (front ? t.front() : t.back()) == ' ') {
        front ? t.remove_prefix(1) : t.remove_suffix(1);
      } else if (t.size() >= 2 && (front ? t.substr(0, 2) : t.substr(t.size() - 2)) == "\xC2\xA0") {
        front ? t.remove_prefix(2) : t.remove_suffix(2);
      } else if (!t.empty() && static_cast<unsigned char>(front ? t.front() : t.back()) == 0xA0) {
        front ? t.remove_prefix(1) : t.remove_suffix(1);
      } else {
        return t;
      }
    }
  };
  for (std::string_view sign : kSigns) {
    if (text.size() > sign.size() && text.substr(0, sign.size()) == sign) {
      return blanks(text.substr(sign.size()), true);
    }
    if (text.size() > sign.size() && text.substr(text.size() - sign.size()) == sign) {
      return blanks(text.substr(0, text.size() - sign.size()), false);
    }
  }
  return text;
}

char decimal_shown(const CsvLayout& layout, std::span<const std::string_view> fields,
                   std::string_view* price) {
  for (Field f : {kOpen, kHigh, kLow, kClose}) {
    const int c = layout.column[f];
    if (c < 0 || c >= static_cast<int>(fields.size())) continue;
    const std::string_view text = fields[static_cast<std::size_t>(c)];
    for (std::size_t i = text.size(); i-- > 0;) {
      if (text[i] == '.' || text[i] == ',') {
        if (price) *price = text;
        return text[i];
      }
    }
  }
  return 0;
}

void DecimalSigns::add(const CsvLayout& layout, std::span<const std::string_view> fields,
                       long line) {
  std::string_view price;
  const char sign = decimal_shown(layout, fields, &price);
  if (sign == 0) return;
  Seen& seen = sign == '.' ? point_ : comma_;
  if (seen.line == 0) {
    seen.line = line;
    seen.price.assign(price);
  }
}

char DecimalSigns::settle(std::string_view file) const {
  if (given_ != 0) return given_;
  if (point_.line > 0 && comma_.line > 0) {
    throw ToolError(where(file) + "line " + std::to_string(point_.line) +
                    " writes a price with a decimal point ('" + quoted(point_.price) + "'), line " +
                    std::to_string(comma_.line) + " with a decimal comma ('" +
                    quoted(comma_.price) + "'); --decimal point or --decimal comma says which");
  }
  if (point_.line > 0) return '.';
  if (comma_.line > 0) return ',';
  return 0;
}

std::string plain_whole_form(std::string_view form) {
  // "2.345679E+07": the digits of the mantissa, then zeros.
  const std::size_t e = form.find("E+");
  if (e == std::string_view::npos || form.empty() || form[0] == '-') return std::string(form);
  const std::string_view mantissa = form.substr(0, e);
  std::size_t exponent = 0;
  for (char c : form.substr(e + 2)) {
    if (c < '0' || c > '9') return std::string(form);
    exponent = exponent * 10 + static_cast<std::size_t>(c - '0');
  }
  const std::size_t point = mantissa.find('.');
  std::string digits(mantissa.substr(0, point));
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
  if (fraction.size() > exponent) return std::string(form);
  digits.append(fraction);
  digits.append(exponent - fraction.size(), '0');
  return digits;
}

void plain_whole_numbers(std::string& row, std::size_t from) {
  // The last two values of the row: volume and open interest.
  const std::size_t oi = row.rfind(',');
  if (oi == std::string::npos || oi <= from) return;
  const std::size_t volume = row.rfind(',', oi - 1);
  if (volume == std::string::npos || volume < from) return;
  if (row.find('E', volume) == std::string::npos) return;
  const std::string v = plain_whole_form(std::string_view(row).substr(volume + 1, oi - volume - 1));
  const std::string o = plain_whole_form(std::string_view(row).substr(oi + 1));
  row.resize(volume + 1);
  row += v;
  row += ',';
  row += o;
}

void read_row(const CsvLayout& layout, std::span<const std::string_view> fields, DateRule rule,
              RowReading& r) {
  r.record.reset();
  r.day = 0;
  r.problem.clear();
  r.reason.clear();
  r.line.clear();
  r.note.clear();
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
  const char decimal = layout.decimal;
  std::string scratch;  // a value's text made anew: digits ungrouped, a decimal comma as a point
  std::string moved;    // a price's text times the scale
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
      bool digits = true;
      for (char c : text) digits = digits && c >= '0' && c <= '9';
      // Digits grouped in threes by the sign other than the decimal one
      // ("23.456" in a file of 0,6520 prices) are taken out in place.
      const char group = decimal == '.' ? ',' : decimal == ',' ? '.' : 0;
      if (!digits && group != 0 && text.size() <= 15 && text.size() % 4 != 0 &&
          text.find(decimal) == std::string_view::npos) {
        scratch.clear();
        const std::size_t first = text.size() % 4;  // the first group's digits
        bool grouped = true;
        for (std::size_t i = 0; i < text.size() && grouped; ++i) {
          const bool at_group = i >= first && (i - first) % 4 == 0;
          grouped = at_group ? text[i] == group : text[i] >= '0' && text[i] <= '9';
          if (!at_group) scratch.push_back(text[i]);
        }
        if (grouped && first > 0) {
          text = scratch;
          digits = true;
        }
      }
      if (!digits) {
        WholeNumber whole = whole_number(text, decimal);
        if (whole.ambiguous) {
          r.problem = std::string(kFieldNames[f]) + " '" + quoted(given) +
                      "' is ambiguous: " + whole.digits + " or " + whole.other +
                      (decimal == 0 ? " (no price of the file shows its decimal sign; --decimal "
                                      "point or --decimal comma says which)"
                                    : std::string(" (the file's decimal ") +
                                          (decimal == '.' ? "point" : "comma") +
                                          " with three digits behind it, or the thousands "
                                          "grouped)");
          r.reason = std::string(kFieldNames[f]) + " ambiguous";
          return;
        }
        if (whole.digits.empty()) {
          r.problem =
              std::string(kFieldNames[f]) + " '" + quoted(given) + "' is not a whole number";
          r.reason = std::string(kFieldNames[f]) + " not a whole number";
          return;
        }
        scratch = std::move(whole.digits);
        text = scratch;
      }
      // Up to seven digits are the float's exact value and its file form.
      const std::size_t lead = std::min(text.find_first_not_of('0'), text.size());
      if (text.size() - lead >= 1 && text.size() - lead <= 7) {
        std::int32_t n = 0;
        for (std::size_t i = lead; i < text.size(); ++i) n = n * 10 + (text[i] - '0');
        *targets[f] = static_cast<float>(n);
        r.line += ',';
        r.line.append(text.substr(lead));
        continue;
      }
    } else {
      if (!text.empty() &&
          !((text.back() >= '0' && text.back() <= '9') &&
            ((text.front() >= '0' && text.front() <= '9') || text.front() == '.'))) {
        text = without_currency_sign(text);
      }
      if (decimal == ',' && text.find('.') == std::string_view::npos &&
          text.find(',') != std::string_view::npos) {
        scratch.assign(text);
        std::replace(scratch.begin(), scratch.end(), ',', '.');
        text = scratch;
      }
      if (layout.scale_exponent != 0 && shifted(text, layout.scale_exponent, moved)) text = moved;
    }
    const std::size_t at = r.line.size() + 1;
    r.line += ',';
    if (!append_plain_figure(r.line, text, *targets[f])) {
      std::optional<float> v = parse_typed_number(text);
      if (!v) {
        r.problem = std::string(kFieldNames[f]) + " '" + quoted(given) + "' is not a number";
        r.reason = std::string(kFieldNames[f]) + " not a number";
        return;
      }
      if (f < kVolume && layout.scale_exponent != 0 && text.data() != moved.data()) {
        v = static_cast<float>(static_cast<double>(*v) * std::pow(10.0, layout.scale_exponent));
      }
      *targets[f] = *v;
      if (text.data() == moved.data() || !append_file_form_of_text(r.line, text)) {
        append_file_form(r.line, *v);
      }
    }
    // More digits than the file form keeps: the value is the form's, and
    // the import says so.
    if (text.size() > 7 && significant_digits(text) > 7) {
      const std::string_view kept = std::string_view(r.line).substr(at);
      *targets[f] = *parse_file_number(kept);
      const std::string shown = f >= kVolume ? plain_whole_form(kept) : std::string(kept);
      const std::string_view given_digits =
          text.substr(std::min(text.find_first_not_of('0'), text.size() - 1));
      if (f < kVolume || shown != given_digits) {
        if (!r.note.empty()) r.note += "; ";
        r.note += std::string(kFieldNames[f]) + " " + std::string(text) + " is kept as " + shown;
      }
    }
  }
  if (const std::optional<DayFault> fault = high_below_low(rec)) {
    r.problem = describe(*fault, rec, Wording::kImport);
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

// For 20240307 the year is 2024, the month 202403 % 100 = 3 and the day 7, giving 2024-03-07. The
// array has no closing zero byte, so it must be used with its size.
std::array<char, 10> iso_date_text(DayNumber day) {
  std::array<char, 10> date;
  int year = day / 10000;
  // Fills the year from its last digit backwards, which pads a short year with zeros.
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
  plain_whole_numbers(line, date.size());
  return line;
}

}  // namespace qv::data
