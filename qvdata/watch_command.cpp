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

#include "chart/currency_name.h"
#include "console/records/number_format.h"
#include "console/records/record_file.h"
#include "marketdata/daily_file.h"
#include "qvdata/levels_report.h"  // shortest
#include "qvdata/period_levels.h"
#include "qvdata/tool_error.h"
#include "qvdata/trading_day.h"
#include "qvdata/watch_file.h"

namespace qv::data {

namespace fs = std::filesystem;

namespace {

struct Usage {
  std::string message;
};

constexpr const char* kWatchUsage =
    "Usage: qvdata [--dir DIR] watch add CURRENCY above|below|touch PRICE\n"
    "       qvdata [--dir DIR] watch add CURRENCY above|below|touch LEVEL\n"
    "                                    [--method M] [--period day|week|month]\n"
    "       qvdata [--dir DIR] watch list | remove N | check\n"
    "A watch is tried against the newest day of its currency's daily file: above\n"
    "and below by the settle, touch by the day's range. A price watch fires once;\n"
    "a level (p, r1-r4, s1-s4 of the method, default sheet, for the period,\n"
    "default day) fires once a period. check exits 0 when nothing fired, 3 when\n"
    "a watch fired, 1 on a failure. See qvdata(1).\n";

struct WatchArgs {
  fs::path dir = ".";
  std::vector<std::string> words;  // after "watch"
  std::optional<PivotMethod> method;
  std::optional<TradingPeriod> period;
  bool help = false;
};

WatchArgs parse(int argc, const char* const* argv) {
  WatchArgs a;
  bool command_seen = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view w = argv[i];
    const auto value = [&]() -> std::string {
      if (i + 1 >= argc) throw Usage{std::string(w) + " needs a value"};
      return argv[++i];
    };
    if (w == "--help" || w == "-h") {
      a.help = true;
    } else if (w == "--dir" || w == "-d") {
      a.dir = value();
    } else if (w.substr(0, 6) == "--dir=") {
      a.dir = std::string(w.substr(6));
    } else if (w == "--method") {
      const std::string m = value();
      a.method = method_named(m);
      if (!a.method) {
        throw Usage{"--method takes sheet, classic, woodie, camarilla, fibonacci or demark, not " +
                    chart::quoted_argument(m)};
      }
    } else if (w == "--period") {
      const std::string p = value();
      a.period = period_named(p);
      if (!a.period)
        throw Usage{"--period takes day, week or month, not " + chart::quoted_argument(p)};
    } else if (w.size() > 1 && w[0] == '-' &&
               !(w.size() > 1 && (std::isdigit(w[1]) || w[1] == '.'))) {
      throw Usage{"unknown option " + chart::quoted_argument(w)};
    } else if (!command_seen) {
      command_seen = true;  // "watch"
    } else {
      a.words.emplace_back(w);
    }
  }
  return a;
}

void say_line(std::FILE* out, const std::string& text) { std::fprintf(out, "%s\n", text.c_str()); }

Watch new_watch(const WatchArgs& a) {
  if (a.words.size() != 4) {
    throw Usage{"watch add takes CURRENCY, above, below or touch, and a PRICE or a LEVEL"};
  }
  Watch w;
  w.currency = currency_named(a.words[1]);
  if (!w.currency) throw Usage{chart::no_such_currency(a.words[1])};
  const std::optional<WatchCondition> c = condition_named(a.words[2]);
  if (!c) {
    throw Usage{"watch add takes above, below or touch, not " + chart::quoted_argument(a.words[2])};
  }
  w.condition = *c;
  const std::string& target = a.words[3];
  if (const std::optional<std::size_t> level = level_named(target)) {
    w.level = *level;
    w.method = a.method.value_or(PivotMethod::Sheet);
    w.period = a.period.value_or(TradingPeriod::Day);
    w.price.reset();
    if (!(levels_of(w.method) >> w.level & 1u)) {
      throw Usage{"the " + std::string(method_name(w.method)) + " method gives no level " +
                  chart::quoted_argument(target)};
    }
  } else {
    w.price = parse_typed_number(target);
    if (!w.price || target.empty()) {
      throw Usage{"watch add takes a price or a level (p, r1-r4, s1-s4), not " +
                  chart::quoted_argument(target)};
    }
    if (a.method || a.period) throw Usage{"--method and --period go with a level, not a price"};
  }
  return w;
}

int add(const WatchArgs& a, std::FILE* out) {
  Watch w = new_watch(a);
  const std::string file = resolve_data_file(a.dir, w.currency->daily_file).filename().string();
  std::error_code ec;
  if (!fs::is_regular_file(a.dir / file, ec)) {
    throw ToolError(file + ": no such daily file in " + chart::quoted_argument(a.dir.string()) +
                    ", nothing to watch");
  }
  const WatchLock lock(a.dir);
  std::vector<Watch> watches = read_watches(a.dir);
  long last = 0;
  for (const Watch& old : watches) last = std::max(last, old.number);
  w.number = last + 1;
  watches.push_back(w);
  write_watches(a.dir, watches);
  say_line(out, "watch " + std::to_string(w.number) + ": " + watch_text(w));
  return 0;
}

std::string fired_text(const Watch& w) {
  if (!w.fired) return "not fired";
  return "fired " + format_file(*w.fired) +
         (w.price ? "" : std::string(", again next ") + period_name(w.period));
}

int list(const WatchArgs& a, std::FILE* out) {
  if (a.words.size() != 1) throw Usage{"watch list takes nothing more"};
  const std::vector<Watch> watches = read_watches(a.dir);
  if (watches.empty()) say_line(out, "no watches");
  for (const Watch& w : watches) {
    say_line(out, std::to_string(w.number) + "  " + watch_text(w) + "  " + fired_text(w));
  }
  return 0;
}

int remove(const WatchArgs& a, std::FILE* out) {
  if (a.words.size() != 2) throw Usage{"watch remove takes the watch's number N"};
  const std::optional<float> n = parse_typed_number(a.words[1]);
  if (!n || *n < 1 || *n != static_cast<float>(static_cast<long>(*n))) {
    throw Usage{"watch remove takes a watch's number, not " + chart::quoted_argument(a.words[1])};
  }
  const WatchLock lock(a.dir);
  std::vector<Watch> watches = read_watches(a.dir);
  const auto it = std::find_if(watches.begin(), watches.end(),
                               [&](const Watch& w) { return w.number == static_cast<long>(*n); });
  if (it == watches.end()) {
    throw ToolError(std::string(kWatchFile) + ": no watch " + a.words[1] + " (qvdata watch list)");
  }
  const std::string text = watch_text(*it);
  watches.erase(it);
  write_watches(a.dir, watches);
  say_line(out, "watch " + a.words[1] + " removed: " + text);
  return 0;
}

// A price typed as the daily file keeps it, in the scaling the days are
// shown in.
float shown_price(float typed) {
  DailyRecord r;
  r.open = typed;
  scale_prices(r);
  return r.open;
}

int check(const WatchArgs& a, std::FILE* out, std::FILE* err) {
  if (a.words.size() != 1) throw Usage{"watch check takes nothing more"};
  const WatchLock lock(a.dir);
  std::vector<Watch> watches = read_watches(a.dir);
  // The newest periods of each currency's file, read once for each period.
  std::map<std::pair<const Currency*, TradingPeriod>, NewestPeriods> read;
  const auto newest = [&](const Currency* c, TradingPeriod kind) -> const NewestPeriods& {
    const auto key = std::make_pair(c, kind);
    auto it = read.find(key);
    if (it == read.end()) {
      const std::string file = resolve_data_file(a.dir, c->daily_file).filename().string();
      it = read.emplace(key, newest_periods(a.dir, file, kind)).first;
    }
    return it->second;
  };
  std::vector<std::string> fired;
  for (Watch& w : watches) {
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
        if (last && period_of(kind, *last).number >= period_of(kind, day.day).number) continue;
      }
      if (!n.before) continue;  // no period before the newest yet: no levels
      const Calculated<MethodLevels> levels = method_levels(w.method, n.before->prices);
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
    w.fired = yymmdd_of(day.day);
    std::string text = "watch " + std::to_string(w.number) + " fired: " + watch_text(w);
    if (!w.price) text += " " + shortest(value);
    fired.push_back(text + ", " + how + " on " + iso_date(day.day));
  }
  if (fired.empty()) return 0;
  write_watches(a.dir, watches);
  for (const std::string& f : fired) say_line(out, f);
  return kWatchesFired;
}

}  // namespace

