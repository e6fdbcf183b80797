// The commands of qvdata. An import reads the CSV file to settle its date
// order and the order of its rows, and checks every row on the way, keeping
// the days to write in a scratch store (so memory stays the same for any
// length of file); only where the rows turn out to be read another way than
// the one taken on the way (the day before the month, an order the first two
// dates did not show) is the file read a second time to check them again. Only when nothing stands
// in the way is the daily file written, and then whole: the new file is built beside the old one
// through the console's record files, synced and renamed over it, so that a full disk, a failing
// disk, a kill or a crash leaves the old file or the new one.
#include "qvdata/qvdata_tool.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "cli/command_line.h"
#include "cli/currency_argument.h"
#include "cli/quote.h"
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

namespace qv::data {

namespace fs = std::filesystem;

namespace {

// File names are shown whole; only values from inside a file are cut.
constexpr std::size_t kNameBytes = 4096;
constexpr std::size_t kNoCut = std::numeric_limits<std::size_t>::max();

constexpr const char* kWhat =
    "Puts the days of a CSV file into a currency's daily file, writes a daily file as CSV, "
    "lists the records of a daily file that look wrong, or gives every level of one day.";

constexpr const char* kFooter =
    "Exit status: 0 done, 1 failed (the daily file left as it was) or, for check,\n"
    "records that look wrong, 2 a bad command line. See qvdata(1).\n";

using cli::UsageError;

enum class ImportMode { Append, Merge, Replace };

struct Options {
  const Currency* currency = nullptr;
  std::string csv;  // import's FILE.csv as typed
  fs::path dir;     // empty: the current folder
  bool dir_given = false;
  bool skip_bad = false;
  bool dry_run = false;
  bool merge = false;
  bool replace = false;
  bool no_volume = false;
  bool no_oi = false;
  std::optional<DateFormat> date_format;
};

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

  void add(std::string_view kind, std::string message) {
    add(kind, [&] { return std::move(message); });
  }
  // The message made by `make` only where it is one of those shown: a file
  // of a million rows that fail one way makes three messages, not a million.
  template <typename Make>
  requires std::is_invocable_r_v<std::string, Make>
  void add(std::string_view kind, Make&& make) {
    ++total_;
    auto it = std::find_if(groups_.begin(), groups_.end(),
                           [&](const Group& g) { return g.kind == kind; });
    if (it == groups_.end()) it = groups_.insert(groups_.end(), Group{std::string(kind), 0, {}});
    ++it->count;
    if (it->first.size() < kShown) it->first.push_back(make());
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
  std::optional<DayNumber> first_day;  // for a merge, which reads every day
  std::optional<DayNumber> last_day;
};

// The last record's date by the console's own read to the last record, which
// checks every value of the file as it goes and converts only the last
// record's; none when the file has no record, or when that reading fails or
// the date is no day (the reading record by record then names the line).
std::optional<DayNumber> quick_last_day(const fs::path& path) {
  try {
    RecordFiles files(path.has_parent_path() ? path.parent_path() : fs::path("."));
    files.open(path.filename().string(), FileMode::Read, 1);
    DailyRecord last;
    last.date = std::numeric_limits<float>::quiet_NaN();  // stays so in a file of no record
    const auto fields = daily_fields(last);
    files.read_to_last_record(
        1, {fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]});
    return day_of_yymmdd(last.date);
  } catch (const ConsoleError&) {
    return std::nullopt;
  }
}

// The whole daily file checked to its last record, whose day an append
// continues from. For a merge every record must also be a day, each after
// the one before.
DailyFileState read_daily_file(const fs::path& path, const std::string& name, bool in_order) {
  DailyFileState s;
  std::error_code ec;
  if (!fs::exists(path, ec)) return s;
  s.exists = true;
  if (!in_order) {
    s.last_day = quick_last_day(path);
    if (s.last_day) return s;
  }
  DailyFileReader reader(path, name);
  DailyRecord rec;
  long line = 0;
  long records = 0;
  std::optional<DayNumber> previous;
  while (reader.next(rec)) {
    ++records;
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
    if (!previous) s.first_day = day;
    previous = day;
  }
  if (records > 0) {
    s.last_day = day_of_yymmdd(rec.date);
    if (!s.last_day) {
      throw ToolError(where(name, line) + "the last day " + format_file(rec.date) +
                      " is not a date YYMMDD, so there is no day to import after");
    }
  }
  return s;
}

// A scratch store of the days to write, each with the CSV line it came from
// and its line of the daily file (and, for a merge, which compares values,
// its record), read back in the order they were written or the other way
// round. An entry is its head, the record where kept, the line's bytes and
// the entry's length, by which a backwards reading steps from its end. Entries
// gather in a block of memory; a full block goes to a scratch file, and
// the reading takes the file a block at a time, so memory stays the same
// for any number of days, and a store that never filled a block is read
// from memory.
class DayStore {
 public:
  explicit DayStore(bool with_records) : record_size_(with_records ? sizeof(DailyRecord) : 0) {
    block_.reserve(kBlock);
  }
  ~DayStore() {
    if (fd_ >= 0) ::close(fd_);
  }
  DayStore(const DayStore&) = delete;
  DayStore& operator=(const DayStore&) = delete;

