// qvdata watch: price and level watches kept in the data folder, tried
// against the newest day of each currency's daily file.
#pragma once

#include <cstdio>

namespace qv::data {

// What `qvdata watch check` exits with when one watch or more fired; 0
// when none did, 1 for a failure, 2 for a command line it does not take.
inline constexpr int kWatchesFired = 3;

// qvdata [--dir DIR] watch add CURRENCY above|below|touch PRICE|LEVEL
//                               [--method M] [--period P]
// qvdata [--dir DIR] watch list | remove N | check
int run_watch(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace qv::data