int run_watch(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  try {
    const WatchArgs a = parse(argc, argv);
    if (a.help) {
      std::fputs(kWatchUsage, out);
      return 0;
    }
    if (a.words.empty()) throw Usage{"watch takes add, list, remove or check"};
    std::error_code ec;
    if (!fs::is_directory(a.dir, ec)) {
      throw ToolError(chart::quoted_argument(a.dir.string()) + ": no such folder");
    }
    const std::string& sub = a.words[0];
    int status = 0;
    if (sub == "add") {
      status = add(a, out);
    } else if (sub == "list") {
      status = list(a, out);
    } else if (sub == "remove") {
      status = remove(a, out);
    } else if (sub == "check") {
      status = check(a, out, err);
    } else {
      throw Usage{"watch takes add, list, remove or check, not " + chart::quoted_argument(sub)};
    }
    if (std::fflush(out) != 0 || std::ferror(out)) {
      std::fprintf(err, "qvdata: standard output: cannot be written\n");
      return 1;
    }
    return status;
  } catch (const Usage& u) {
    std::fprintf(err, "qvdata: %s (try 'qvdata watch --help')\n", u.message.c_str());
    return 2;
  } catch (const ToolError& e) {
    std::fprintf(err, "qvdata: %s\n", e.what());
    return 1;
  }
}

}  // namespace qv::data
