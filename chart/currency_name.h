// A currency named on a command line: its daily file's name (with or
// without ".ASC") or its name, in any letter case, blanks not counting, so
// that "D MARK", "DMARK", "dm" and "DM.ASC" are one currency.
#pragma once

#include <string>
#include <string_view>

#include "console/records/failure.h"
#include "marketdata/currency.h"

namespace qv::chart {

// The line telling which currencies there are, for a name that is none.
std::string no_such_currency(std::string_view text);

// Text from an argument made safe to show in a message, in single quotes:
// the quoting step of every message (qvdata/quote.h).
std::string quoted_argument(std::string_view text);

// What a failure to read the daily file `file` in `dir` says after the
// program's name: "DM.ASC: no such daily file in /data".
std::string read_failure_text(const ConsoleError& e, const std::string& dir);

}  // namespace qv::chart
