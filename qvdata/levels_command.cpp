// The levels command: one streaming pass over the daily file up to the day
// asked for, holding only the settles of the averages, then the report.
#include "qvdata/levels_command.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chart/currency_name.h"
#include "console/records/failure.h"
#include "console/records/number_format.h"
#include "console/records/record_file.h"
#include "indicators/moving_average.h"
#include "indicators/rsi.h"
#include "marketdata/daily_file.h"
#include "qvdata/levels_report.h"
#include "qvdata/period_levels.h"
#include "qvdata/period_report.h"
#include "qvdata/tool_error.h"
#include "qvdata/trading_day.h"

namespace qv::data {

namespace fs = std::filesystem;

namespace {

struct Usage {
  std::string message;
};

struct Failed {
  std::string message;
};

using Format = ReportFormat;

struct LevelsOptions {
  fs::path dir = ".";
  std::string currency;
  std::optional<float> date;
  float forward = 0;
  std::size_t days = 20;
  Format format = Format::Text;
  bool help = false;
  // The methods and periods beside the day's sheet.
  std::optional<PivotMethod> method;  // none: the sheet
  bool all_methods = false;
  std::optional<TradingPeriod> period;  // none: the day
  std::optional<float> new_open;
  std::optional<int> from, to;  // YYYYMMDD
  bool stats = false;
  bool ma_given = false;
  // Whether anything but the day's sheet is asked for.
  bool beyond_sheet() const {
    return all_methods || (method && *method != PivotMethod::Sheet) ||
           (period && *period != TradingPeriod::Day) || new_open || from || to || stats;
  }
};

constexpr const char* kLevelsUsage =
    "Usage: qvdata [--dir DIR] levels CURRENCY [--date YYMMDD] [--forward POINTS]\n"
    "                                 [--ma N] [--format text|csv|json]\n"
    "       qvdata [--dir DIR] levels CURRENCY --method M [--period day|week|month]\n"
    "                                 [--open PRICE] [--forward POINTS] [--format F]\n"
    "       qvdata [--dir DIR] levels CURRENCY [--method M] [--period P]\n"
    "                                 [--from DATE] [--to DATE] [--stats]\n"
    "                                 [--format F]\n"
    "Every level of one day (the last by default): the day's values, the pivot\n"
    "with R1-R4 and S1-S4 and the daily Fibonacci levels in futures and cash terms\n"
    "for the forward (in points, default 0), the simple and linear averages of N\n"
    "days (default 20) and the saved R.S.I. figures.\n"
    "With --method (sheet, classic, woodie, camarilla, fibonacci, demark or all)\n"
    "and --period, the levels for the period after the last complete one; with\n"
    "--from/--to (YYMMDD or YYYY-MM-DD) their history, with --stats how often\n"
    "each level was reached and settled beyond. See qvdata(1).\n";

float number_argument(std::string_view option, const std::string& value) {
  const std::optional<float> v = value.empty() ? std::nullopt : parse_typed_number(value);
  if (!v)
    throw Usage{std::string(option) + " takes a number, not " + chart::quoted_argument(value)};
  return *v;
}

// A day of --from or --to: YYMMDD as --date takes it, or YYYY-MM-DD.
int day_argument(std::string_view option, const std::string& value) {
  const bool yymmdd = !value.empty() && value.size() <= 6 &&
                      value.find_first_not_of("0123456789") == std::string::npos;
  const DateReading r =
      read_csv_date(value, DateRule{yymmdd ? DateFormat::YYMMDD : DateFormat::YMD});
  if (!r.day) {
    throw Usage{std::string(option) + " takes a day as YYMMDD or YYYY-MM-DD, not " +
                chart::quoted_argument(value)};
  }
  return *r.day;
}

LevelsOptions parse(int argc, const char* const* argv) {
  LevelsOptions o;
  bool command_seen = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw Usage{std::string(a) + " needs a value"};
      return argv[++i];
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--dir" || a == "-d") {
      o.dir = value();
    } else if (a.substr(0, 6) == "--dir=") {
      o.dir = std::string(a.substr(6));
    } else if (a == "--date") {
      o.date = number_argument(a, value());
    } else if (a == "--forward") {
      o.forward = number_argument(a, value());
    } else if (a == "--method") {
      const std::string m = value();
      if (m == "all") {
        o.all_methods = true;
        o.method.reset();
      } else if (const std::optional<PivotMethod> pm = method_named(m)) {
        o.method = pm;
        o.all_methods = false;
      } else {
        throw Usage{
            "--method takes sheet, classic, woodie, camarilla, fibonacci, demark or "
            "all, not " +
            chart::quoted_argument(m)};
      }
    } else if (a == "--period") {
      const std::string p = value();
      o.period = period_named(p);
      if (!o.period)
        throw Usage{"--period takes day, week or month, not " + chart::quoted_argument(p)};
    } else if (a == "--open") {
      o.new_open = number_argument(a, value());
    } else if (a == "--from") {
      o.from = day_argument(a, value());
    } else if (a == "--to") {
      o.to = day_argument(a, value());
    } else if (a == "--stats") {
      o.stats = true;
    } else if (a == "--ma") {
      o.ma_given = true;
      const std::string text = value();
      const std::optional<std::size_t> n = whole_days(number_argument(a, text));
      if (!n)
        throw Usage{"--ma takes a whole number of days from 1, not " +
                    chart::quoted_argument(text)};
      o.days = *n;
    } else if (a == "--format") {
      const std::string f = value();
      if (f == "text") {
        o.format = Format::Text;
      } else if (f == "csv") {
        o.format = Format::Csv;
      } else if (f == "json") {
        o.format = Format::Json;
      } else {
        throw Usage{"--format takes text, csv or json, not " + chart::quoted_argument(f)};
      }
    } else if (a.size() > 1 && a[0] == '-') {
      throw Usage{"unknown option " + chart::quoted_argument(a)};
    } else if (!command_seen) {
      command_seen = true;  // "levels"
    } else if (o.currency.empty()) {
      o.currency = a;
      if (o.currency.empty()) throw Usage{"levels takes CURRENCY"};
    } else {
      throw Usage{"levels takes one CURRENCY, not also " + chart::quoted_argument(a)};
    }
  }
  return o;
}

