// The commands of qvdata. An import reads the CSV file twice: once to settle
// its date order and the order of its rows, once to check every row and keep
// the days to write in a scratch file (so memory stays the same for any
// length of file). Only when nothing stands in the way is the daily file
// written, and then whole: the new file is built beside the old one through
// the console's record files, synced and renamed over it, so that a full
// disk, a failing disk, a kill or a crash leaves the old file or the new one.
#include "qvdata/qvdata_tool.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "console/platform/program_options.h"
#include "console/records/failure.h"
#include "console/records/number_format.h"
#include "console/records/record_file.h"
#include "console/records/record_files.h"
#include "console/records/record_lexer.h"
#include "marketdata/currency.h"
#include "marketdata/daily_file.h"
#include "qvdata/csv_lines.h"
#include "qvdata/csv_rows.h"
#include "qvdata/daily_reader.h"
#include "qvdata/file_form.h"
#include "qvdata/levels_command.h"
#include "qvdata/line_reader.h"
#include "qvdata/quote.h"

namespace qv::data {

namespace fs = std::filesystem;

namespace {

// File names are shown whole; only values from inside a file are cut.
constexpr std::size_t kNameBytes = 4096;
constexpr std::size_t kNoCut = std::numeric_limits<std::size_t>::max();

constexpr const char* kUsage =
    "Usage: qvdata [--dir DIR] import [--merge | --replace] [--skip-bad] [--dry-run]\n"
    "                [--date-format FORM] [--no-volume] [--no-oi] CURRENCY FILE.csv\n"
    "       qvdata [--dir DIR] export CURRENCY\n"
    "       qvdata [--dir DIR] check CURRENCY\n"
    "       qvdata [--dir DIR] levels CURRENCY [--date YYMMDD] [--forward POINTS]\n"
    "                                 [--ma N] [--format text|csv|json]\n"
    "Puts the days of a CSV file into a currency's daily file, writes a daily file\n"
    "as CSV, lists the records of a daily file that look wrong, or gives every\n"
    "level of one day.\n"
    "\n"
    "CURRENCY is a daily file (DM.ASC, SF.ASC, JY.ASC, CD.ASC, BP.ASC, AD.ASC) or a\n"
    "currency (DMARK, \"D MARK\", SWISS, YEN, CANADA, STERLING, AUSSIE), in any\n"
    "letter case. The daily files are in the current folder, or in DIR.\n"
    "\n"
    "import    appends the rows dated after the daily file's last day. The header\n"
    "          row names the columns in any order: date, open, high, low, settle\n"
    "          or close or last, volume, open interest or oi (and the names of\n"
    "          exchange settlement files). Dates YYYY-MM-DD, YYYYMMDD, DD/MM/YYYY,\n"
    "          MM/DD/YYYY (the file settles which) or YYMMDD, of 1970 to 2069;\n"
    "          commas or semicolons; rows oldest or newest first. Rows that cannot\n"
    "          be taken are listed with their line numbers and nothing is written.\n"
    "  --replace     puts the file's days in place of the daily file's\n"
    "  --merge       puts the file's days in date order among those already there\n"
    "  --skip-bad    writes the good rows all the same\n"
    "  --dry-run     shows what would be written, and writes nothing\n"
    "  --date-format DMY, MDY, YMD or YYMMDD: the dates' form\n"
    "  --no-volume   stores 0 as every day's volume\n"
    "  --no-oi       stores 0 as every day's open interest\n"
    "export    writes the daily file on standard output as CSV, with a header\n"
    "          and ISO dates.\n"
    "check     lists the records that look wrong, with their line numbers.\n"
    "levels    every level of one day, as text, CSV or JSON (qvdata levels --help).\n"
    "\n"
    "Exit status: 0 done, 1 failed (the daily file left as it was) or, for check,\n"
    "records that look wrong, 2 a bad command line. See qvdata(1).\n";

struct UsageError {
  std::string message;
};

enum class ImportMode { Append, Merge, Replace };

struct Options {
  std::string command;
  std::vector<std::string> operands;
  fs::path dir = ".";
  bool dir_given = false;
  bool skip_bad = false;
  bool dry_run = false;
  bool merge = false;
  bool replace = false;
  bool no_volume = false;
  bool no_oi = false;
  std::optional<DateFormat> date_format;
  bool help = false;
  bool version = false;
};

DateFormat date_format_of(std::string_view name) {
  const std::optional<DateFormat> f = date_format_named(name);
  if (!f) {
    throw UsageError{"no date form '" + quoted(name) + "' (DMY, MDY, YMD or YYMMDD)"};
  }
  return *f;
}

Options parse_options(int argc, const char* const* argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--skip-bad") {
      o.skip_bad = true;
    } else if (a == "--dry-run" || a == "-n") {
      o.dry_run = true;
    } else if (a == "--merge") {
      o.merge = true;
    } else if (a == "--replace") {
      o.replace = true;
    } else if (a == "--no-volume") {
      o.no_volume = true;
    } else if (a == "--no-oi") {
      o.no_oi = true;
    } else if (a == "--date-format") {
      if (i + 1 >= argc) throw UsageError{"--date-format needs DMY, MDY, YMD or YYMMDD"};
      o.date_format = date_format_of(argv[++i]);
    } else if (a.substr(0, 14) == "--date-format=") {
      o.date_format = date_format_of(a.substr(14));
    } else if (a == "--dir" || a == "-d") {
      if (i + 1 >= argc) throw UsageError{"--dir needs a folder"};
      o.dir = argv[++i];
      o.dir_given = true;
    } else if (a.substr(0, 6) == "--dir=") {
      o.dir = std::string(a.substr(6));
      o.dir_given = true;
    } else if (a.size() > 1 && a[0] == '-') {
      throw UsageError{"unknown option '" + quoted(a) + "'"};
    } else if (o.command.empty()) {
      o.command = a;
    } else {
      o.operands.emplace_back(a);
    }
  }
  if (o.merge && o.replace) throw UsageError{"--merge and --replace do not go together"};
  return o;
}

