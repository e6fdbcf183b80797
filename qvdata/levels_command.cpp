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

#include "cli/currency_argument.h"
#include "console/records/failure.h"
#include "console/records/number_format.h"
#include "console/records/record_file.h"
#include "indicators/moving_average.h"
#include "indicators/rsi.h"
#include "marketdata/daily_file.h"
#include "qvdata/levels_report.h"

namespace qv::data {

namespace fs = std::filesystem;

namespace {

using cli::Failed;
using cli::UsageError;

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

int levels(const LevelsOptions& o, const fs::path& dir, std::FILE* out, std::FILE* err) {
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
    while (read_numbered_day(*in, day, r.days_held + 1)) {
      ++r.days_held;
      DailyRecord scaled = day;
      scale_prices(scaled);
      settles.push(scaled.close);
      found = day;
      have = true;
      if (o.date && day.date == *o.date) break;
    }
  } catch (const ConsoleError& e) {
    throw Failed{cli::read_failure_text(e, dir.string())};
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

void add_levels_command(cli::Command& qvdata, LevelsOptions& o, const fs::path& dir, std::FILE* out,
                        std::FILE* err) {
  qvdata
      .subcommand("levels",
                  "every level of one day (the last by default): the day's values, the pivot "
                  "with R1-R4 and S1-S4 and the daily Fibonacci levels in futures and cash "
                  "terms for the forward (in points, default 0), the simple and linear "
                  "averages of N days (default 20) and the saved R.S.I. figures, as text, CSV "
                  "or JSON.")
      .currency(o.currency)
      .number("--date", o.date, "YYMMDD", "the day (the last of the file by default)")
      .number("--forward", o.forward, "POINTS", "the forward for the cash terms (default 0)")
      .option("--ma", "N", "the days of the simple and linear averages (default 20)",
              [&o](const std::string& text) {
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
      .action([&o, &dir, out, err] { return levels(o, dir.empty() ? "." : dir, out, err); });
}

}  // namespace qv::data
