// qvdata's command line: the options of import, export and check, the one
// parser that reads them and the usage text (levels reads its own).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "qvdata/trading_day.h"  // DateFormat

namespace qv::data {

// The usage text of qvdata --help.
extern const char* const kUsage;

// A command line qvdata does not take: exit status 2, the message with a
// hint to --help.
struct UsageError {
  std::string message;
};

struct Options {
  std::string command;
  std::vector<std::string> operands;
  std::filesystem::path dir = ".";
  bool dir_given = false;
  bool skip_bad = false;
  bool dry_run = false;
  bool merge = false;
  bool replace = false;
  bool no_volume = false;
  bool no_oi = false;
  std::optional<DateFormat> date_format;
  bool help = false;
  bool version = false;
};

// The options and operands of the command line; throws UsageError.
Options parse_options(int argc, const char* const* argv);

}  // namespace qv::data