// A daily file's name (with or without ".ASC") or a currency's name,
// case-blind; blanks do not count, so "D MARK", "DMARK" and "dmark" are one
// currency.
const Currency& find_currency(std::string_view text) {
  if (const Currency* c = currency_named(text)) return *c;
  throw UsageError{"no currency '" + quoted(text) + "' (" + currency_names() + ")"};
}

// The folder of the daily files, named before anything is read: it must be
// there, and be writable when something is to be written in it.
void check_folder(const Options& o, bool to_write) {
  const std::string shown = o.dir_given ? quoted(o.dir.string(), kNameBytes) : "the current folder";
  std::error_code ec;
  const fs::file_status st = fs::status(o.dir, ec);
  if (!fs::exists(st)) throw ToolError("qvdata: " + shown + ": no such folder");
  if (!fs::is_directory(st)) throw ToolError("qvdata: " + shown + ": not a folder");
  if (to_write && ::access(o.dir.c_str(), W_OK | X_OK) != 0) {
    throw ToolError("qvdata: " + shown + ": cannot write in this folder (" + std::strerror(errno) +
                    ")");
  }
}

bool same_values(const DailyRecord& a, const DailyRecord& b) {
  return daily_values(a) == daily_values(b);
}

std::string count(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Problems grouped by their kind: each kind's first few messages, then the
// number of the others, so that a file whose every row fails one way says
// so once. Kinds come in the order they were first met.
class Problems {
 public:
  static constexpr std::size_t kShown = 3;

  void add(const std::string& kind, std::string message) {
    ++total_;
    auto it = std::find_if(groups_.begin(), groups_.end(),
                           [&](const Group& g) { return g.kind == kind; });
    if (it == groups_.end()) it = groups_.insert(groups_.end(), Group{kind, 0, {}});
    ++it->count;
    if (it->first.size() < kShown) it->first.push_back(std::move(message));
  }
  long total() const { return total_; }
  // The messages, one a line; `file` names where the others are.
  std::vector<std::string> lines(const std::string& file, const char* item_many) const {
    std::vector<std::string> out;
    for (const Group& g : groups_) {
      for (const std::string& m : g.first) out.push_back(m);
      if (g.count > static_cast<long>(g.first.size())) {
        out.push_back(file + ": " + std::to_string(g.count - static_cast<long>(g.first.size())) +
                      " more " + item_many + " like these (" + g.kind + "), " +
                      std::to_string(g.count) + " in all");
      }
    }
    return out;
  }

 private:
  struct Group {
    std::string kind;
    long count;
    std::vector<std::string> first;
  };
  std::vector<Group> groups_;
  long total_ = 0;
};

// Every message leaves through here, with anything that could steer a
// terminal shown, not sent.
void say(std::FILE* to, std::string_view text) {
  const std::string shown = quoted(text, kNoCut);
  std::fwrite(shown.data(), 1, shown.size(), to);
  std::fputc('\n', to);
}

struct DailyFileState {
  bool exists = false;
  long records = 0;
  std::optional<DayNumber> last_day;
};

// The whole daily file checked to its last record, whose day an append
// continues from. For a merge every record must also be a day, each after
// the one before.
DailyFileState read_daily_file(const fs::path& path, const std::string& name, bool in_order) {
  DailyFileState s;
  std::error_code ec;
  if (!fs::exists(path, ec)) return s;
  s.exists = true;
  DailyFileReader reader(path, name);
  DailyRecord rec;
  long line = 0;
  std::optional<DayNumber> previous;
  while (reader.next(rec)) {
    ++s.records;
    line = reader.record_line();
    if (!in_order) continue;
    const std::optional<DayNumber> day = day_of_yymmdd(rec.date);
    if (!day) {
      throw ToolError(where(name, line) + "the date " + format_file(rec.date) +
                      " is not a day YYMMDD; --merge needs every record dated (qvdata check " +
                      name + " lists them)");
    }
    if (previous && *day <= *previous) {
      throw ToolError(where(name, line) + iso_date(*day) + " is not after the day before it, " +
                      iso_date(*previous) + "; --merge needs the days in order (qvdata check " +
                      name + " lists them)");
    }
    previous = day;
  }
  if (s.records > 0) {
    s.last_day = day_of_yymmdd(rec.date);
    if (!s.last_day) {
      throw ToolError(where(name, line) + "the last day " + format_file(rec.date) +
                      " is not a date YYMMDD, so there is no day to import after");
    }
  }
  return s;
}

// A scratch file of the days to write, each with the CSV line it came from
// and its line of the daily file, read back in the order they were written
// or the other way round. An entry is its head, the line's bytes and the
// entry's length, by which a backwards reading steps from its end.
class DayStore {
 public:
  DayStore() : fp_(std::tmpfile()) {
    if (!fp_) fail("no scratch file");
    std::setvbuf(fp_, nullptr, _IOFBF, 64 * 1024);
  }
  ~DayStore() { std::fclose(fp_); }
  DayStore(const DayStore&) = delete;
  DayStore& operator=(const DayStore&) = delete;

  void add(const DailyRecord& r, long line, std::string_view text) {
    const Head h{r, static_cast<std::int32_t>(line), static_cast<std::uint32_t>(text.size())};
    const std::uint32_t length = static_cast<std::uint32_t>(sizeof h + text.size() + sizeof length);
    entry_.resize(length);
    std::memcpy(entry_.data(), &h, sizeof h);
    std::memcpy(entry_.data() + sizeof h, text.data(), text.size());
    std::memcpy(entry_.data() + sizeof h + text.size(), &length, sizeof length);
    if (std::fwrite(entry_.data(), 1, length, fp_) != length) fail("scratch file");
    end_ += length;
    ++count_;
  }
  void start_reading(bool backwards) {
    if (std::fflush(fp_) != 0) fail("scratch file");
    backwards_ = backwards;
    next_ = 0;
    at_ = end_;
    std::rewind(fp_);
  }
  // The record, its CSV line number and its daily line.
  bool next(DailyRecord& r, long& line, std::string& text) {
    if (next_ == count_) return false;
    ++next_;
    if (backwards_) {
      std::uint32_t length = 0;
      if (std::fseek(fp_, at_ - static_cast<long>(sizeof length), SEEK_SET) != 0 ||
          std::fread(&length, sizeof length, 1, fp_) != 1 ||
          std::fseek(fp_, at_ - static_cast<long>(length), SEEK_SET) != 0) {
        fail("scratch file");
      }
      at_ -= length;
    }
    Head h;
    if (std::fread(&h, sizeof h, 1, fp_) != 1) fail("scratch file");
    text.resize(h.size);
    std::uint32_t length = 0;
    if (std::fread(text.data(), 1, h.size, fp_) != h.size ||
        std::fread(&length, sizeof length, 1, fp_) != 1) {
      fail("scratch file");
    }
    r = h.record;
    line = h.line;
    return true;
  }
  bool next(std::string& text) {
    DailyRecord r;
    long line = 0;
    return next(r, line, text);
  }

 private:
  struct Head {
    DailyRecord record;
    std::int32_t line;
    std::uint32_t size;  // of the daily line behind it
  };
  [[noreturn]] static void fail(const char* what) {
    throw ToolError(std::string("qvdata: ") + what + ": " + std::strerror(errno));
  }
  std::FILE* fp_;
  std::string entry_;  // an entry as it is written
  long count_ = 0;
  long next_ = 0;
  long end_ = 0;  // the bytes written
  long at_ = 0;   // a backwards reading's place: the end of the next entry
  bool backwards_ = false;
};

// What the first reading of a CSV file settles: its columns, how its dates
// are read and which way its rows run.
struct CsvShape {
  CsvLayout layout;
  DateRule rule;
  bool newest_first = false;
};

// " (1991-06-13 to 1991-06-17)", " (1991-06-13)" for one day, nothing for
// none.
std::string span_of(long days, DayNumber first, DayNumber last) {
  if (days == 0) return "";
  return " (" + iso_date(first) + (last != first ? " to " + iso_date(last) : "") + ")";
}

// Whether a row holds nothing but separators and blanks.
bool empty_row(std::string_view line) {
  return line.find_first_not_of(" \t,;") == std::string_view::npos;
}

// The date field of a row: found by counting separators where the row has
// no quotes, else through the whole row's fields. False for a row too short
// or with a quote never closed.
bool date_field(std::string_view line, char separator, std::size_t column,
                std::vector<std::string>& fields, std::string_view& text) {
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
  if (!split_fields(line, separator, fields) || fields.size() <= column) return false;
  text = fields[column];
  return true;
}

// The first reading: the header, then every row's date. A day before the
// month anywhere (a first number above 12) makes the file's slashed dates
// DD/MM; a month before the day, MM/DD; both, or neither where some date
// could be read either way, is refused unless --date-format decides. The rows
// run newest first when the last date that can be read is before the first.
CsvShape settle_shape(const fs::path& csv, const std::string& shown,
                      std::optional<DateFormat> given) {
  CsvLines lines(csv, shown);
  std::string_view line;
  if (!lines.next(line)) throw ToolError(where(shown) + "empty, no header row");
  CsvShape shape;
  shape.layout = read_header(line, shown);
  const auto date_column = static_cast<std::size_t>(shape.layout.column[kDate]);
  std::vector<std::string> fields;
  long day_first = 0, month_first = 0, either = 0;
  std::string day_first_text, month_first_text, either_text;
  std::string first_date, last_date;
  while (lines.next(line)) {
    if (empty_row(line)) continue;
    std::string_view text;
    if (!date_field(line, shape.layout.separator, date_column, fields, text)) continue;
    const std::string_view date = text.substr(std::min(text.find_first_not_of(" \t"), text.size()));
    if (!given) {
      const OrderHint hint = order_hint(date);
      const long n = lines.line_number();
      if (hint == OrderHint::DayFirst && day_first == 0) {
        day_first = n;
        day_first_text = date;
      } else if (hint == OrderHint::MonthFirst && month_first == 0) {
        month_first = n;
        month_first_text = date;
      } else if (hint == OrderHint::Either && either == 0) {
        either = n;
        either_text = date;
      }
    }
    // Only dates that can be read count for the order of the rows.
    const bool readable = given ? read_csv_date(date, DateRule{*given}).day.has_value()
                                : read_csv_date(date, DateRule{}).day ||
                                      read_csv_date(date, DateRule{DateFormat::Any, true}).day;
    if (!readable) continue;
    if (first_date.empty()) {
      first_date = date;
    } else {
      last_date = date;
    }
  }
  if (given) {
    shape.rule.format = *given;
  } else if (day_first > 0 && month_first > 0) {
    throw ToolError(where(shown) + "line " + std::to_string(day_first) + " puts the day first ('" +
                    quoted(day_first_text) + "'), line " + std::to_string(month_first) +
                    " the month ('" + quoted(month_first_text) +
                    "'); --date-format DMY or MDY says which");
  } else if (day_first > 0) {
    shape.rule.day_first = true;
  } else if (month_first == 0 && either > 0) {
    throw ToolError(where(shown) + "every date reads as day/month/year and as month/day/year ('" +
                    quoted(either_text) + "' on line " + std::to_string(either) +
                    "); --date-format DMY or MDY says which");
  }
  if (!last_date.empty()) {
    const DateReading first = read_csv_date(first_date, shape.rule);
    const DateReading last = read_csv_date(last_date, shape.rule);
    shape.newest_first = first.day && last.day && *last.day < *first.day;
  }
  return shape;
}

// The rows of a CSV file checked against the order of days it runs in,
// and the days to write kept in a scratch file.
class Rows {
 public:
  Rows(bool newest_first, std::optional<DayNumber> after)
      : sign_(newest_first ? -1 : 1), after_(after) {}

  void bad(const std::string& file, long line, const std::string& kind,
           const std::string& problem) {
    problems_.add(kind, where(file, line) + problem);
  }
  void take(const std::string& file, long line, const RowReading& row) {
    if (previous_line_ > 0 && row.day == previous_) {
      return bad(file, line, "a date repeated", iso_date(row.day) + " repeats" + of_previous());
    }
    if (previous_line_ > 0 && (row.day - previous_) * sign_ < 0) {
      return bad(file, line, "out of date order",
                 iso_date(row.day) +
                     (sign_ > 0 ? " comes before" + of_previous()
                                : " comes after" + of_previous() + " (the rows run newest first)"));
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

  const Problems& problems() const { return problems_; }
  DayStore& store() { return store_; }
  bool newest_first() const { return sign_ < 0; }
  long days() const { return days_; }
  long on_or_before() const { return on_or_before_; }
  std::string span() const { return span_of(days_, first_, last_); }

 private:
  std::string of_previous() const { return " the date of line " + std::to_string(previous_line_); }

  int sign_;
  std::optional<DayNumber> after_;
  Problems problems_;
  DayStore store_;
  DayNumber previous_ = 0;
  long previous_line_ = 0;
  long days_ = 0;
  long on_or_before_ = 0;
  DayNumber first_ = 0;
  DayNumber last_ = 0;
};

// The second reading: every row checked in turn.
void read_rows(const fs::path& csv, const std::string& shown, const CsvShape& shape, Rows& rows) {
  CsvLines lines(csv, shown);
  std::string_view line;
  lines.next(line);  // the header, read before
  std::vector<std::string> fields;
  while (lines.next(line)) {
    const long n = lines.line_number();
    if (empty_row(line)) continue;
    if (line.find('\0') != std::string_view::npos) {
      throw ToolError(where(shown, n) + "not a CSV file (binary data)");
    }
    if (!split_fields(line, shape.layout.separator, fields)) {
      rows.bad(shown, n, "a quote never closed or text behind one",
               "a quote that is never closed, or text behind a closing quote");
      continue;
    }
    const RowReading row = read_row(shape.layout, fields, shape.rule);
    if (!row.record) {
      rows.bad(shown, n, row.reason, row.problem);
      continue;
    }
    rows.take(shown, n, row);
  }
}

// Ctrl-C, a hang-up or SIGTERM wait until the new file is in place or
// thrown away.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, sig);
    ::sigprocmask(SIG_BLOCK, &set, &old_);
  }
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_{};
};

// Where the lines of a new daily file go: to the file being built, or to
// standard output for a dry run.
using LineSink = std::function<void(const std::string&)>;

// The old daily file's lines as they stand, up to an end-of-file mark (code
// 26; nothing but blanks stands behind one, as the reading checked), each
// ended with CR LF as the console writes them.
void copy_old_lines(const fs::path& path, const std::string& name, const LineSink& sink) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ToolError(where(name) + std::strerror(errno));
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t mark = line.find(kEofMark);
    const bool at_mark = mark != std::string::npos;
    if (at_mark) line.resize(mark);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!at_mark || !line.empty()) sink(line);
    if (at_mark) return;
  }
  if (in.bad()) throw ToolError(where(name) + std::strerror(errno));
}

