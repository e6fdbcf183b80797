// The CURRENCY of a command line: a daily file's name (with or without
// ".ASC") or a currency's name, in any letter case, blanks not counting, so
// that "D MARK", "DMARK", "dm" and "DM.ASC" are one currency; and the
// messages of the tools that name an argument or a daily file that cannot be
// read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/records/failure.h"
#include "marketdata/currency.h"

namespace qv::cli {

// The line telling which currencies there are, for a name that is none:
// "no currency 'euro' (D MARK, SWISS, ..., or DM.ASC ... AD.ASC)".
std::string no_such_currency(std::string_view text);

// The paragraph of --help on the CURRENCY operand, from the currency table.
std::string currency_paragraph();

// The words bash completion offers for a CURRENCY: each daily file's name
// and each currency's name in lower case without blanks ("DM.ASC", "dmark").
std::vector<std::string> currency_words();

// Text from an argument made safe to show in a message, in single quotes:
// the quoting step of every message (cli/quote.h).
std::string quoted_argument(std::string_view text);

// That the daily file `file` is not in the folder `dir`, as every tool says
// it: "DM.ASC: no such daily file in '/data'".
std::string no_daily_file_text(const std::string& file, const std::string& dir);

// What a failure to read the daily file `file` in `dir` says after the
// program's name: "DM.ASC: no such daily file in '/data'".
std::string read_failure_text(const ConsoleError& e, const std::string& dir);

}  // namespace qv::cli