// The two saved averages and yesterday's index, where the files are there.
void read_rsi_files(const fs::path& dir, const Currency& cur, LevelsReport& r, std::FILE* err) {
  const auto read = [&](const char* name, std::initializer_list<float*> targets) {
    try {
      const std::unique_ptr<RecordFile> in = RecordFile::open(dir, name, FileMode::Read);
      for (float* t : targets) *t = in->read_number();
      return true;
    } catch (const ConsoleError& e) {
      if (e.failure() != Failure::FileNotFound) {
        std::fprintf(err, "qvdata: %s: %s, its figures left out\n", name,
                     e.failure() == Failure::CannotRead ? "cannot be read" : "damaged");
      }
      return false;
    }
  };
  RsiAverages averages;
  if (read(cur.rsi_averages_file, {&averages.up, &averages.down})) {
    r.rsi_up = averages.up;
    r.rsi_down = averages.down;
    if (const Calculated<RsiFigures> index = compute_rsi(averages)) r.rsi_index = index->rsi;
  }
  float yesterday = 0;
  if (read(cur.rsi_yesterday_file, {&yesterday})) r.rsi_yesterday = yesterday;
}

int period_levels(const LevelsOptions& o, const Currency& cur, std::FILE* out, std::FILE* err);

int levels(const LevelsOptions& o, std::FILE* out, std::FILE* err) {
  if (o.currency.empty()) throw Usage{"levels takes CURRENCY"};
  const Currency* cur = currency_named(o.currency);
  if (!cur) throw Usage{chart::no_such_currency(o.currency)};
  if (o.beyond_sheet()) return period_levels(o, *cur, out, err);
  LevelsReport r;
  r.currency = cur;
  r.file = resolve_data_file(o.dir, cur->daily_file).filename().string();
  r.average_days = o.days;

  std::unique_ptr<RecordFile> in;
  try {
    in = RecordFile::open(o.dir, r.file, FileMode::Read);
  } catch (const ConsoleError& e) {
    throw Failed{chart::read_failure_text(e, o.dir.string())};
  }
  // The settles of the averages, scaled as the averages screen scales them.
  SettleWindow settles(o.days);
  DailyRecord day, found;
  bool have = false;
  try {
    // The last day and the settles before it come from the end of the file,
    // as far back as the averages reach; the whole file is read from its
    // start for a day asked by date, or where its end is not plain lines of
    // records (the read loop then names a damaged record).
    TailOutcome tail = TailOutcome::NotLines;
    std::vector<float> newest_first;
    if (!o.date) {
      tail = in->read_records_from_end(kDailyFieldCount, [&](std::span<const float> v) {
        DailyRecord d;
        for (std::size_t i = 0; i < kDailyFieldCount; ++i) d.*kDailyFields[i] = v[i];
        if (newest_first.empty()) found = d;
        scale_prices(d);
        newest_first.push_back(d.close);
        return newest_first.size() < o.days;
      });
    }
    if (tail != TailOutcome::NotLines) {
      for (auto it = newest_first.rbegin(); it != newest_first.rend(); ++it) settles.push(*it);
      have = !newest_first.empty();
      r.days_held = static_cast<long>(newest_first.size());  // all of them when not Stopped
    }
    while (tail == TailOutcome::NotLines && read_numbered_day(*in, day, r.days_held + 1)) {
      ++r.days_held;
      DailyRecord scaled = day;
      scale_prices(scaled);
      settles.push(scaled.close);
      found = day;
      have = true;
      if (o.date && day.date == *o.date) break;
    }
  } catch (const ConsoleError& e) {
    throw Failed{chart::read_failure_text(e, o.dir.string())};
  }
  if (!have) throw Failed{r.file + ": holds no days yet"};
  if (o.date && found.date != *o.date) {
    throw Failed{r.file + ": no day " + format_file(*o.date)};
  }
  work_out_levels(r, found, o.forward);
  if (settles.full()) {
    r.simple_average = simple_average(settles);
    r.linear_average = linear_average(settles);
  }
  read_rsi_files(o.dir, *cur, r, err);
  if (!r.cash_failure.empty()) std::fprintf(err, "qvdata: %s\n", r.cash_failure.c_str());
  if (!settles.full()) {
    std::fprintf(err, "qvdata: %s holds only %ld %s up to that day, no average of %zu\n",
                 r.file.c_str(), r.days_held, r.days_held == 1 ? "day" : "days", o.days);
  }
  switch (o.format) {
    case Format::Text: print_text(r, out); break;
    case Format::Csv: print_csv(r, out); break;
    case Format::Json: print_json(r, out); break;
  }
  if (std::fflush(out) != 0 || std::ferror(out)) {
    throw Failed{std::string("standard output: ") + std::strerror(errno)};
  }
  return 0;
}