// The days a merge adds: how many, the first and the last.
struct Added {
  long days = 0;
  DayNumber first = 0;
  DayNumber last = 0;
  std::string span() const { return span_of(days, first, last); }
};

// The old daily file's days and the CSV file's in date order, every line to
// `sink` and the added ones also to `added_sink`. A day in both is written
// once when its values agree; otherwise it is a conflict, listed with both
// lines.
Added merge_days(const fs::path& daily_path, const std::string& daily_name, bool exists, Rows& rows,
                 const std::string& csv_shown, Problems& conflicts, const LineSink& sink,
                 const LineSink& added_sink) {
  std::optional<DailyFileReader> old;
  if (exists) old.emplace(daily_path, daily_name);
  DayStore& store = rows.store();
  store.start_reading(rows.newest_first());
  DailyRecord o, n;
  long n_line = 0;
  std::string n_text;  // the new record's daily line
  // An old record's line: its date, then the other values' forms as the
  // reading found them (their own text where that is their file form).
  std::string o_line;
  const auto next_old = [&] {
    o_line.clear();
    if (!old->next(o, o_line)) return false;
    std::string date;
    append_file_form(date, o.date);
    o_line.insert(0, date);
    return true;
  };
  bool have_old = old && next_old();
  bool have_new = store.next(n, n_line, n_text);
  Added added;
  while (have_old || have_new) {
    const DayNumber od = have_old ? *day_of_yymmdd(o.date) : 0;
    const DayNumber nd = have_new ? *day_of_yymmdd(n.date) : 0;
    if (have_old && (!have_new || od < nd)) {
      sink(o_line);
      have_old = next_old();
    } else if (have_new && (!have_old || nd < od)) {
      sink(n_text);
      added_sink(n_text);
      if (added.days++ == 0) added.first = nd;
      added.last = nd;
      have_new = store.next(n, n_line, n_text);
    } else {
      if (!same_values(o, n)) {
        conflicts.add("in both files with other values",
                      where(csv_shown, n_line) + iso_date(nd) + " is in " + daily_name + " (line " +
                          std::to_string(old->record_line()) + ") with other values: " + o_line +
                          " there, " + n_text + " here");
      }
      sink(o_line);
      have_old = next_old();
      have_new = store.next(n, n_line, n_text);
    }
  }
  return added;
}

