// The commands of qvdata. An import reads the CSV file once, checking every
// row and keeping the days to add in a scratch file (so memory stays the
// same for any length of file); only when nothing stands in the way are
// those days appended to the daily file through the console's record files,
// in one synced append that is cut back whole if the disk fills.
#include "qvdata/qvdata_tool.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/number_format.h"
#include "console/program_options.h"
#include "console/record_file.h"
#include "marketdata/currency.h"
#include "marketdata/daily_file.h"
#include "qvdata/csv_rows.h"
#include "qvdata/daily_reader.h"
#include "qvdata/levels_command.h"
#include "qvdata/line_reader.h"

namespace qv::data {

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "Usage: qvdata [--dir DIR] import [--skip-bad] [--dry-run] CURRENCY FILE.csv\n"
    "       qvdata [--dir DIR] export CURRENCY\n"
    "       qvdata [--dir DIR] levels CURRENCY [--date YYMMDD] [--forward POINTS]\n"
    "                                 [--ma N] [--format text|csv|json]\n"
    "Appends the days of a CSV file to a currency's daily file, or writes a daily\n"
    "file as CSV.\n"
    "\n"
    "CURRENCY is a daily file (DM.ASC, SF.ASC, JY.ASC, CD.ASC, BP.ASC, AD.ASC) or a\n"
    "currency (DMARK, \"D MARK\", SWISS, YEN, CANADA, STERLING, AUSSIE), in any\n"
    "letter case. The daily files are in the current folder, or in DIR.\n"
    "\n"
    "import    adds the rows dated after the daily file's last day, in date order.\n"
    "          The header row names the columns in any order: date, open, high,\n"
    "          low, close or settle, volume, open interest or oi. Dates YYYY-MM-DD,\n"
    "          YYYYMMDD, MM/DD/YYYY or YYMMDD of 1970 to 2069; commas or\n"
    "          semicolons; a blank volume or open interest is 0; rows oldest or\n"
    "          newest first. Rows that cannot be taken are listed with their line\n"
    "          numbers and nothing is written.\n"
    "  --skip-bad   append the good rows all the same\n"
    "  --dry-run    show what would be written, and write nothing\n"
    "export    writes the daily file on standard output as CSV, with a header\n"
    "          and ISO dates.\n"
    "levels    every level of one day, as text, CSV or JSON (qvdata levels --help).\n"
    "\n"
    "Exit status: 0 done, 1 failed (the daily file left as it was), 2 a bad\n"
    "command line. See qvdata(1).\n";

struct UsageError {
  std::string message;
};

struct Options {
  std::string command;
  std::vector<std::string> operands;
  fs::path dir = ".";
  bool skip_bad = false;
  bool dry_run = false;
  bool help = false;
  bool version = false;
};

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
    } else if (a == "--dir" || a == "-d") {
      if (i + 1 >= argc) throw UsageError{"--dir needs a folder"};
      o.dir = argv[++i];
    } else if (a.substr(0, 6) == "--dir=") {
      o.dir = std::string(a.substr(6));
    } else if (a.size() > 1 && a[0] == '-') {
      throw UsageError{"unknown option '" + std::string(a) + "'"};
    } else if (o.command.empty()) {
      o.command = a;
    } else {
      o.operands.emplace_back(a);
    }
  }
  return o;
}

std::string upper_without_blanks(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == ' ') continue;
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return out;
}

// A daily file's name (with or without ".ASC") or a currency's name,
// case-blind; blanks do not count, so "D MARK", "DMARK" and "dmark" are one
// currency.
const Currency& find_currency(std::string_view text) {
  const std::string key = upper_without_blanks(text);
  for (const Currency& c : currencies()) {
    const std::string file = upper_without_blanks(c.daily_file);
    if (key == file || key == file.substr(0, file.find('.')) ||
        key == upper_without_blanks(c.name)) {
      return c;
    }
  }
  throw UsageError{"no currency '" + std::string(text) +
                   "' (D MARK, SWISS, YEN, CANADA, STERLING, AUSSIE, or DM.ASC ... AD.ASC)"};
}

