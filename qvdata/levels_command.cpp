// The levels command: the day's sheet from the end of the daily file (or
// one streaming pass up to the day asked for), holding only the settles of
// the averages, then the report; or the levels by method and period.
#include "qvdata/levels_command.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/currency_argument.h"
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

using cli::Failed;
using cli::UsageError;

// The two saved averages and yesterday's index, where the files are there.
void read_rsi_files(const fs::path& dir, const Currency& cur, LevelsReport& r, std::FILE* err) {
  // Opens one saved file and fills the targets with its numbers in the order listed. A failure
  // part way can leave some targets filled, so the callers use them only when this returns true.
  const auto read = [&](const char* name, std::initializer_list<float*> targets) {
    try {
      const std::unique_ptr<RecordFile> in = RecordFile::open(dir, name, FileMode::Read);
      for (float* t : targets) *t = in->read_number();
      return true;
    } catch (const ConsoleError& e) {
      // A file that is not there is passed over silently; one that cannot be read or is damaged is
      // named on `err`. Either way the figures stay unset and the report goes on.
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
    // The index is worked out from the two averages just read, and stays unset where compute_rsi
    // gives no result for them.
    if (const Calculated<RsiFigures> index = compute_rsi(averages)) r.rsi_index = index->rsi;
  }
  float yesterday = 0;
  if (read(cur.rsi_yesterday_file, {&yesterday})) r.rsi_yesterday = yesterday;
}

// A day of --from or --to: YYMMDD as --date takes it, or YYYY-MM-DD.
int day_argument(std::string_view option, const std::string& value) {
  // One to six digits and nothing else are read as YYMMDD: "250103" is, while "2025-01-03" has
  // dashes and "20250103" has eight digits, so both go to the year-first reading. An empty value
  // goes there too.
  const bool yymmdd = !value.empty() && value.size() <= 6 &&
                      value.find_first_not_of("0123456789") == std::string::npos;
  const DateReading r =
      read_csv_date(value, DateRule{yymmdd ? DateFormat::YYMMDD : DateFormat::YMD});
  if (!r.day) {
    throw UsageError{std::string(option) + " takes a day as YYMMDD or YYYY-MM-DD, not " +
                     cli::quoted_argument(value)};
  }
  return *r.day;
}

// The methods and periods: the levels for the next period, their history,
// or how often they held.
int period_levels(const LevelsOptions& o, const fs::path& dir, std::FILE* out, std::FILE* err) {
  // The combinations of options that make no sense together are refused before any file is opened,
  // rather than one of them being ignored without a word.
  const Currency& cur = *o.currency;
  if (o.date)
    throw UsageError{"--date goes with the day's sheet; the history takes --from and --to"};
  if (o.ma_given) throw UsageError{"--ma goes with the day's sheet"};
  // --stats alone counts as history: with neither --from nor --to it takes in the whole file.
  const bool history = o.from || o.to || o.stats;
  if (o.new_open && history) throw UsageError{"--open goes with the levels for the next period"};
  // `o.method` is optional, and an empty one compares unequal to Woodie, so --open without any
  // --method is refused here as well.
  if (o.new_open && !o.all_methods && o.method != PivotMethod::Woodie) {
    throw UsageError{"--open goes with --method woodie or all"};
  }
  // The same day for both ends is allowed.
  if (o.from && o.to && *o.from > *o.to) throw UsageError{"--from is a day after --to"};
  PeriodSubject s;
  s.currency = &cur;
  s.file = resolve_data_file(dir, cur.daily_file).filename().string();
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
    // scale_prices works on a whole record, so the single price travels in one, and only its open
    // is read back.
    typed.open = *o.new_open;
    scale_prices(typed);
    s.new_open = typed.open;
  }
  // Everything goes through a buffer first: a failure part way writes nothing.
  char* text = nullptr;
  std::size_t size = 0;
  // The stream allocates and grows `text` itself. The pointer and `size` are settled only once the
  // stream is flushed or closed, and the memory is then this function's to free on every way out.
  std::FILE* buffer = open_memstream(&text, &size);
  if (!buffer) throw Failed{std::string("memory: ") + std::strerror(errno)};
  bool ok = true;
  try {
    if (!history) {
      // The next period's levels need only the last complete period, so no range is read here.
      const PeriodDays made_from = last_complete_period(dir, s.file, s.kind);
      ok = print_period_levels(s, made_from, o.forward, o.format, buffer, err);
    } else {
      // An end left out leaves the range open: 0 sorts before every date written as YYYYMMDD, and
      // 99991231 is the last day of the year 9999.
      const int from = o.from.value_or(0);
      const int to = o.to.value_or(99991231);
      if (o.stats) {
        LevelStats stats(s);
        each_period_in(dir, s.file, s.kind, from, to,
                       [&](const PeriodDays& b, const PeriodDays& p) { stats.add(b, p); });
        // A range without a single pair of periods is an error and not an empty table. The counts
        // are printed only after the whole pass.
        if (stats.periods() == 0) {
          throw ToolError(where(s.file) + "holds no complete " + period_name(s.kind) +
                          " with one before it in that range");
        }
        stats.print(o.format, buffer);
      } else {
        HistoryPrinter printer(s, o.format, buffer);
        each_period_in(dir, s.file, s.kind, from, to,
                       [&](const PeriodDays& b, const PeriodDays& p) { printer.add(b, p); });
        // The periods are counted as they are added, so this is known only after the pass;
        // whatever the printer has put in the buffer by then is dropped with it.
        if (printer.periods() == 0) {
          throw ToolError(where(s.file) + "holds no complete " + period_name(s.kind) +
                          " with one before it in that range");
        }
        printer.finish();
      }
    }
  } catch (const ToolError& e) {
    // Closed before the free, since the stream writes to that memory until it is closed. A
    // ToolError becomes the Failed that the rest of this command throws; other exceptions get the
    // same clean-up below and pass on unchanged.
    std::fclose(buffer);
    std::free(text);
    throw Failed{e.what()};
  } catch (...) {
    std::fclose(buffer);
    std::free(text);
    throw;
  }
  // Closing brings `text` and `size` up to date, so it has to come before the write.
  std::fclose(buffer);
  if (ok && size > 0) std::fwrite(text, 1, size, out);
  std::free(text);
  if (!ok) return 1;
  // Output held back by stdio may fail only when flushed, on a full disk for example; without this
  // check such a run would end with status 0.
  if (std::fflush(out) != 0 || std::ferror(out)) {
    throw Failed{std::string("standard output: ") + std::strerror(errno)};
  }
  return 0;
}