// The new daily file built beside the old one by `fill`, synced and renamed
// over it; any failure leaves the old file (or none, where there was none).
void write_daily_file(const fs::path& dir, const std::string& daily_name, bool existed,
                      const char* doing, const std::function<void(const LineSink&)>& fill) {
  try {
    SignalsHeld held;
    errno = 0;
    const std::unique_ptr<RecordFile> file = RecordFile::open(dir, daily_name, FileMode::Replace);
    fill([&](const std::string& line) { file->write_line(line); });
    file->commit();
  } catch (const ConsoleError& e) {
    // A failed sync carries no detail of its own; its errno is still there.
    const int err_no = errno;
    const std::string detail = !e.detail().empty() ? e.detail()
                               : err_no != 0       ? std::strerror(err_no)
                                                   : "";
    // A new file whose rename could not be made durable is taken away
    // again: where there was no file, a failure leaves none.
    if (!existed) {
      std::error_code ec;
      fs::remove(dir / daily_name, ec);
    }
    // After the new bytes were in place nothing can say which file stands:
    // the user is told to look before importing again.
    const bool may_be_written = existed && e.failure() == Failure::MayBeWritten;
    throw ToolError(where(daily_name) + "cannot " + doing + " the days" +
                    (detail.empty() ? "" : " (" + detail + ")") +
                    (may_be_written ? ", the new days may be in it: check it before importing again"
                     : existed      ? ", left as it was"
                                    : ", no file made"));
  }
}