  void add(const DailyRecord& r, long line, std::string_view text) {
    const Head h{static_cast<std::int32_t>(line), static_cast<std::uint32_t>(text.size())};
    const std::uint32_t length =
        static_cast<std::uint32_t>(sizeof h + record_size_ + text.size() + sizeof length);
    if (block_.size() + length > kBlock && !block_.empty()) spill();
    const std::size_t at = block_.size();
    block_.resize(at + length);
    char* p = block_.data() + at;
    std::memcpy(p, &h, sizeof h);
    std::memcpy(p + sizeof h, &r, record_size_);
    std::memcpy(p + sizeof h + record_size_, text.data(), text.size());
    std::memcpy(p + length - sizeof length, &length, sizeof length);
    end_ += length;
    ++count_;
  }
  // Once reading has started, nothing more is added.
  void start_reading(bool backwards) {
    if (fd_ >= 0 && !reading_) spill();
    reading_ = true;
    backwards_ = backwards;
    next_ = 0;
    at_ = backwards ? end_ : 0;
    // Everything in memory is the block itself; else the block becomes the
    // window through which the file is read.
    window_from_ = 0;
    if (fd_ >= 0) block_.clear();  // read anew at the first entry
  }
  // The record (where kept), its CSV line number and its daily line.
  bool next(DailyRecord& r, long& line, std::string& text) {
    if (next_ == count_) return false;
    ++next_;
    if (backwards_) {
      std::uint32_t length = 0;
      std::memcpy(&length, bytes(at_ - sizeof length, sizeof length), sizeof length);
      at_ -= length;
      read_entry(at_, length, r, line, text);
    } else {
      std::uint32_t size = 0;
      std::memcpy(&size, bytes(at_ + offsetof(Head, size), sizeof size), sizeof size);
      const std::uint32_t length =
          static_cast<std::uint32_t>(sizeof(Head) + record_size_ + size + sizeof size);
      read_entry(at_, length, r, line, text);
      at_ += length;
    }
    return true;
  }
  bool next(std::string& text) {
    DailyRecord r;
    long line = 0;
    return next(r, line, text);
  }

 private:
  struct Head {
    std::int32_t line;
    std::uint32_t size;  // of the daily line
  };
  static constexpr std::size_t kBlock = 256 * 1024;

