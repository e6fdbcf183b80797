// qvdata check: the records of a daily file that look wrong.
#pragma once

#include <cstdio>

#include "qvdata/options.h"

namespace qv::data {

// The records of a daily file that look wrong, listed with their lines on
// `out`: exit status 0 for none, 1 for any.
int run_check(const Options& o, std::FILE* out);

}  // namespace qv::data