int run_import(const Options& o, std::FILE* out, std::FILE* err) {
  if (o.operands.size() != 2) throw UsageError{"import takes CURRENCY and FILE.csv"};
  const ImportMode mode = o.merge     ? ImportMode::Merge
                          : o.replace ? ImportMode::Replace
                                      : ImportMode::Append;
  const Currency& cur = find_currency(o.operands[0]);
  check_folder(o, !o.dry_run);
  const fs::path csv = o.operands[1];
  const std::string shown = quoted(o.operands[1], kNameBytes);
  const fs::path daily_path = resolve_data_file(o.dir, cur.daily_file);
  const std::string daily_name = daily_path.filename().string();

  CsvShape shape = settle_shape(csv, shown, o.date_format);
  for (const auto& [field, option, what] : {std::tuple{kVolume, o.no_volume, "volume"},
                                            std::tuple{kOpenInterest, o.no_oi, "open interest"}}) {
    const char* flag = field == kVolume ? "--no-volume" : "--no-oi";
    if (shape.layout.column[field] < 0 && !option) {
      throw ToolError(where(shown, 1) + "no " + what + " column; " + flag + " stores 0 as every " +
                      "day's " + what);
    }
    if (shape.layout.column[field] < 0) {
      say(err, shown + ": no " + what + " column, 0 stored as every day's " + what);
    }
    if (option) shape.layout.column[field] = -1;
  }

  const DailyFileState daily =
      mode == ImportMode::Replace
          ? DailyFileState{fs::exists(daily_path), 0, std::nullopt}
          : read_daily_file(daily_path, daily_name, mode == ImportMode::Merge);
  Rows rows(shape.newest_first, mode == ImportMode::Append ? daily.last_day : std::nullopt);
  read_rows(csv, shown, shape, rows);
  const long bad = rows.problems().total();
  for (const std::string& line : rows.problems().lines(shown, "rows")) say(err, line);
  if (bad > 0 && !o.skip_bad) {
    say(err, "qvdata: " + count(bad, "bad row", "bad rows") + " in " + shown +
                 ", nothing written to " + daily_name + " (--skip-bad imports the others)");
    return 1;
  }
  const std::string left_out =
      bad > 0 ? ", " + count(bad, "bad row", "bad rows") + " left out" : "";
  const std::string before = rows.on_or_before() > 0
                                 ? ", " + count(rows.on_or_before(), "row", "rows") +
                                       " on or before " + daily_name + "'s last day left out"
                                 : "";
  if (mode == ImportMode::Append && rows.days() == 0 && rows.on_or_before() > 0) {
    const long n = rows.on_or_before();
    say(err, "qvdata: " + count(n, "row is", "rows are") + " on or before " + daily_name +
                 "'s last day, " + iso_date(*daily.last_day) +
                 ": nothing appended; --merge or --replace");
    return 1;
  }
  if (rows.days() == 0 && bad > 0) {
    say(err, "qvdata: no row of " + shown + " could be taken, nothing written to " + daily_name);
    return 1;
  }
  if (mode == ImportMode::Replace && rows.days() == 0) {
    say(err, "qvdata: no days in " + shown + ", " + daily_name + " left as it was");
    return 1;
  }

  // A merge is tried first without writing, so that a day the two files
  // give different values for stops it before anything is written.
  const LineSink nowhere = [](const std::string&) {};
  Added added;
  if (mode == ImportMode::Merge) {
    Problems conflicts;
    added =
        merge_days(daily_path, daily_name, daily.exists, rows, shown, conflicts, nowhere, nowhere);
    if (conflicts.total() > 0) {
      for (const std::string& line : conflicts.lines(shown, "days")) say(err, line);
      say(err, "qvdata: " + count(conflicts.total(), "day is", "days are") + " in " + shown +
                   " and in " + daily_name + " with other values, nothing written");
      return 1;
    }
  }
  const long merged = added.days;
  const long already = rows.days() - merged;
  const std::string what =
      mode == ImportMode::Append
          ? count(rows.days(), "day", "days") + " appended" + rows.span() + before
      : mode == ImportMode::Merge
          ? count(merged, "day", "days") + " merged" + added.span() +
                (already > 0 ? ", " + count(already, "day", "days") + " already there" : "")
          : count(rows.days(), "day", "days") +
                (daily.exists ? " in place of the old ones" : " written") + rows.span();

  // The lines of the new file past those kept as they are.
  const auto new_lines = [&](const LineSink& sink) {
    if (mode == ImportMode::Merge) {
      Problems none;
      merge_days(daily_path, daily_name, daily.exists, rows, shown, none, sink, nowhere);
      return;
    }
    if (mode == ImportMode::Append && daily.exists) copy_old_lines(daily_path, daily_name, sink);
    DayStore& store = rows.store();
    store.start_reading(rows.newest_first());
    std::string line;
    while (store.next(line)) sink(line);
  };
  if (o.dry_run) {
    // The days that would be put in, in date order.
    const LineSink show = [&](const std::string& line) { say(out, line); };
    if (mode == ImportMode::Merge) {
      Problems none;
      merge_days(daily_path, daily_name, daily.exists, rows, shown, none, nowhere, show);
    } else {
      DayStore& store = rows.store();
      store.start_reading(rows.newest_first());
      std::string line;
      while (store.next(line)) show(line);
    }
    std::string would = what;
    for (const char* done : {" appended", " merged", " in place of", " written"}) {
      const std::size_t at = would.find(done);
      if (at != std::string::npos) {
        would.insert(at + 1, "would be ");
        break;
      }
    }
    say(out, daily_name + ": " + would + left_out + "; nothing written");
    return 0;
  }
  const char* doing = mode == ImportMode::Append  ? "append"
                      : mode == ImportMode::Merge ? "merge"
                                                  : "write";
  // Nothing new for the file: it stays as it is, and a missing one is not
  // started empty.
  const bool nothing_new = mode == ImportMode::Merge ? merged == 0 : rows.days() == 0;
  if (!nothing_new) write_daily_file(o.dir, daily_name, daily.exists, doing, new_lines);
  say(out, daily_name + ": " + what + left_out);
  return 0;
}

