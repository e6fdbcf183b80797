// qvdata, the command-line companion for the daily files: importing the days
// of a spreadsheet's CSV file and exporting a daily file as CSV.
#pragma once

#include <cstdio>

namespace qv::data {

// The whole program: exit status 0 when done, 1 for a failure (one line on
// `err` naming the file and the line; the daily file left as it was), 2 for
// a command line it does not take.
int run_qvdata(int argc, const char* const* argv, std::FILE* out, std::FILE* err);

}  // namespace qv::data
