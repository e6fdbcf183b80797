// qvdata import: the days of a CSV file into a currency's daily file.
#pragma once

#include <cstdio>

#include "qvdata/options.h"

namespace qv::data {

// Appends, merges or puts in place the days of the CSV file named by the
// command line: exit status 0 when done, 1 when refused (the daily file left
// as it was). What was done on `out`, the problems on `err`.
int run_import(const Options& o, std::FILE* out, std::FILE* err);

}  // namespace qv::data
