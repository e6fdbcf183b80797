// The watch file through the record files: read value by value with the
// lines they stand on, replaced whole.
#include "qvdata/watch_file.h"

#include <memory>
#include <set>

#include "cli/quote.h"
#include "console/records/failure.h"
#include "console/records/number_format.h"
#include "console/records/record_file.h"
#include "qvdata/period_levels.h"
#include "qvdata/tool_error.h"

namespace qv::data {

namespace fs = std::filesystem;

namespace {

// The checks in read_watches spell this count out as "7" in their messages, and parse_watch
// indexes up to v[6], so a new value means changing those too.
constexpr std::size_t kWatchValues = 7;
constexpr const char* kNone = "-";  // an empty field, written so that it counts as a value
// Same order as WatchCondition: the enum's value is the index here, in both directions.
constexpr const char* kConditionNames[] = {"above", "below", "touch"};

// Being noreturn, it lets parse_watch dereference an optional right after the check that calls it.
[[noreturn]] void bad_line(long line, const std::string& why) {
  throw ToolError(where(kWatchFile, line) + why +
                  " (mend or remove the line, or the file, to go on)");
}

std::string shown(std::string_view text) { return "'" + quoted(text) + "'"; }

// Takes the values in file order. The target in v[3] can be read only once v[4] and v[5] have told
// whether it is a price or a level.
Watch parse_watch(const std::array<std::string, kWatchValues>& v, long line) {
  Watch w;
  // The number is parsed as a float, which holds whole numbers exactly well past the limit of a
  // million; 2.5 is refused because it differs from its truncated 2.
  const std::optional<float> number = parse_file_number(v[0]);
  if (!number || *number < 1 || *number != static_cast<float>(static_cast<long>(*number)) ||
      *number > 1e6f)
    bad_line(line, "the watch number " + shown(v[0]) + " is not a whole number from 1");
  w.number = static_cast<long>(*number);
  w.currency = currency_named(v[1]);
  if (!w.currency) bad_line(line, "no currency " + shown(v[1]));
  const std::optional<WatchCondition> c = condition_named(v[2]);
  if (!c) bad_line(line, "the condition " + shown(v[2]) + " is not above, below or touch");
  w.condition = *c;
  // One of the two being given is enough to make it a level watch, and that branch then insists on
  // both.
  const bool level = v[4] != kNone || v[5] != kNone;
  if (!level) {
    w.price = parse_file_number(v[3]);
    // The empty text is tested on its own, so it is refused whatever the number parser makes of
    // it.
    if (!w.price || v[3].empty()) bad_line(line, "the price " + shown(v[3]) + " is not a number");
  } else {
    const std::optional<PivotMethod> m = method_named(v[4]);
    if (!m) bad_line(line, "no method " + shown(v[4]));
    const std::optional<TradingPeriod> p = period_named(v[5]);
    if (!p) bad_line(line, "the period " + shown(v[5]) + " is not day, week or month");
    const std::optional<std::size_t> l = level_named(v[3]);
    // levels_of gives a bit mask indexed by level: for index 3, bit 3 is shifted down to bit 0 and
    // tested.
    if (!l || !(levels_of(*m) >> *l & 1u))
      bad_line(line, "the " + v[4] + " method gives no level " + shown(v[3]));
    // The price stays unset here, and that is what marks a level watch for line_of and watch_text.
    w.method = *m;
    w.period = *p;
    w.level = *l;
  }
  if (v[6] != kNone) {
    const std::optional<float> day = parse_file_number(v[6]);
    if (!day || !day_of_yymmdd(*day))
      bad_line(line, "the day fired " + shown(v[6]) + " is not a day");
    w.fired = *day;
  }
  return w;
}

// The reverse of parse_watch, value for value: a weekly level watch not yet fired gives
// "2,JY,touch,r1,classic,week,-". The currency must be set, as it is dereferenced.
std::string line_of(const Watch& w) {
  std::string l = std::to_string(w.number) + "," + currency_code(*w.currency) + "," +
                  condition_name(w.condition) + ",";
  if (w.price) {
    l += format_file(*w.price) + "," + kNone + "," + kNone;
  } else {
    l += std::string(kLevelNames[w.level]) + "," + std::string(method_name(w.method)) + "," +
         period_name(w.period);
  }
  l += "," + (w.fired ? format_file(*w.fired) : std::string(kNone));
  return l;
}

}  // namespace

const char* condition_name(WatchCondition c) { return kConditionNames[static_cast<int>(c)]; }

// The match is exact, case included. The bound 3 is the length of kConditionNames and has to grow
// with it.
std::optional<WatchCondition> condition_named(std::string_view name) {
  for (int i = 0; i < 3; ++i) {
    if (name == kConditionNames[i]) return static_cast<WatchCondition>(i);
  }
  return std::nullopt;
}

std::string currency_code(const Currency& c) {
  // Cuts at the first dot, "DM.ASC" giving "DM"; a name without a dot comes back whole.
  const std::string file = c.daily_file;
  return file.substr(0, file.find('.'));
}

std::string watch_text(const Watch& w) {
  std::string t = std::string(w.currency->name) + " " + condition_name(w.condition) + " ";
  if (w.price) return t + format_file(*w.price);
  return t + std::string(method_name(w.method)) + " " + period_name(w.period) + " " +
         kLevelNames[w.level];
}

// Gives the watches in file order, or throws at the first bad line; a partial list is never
// returned.
std::vector<Watch> read_watches(const fs::path& dir) {
  std::vector<Watch> out;
  std::unique_ptr<RecordFile> in;
  try {
    in = RecordFile::open(dir, kWatchFile, FileMode::Read);
  } catch (const ConsoleError& e) {
    // A folder without the file simply has no watches yet; other failures to open are errors.
    if (e.failure() == Failure::FileNotFound) return out;
    throw ToolError(where(kWatchFile) + "cannot be read" +
                    (e.detail().empty() ? "" : " (" + e.detail() + ")"));
  }
  std::set<long> numbers;
  long last_line = 0;
  try {
    while (!in->at_end()) {
      std::array<std::string, kWatchValues> v;
      long line = 0;
      for (std::size_t i = 0; i < kWatchValues; ++i) {
        // The file ended inside a watch; i values were read before that.
        if (i > 0 && in->at_end()) {
          bad_line(line, "the watch has " + std::to_string(i) + " of its 7 values");
        }
        v[i] = in->read_text();
        if (i == 0) {
          line = in->value_line();
          // A value left over on the line of the watch before.
          if (line == last_line) bad_line(line, "the watch has more than its 7 values");
        }
        if (in->value_line() != line) {
          bad_line(line, "the watch has " + std::to_string(i) + " of its 7 values");
        }
      }
      Watch w = parse_watch(v, line);
      // insert reports false in second when the number was already there.
      if (!numbers.insert(w.number).second) {
        bad_line(line, "a second watch numbered " + std::to_string(w.number));
      }
      out.push_back(std::move(w));
      last_line = line;
    }
  } catch (const ConsoleError& e) {
    const long line = in->value_line();
    throw ToolError(where(kWatchFile, line) + "damaged" +
                    (e.detail().empty() ? "" : " (" + e.detail() + ")"));
  }
  return out;
}

void write_watches(const fs::path& dir, const std::vector<Watch>& watches) {
  try {
    const std::unique_ptr<RecordFile> f = RecordFile::open(dir, kWatchFile, FileMode::Replace);
    for (const Watch& w : watches) f->write_line(line_of(w));
    // Reached only when every line was written; an exception before it leaves the replacement
    // uncommitted.
    f->commit();
  } catch (const ConsoleError& e) {
    throw ToolError(
        where(kWatchFile) + "cannot be written" +
        (e.detail().empty() ? "" : " (" + e.detail() + ")") +
        (e.failure() == Failure::MayBeWritten ? ", it may hold the change" : ", it is as it was"));
  }
}

}  // namespace qv::data