// The daily file's own line for a day, as the console writes it.
std::string daily_line(const DailyRecord& r) {
  std::string line;
  for (float v : {r.date, r.open, r.high, r.low, r.close, r.volume, r.open_interest}) {
    if (!line.empty()) line += ',';
    line += format_file(v);
  }
  return line;
}

struct DailyFileState {
  bool exists = false;
  long records = 0;
  std::optional<DayNumber> last_day;
};

// The whole daily file checked to its last record, whose day the import
// continues from.
DailyFileState read_daily_file(const fs::path& path, const std::string& name) {
  DailyFileState s;
  std::error_code ec;
  if (!fs::exists(path, ec)) return s;
  s.exists = true;
  DailyFileReader reader(path, name);
  DailyRecord rec;
  long line = 0;
  while (reader.next(rec)) {
    ++s.records;
    line = reader.record_line();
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

// A scratch file of the days to append, as raw records, read back in the
// order they are written or the other way round.
class DayStore {
 public:
  DayStore() : fp_(std::tmpfile()) {
    if (!fp_) fail("no scratch file");
  }
  ~DayStore() { std::fclose(fp_); }
  DayStore(const DayStore&) = delete;
  DayStore& operator=(const DayStore&) = delete;

  void add(const DailyRecord& r) {
    if (std::fwrite(&r, sizeof r, 1, fp_) != 1) fail("scratch file");
    ++count_;
  }
  void start_reading(bool backwards) {
    if (std::fflush(fp_) != 0) fail("scratch file");
    backwards_ = backwards;
    next_ = 0;
    std::rewind(fp_);
  }
  bool next(DailyRecord& r) {
    if (next_ == count_) return false;
    const long index = backwards_ ? count_ - 1 - next_ : next_;
    ++next_;
    if (backwards_ && std::fseek(fp_, index * static_cast<long>(sizeof r), SEEK_SET) != 0) {
      fail("scratch file");
    }
    if (std::fread(&r, sizeof r, 1, fp_) != 1) fail("scratch file");
    return true;
  }

 private:
  [[noreturn]] static void fail(const char* what) {
    throw ToolError(std::string("qvdata: ") + what + ": " + std::strerror(errno));
  }
  std::FILE* fp_;
  long count_ = 0;
  long next_ = 0;
  bool backwards_ = false;
};

struct CsvScan {
  long days = 0;           // to be appended
  long already_there = 0;  // on or before the daily file's last day
  long bad = 0;
  bool newest_first = false;  // the rows run from the latest day back
  DayNumber first = 0;        // the earliest and the latest day to append
  DayNumber last = 0;
};

// The rows of a CSV file taken in one order of days: oldest first (sign +1)
// or newest first (-1), as many price services write them. Its list of bad
// rows waits in a scratch file until the order is chosen.
class OrderedRows {
 public:
  explicit OrderedRows(int sign) : sign_(sign), problems_(std::tmpfile()) {
    if (!problems_)
      throw ToolError(std::string("qvdata: no scratch file: ") + std::strerror(errno));
    scan_.newest_first = sign < 0;
  }
  ~OrderedRows() { std::fclose(problems_); }
  OrderedRows(const OrderedRows&) = delete;
  OrderedRows& operator=(const OrderedRows&) = delete;

  void bad_row(const std::string& file, long line, const std::string& problem) {
    ++scan_.bad;
    std::fprintf(problems_, "%s%s\n", where(file, line).c_str(), problem.c_str());
  }
  void take(const std::string& file, long line, const RowReading& row,
            std::optional<DayNumber> after) {
    if (previous_line_ > 0 && row.day == previous_) {
      return bad_row(file, line, iso_date(row.day) + " repeats" + of_previous());
    }
    if (previous_line_ > 0 && (row.day - previous_) * sign_ < 0) {
      return bad_row(file, line,
                     iso_date(row.day) + (sign_ > 0 ? " comes before" + of_previous()
                                                    : " comes after" + of_previous() +
                                                          " (the rows run newest first)"));
    }
    previous_ = row.day;
    previous_line_ = line;
    if (after && row.day <= *after) {
      ++scan_.already_there;
      return;
    }
    scan_.first = scan_.days == 0 ? row.day : std::min(scan_.first, row.day);
    scan_.last = scan_.days == 0 ? row.day : std::max(scan_.last, row.day);
    ++scan_.days;
    store_.add(*row.record);
  }
  // The bad rows listed, in the order of the file.
  void list_bad_rows(std::FILE* err) {
    std::rewind(problems_);
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, problems_)) > 0;) {
      std::fwrite(buf, 1, n, err);
    }
  }
  const CsvScan& scan() const { return scan_; }
  DayStore& store() { return store_; }

 private:
  std::string of_previous() const { return " the date of line " + std::to_string(previous_line_); }

  int sign_;
  std::FILE* problems_;
  DayStore store_;
  CsvScan scan_;
  DayNumber previous_ = 0;
  long previous_line_ = 0;
};

