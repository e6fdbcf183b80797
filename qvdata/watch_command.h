// qvdata watch: price and level watches kept in the data folder, tried
// against the newest day of each currency's daily file.
#pragma once

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "levels/pivot_methods.h"
#include "marketdata/calendar.h"
#include "marketdata/currency.h"

namespace qv::data {

// What `qvdata watch check` exits with when one watch or more fired; 0
// when none did, 1 for a failure, 2 for a command line it does not take.
inline constexpr int kWatchesFired = 3;

// What the command line of `qvdata watch` asks for.
struct WatchOptions {
  const Currency* currency = nullptr;
  std::string condition;  // above, below or touch
  std::string target;     // a price or a level
  std::optional<PivotMethod> method;
  std::optional<TradingPeriod> period;
  std::string number;  // of the watch to remove
};

// The folder the watches are kept in, asked when a watch command runs.
using WatchFolder = std::function<std::filesystem::path()>;

// Adds `watch` with add, list, remove and check to a tool's command line
// (qvdata's, or quovant's for its data folder), its options read into `o`,
// the watches kept in the folder `folder` gives.
void add_watch_command(cli::Command& tool, WatchOptions& o, WatchFolder folder, std::FILE* out,
                       std::FILE* err);

}  // namespace qv::data
