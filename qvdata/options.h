// What qvdata's import, export and check are given on the command line:
// the currency, the CSV file, the folder and the options, as one value the
// commands take.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "marketdata/currency.h"
#include "qvdata/trading_day.h"  // DateFormat

namespace qv::data {

// A command line qvdata does not take: exit status 2, the message with a
// hint to --help.
using cli::UsageError;

struct Options {
  const Currency* currency = nullptr;
  std::string csv;            // import's FILE.csv as typed
  std::filesystem::path dir;  // empty until the command runs: the current folder
  bool dir_given = false;
  bool skip_bad = false;
  bool dry_run = false;
  bool merge = false;
  bool replace = false;
  bool no_volume = false;
  bool no_oi = false;
  std::optional<DateFormat> date_format;
  char decimal = 0;        // --decimal point or comma: the prices' decimal sign
  int scale_exponent = 0;  // --scale: every price times this power of ten
};

}  // namespace qv::data