  void read_entry(std::uint64_t from, std::uint32_t length, DailyRecord& r, long& line,
                  std::string& text) {
    const char* p = bytes(from, length);
    Head h;
    std::memcpy(&h, p, sizeof h);
    std::memcpy(&r, p + sizeof h, record_size_);
    text.assign(p + sizeof h + record_size_, h.size);
    line = h.line;
  }
  // The bytes [from, from + n) of the store, read into the window when they
  // are not in it: the window starts there for a forward reading and ends
  // there for a backward one, so that the next entries are in it as well.
  const char* bytes(std::uint64_t from, std::size_t n) {
    if (fd_ < 0) return block_.data() + from;
    if (from < window_from_ || from + n > window_from_ + block_.size()) {
      const std::size_t size = std::max(kBlock, n);
      std::uint64_t start = from;
      if (backwards_) start = from + n > size ? from + n - size : 0;
      block_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, end_ - start)));
      std::size_t got = 0;
      while (got < block_.size()) {
        const ssize_t r =
            ::pread(fd_, block_.data() + got, block_.size() - got, static_cast<off_t>(start + got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) fail("scratch file");
        got += static_cast<std::size_t>(r);
      }
      window_from_ = start;
    }
    return block_.data() + (from - window_from_);
  }
  // The block to the end of the scratch file, opened with the first one.
  void spill() {
    if (fd_ < 0) fd_ = open_scratch();
    std::size_t put = 0;
    while (put < block_.size()) {
      const ssize_t w = ::write(fd_, block_.data() + put, block_.size() - put);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) fail("scratch file");
      put += static_cast<std::size_t>(w);
    }
    block_.clear();
  }
  // A file in memory, as nothing else ever opens it and it goes with the
  // process; where the system has none, a file in the temporary folder.
  static int open_scratch() {
    const int fd = ::memfd_create("qvdata-days", MFD_CLOEXEC);
    if (fd >= 0) return fd;
    std::FILE* fp = std::tmpfile();
    if (!fp) fail("no scratch file");
    const int copy = ::fcntl(::fileno(fp), F_DUPFD_CLOEXEC, 0);
    std::fclose(fp);
    if (copy < 0) fail("no scratch file");
    return copy;
  }
  [[noreturn]] static void fail(const char* what) {
    throw ToolError(std::string("qvdata: ") + what + ": " + std::strerror(errno));
  }
  std::size_t record_size_;        // of the record in each entry, 0 where none is kept
  int fd_ = -1;                    // the scratch file, once a block was full
  std::vector<char> block_;        // entries not yet written; the window when reading
  std::uint64_t window_from_ = 0;  // where in the store the window starts
  long count_ = 0;
  long next_ = 0;
  std::uint64_t end_ = 0;  // the bytes stored
  std::uint64_t at_ = 0;   // the reading's place: the next entry's start, or a backward one's end
  bool backwards_ = false;
  bool reading_ = false;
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
  return std::all_of(line.begin(), line.end(),
                     [](char c) { return c == ' ' || c == '\t' || c == ',' || c == ';'; });
}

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
  void add(std::string_view line, long n) {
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

  // Whether a row so far put the day first.
  bool day_first_met() const { return day_first_ > 0; }
  // Whether the first two dates that can be read, read by `rule`, run
  // newest first; none before two were met.
  std::optional<bool> first_two_newest_first(DateRule rule) const {
    if (second_date_.empty()) return std::nullopt;
    return newest_first(first_date_, second_date_, rule);
  }

  // The shape of the whole file; throws where the day/month order is not
  // settled.
  CsvShape settle(const std::string& shown) const {
    CsvShape shape;
    shape.layout = layout_;
    if (given_) {
      shape.rule.format = *given_;
    } else if (day_first_ > 0 && month_first_ > 0) {
      throw ToolError(where(shown) + "line " + std::to_string(day_first_) +
                      " puts the day first ('" + quoted(day_first_text_) + "'), line " +
                      std::to_string(month_first_) + " the month ('" + quoted(month_first_text_) +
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

 private:
  static bool newest_first(std::string_view first, std::string_view later, DateRule rule) {
    const DateReading a = read_csv_date(first, rule);
    const DateReading b = read_csv_date(later, rule);
    return a.day && b.day && *b.day < *a.day;
  }

  CsvLayout layout_;
  std::optional<DateFormat> given_;
  RowFields fields_;
  long day_first_ = 0, month_first_ = 0, either_ = 0;
  std::string day_first_text_, month_first_text_, either_text_;
  std::string first_date_, second_date_, last_date_;
};

// The rows of a CSV file checked against the order of days it runs in,
// and the days to write kept in a scratch file.
class Rows {
 public:
  Rows(bool newest_first, std::optional<DayNumber> after, bool with_records)
      : sign_(newest_first ? -1 : 1), after_(after), store_(with_records) {}

  void bad(const std::string& file, long line, std::string_view kind, const std::string& problem) {
    problems_.add(kind, [&] { return where(file, line) + problem; });
  }
  void take(const std::string& file, long line, const RowReading& row) {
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

  const Problems& problems() const { return problems_; }
  DayStore& store() { return store_; }
  // The order is needed from the second row taken on.
  void run_newest_first(bool newest_first) { sign_ = newest_first ? -1 : 1; }
  bool any_taken_before() const { return previous_line_ > 0; }
  bool newest_first() const { return sign_ < 0; }
  long days() const { return days_; }
  long on_or_before() const { return on_or_before_; }
  std::string span() const { return span_of(days_, first_, last_); }
  DayNumber first() const { return first_; }
  DayNumber last() const { return last_; }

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

// The second reading: every row checked in turn.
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

// The first reading: the header, then every row's date for the file's
// shape. While the shape is what it is most often (the month before the
// day unless a row puts the day first, the order that of the first two
// dates), the rows are checked into `rows` on the way, as the second
// reading would check them; `rows_hold` says whether that held to the end
// for the shape settled, so that the second reading is needed only where it
// did not. `layout_of_rows` gives the columns the rows are read by.
struct FirstReading {
  CsvShape shape;
  bool rows_hold = false;
};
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
  const ImportMode mode = o.merge     ? ImportMode::Merge
                          : o.replace ? ImportMode::Replace
                                      : ImportMode::Append;
  const Currency& cur = *o.currency;
  check_folder(o, !o.dry_run);
  const fs::path csv = o.csv;
  const std::string shown = quoted(o.csv, kNameBytes);
  const fs::path daily_path = resolve_data_file(o.dir, cur.daily_file);
  const std::string daily_name = daily_path.filename().string();

  CsvLines lines(csv, shown);
  std::string_view header_line;
  if (!lines.next(header_line)) throw ToolError(where(shown) + "empty, no header row");
  const CsvLayout header = read_header(header_line, shown);
  // The columns the rows are read by: those the options leave out are none.
  CsvLayout layout_of_rows = header;
  if (o.no_volume) layout_of_rows.column[kVolume] = -1;
  if (o.no_oi) layout_of_rows.column[kOpenInterest] = -1;

  // The daily file is read before the CSV file's rows, which are checked
  // against its last day on the first reading where they can be; what it
  // says against the daily file comes after what the CSV file's shape and
  // columns say against the import.
  std::exception_ptr daily_refused;
  DailyFileState daily;
  try {
    daily = mode == ImportMode::Replace
                ? DailyFileState{fs::exists(daily_path), std::nullopt, std::nullopt}
                : read_daily_file(daily_path, daily_name, mode == ImportMode::Merge);
  } catch (const ToolError&) {
    daily_refused = std::current_exception();
  }
  const std::optional<DayNumber> after = mode == ImportMode::Append ? daily.last_day : std::nullopt;
  std::optional<Rows> checked;  // the rows as the first reading checked them
  checked.emplace(false, after, mode == ImportMode::Merge);
  FirstReading first = first_reading(lines, header, shown, o.date_format, layout_of_rows, *checked);
  CsvShape& shape = first.shape;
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
  }
  shape.layout = layout_of_rows;
  if (daily_refused) std::rethrow_exception(daily_refused);
  if (!first.rows_hold) {
    checked.emplace(shape.newest_first, after, mode == ImportMode::Merge);
    read_rows(csv, shown, shape, *checked);
  }
  Rows& rows = *checked;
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
  // Days that lie wholly before or after the daily file's can meet none of
  // its days: they are all added, and there is nothing to try.
  const bool apart = !daily.first_day || rows.days() == 0 || rows.last() < *daily.first_day ||
                     rows.first() > *daily.last_day;
  if (mode == ImportMode::Merge && apart) added = Added{rows.days(), rows.first(), rows.last()};
  if (mode == ImportMode::Merge && !apart) {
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
fs::path existing_daily_file(const Options& o) {
  const Currency& cur = *o.currency;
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
  const fs::path path = existing_daily_file(o);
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
  const fs::path path = existing_daily_file(o);
  const std::string name = path.filename().string();
  long records = 0;
  long findings = 0;
  const auto found = [&](long line, const std::string& what) {
    ++findings;
    say(out, where(name, line) + what);
  };
  // A file that cannot be opened has no records to count: its message alone.
  std::optional<DailyFileReader> opened;
  try {
    opened.emplace(path, name);
  } catch (const ToolError& e) {
    say(out, e.what());
    return 1;
  }
  try {
    DailyFileReader& reader = *opened;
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

// One command's work: a failure told in one line, exit status 1.
int guarded(std::FILE* err, const std::function<int()>& command) {
  try {
    return command();
  } catch (const ToolError& e) {
    say(err, e.what());
    return cli::kFailed;
  } catch (const ConsoleError& e) {
    say(err, "qvdata: " + e.message());
    return cli::kFailed;
  }
}

}  // namespace

int run_qvdata(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  Options o;
  cli::Tool tool("qvdata", kWhat);
  tool.folder_option(o.dir);
  tool.footer(kFooter);
  const auto ready = [&o] {
    o.dir_given = !o.dir.empty();
    if (!o.dir_given) o.dir = ".";
  };

  cli::Command& import = tool.top().subcommand(
      "import",
      "appends the rows dated after the daily file's last day. The header row names the "
      "columns in any order: date, open, high, low, settle or close or last, volume, open "
      "interest or oi (and the names of exchange settlement files). Dates YYYY-MM-DD, "
      "YYYYMMDD, DD/MM/YYYY, MM/DD/YYYY (the file settles which) or YYMMDD, of 1970 to 2069; "
      "commas or semicolons; rows oldest or newest first. Rows that cannot be taken are listed "
      "with their line numbers and nothing is written.");
  import.flag("--replace", o.replace, "puts the file's days in place of the daily file's")
      .flag("--merge", o.merge, "puts the file's days in date order among those already there")
      .either("--merge", "--replace")
      .flag("--skip-bad", o.skip_bad, "writes the good rows all the same")
      .flag("-n,--dry-run", o.dry_run, "shows what would be written, and writes nothing")
      .option(
          "--date-format", "FORM", "DMY, MDY, YMD or YYMMDD: the dates' form",
          [&o](const std::string& name) {
            o.date_format = date_format_named(name);
  if (!o.date_format) {
    throw UsageError{"--date-format takes DMY, MDY, YMD or YYMMDD, not " +
                     cli::quoted_argument(name)};
  }
},
          cli::Offer::Words, {"DMY", "MDY", "YMD", "YYMMDD"})
      .flag("--no-volume", o.no_volume, "stores 0 as every day's volume")
      .flag("--no-oi", o.no_oi, "stores 0 as every day's open interest")
      .currency(o.currency)
      .operand("FILE.csv", o.csv, cli::Offer::Files)
      .action([&] {
  return ready(), guarded(err, [&] { return run_import(o, out, err); }); });

tool.top()
    .subcommand("export",
                "writes the daily file on standard output as CSV, with a header and ISO dates.")
    .currency(o.currency)
    .action([&] { return ready(), guarded(err, [&] { return run_export(o, out, err); }); });
tool.top()
    .subcommand("check", "lists the records that look wrong, with their line numbers.")
    .currency(o.currency)
    .action([&] { return ready(), guarded(err, [&] { return run_check(o, out); }); });

LevelsOptions levels;
add_levels_command(tool.top(), levels, o.dir, out, err);
return tool.run(argc, argv, out, err);
}  // namespace qv::data

}  // namespace qv::data
