// The watch commands: each change made under the folder's lock, on the
// watches as the file holds them then, and put in place whole.
#include "qvdata/watch_command.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/currency_argument.h"
#include "console/records/file_lock.h"
#include "console/records/number_format.h"
#include "console/records/record_file.h"
#include "marketdata/daily_file.h"
#include "qvdata/command_support.h"  // hold_for_writing
#include "qvdata/period_levels.h"
#include "qvdata/period_report.h"  // level_figure
#include "qvdata/tool_error.h"
#include "qvdata/trading_day.h"
#include "qvdata/watch_file.h"

namespace qv::data {

namespace fs = std::filesystem;

namespace {

using cli::Failed;
using cli::UsageError;

void say_line(std::FILE* out, const std::string& text) { std::fprintf(out, "%s\n", text.c_str()); }

// Checks the command line's words and turns them into an unnumbered watch before add touches the
// folder, so a refused command leaves nothing behind. The target is tried as a level name first
// and as a price only after that.
Watch new_watch(const WatchOptions& a) {
  Watch w;
  w.currency = a.currency;
  const std::optional<WatchCondition> c = condition_named(a.condition);
  if (!c) {
    throw UsageError{"watch add takes above, below or touch, not " +
                     cli::quoted_argument(a.condition)};
  }
  w.condition = *c;
  const std::string& target = a.target;
  if (const std::optional<std::size_t> level = level_named(target)) {
    // A level watch takes the sheet method and the day period where the options were left out, and
    // it has no price. The rest of the code tells the two kinds of watch apart by whether `price`
    // is set.
    w.level = *level;
    w.method = a.method.value_or(PivotMethod::Sheet);
    w.period = a.period.value_or(TradingPeriod::Day);
    w.price.reset();
    // levels_of gives a set of bits, one for each level at the level's own index; the shift is
    // done before the `&`. A method without the level is refused here, as camarilla is for p, so
    // check never looks up a level its method does not make.
    if (!(levels_of(w.method) >> w.level & 1u)) {
      throw UsageError{"the " + std::string(method_name(w.method)) + " method gives no level " +
                       cli::quoted_argument(target)};
    }
  } else {
    // An empty target skips the parser and falls into the same refusal as a word that is no
    // number.
    w.price = target.empty() ? std::nullopt : parse_typed_number(target);
    if (!w.price) {
      throw UsageError{"watch add takes a price or a level (p, r1-r4, s1-s4), not " +
                       cli::quoted_argument(target)};
    }
    // Written as "not above 0" rather than "0 or below", so that a NaN, which compares false with
    // everything, would be refused as well.
    if (!(*w.price > 0)) {
      // No price of a currency is nought or below: such a watch would fire
      // at once on any day.
      throw UsageError{"watch add takes a price above 0, not " + cli::quoted_argument(target)};
    }
    // Refused even where the option names the default, since a price has no use for either.
    if (a.method || a.period) {
      throw UsageError{"--method and --period go with a level, not a price"};
    }
  }
  return w;
}

// Adds one watch and says its number. The watch is checked first, then the currency's daily file,
// and the lock is taken only when there is something to write.
int add(const WatchOptions& a, const fs::path& dir, std::FILE* out) {
  Watch w = new_watch(a);
  const std::string file = resolve_data_file(dir, w.currency->daily_file).filename().string();
  std::error_code ec;
  // With `ec` given, a path that cannot be looked at counts as no daily file instead of throwing a
  // filesystem error.
  if (!fs::is_regular_file(dir / file, ec)) {
    throw ToolError(cli::no_daily_file_text(file, dir.string()) + ", nothing to watch");
  }
  // The lock comes before the read and is held until the function returns. Were the file read
  // first, another command could add a watch in between, and writing our list would drop it.
  const WriteLock lock = hold_for_writing(dir, kWatchFile);
  std::vector<Watch> watches = read_watches(dir);
  long last = 0;
  for (const Watch& old : watches) last = std::max(last, old.number);
  // One above the highest number in use, not the count: with watches 1 and 3 left the next is 4.
  // Once the highest is removed, its number is given out again.
  w.number = last + 1;
  watches.push_back(w);
  write_watches(dir, watches);
  say_line(out, "watch " + std::to_string(w.number) + ": " + watch_text(w));
  return 0;
}

// The last column of the list. A price watch shows only the day it fired; a level watch adds when
// it may fire again, as in "fired 270112, again next week".
std::string fired_text(const Watch& w) {
  if (!w.fired) return "not fired";
  return "fired " + format_file(*w.fired) +
         (w.price ? "" : std::string(", again next ") + period_name(w.period));
}

// Takes no lock, so the watches can be listed while another command is writing them.
int list(const fs::path& dir, std::FILE* out) {
  const std::vector<Watch> watches = read_watches(dir);
  if (watches.empty()) say_line(out, "no watches");
  for (const Watch& w : watches) {
    say_line(out, std::to_string(w.number) + "  " + watch_text(w) + "  " + fired_text(w));
  }
  return 0;
}

int remove(const WatchOptions& a, const fs::path& dir, std::FILE* out) {
  const std::optional<float> n = a.number.empty() ? std::nullopt : parse_typed_number(a.number);
  // The number is parsed as a float, so a whole one is told by a round trip through long: 1.5
  // becomes 1, differs from what was typed, and is refused.
  if (!n || *n < 1 || *n != static_cast<float>(static_cast<long>(*n))) {
    throw UsageError{"watch remove takes a watch's number, not " + cli::quoted_argument(a.number)};
  }
  const WriteLock lock = hold_for_writing(dir, kWatchFile);
  std::vector<Watch> watches = read_watches(dir);
  const auto it = std::find_if(watches.begin(), watches.end(),
                               [&](const Watch& w) { return w.number == static_cast<long>(*n); });
  if (it == watches.end()) {
    throw ToolError(std::string(kWatchFile) + ": no watch " + a.number + " (qvdata watch list)");
  }
  // The text is made before the erase, which leaves `it` invalid.
  const std::string text = watch_text(*it);
  watches.erase(it);
  write_watches(dir, watches);
  say_line(out, "watch " + a.number + " removed: " + text);
  return 0;
}

// A price typed as the daily file keeps it, in the scaling the days are
// shown in.
float shown_price(float typed) {
  // Borrows a record with only its open filled in, so a typed price goes through the same scaling
  // as the daily file's own: 66.30 typed in points is compared as .663.
  DailyRecord r;
  r.open = typed;
  scale_prices(r);
  return r.open;
}

// Tries each watch on the newest day of its currency's file, marks those that hit, writes the list
// once and only then reports. An exception on the way leaves the file as it was and prints no
// watch as fired.
int check(const fs::path& dir, std::FILE* out, std::FILE* err) {
  const WriteLock lock = hold_for_writing(dir, kWatchFile);
  std::vector<Watch> watches = read_watches(dir);
  // The newest periods of each currency's file, read once for each period.
  std::map<std::pair<const Currency*, TradingPeriod>, NewestPeriods> read;
  // Reads a currency's file on first use and hands out a reference into the map. Later insertions
  // do not move the entries of a std::map, so the reference stays good while the loop goes on.
  const auto newest = [&](const Currency* c, TradingPeriod kind) -> const NewestPeriods& {
    const auto key = std::make_pair(c, kind);
    auto it = read.find(key);
    if (it == read.end()) {
      const std::string file = resolve_data_file(dir, c->daily_file).filename().string();
      it = read.emplace(key, newest_periods(dir, file, kind)).first;
    }
    return it->second;
  };
  std::vector<std::string> fired;
  for (Watch& w : watches) {
    // Skipped before its daily file is asked for, so a price watch that has fired does not cause a
    // read.
    if (w.price && w.fired) continue;  // a price fires once
    const TradingPeriod kind = w.price ? TradingPeriod::Day : w.period;
    const NewestPeriods& n = newest(w.currency, kind);
    if (!n.last) continue;  // no day yet to try the watch on
    const ShownDay& day = n.newest;
    float value = 0;
    if (w.price) {
      value = shown_price(*w.price);
    } else {
      // Once a period: not again in the period it fired last.
      if (w.fired) {
        const std::optional<int> last = day_of_yymmdd(*w.fired);
        // Compares periods, not days: a weekly watch fired on 270105 is passed over on 270106 and
        // tried again on 270111. The `>=` also passes it over if the file's newest day now lies in
        // an earlier period than the one it fired in.
        if (last && period_of(kind, *last).number >= period_of(kind, day.day).number) continue;
      }
      if (!n.before) continue;  // no period before the newest yet: no levels
      // Levels come from the period before the newest, so they stay the same while days are added
      // to the newest one.
      const Calculated<MethodLevels> levels = method_levels(w.method, n.before->prices);
      // One watch without usable levels gets a warning and is left unfired; the others are still
      // tried, and the exit status does not change for it.
      if (!levels) {
        std::fprintf(err, "qvdata: watch %ld: the %s levels are beyond the range of a figure\n",
                     w.number, std::string(method_name(w.method)).c_str());
        continue;
      }
      value = levels->level[w.level];
    }
    const DailyRecord& d = day.shown;
    bool hit = false;
    std::string how;
    // Above and below are strict, so a settle equal to the value does not fire; touch counts both
    // ends of the range. With a settle of .662 and a range of .658 to .665, below .6625 and touch
    // .659 hit, while above .663 does not.
    switch (w.condition) {
      case WatchCondition::Above:
        hit = d.close > value;
        how = "settled " + format_file(d.close);
        break;
      case WatchCondition::Below:
        hit = d.close < value;
        how = "settled " + format_file(d.close);
        break;
      case WatchCondition::Touch:
        hit = d.low <= value && value <= d.high;
        how = "range " + format_file(d.low) + " to " + format_file(d.high);
        break;
    }
    if (!hit) continue;
    // `w` refers into `watches`, so this marks the entry that is written below. The day kept is
    // the daily file's newest, not the day the check is run.
    w.fired = yymmdd_of(day.day);
    std::string text = "watch " + std::to_string(w.number) + " fired: " + watch_text(w);
    if (!w.price) text += " " + level_figure(value);
    fired.push_back(text + ", " + how + " on " + iso_date(day.day));
  }
  if (fired.empty()) return 0;
  // Written before anything is said: if the write throws, no watch is announced that the file does
  // not hold as fired.
  write_watches(dir, watches);
  for (const std::string& f : fired) say_line(out, f);
  return kWatchesFired;
}

}  // namespace

void add_watch_command(cli::Command& tool, WatchOptions& o, WatchFolder where, std::FILE* out,
                       std::FILE* err) {
  // Each command on the folder the tool names, its failures told in one
  // line.
  const auto guarded = [where, out](auto command) {
    // The inner function runs after add_watch_command has returned, so it holds `where`, `out` and
    // `command` by value. The actions and options refer to `o` itself, which must live until the
    // command has run.
    return [where, out, command] {
      const fs::path folder = where();
      std::error_code ec;
      if (!fs::is_directory(folder, ec)) {
        throw Failed{cli::quoted_argument(folder.string()) + ": no such folder"};
      }
      int status = 0;
      try {
        status = command(folder);
      } catch (const ToolError& e) {
        std::string message = e.what();
        if (message.rfind("qvdata: ", 0) == 0) message.erase(0, 8);  // the kit names the tool
        throw Failed{message};
      }
      // Output is buffered, so a full disk or closed pipe may show only at the flush; ferror
      // catches a write that failed earlier.
      if (std::fflush(out) != 0 || std::ferror(out)) {
        throw Failed{"standard output: cannot be written"};
      }
      return status;
    };
  };
  cli::Command& watch = tool.subcommand(
      "watch",
      "price and level watches kept in the data folder (WATCHES.ASC), tried against the newest "
      "day of each currency's daily file: above and below by the settle, touch by the day's "
      "range. A price watch fires once, a level watch once a period.");
  watch
      .subcommand("add",
                  "adds a watch on a PRICE (as the daily file keeps prices) or on a LEVEL of a "
                  "method (p, r1-r4, s1-s4), made afresh each period.")
      .currency(o.currency)
      .operand("above|below|touch", o.condition, cli::Offer::Words)
      .operand("PRICE|LEVEL", o.target)
      .option(
          "--method", "M",
          "the level's method: sheet (the default), classic, woodie, camarilla, fibonacci or "
          "demark",
          [&o](const std::string& m) {
            // An unknown name leaves the option empty and is refused at once, so in new_watch an
            // empty method can only mean that none was given.
            o.method = method_named(m);
            if (!o.method) {
              throw UsageError{
                  "--method takes sheet, classic, woodie, camarilla, fibonacci or demark, not " +
                  cli::quoted_argument(m)};
            }
          },
          cli::Offer::Words, {"sheet", "classic", "woodie", "camarilla", "fibonacci", "demark"})
      .option(
          "--period", "day|week|month", "the level's period (default day)",
          [&o](const std::string& p) {
            o.period = period_named(p);
            if (!o.period) {
              throw UsageError{"--period takes day, week or month, not " + cli::quoted_argument(p)};
            }
          },
          cli::Offer::Words, {"day", "week", "month"})
      .action(guarded([&o, out](const fs::path& folder) { return add(o, folder, out); }));
  watch.subcommand("list", "lists the watches by number, each fired or not and on which day.")
      .action(guarded([out](const fs::path& folder) { return list(folder, out); }));
  watch.subcommand("remove", "removes watch N.")
      .operand("N", o.number)
      .action(guarded([&o, out](const fs::path& folder) { return remove(o, folder, out); }));
  watch
      .subcommand("check",
                  "tries every watch against the newest day and says what fired: exit status "
                  "0 when nothing did, 3 when a watch fired.")
      .action(guarded([out, err](const fs::path& folder) { return check(folder, out, err); }));
}

}  // namespace qv::data