// Every row of the CSV file checked in turn, in both orders of days at once;
// the order with fewer bad rows is the file's (oldest first when even). Its
// bad rows are listed on `err` with their line numbers and its days after
// `after` are kept for the append.
OrderedRows& scan_csv(const fs::path& csv, const std::string& csv_name,
                      std::optional<DayNumber> after, OrderedRows& oldest_first,
                      OrderedRows& newest_first, std::FILE* err) {
  LineReader lines(csv, csv_name, false);
  std::string_view line;
  if (!lines.next(line)) throw ToolError(where(csv_name) + "empty, no header row");
  const CsvLayout layout = read_header(line, csv_name);
  std::vector<std::string> fields;
  while (lines.next(line)) {
    const long n = lines.line_number();
    if (line.find_first_not_of(" \t,;") == std::string_view::npos) continue;  // an empty row
    if (line.find('\0') != std::string_view::npos) {
      throw ToolError(where(csv_name, n) + "not a CSV file (binary data)");
    }
    if (!split_fields(line, layout.separator, fields)) {
      oldest_first.bad_row(csv_name, n, "a quote that is never closed");
      newest_first.bad_row(csv_name, n, "a quote that is never closed");
      continue;
    }
    const RowReading row = read_row(layout, fields);
    if (!row.record) {
      oldest_first.bad_row(csv_name, n, row.problem);
      newest_first.bad_row(csv_name, n, row.problem);
      continue;
    }
    oldest_first.take(csv_name, n, row, after);
    newest_first.take(csv_name, n, row, after);
  }
  OrderedRows& chosen =
      newest_first.scan().bad < oldest_first.scan().bad ? newest_first : oldest_first;
  chosen.list_bad_rows(err);
  return chosen;
}

// Ctrl-C, a hang-up or SIGTERM wait until the append is whole or cut back.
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

void append_days(const fs::path& dir, const char* daily_file, DayStore& store, bool newest_first) {
  SignalsHeld held;
  Console con(Platform{nullptr, nullptr, nullptr, dir});
  con.open_file(daily_file, FileMode::Append, 1);
  store.start_reading(newest_first);
  DailyRecord r;
  while (store.next(r)) write_daily_record(con, 1, r);
  con.close_file({1});  // synced; a failed write or sync cuts the file back
}