// The methods and periods: the levels for the next period, their history,
// or how often they held.
int period_levels(const LevelsOptions& o, const Currency& cur, std::FILE* out, std::FILE* err) {
  if (o.date) throw Usage{"--date goes with the day's sheet; the history takes --from and --to"};
  if (o.ma_given) throw Usage{"--ma goes with the day's sheet"};
  const bool history = o.from || o.to || o.stats;
  if (o.new_open && history) throw Usage{"--open goes with the levels for the next period"};
  if (o.new_open && !o.all_methods && o.method != PivotMethod::Woodie) {
    throw Usage{"--open goes with --method woodie or all"};
  }
  if (o.from && o.to && *o.from > *o.to) throw Usage{"--from is a day after --to"};
  PeriodSubject s;
  s.currency = &cur;
  s.file = resolve_data_file(o.dir, cur.daily_file).filename().string();
  s.kind = o.period.value_or(TradingPeriod::Day);
  if (o.all_methods) {
    s.methods.assign(kPivotMethods.begin(), kPivotMethods.end());
  } else {
    s.methods = {o.method.value_or(PivotMethod::Sheet)};
  }
  if (o.new_open) {
    // The open is typed as the daily file keeps prices; the levels are made
    // on the days as the chart shows them.
    DailyRecord typed;
    typed.open = *o.new_open;
    scale_prices(typed);
    s.new_open = typed.open;
  }
  // Everything goes through a buffer first: a failure part way writes nothing.
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* buffer = open_memstream(&text, &size);
  if (!buffer) throw Failed{std::string("memory: ") + std::strerror(errno)};
  bool ok = true;
  try {
    if (!history) {
      const PeriodDays made_from = last_complete_period(o.dir, s.file, s.kind);
      ok = print_period_levels(s, made_from, o.forward, o.format, buffer, err);
    } else {
      const int from = o.from.value_or(0);
      const int to = o.to.value_or(99991231);
      if (o.stats) {
        LevelStats stats(s);
        each_period_in(o.dir, s.file, s.kind, from, to,
                       [&](const PeriodDays& b, const PeriodDays& p) { stats.add(b, p); });
        if (stats.periods() == 0) {
          throw ToolError(where(s.file) + "holds no complete " + period_name(s.kind) +
                          " with one before it in that range");
        }
        stats.print(o.format, buffer);
      } else {
        HistoryPrinter printer(s, o.format, buffer);
        each_period_in(o.dir, s.file, s.kind, from, to,
                       [&](const PeriodDays& b, const PeriodDays& p) { printer.add(b, p); });
        if (printer.periods() == 0) {
          throw ToolError(where(s.file) + "holds no complete " + period_name(s.kind) +
                          " with one before it in that range");
        }
        printer.finish();
      }
    }
  } catch (const ToolError& e) {
    std::fclose(buffer);
    std::free(text);
    throw Failed{e.what()};
  } catch (...) {
    std::fclose(buffer);
    std::free(text);
    throw;
  }
  std::fclose(buffer);
  if (ok && size > 0) std::fwrite(text, 1, size, out);
  std::free(text);
  if (!ok) return 1;
  if (std::fflush(out) != 0 || std::ferror(out)) {
    throw Failed{std::string("standard output: ") + std::strerror(errno)};
  }
  return 0;
}

}  // namespace

std::string_view command_word(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--dir" || a == "-d") {
      ++i;
    } else if (a.empty() || a[0] != '-') {
      return a;
    }
  }
  return {};
}

int run_levels(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  try {
    const LevelsOptions o = parse(argc, argv);
    if (o.help) {
      std::fputs(kLevelsUsage, out);
      return 0;
    }
    return levels(o, out, err);
  } catch (const Usage& u) {
    std::fprintf(err, "qvdata: %s (try 'qvdata --help')\n", u.message.c_str());
    return 2;
  } catch (const Failed& f) {
    std::fprintf(err, "qvdata: %s\n", f.message.c_str());
    return 1;
  }
}

}  // namespace qv::data