// Gathers the day and the settles leading up to it, works out the levels, adds the averages and
// the saved figures, then prints. Nothing goes to `out` before all of it is gathered, so a Failed
// thrown on the way leaves no half report.
int levels(const LevelsOptions& o, const fs::path& dir, std::FILE* out, std::FILE* err) {
  if (o.beyond_sheet()) return period_levels(o, dir, out, err);
  const Currency* cur = o.currency;
  LevelsReport r;
  r.currency = cur;
  r.file = resolve_data_file(dir, cur->daily_file).filename().string();
  r.average_days = o.days;

  std::unique_ptr<RecordFile> in;
  try {
    in = RecordFile::open(dir, r.file, FileMode::Read);
  } catch (const ConsoleError& e) {
    throw Failed{cli::read_failure_text(e, dir.string())};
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
      // The records arrive newest first, so the first one is the day reported. Returning false
      // ends the reading: with 20 days asked for, the 20th settle makes 20 < 20 false and nothing
      // older is read.
      tail = in->read_records_from_end(kDailyFieldCount, [&](std::span<const float> v) {
        DailyRecord d;
        for (std::size_t i = 0; i < kDailyFieldCount; ++i) d.*kDailyFields[i] = v[i];
        if (newest_first.empty()) found = d;
        scale_prices(d);
        newest_first.push_back(d.close);
        return newest_first.size() < o.days;
      });
    }
    // On NotLines whatever was collected from the end is ignored, `days_held` is still 0, and the
    // loop below starts over.
    if (tail != TailOutcome::NotLines) {
      // Turned round so that the window is filled oldest first, as the read loop fills it: settles
      // collected as 3, 2, 1 are pushed as 1, 2, 3.
      for (auto it = newest_first.rbegin(); it != newest_first.rend(); ++it) settles.push(*it);
      have = !newest_first.empty();
      r.days_held = static_cast<long>(newest_first.size());  // all of them when not Stopped
    }
    while (tail == TailOutcome::NotLines && read_numbered_day(*in, day, r.days_held + 1)) {
      ++r.days_held;
      // A copy is scaled for the averages; `found` keeps the prices as the file has them, which is
      // what work_out_levels is given on both paths.
      DailyRecord scaled = day;
      scale_prices(scaled);
      settles.push(scaled.close);
      found = day;
      have = true;
      // Left only after the day's own settle is pushed, so the averages end with the day asked
      // for.
      if (o.date && day.date == *o.date) break;
    }
  } catch (const ConsoleError& e) {
    throw Failed{cli::read_failure_text(e, dir.string())};
  }
  if (!have) throw Failed{r.file + ": holds no days yet"};
  // When the date is never met the loop runs to the end of the file and `found` is the last day,
  // whose date then differs.
  if (o.date && found.date != *o.date) {
    throw Failed{r.file + ": no day " + format_file(*o.date)};
  }
  work_out_levels(r, found, o.forward);
  // With fewer settles than asked for, 12 days against 20 for example, both averages stay unset
  // and the report is still printed, with a line on `err` and status 0.
  if (settles.full()) {
    r.simple_average = simple_average(settles);
    r.linear_average = linear_average(settles);
  }
  read_rsi_files(dir, *cur, r, err);
  if (!r.cash_failure.empty()) std::fprintf(err, "qvdata: %s\n", r.cash_failure.c_str());
  if (!settles.full()) {
    std::fprintf(err, "qvdata: %s holds only %ld %s up to that day, no average of %zu\n",
                 r.file.c_str(), r.days_held, r.days_held == 1 ? "day" : "days", o.days);
  }
  switch (o.format) {
    case LevelsFormat::Text: print_text(r, out); break;
    case LevelsFormat::Csv: print_csv(r, out); break;
    case LevelsFormat::Json: print_json(r, out); break;
  }
  if (std::fflush(out) != 0 || std::ferror(out)) {
    throw Failed{std::string("standard output: ") + std::strerror(errno)};
  }
  return 0;
}

}  // namespace

