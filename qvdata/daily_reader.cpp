// Daily records with their line numbers, through the record files, and for
// the dates and forms alone through the record lexer on the lines.
#include "qvdata/daily_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "console/records/failure.h"
#include "console/records/number_format.h"
#include "console/records/posix_calls.h"
#include "console/records/record_file.h"
#include "console/records/record_lexer.h"
#include "console/records/unique_fd.h"
#include "qvdata/file_form.h"
#include "qvdata/line_reader.h"  // ToolError, where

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
}  // namespace

DailyFileReader::DailyFileReader(const std::filesystem::path& path, std::string shown_name)
    : path_(path), name_(std::move(shown_name)), files_(folder_of(path)) {
  try {
    files_.open(path.filename().string(), FileMode::Read, kNumber);
  } catch (const ConsoleError& e) {
    throw ToolError(where(name_) + (e.detail() == "it is a folder" ? "is a folder"
                                    : e.detail().empty()           ? e.message()
                                                                   : e.detail()));
  }
}

DailyFileReader::~DailyFileReader() = default;

bool DailyFileReader::next(DailyRecord& rec) {
  if (!by_value_) read_by_value();
  return read_record(rec, nullptr);
}

bool DailyFileReader::next(DailyRecord& rec, std::string& forms) {
  if (!by_value_) read_by_value();
  const std::size_t before = forms.size();
  if (read_record(rec, &forms)) return true;
  forms.resize(before);
  return false;
}

bool DailyFileReader::read_record(DailyRecord& rec, std::string* forms) {
  RecordFile& f = files_.file(kNumber);
  int taken = 0;  // values of the record read so far
  try {
    if (f.at_end()) return false;
    DailyRecord r;
    for (float* field : daily_fields(r)) {
      *field = f.read_number();
      if (taken++ == 0) {
        record_line_ = f.value_line();
      } else if (forms) {
        *forms += ',';
        if (!append_file_form_of_text(*forms, f.value_text())) append_file_form(*forms, *field);
      }
    }
    rec = r;
    ++records_;
    return true;
  } catch (const ConsoleError& e) {
    if (e.failure() == Failure::ReadPastEnd) {
      throw ToolError(where(name_, f.value_line()) + "the last record has only " +
                      std::to_string(taken) + " of its 7 values");
    }
    if (e.detail() == kValuesBehindMark) {
      // Hidden from every reader, and cut off by none: the user must look.
      throw ToolError(where(name_, f.mark_line()) + "values behind the end-of-file mark (code 26)");
    }
    if (e.failure() != Failure::BadValue) {
      throw ToolError(where(name_) + (e.detail().empty() ? e.message() : e.detail()));
    }
    const std::string_view text = f.value_text().substr(0, 40);
    const std::string shown = f.value_quoted() ? '"' + std::string(text) + '"' : std::string(text);
    throw ToolError(where(name_, f.value_line()) + "'" + shown + "' is not a number");
  }
}

// The file opened a second time, to a descriptor read by a lexer of its
// own: opened without blocking and taken only when it is a plain file, as
// the record files take it.
struct DailyFileReader::Texts {
  explicit Texts(UniqueFd file, std::string name)
      : fd(std::move(file)), shown(std::move(name)), lexer([this](char* buf, std::size_t room) {
          ssize_t got = 0;
          do {
            got = posix().read(fd.get(), buf, room);
          } while (got < 0 && errno == EINTR);
          // A read error is no end of the file: the records are then read
          // again value by value, which meets it or reads past it.
          if (got < 0) throw ConsoleError(Failure::CannotRead, shown);
          return static_cast<std::size_t>(got);
        }) {}

  static std::unique_ptr<Texts> open(const std::filesystem::path& path, const std::string& name) {
    const std::filesystem::path file = resolve_data_file(folder_of(path), path.filename().string());
    UniqueFd fd(posix().open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0));
    struct stat st {};
    if (!fd || posix().fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    return std::make_unique<Texts>(std::move(fd), name);
  }

  UniqueFd fd;
  std::string shown;
  RecordLexer lexer;
};

void DailyFileReader::read_by_value() {
  by_value_ = true;
  if (!texts_) return;
  // The record file stands where it was opened: the records the texts gave
  // are read again up to the one where they stopped.
  texts_.reset();
  const long taken = records_;
  records_ = 0;
  DailyRecord skipped;
  while (records_ < taken) {
    if (!read_record(skipped, nullptr)) throw ToolError(where(name_) + "changed while it was read");
  }
}

bool DailyFileReader::next_date(float& date, std::string* forms) {
  if (!by_value_) {
    if (!texts_ && records_ == 0) texts_ = Texts::open(path_, name_);
    if (texts_) {
      switch (read_plain(date, forms)) {
        case Plain::Record: return true;
        case Plain::End: return false;
        case Plain::Odd: break;
      }
    }
    read_by_value();
  }
  DailyRecord rec;
  const bool read = forms ? next(rec, *forms) : next(rec);
  if (read) date = rec.date;
  return read;
}

// What the record file's reading does, value for value: at_end, then seven
// numbers, each past blanks and line ends, unquoted, not too long. Odd for
// whatever it would refuse, and for a value read that is not a number.
DailyFileReader::Plain DailyFileReader::read_plain(float& date, std::string* forms) {
  RecordLexer& lex = texts_->lexer;
  const std::size_t before = forms ? forms->size() : 0;
  const auto odd = [&] {
    if (forms) forms->resize(before);
    return Plain::Odd;
  };
  long line = 0;
  try {
    if (lex.at_end()) return lex.values_behind_mark() ? odd() : Plain::End;
    line = lex.line();
    LineValues values;
    bool in_file_form = false;
    std::string_view whole;
    const bool whole_line = lex.take_line_if(
        [&](std::string_view text) {
          in_file_form = count_file_form_values(text) == kDailyValues;
          return in_file_form || split_plain_line(text, values);
        },
        whole);
    if (in_file_form) {
      // Every value is its own file form: the forms are the line behind the date.
      const std::size_t comma = whole.find(',');
      const std::optional<float> d = date_value(whole.substr(0, comma));
      if (!d) return odd();
      date = *d;
      if (forms) forms->append(whole.substr(comma));
      record_line_ = line;
      ++records_;
      return Plain::Record;
    }
    for (std::size_t i = 0; i < kDailyValues; ++i) {
      std::string_view text;
      if (whole_line) {
        text = values[i];
      } else {
        if (lex.at_end()) return odd();  // cut short, or at the mark
        const RecordToken& t = lex.next(ValueForm::Number);
        if (t.quoted || t.too_long) return odd();
        text = t.text;
        if (i == 0) line = t.line;
      }
      if (i == 0) {
        const std::optional<float> d = date_value(text);
        if (!d) return odd();
        date = *d;
        continue;
      }
      if (forms) {
        *forms += ',';
        if (append_file_form_of_text(*forms, text)) continue;
      } else if (is_plain_decimal(text)) {
        continue;
      }
      const std::optional<float> v = parse_file_number(text);
      if (!v) return odd();
      if (forms) append_file_form(*forms, *v);
    }
  } catch (const ConsoleError&) {
    return odd();
  }
  record_line_ = line;
  ++records_;
  return Plain::Record;
}

}  // namespace qv::data
