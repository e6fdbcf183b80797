// qvdata levels: every level and indicator of one day of a currency's daily
// file, on standard output as text, CSV or JSON.
#pragma once

#include <cstdio>
#include <string_view>

namespace qv::data {

// The command a command line names: its first word that is not an option
// or the folder of --dir ("" for none).
std::string_view command_word(int argc, const char* const* argv);
// True when the command line asks for `levels`.
inline bool levels_requested(int argc, const char* const* argv) {
  return command_word(argc, argv) == "levels";
}

// qvdata [--dir DIR] levels CURRENCY [--date YYMMDD] [--forward POINTS]
// [--ma N] [--format text|csv|json]: exit status 0, 1 for a daily file that
// cannot be read or has no such day, 2 for a command line it does not take.
int run_levels(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace qv::data