// The handlers and the action keep references to `o` and `dir`, so both must outlive the parsing
// and the run. `dir` is looked at only when the action runs, and an empty one then means the
// current directory.
void add_levels_command(cli::Command& qvdata, LevelsOptions& o, const fs::path& dir, std::FILE* out,
                        std::FILE* err) {
  qvdata
      .subcommand("levels",
                  "every level of one day (the last by default): the day's values, the pivot "
                  "with R1-R4 and S1-S4 and the daily Fibonacci levels in futures and cash "
                  "terms for the forward (in points, default 0), the simple and linear "
                  "averages of N days (default 20) and the saved R.S.I. figures, as text, CSV "
                  "or JSON. With --method and --period, a pivot method's levels for the period "
                  "after the last complete one; with --from and --to their history, with "
                  "--stats how often each level held.")
      .currency(o.currency)
      .number("--date", o.date, "YYMMDD", "the day (the last of the file by default)")
      .number("--forward", o.forward, "POINTS", "the forward for the cash terms (default 0)")
      .option("--ma", "N", "the days of the simple and linear averages (default 20)",
              [&o](const std::string& text) {
                // `o.days` has a default, so its value cannot show whether --ma was typed;
                // period_levels needs to know that to refuse even --ma 20.
                o.ma_given = true;
                const std::optional<float> v =
                    text.empty() ? std::nullopt : parse_typed_number(text);
                const std::optional<std::size_t> n = v ? whole_days(*v) : std::nullopt;
                if (!n) {
                  throw UsageError{"--ma takes a whole number of days from 1, not " +
                                   cli::quoted_argument(text)};
                }
                o.days = *n;
              })
      .choice(
          "--format", o.format, "text|csv|json",
          {{"text", LevelsFormat::Text}, {"csv", LevelsFormat::Csv}, {"json", LevelsFormat::Json}},
          "text in the sheets' print forms, CSV or JSON (default text)")
      .option("--method", "M",
              "the pivot method: sheet (the default), classic, woodie, camarilla, fibonacci, "
              "demark, or all side by side",
              [&o](const std::string& m) {
                // Each branch clears what the other sets, so "all" and a single method are never
                // both in force.
                if (m == "all") {
                  o.all_methods = true;
                  o.method.reset();
                } else if (const std::optional<PivotMethod> pm = method_named(m)) {
                  o.method = pm;
                  o.all_methods = false;
                } else {
                  throw UsageError{
                      "--method takes sheet, classic, woodie, camarilla, fibonacci, demark or all, "
                      "not " +
                      cli::quoted_argument(m)};
                }
              },
              cli::Offer::Words,
              {"sheet", "classic", "woodie", "camarilla", "fibonacci", "demark", "all"})
      .option(
          "--period", "day|week|month",
          "the levels for the next day (the default), week (Monday to Friday) or month, "
          "from the last complete one",
          [&o](const std::string& p) {
            o.period = period_named(p);
            if (!o.period) {
              throw UsageError{"--period takes day, week or month, not " + cli::quoted_argument(p)};
            }
          },
          cli::Offer::Words, {"day", "week", "month"})
      .number("--open", o.new_open, "PRICE", "the new period's open, in Woodie's pivot")
      .option("--from", "DATE", "the history from this day (YYMMDD or YYYY-MM-DD)",
              [&o](const std::string& d) { o.from = day_argument("--from", d); })
      .option("--to", "DATE", "the history up to this day (YYMMDD or YYYY-MM-DD)",
              [&o](const std::string& d) { o.to = day_argument("--to", d); })
      .flag("--stats", o.stats,
            "for each method and level, how often the periods reached it and settled beyond it")
      .action([&o, &dir, out, err] { return levels(o, dir.empty() ? "." : dir, out, err); });
}

}  // namespace qv::data
