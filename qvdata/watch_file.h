// The watches a trader keeps on prices and levels, and what has fired: one
// small record file in the data folder, WATCHES.ASC, one watch a line of
// seven comma-separated values:
//
//   number, currency, condition, target, method, period, fired
//
//   number     1, 2, ... as `qvdata watch list` shows it, each once
//   currency   the daily file's name without ".ASC": DM, SF, JY, CD, BP, AD
//   condition  above or below (by the settle) or touch (by the day's range)
//   target     a price as the daily file keeps it (.6600, 65.00), or a level
//              of the method: p, r1 to r4, s1 to s4
//   method     for a level: sheet, classic, woodie, camarilla, fibonacci,
//              demark; empty for a price
//   period     for a level: day, week or month; empty for a price
//   fired      empty, or the day (YYMMDD) it fired last: a price watch fires
//              once, a level watch once a period
//
// The file is replaced whole, atomically, by every command that changes it,
// holding the file's write lock from its reading to the replacement, so that
// two watch commands at once never lose a watch: the second is refused at
// once, told the file is being written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "levels/pivot_methods.h"
#include "marketdata/calendar.h"
#include "marketdata/currency.h"

namespace qv::data {

inline constexpr const char* kWatchFile = "WATCHES.ASC";

enum class WatchCondition { Above, Below, Touch };
const char* condition_name(WatchCondition c);
std::optional<WatchCondition> condition_named(std::string_view name);

struct Watch {
  long number = 0;
  const Currency* currency = nullptr;
  WatchCondition condition = WatchCondition::Above;
  std::optional<float> price;       // as typed; none for a level
  std::size_t level = kPivotIndex;  // for a level
  PivotMethod method = PivotMethod::Sheet;
  TradingPeriod period = TradingPeriod::Day;
  std::optional<float> fired;  // YYMMDD
};

// The daily file's name of a currency without ".ASC": "DM".
std::string currency_code(const Currency& c);
// "D MARK above .66", "YEN touch classic week r1".
std::string watch_text(const Watch& w);

// The watches of the folder, none when it has no watch file. Throws
// ToolError naming the file, the line and the reason for a file damaged or
// written badly by hand.
std::vector<Watch> read_watches(const std::filesystem::path& dir);

// Puts `watches` in place of the folder's watch file, durably and at once:
// every reader finds the old file or the new. Throws ToolError.
void write_watches(const std::filesystem::path& dir, const std::vector<Watch>& watches);

}  // namespace qv::data
