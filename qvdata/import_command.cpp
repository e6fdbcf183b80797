// The import command. An import reads the CSV file to settle its date
// order and the order of its rows, and checks every row on the way, keeping
// the days to write in a scratch store (so memory stays the same for any
// length of file); only where the rows turn out to be read another way than
// the one taken on the way (the day before the month, an order the first two
// dates did not show) is the file read a second time to check them again. Only when nothing stands
// in the way is the daily file written, and then whole: the new file is built beside the old one
// through the console's record files, synced and renamed over it, so that a full disk, a failing
// disk, a kill or a crash leaves the old file or the new one.
#include "qvdata/import_command.h"

#include <exception>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>

#include "cli/quote.h"
#include "console/records/failure.h"
#include "console/records/number_format.h"
#include "console/records/record_file.h"
#include "console/records/record_files.h"
#include "marketdata/currency.h"
#include "marketdata/daily_file.h"
#include "qvdata/command_support.h"
#include "qvdata/csv_lines.h"
#include "qvdata/csv_rows.h"
#include "qvdata/csv_shape.h"
#include "qvdata/daily_reader.h"
#include "qvdata/import_rows.h"
#include "qvdata/merge_days.h"
#include "qvdata/new_daily_file.h"
#include "qvdata/tool_error.h"
#include "qvdata/trading_day.h"

namespace qv::data {

namespace fs = std::filesystem;

namespace {

enum class ImportMode { Append, Merge, Replace };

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

ImportMode mode_of(const Options& o) {
  return o.merge ? ImportMode::Merge : o.replace ? ImportMode::Replace : ImportMode::Append;
}

// One import as it goes: the files the command line names, the daily file
// as it was read, the CSV file's rows as they were checked and the days a
// merge adds. run() takes the steps below in turn.
struct Import {
  Import(const Options& options, const fs::path& daily_file, std::FILE* out_to, std::FILE* err_to)
      : o(options),
        out(out_to),
        err(err_to),
        mode(mode_of(options)),
        csv(options.csv),
        shown(quoted(options.csv, kNameBytes)),
        daily_path(daily_file),
        daily_name(daily_file.filename().string()) {}

  int run() {
    // The daily file is this run's from its reading to the write.
    if (!o.dry_run) lock = hold_for_writing(o.dir, daily_name);
    read_files();
    if (rows_refused() || merge_refused()) return 1;
    const std::string what = what_is_done();
    if (o.dry_run) return show_dry_run(what);
    write(what);
    return 0;
  }

  void read_files();
  bool rows_refused();
  bool merge_refused();
  std::string what_is_done() const;
  std::string left_out() const;
  void new_lines(const LineSink& sink);
  int show_dry_run(const std::string& what);
  void write(const std::string& what);

  const Options& o;
  std::FILE* out;
  std::FILE* err;
  const ImportMode mode;
  const fs::path csv;
  const std::string shown;
  const fs::path daily_path;
  const std::string daily_name;
  DailyFileState daily;
  std::optional<Rows> checked;  // the rows as the last reading checked them
  Added added;                  // by a merge
  const LineSink nowhere = [](const std::string&) {};
  WriteLock lock;
};

// The CSV file's header and rows and the daily file, read and checked.
void Import::read_files() {
  CsvLines lines(csv, shown);
  const CsvLayout header = find_header(lines, shown);
  // The columns the rows are read by: those the options leave out are none.
  // Their decimal sign is the one --decimal gives, else the one the
  // separator makes likely, until the prices settle it.
  CsvLayout layout_of_rows = header;
  if (o.decimal != 0) layout_of_rows.decimal = o.decimal;
  layout_of_rows.scale_exponent = o.scale_exponent;
  if (o.no_volume) layout_of_rows.column[kVolume] = -1;
  if (o.no_oi) layout_of_rows.column[kOpenInterest] = -1;

  // The daily file is read before the CSV file's rows, which are checked
  // against its last day on the first reading where they can be; what it
  // says against the daily file comes after what the CSV file's shape and
  // columns say against the import.
  std::exception_ptr daily_refused;
  try {
    // A name whose links go round in a circle is no file: the write says so.
    std::error_code ec;
    daily = mode == ImportMode::Replace
                ? DailyFileState{fs::exists(daily_path, ec), std::nullopt, std::nullopt}
                : read_daily_file(daily_path, daily_name, mode == ImportMode::Merge);
  } catch (const ToolError&) {
    daily_refused = std::current_exception();
  }
  const std::optional<DayNumber> after = mode == ImportMode::Append ? daily.last_day : std::nullopt;
  checked.emplace(false, after, mode == ImportMode::Merge);
  FirstReading first =
      first_reading(lines, header, shown, o.date_format, o.decimal, layout_of_rows, *checked);
  CsvShape& shape = first.shape;
  for (const auto& [field, option, what] : {std::tuple{kVolume, o.no_volume, "volume"},
                                            std::tuple{kOpenInterest, o.no_oi, "open interest"}}) {
    const char* flag = field == kVolume ? "--no-volume" : "--no-oi";
    if (shape.layout.column[field] < 0 && !option) {
      throw ToolError(where(shown, header.header_line) + "no " + what + " column; " + flag +
                      " stores 0 as every " + "day's " + what);
    }
    if (shape.layout.column[field] < 0) {
      say(err, shown + ": no " + what + " column, 0 stored as every day's " + what);
    }
  }
  const char decimal = shape.layout.decimal;
  shape.layout = layout_of_rows;
  shape.layout.decimal = decimal;
  if (daily_refused) std::rethrow_exception(daily_refused);
  if (!first.rows_hold) {
    checked.emplace(shape.newest_first, after, mode == ImportMode::Merge);
    read_rows(csv, shown, shape, *checked);
  }
}

// The rows' problems said; true where they (or rows that give no day to
// write) stop the import.
bool Import::rows_refused() {
  const Rows& rows = *checked;
  const long bad = rows.problems().total();
  for (const std::string& line : rows.notes().lines(shown, "rows")) say(err, line);
  for (const std::string& line : rows.problems().lines(shown, "rows")) say(err, line);
  if (bad > 0 && !o.skip_bad) {
    say(err, "qvdata: " + count(bad, "bad row", "bad rows") + " in " + shown +
                 ", nothing written to " + daily_name + " (--skip-bad imports the others)");
    return true;
  }
  if (mode == ImportMode::Append && rows.days() == 0 && rows.on_or_before() > 0) {
    const long n = rows.on_or_before();
    say(err, "qvdata: " + count(n, "row is", "rows are") + " on or before " + daily_name +
                 "'s last day, " + iso_date(*daily.last_day) +
                 ": nothing appended; --merge or --replace");
    return true;
  }
  if (rows.days() == 0 && bad > 0) {
    say(err, "qvdata: no row of " + shown + " could be taken, nothing written to " + daily_name);
    return true;
  }
  if (mode == ImportMode::Replace && rows.days() == 0) {
    say(err, "qvdata: no days in " + shown + ", " + daily_name + " left as it was");
    return true;
  }
  return false;
}

// A merge is tried first without writing, so that a day the two files
// give different values for stops it before anything is written; true
// where one does.
bool Import::merge_refused() {
  Rows& rows = *checked;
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
      return true;
    }
  }
  return false;
}