std::string count(long n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

int run_import(const Options& o, std::FILE* out, std::FILE* err) {
  if (o.operands.size() != 2) throw UsageError{"import takes CURRENCY and FILE.csv"};
  const Currency& cur = find_currency(o.operands[0]);
  const std::string& csv_name = o.operands[1];
  const fs::path daily_path = resolve_data_file(o.dir, cur.daily_file);
  const std::string daily_name = daily_path.filename().string();
  const DailyFileState daily = read_daily_file(daily_path, daily_name);

  OrderedRows oldest_first(1);
  OrderedRows newest_first(-1);
  OrderedRows& rows = scan_csv(csv_name, csv_name, daily.last_day, oldest_first, newest_first, err);
  const CsvScan& scan = rows.scan();
  DayStore& store = rows.store();
  const std::string skipped =
      scan.already_there > 0
          ? ", " + count(scan.already_there, "day", "days") + " already in " + daily_name
          : "";
  if (scan.bad > 0 && !o.skip_bad) {
    std::fprintf(err, "qvdata: %s in %s, nothing written to %s (--skip-bad imports the others)\n",
                 count(scan.bad, "bad row", "bad rows").c_str(), csv_name.c_str(),
                 daily_name.c_str());
    return 1;
  }
  const std::string bad_rows =
      scan.bad > 0 ? ", " + count(scan.bad, "bad row", "bad rows") + " left out" : "";
  const std::string span =
      scan.days > 0 ? " (" + iso_date(scan.first) + " to " + iso_date(scan.last) + ")" : "";
  if (o.dry_run) {
    store.start_reading(scan.newest_first);
    DailyRecord r;
    while (store.next(r)) std::fprintf(out, "%s\n", daily_line(r).c_str());
    std::fprintf(out, "%s: %s would be appended%s%s%s; nothing written\n", daily_name.c_str(),
                 count(scan.days, "day", "days").c_str(), span.c_str(), skipped.c_str(),
                 bad_rows.c_str());
    return 0;
  }
  try {
    errno = 0;
    append_days(o.dir, cur.daily_file, store, scan.newest_first);
  } catch (const ConsoleError& e) {
    // A failed sync carries no detail of its own; its errno is still there.
    const int err_no = errno;
    const std::string detail = !e.detail().empty() ? e.detail()
                               : err_no != 0       ? std::strerror(err_no)
                                                   : "";
    throw ToolError(where(daily_name) + "cannot append the days" +
                    (detail.empty() ? "" : " (" + detail + ")") + ", left as it was");
  }
  std::fprintf(out, "%s: %s appended%s%s%s\n", daily_name.c_str(),
               count(scan.days, "day", "days").c_str(), span.c_str(), skipped.c_str(),
               bad_rows.c_str());
  return 0;
}

int run_export(const Options& o, std::FILE* out) {
  if (o.operands.size() != 1) throw UsageError{"export takes CURRENCY"};
  const Currency& cur = find_currency(o.operands[0]);
  const fs::path path = resolve_data_file(o.dir, cur.daily_file);
  const std::string name = path.filename().string();
  std::error_code ec;
  if (!fs::exists(path, ec))
    throw ToolError(where(name) + "no such daily file in " + o.dir.string());
  DailyFileReader reader(path, name);
  std::fprintf(out, "%s\n", std::string(kExportHeader).c_str());
  DailyRecord rec;
  while (reader.next(rec)) {
    const std::optional<DayNumber> day = day_of_yymmdd(rec.date);
    if (!day) {
      throw ToolError(where(name, reader.record_line()) + "the date " + format_file(rec.date) +
                      " is not a day YYMMDD");
    }
    const std::string row = export_row(*day, rec);
    std::fwrite(row.data(), 1, row.size(), out);
    std::fputc('\n', out);
  }
  if (std::fflush(out) != 0)
    throw ToolError(std::string("qvdata: standard output: ") + std::strerror(errno));
  return 0;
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
    if (o.command == "export") return run_export(o, out);
    if (o.command.empty()) throw UsageError{"needs a command, import or export"};
    throw UsageError{"unknown command '" + o.command + "'"};
  } catch (const UsageError& e) {
    std::fprintf(err, "qvdata: %s (try 'qvdata --help')\n", e.message.c_str());
    return 2;
  } catch (const ToolError& e) {
    std::fprintf(err, "%s\n", e.what());
    return 1;
  } catch (const ConsoleError& e) {
    std::fprintf(err, "qvdata: %s\n", e.message().c_str());
    return 1;
  }
}

}  // namespace qv::data
