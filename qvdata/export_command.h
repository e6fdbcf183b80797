// qvdata export: a daily file on standard output as CSV.
#pragma once

#include <cstdio>

#include "qvdata/options.h"

namespace qv::data {

// Every record checked before a line is written: a file that cannot be
// converted whole gives no CSV at all (exit status 1, the records on `err`).
int run_export(const Options& o, std::FILE* out, std::FILE* err);

}  // namespace qv::data