// The daily file named by the command line, which must be there.
fs::path existing_daily_file(const Options& o, const char* command) {
  if (o.operands.size() != 1) throw UsageError{std::string(command) + " takes CURRENCY"};
  const Currency& cur = find_currency(o.operands[0]);
  check_folder(o, false);
  const fs::path path = resolve_data_file(o.dir, cur.daily_file);
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    throw ToolError(where(path.filename().string()) + "no such daily file in " +
                    quoted(o.dir.string(), kNameBytes));
  }
  return path;
}

// Export checks every record before it writes a line: a file it cannot
// convert whole gives no CSV at all.
int run_export(const Options& o, std::FILE* out, std::FILE* err) {
  const fs::path path = existing_daily_file(o, "export");
  const std::string name = path.filename().string();
  Problems problems;
  {
    DailyFileReader reader(path, name);
    float date = 0;
    while (reader.next_date(date)) {
      if (day_of_yymmdd(date)) continue;
      const long line = reader.record_line();
      if (date == 0) {
        problems.add("a date of 0", where(name, line) +
                                        "the date is 0 (a record saved with every prompt "
                                        "left empty), which no CSV date can stand for");
      } else {
        problems.add("not a day",
                     where(name, line) + "the date " + format_file(date) + " is not a day YYMMDD");
      }
    }
  }
  if (problems.total() > 0) {
    for (const std::string& line : problems.lines(name, "records")) say(err, line);
    say(err, "qvdata: " + count(problems.total(), "record", "records") + " of " + name +
                 " cannot be exported, nothing written");
    return 1;
  }
  // The rows go out in blocks: the ISO day, then the other values' forms.
  constexpr std::size_t kBlock = 64 * 1024;
  const auto write_out = [out](const std::string& text) {
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), out) != text.size())
      throw ToolError(std::string("qvdata: standard output: ") + std::strerror(errno));
  };
  DailyFileReader reader(path, name);
  std::string block;
  block.reserve(kBlock + 256);
  block.append(kExportHeader.data(), kExportHeader.size());
  block.push_back('\n');
  constexpr std::size_t kDateBytes = 10;  // YYYY-MM-DD
  float date = 0;
  while (true) {
    const std::size_t at = block.size();
    block.append(kDateBytes, ' ');  // the day's room, in front of the forms
    if (!reader.next_date(date, &block)) {
      block.resize(at);
      break;
    }
    // Taken, but its date is no day: the file changed since it was checked.
    const std::optional<DayNumber> day = day_of_yymmdd(date);
    if (!day) throw ToolError(where(name) + "changed while it was exported");
    block.replace(at, kDateBytes, iso_date_text(*day).data(), kDateBytes);
    block += '\n';
    if (block.size() >= kBlock) {
      write_out(block);
      block.clear();
    }
  }
  write_out(block);
  if (std::fflush(out) != 0)
    throw ToolError(std::string("qvdata: standard output: ") + std::strerror(errno));
  return 0;
}

