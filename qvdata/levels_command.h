// qvdata levels: every level and indicator of one day of a currency's daily
// file, on standard output as text, CSV or JSON.
#pragma once

#include <cstdio>

namespace qv::data {

// True when the command line asks for `levels` (its first word that is not
// an option or the folder of --dir).
bool levels_requested(int argc, const char* const* argv);

// qvdata [--dir DIR] levels CURRENCY [--date YYMMDD] [--forward POINTS]
// [--ma N] [--format text|csv|json]: exit status 0, 1 for a daily file that
// cannot be read or has no such day, 2 for a command line it does not take.
int run_levels(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace qv::data