// What the import does (or a dry run would do), for its last line.
std::string Import::what_is_done() const {
  const Rows& rows = *checked;
  const std::string before = rows.on_or_before() > 0
                                 ? ", " + count(rows.on_or_before(), "row", "rows") +
                                       " on or before " + daily_name + "'s last day left out"
                                 : "";
  const long merged = added.days;
  const long already = rows.days() - merged;
  return mode == ImportMode::Append
             ? count(rows.days(), "day", "days") + " appended" + rows.span() + before
         : mode == ImportMode::Merge
             ? count(merged, "day", "days") + " merged" + added.span() +
                   (already > 0 ? ", " + count(already, "day", "days") + " already there" : "")
             : count(rows.days(), "day", "days") +
                   (daily.exists ? " in place of the old ones" : " written") + rows.span();
}

// ", 2 bad rows left out" where --skip-bad left some out.
std::string Import::left_out() const {
  const long bad = checked->problems().total();
  return bad > 0 ? ", " + count(bad, "bad row", "bad rows") + " left out" : "";
}

// The lines of the new file past those kept as they are.
void Import::new_lines(const LineSink& sink) {
  Rows& rows = *checked;
  if (mode == ImportMode::Merge) {
    Problems none;
    merge_days(daily_path, daily_name, daily.exists, rows, shown, none, sink, nowhere);
    return;
  }
  if (mode == ImportMode::Append && daily.exists) copy_old_lines(daily_path, sink);
  DayStore& store = rows.store();
  store.start_reading(rows.newest_first());
  std::string line;
  while (store.next(line)) sink(line);
}

// The days that would be put in, in date order, and what would be done.
int Import::show_dry_run(const std::string& what) {
  Rows& rows = *checked;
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
  say(out, daily_name + ": " + would + left_out() + "; nothing written");
  return 0;
}

// The new daily file written, and what was done said.
void Import::write(const std::string& what) {
  const Rows& rows = *checked;
  const long merged = added.days;
  const char* doing = mode == ImportMode::Append  ? "append"
                      : mode == ImportMode::Merge ? "merge"
                                                  : "write";
  // Nothing new for the file: it stays as it is, and a missing one is not
  // started empty.
  const bool nothing_new = mode == ImportMode::Merge ? merged == 0 : rows.days() == 0;
  // The lines the old file keeps and those it gains end alike, with its
  // own line end.
  const bool keep_line_end = mode != ImportMode::Replace && daily.exists;
  if (!nothing_new) {
    write_daily_file(o.dir, daily_name, daily.exists, keep_line_end, doing,
                     [this](const LineSink& sink) { new_lines(sink); });
  }
  say(out, daily_name + ": " + what + left_out());
}

}  // namespace

int run_import(const Options& o, std::FILE* out, std::FILE* err) {
  const Currency& cur = *o.currency;
  check_folder(o, !o.dry_run);
  Import import(o, resolve_data_file(o.dir, cur.daily_file), out, err);
  return import.run();
}

}  // namespace qv::data