// The records of a daily file that look wrong, listed with their lines.
int run_check(const Options& o, std::FILE* out) {
  const fs::path path = existing_daily_file(o, "check");
  const std::string name = path.filename().string();
  long records = 0;
  long findings = 0;
  const auto found = [&](long line, const std::string& what) {
    ++findings;
    say(out, where(name, line) + what);
  };
  try {
    DailyFileReader reader(path, name);
    DailyRecord r;
    std::optional<DayNumber> previous;
    long previous_line = 0;
    while (reader.next(r)) {
      ++records;
      const long line = reader.record_line();
      const std::optional<DayNumber> day = day_of_yymmdd(r.date);
      if (r.date == 0) {
        found(line, "the date is 0");
      } else if (!day) {
        found(line, "the date " + format_file(r.date) + " is no calendar date YYMMDD");
      }
      const std::string range =
          " is outside the day's range, " + format_file(r.low) + " to " + format_file(r.high);
      if (r.high < r.low) {
        found(line, "the high " + format_file(r.high) + " is below the low " + format_file(r.low));
      } else {
        if (r.open < r.low || r.open > r.high)
          found(line, "the open " + format_file(r.open) + range);
        if (r.close < r.low || r.close > r.high) {
          found(line, "the settle " + format_file(r.close) + range);
        }
      }
      if (!day) continue;
      if (previous) {
        const std::string of_previous = " the date of line " + std::to_string(previous_line);
        if (*day == *previous) {
          found(line, iso_date(*day) + " repeats" + of_previous);
        } else if (*day < *previous) {
          found(line, iso_date(*day) + " comes before" + of_previous);
        } else if (const long gap = weekdays_between(*previous, *day); gap > 5) {
          found(line, "a gap of " + std::to_string(gap) + " weekdays after " + iso_date(*previous) +
                          ", line " + std::to_string(previous_line));
        }
      }
      previous = day;
      previous_line = line;
    }
  } catch (const ToolError& e) {
    ++findings;
    say(out, e.what());
  }
  if (findings == 0) {
    say(out, name + ": " + count(records, "record", "records") + ", none looks wrong");
    return 0;
  }
  say(out, name + ": " + count(findings, "thing looks", "things look") + " wrong in " +
               count(records, "record", "records"));
  return 1;
}

}  // namespace

int run_qvdata(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  if (levels_requested(argc, argv)) return run_levels(argc, argv, out, err);
  try {
    const Options o = parse_options(argc, argv);
    if (o.help) {
      std::fputs(kUsage, out);
      return 0;
    }
    if (o.version) {
      std::fprintf(out, "qvdata (QUOVANT) %s\n", quovant_version());
      return 0;
    }
    if (o.command == "import") return run_import(o, out, err);
    if (o.command == "export") return run_export(o, out, err);
    if (o.command == "check") return run_check(o, out);
    if (o.command.empty()) throw UsageError{"needs a command, import, export or check"};
    throw UsageError{"unknown command '" + quoted(o.command) + "'"};
  } catch (const UsageError& e) {
    say(err, "qvdata: " + e.message + " (try 'qvdata --help')");
    return 2;
  } catch (const ToolError& e) {
    say(err, e.what());
    return 1;
  } catch (const ConsoleError& e) {
    say(err, "qvdata: " + e.message());
    return 1;
  }
}

}  // namespace qv::data
