// Daily records with their line numbers, through the record files.
#include "qvdata/daily_reader.h"

#include <array>
#include <cstdint>
#include <optional>

#include "console/records/failure.h"
#include "console/records/number_format.h"
#include "console/records/record_file.h"
#include "qvdata/file_form.h"
#include "qvdata/tool_error.h"  // ToolError, where

namespace qv::data {

namespace {
constexpr std::size_t kDailyValues = 7;  // date, open, high, low, settle, volume, open interest

std::filesystem::path folder_of(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

// A date's value as the reader gives it: digits alone are a whole number
// below 10^9, and the float nearest to it is the one the reader rounds the
// text to; any other text through the reader's own parser.
std::optional<float> date_value(std::string_view text) {
  if (text.empty() || text.size() > 9) return parse_file_number(text);
  std::int32_t whole = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return parse_file_number(text);
    whole = whole * 10 + (c - '0');
  }
  return static_cast<float>(whole);
}

// The values of a line read as one: seven of them between single commas,
// none empty, each of the characters of a number's text alone (digits, a
// sign, a point, an exponent's letter) and shorter than the longest value.
// Such a line is one record to the lexer, value for value these texts: a
// number ends only at the comma or the line end there, and nothing else
// (a blank, a quote, a mark, a line end of its own, a comma at the end)
// stands in the line.
using LineValues = std::array<std::string_view, kDailyValues>;

enum CharKind : unsigned char { kOther, kNumberChar, kComma };
constexpr auto kCharKinds = [] {
  std::array<CharKind, 256> kinds{};
  for (const char c : std::string_view("0123456789.+-Ee"))
    kinds[static_cast<unsigned char>(c)] = kNumberChar;
  kinds[static_cast<unsigned char>(',')] = kComma;
  return kinds;
}();

bool split_plain_line(std::string_view line, LineValues& values) {
  std::size_t field = 0;
  std::size_t start = 0;
  const auto close_field = [&](std::size_t at) {
    if (at == start || at - start >= kMaxValueLength || field == kDailyValues) return false;
    values[field++] = line.substr(start, at - start);
    start = at + 1;
    return true;
  };
  for (std::size_t at = 0; at < line.size(); ++at) {
    switch (kCharKinds[static_cast<unsigned char>(line[at])]) {
      case kNumberChar: break;
      case kComma:
        if (!close_field(at)) return false;
        break;
      case kOther: return false;
    }
  }
  return close_field(line.size()) && field == kDailyValues;
}

// The text of a record's value `i` taken as a number (and into `value`
// where given), its form appended to `forms` where given (not the date's);
// false where it is no number. The date is always converted; a reader of
// forms or of dates alone needs no more of the other values than the form
// read off the text, or the text alone showing a number.
inline bool take_value(std::size_t i, std::string_view text, float* value, std::string* forms) {
  if (i == 0) {  // the date, always converted, and no form
    const std::optional<float> d = date_value(text);
    if (d) *value = *d;
    return d.has_value();
  }
  if (forms) *forms += ',';
  if (!value) {
    if (forms ? append_file_form_of_text(*forms, text) : is_plain_decimal(text)) return true;
  }
  const std::optional<float> v = parse_file_number(text);
  if (!v) return false;
  if (value) *value = *v;
  if (forms && (!value || !append_file_form_of_text(*forms, text))) append_file_form(*forms, *v);
  return true;
}
}  // namespace

DailyFileReader::DailyFileReader(const std::filesystem::path& path, std::string shown_name)
    : name_(std::move(shown_name)), files_(folder_of(path)) {
  try {
    files_.open(path.filename().string(), FileMode::Read, kNumber);
    file_ = &files_.file(kNumber);
  } catch (const ConsoleError& e) {
    throw ToolError(where(name_) + (e.cause() == Cause::IsAFolder ? "is a folder"
                                    : e.detail().empty()          ? e.message()
                                                                  : e.detail()));
  }
}

bool DailyFileReader::next(DailyRecord& rec) {
  float date = 0;
  return read(date, &rec, nullptr);
}

bool DailyFileReader::next(DailyRecord& rec, std::string& forms) {
  float date = 0;
  return read(date, &rec, &forms);
}

bool DailyFileReader::next_date(float& date, std::string* forms) {
  return read(date, nullptr, forms);
}

void DailyFileReader::not_a_number(long line, std::string_view text, bool quoted) {
  damage_ = Damage::NotANumber;
  damaged_line_ = line;
  const std::string shown(text.substr(0, 40));
  throw ToolError(where(name_, line) + "'" + (quoted ? '"' + shown + '"' : shown) +
                  "' is not a number");
}

void DailyFileReader::refuse(const ConsoleError& e, std::size_t taken) {
  const RecordFile& f = *file_;
  if (e.failure() == Failure::ReadPastEnd) {
    damage_ = Damage::CutShort;
    throw ToolError(where(name_, f.value_line()) + "the last record has only " +
                    std::to_string(taken) + " of its 7 values");
  }
  if (e.cause() == Cause::ValuesBehindMark) {
    // Hidden from every reader, and cut off by none: the user must look.
    damage_ = Damage::BehindMark;
    throw ToolError(where(name_, f.mark_line()) + "values behind the end-of-file mark (code 26)");
  }
  if (e.failure() != Failure::BadValue) {
    damage_ = Damage::Unreadable;
    throw ToolError(where(name_) + (e.detail().empty() ? e.message() : e.detail()));
  }
  not_a_number(f.value_line(), f.value_text(), f.value_quoted());
}

bool DailyFileReader::skip_damaged_record() {
  RecordFile& f = *file_;
  first_.reset();
  try {
    while (!f.at_end()) {
      std::string_view text;
      bool refused = false;
      try {
        text = f.read_number_text();
      } catch (const ConsoleError& e) {
        if (e.failure() != Failure::BadValue || e.cause() == Cause::ValuesBehindMark) throw;
        refused = true;  // quoted or too long: passed over with its record
      }
      if (f.value_line() > damaged_line_) {
        first_ = FirstValue{std::string(refused ? f.value_text() : text), f.value_line(),
                            f.value_quoted(), refused};
        return true;
      }
    }
    return false;
  } catch (const ConsoleError& e) {
    refuse(e, 0);
  }
}

bool DailyFileReader::read(float& date, DailyRecord* rec, std::string* forms) {
  RecordFile& f = *file_;
  const std::size_t before = forms ? forms->size() : 0;
  DailyRecord r;
  const auto fields = daily_fields(r);
  // The date is always converted; the other values where a record is wanted.
  const auto value_of = [&](std::size_t i) { return rec || i == 0 ? fields[i] : nullptr; };
  std::size_t taken = 0;  // values of the record read so far
  try {
    // The first value of the record after a damaged one, read while
    // skipping that one.
    const std::optional<FirstValue> first = std::move(first_);
    first_.reset();
    if (!first && f.at_end()) return false;
    // A line of the seven values alone is taken whole: all of them in file
    // form, or figures of a number's characters between single commas.
    LineValues values;
    bool in_file_form = false;
    std::string_view whole;
    long line = 0;
    if (!first && f.take_line_if(
                      [&](std::string_view text) {
                        in_file_form = count_file_form_values(text) == kDailyValues;
                        return in_file_form || split_plain_line(text, values);
                      },
                      whole, line)) {
      record_line_ = line;
      if (in_file_form && !rec) {
        // Every value is its own file form: the forms are the line behind the date.
        const std::size_t comma = whole.find(',');
        const std::optional<float> d = date_value(whole.substr(0, comma));
        if (!d) not_a_number(line, whole.substr(0, comma), false);
        date = *d;
        if (forms) forms->append(whole.substr(comma));
        return true;
      }
      if (in_file_form) split_plain_line(whole, values);
      for (std::size_t i = 0; i < kDailyValues; ++i) {
        if (!take_value(i, values[i], value_of(i), forms)) not_a_number(line, values[i], false);
      }
    } else {
      if (first) {
        record_line_ = first->line;
        if (first->refused || !take_value(0, first->text, value_of(0), forms)) {
          not_a_number(first->line, first->text, first->quoted);
        }
        taken = 1;
      }
      for (; taken < kDailyValues; ++taken) {
        const std::string_view text = f.read_number_text();
        if (taken == 0) record_line_ = f.value_line();
        if (!take_value(taken, text, value_of(taken), forms)) {
          not_a_number(f.value_line(), f.value_text(), f.value_quoted());
        }
      }
    }
    date = r.date;
    if (rec) *rec = r;
    return true;
  } catch (const ConsoleError& e) {
    if (forms) forms->resize(before);
    refuse(e, taken);
  } catch (const ToolError&) {
    if (forms) forms->resize(before);
    throw;
  }
}

}  // namespace qv::data
