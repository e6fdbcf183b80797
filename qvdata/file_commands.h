// qvdata's import, export and check as commands of its command line, their
// options read into one Options value (levels and watch define theirs
// beside their commands).
#pragma once

#include <cstdio>

#include "cli/command_line.h"
#include "qvdata/options.h"

namespace qv::data {

// Adds import, export and check to qvdata's command line, their options
// read into `o` (the folder option of the tool as well).
void add_file_commands(cli::Command& qvdata, Options& o, std::FILE* out, std::FILE* err);

}  // namespace qv::data
