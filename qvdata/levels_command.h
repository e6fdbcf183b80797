// qvdata levels: every level and indicator of one day of a currency's daily
// file, on standard output as text, CSV or JSON.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <optional>

#include "cli/command_line.h"
#include "marketdata/currency.h"

namespace qv::data {

enum class LevelsFormat { Text, Csv, Json };

// What the command line of `qvdata levels` asks for.
struct LevelsOptions {
  const Currency* currency = nullptr;
  std::optional<float> date;  // YYMMDD; none: the last day
  float forward = 0;
  std::size_t days = 20;  // of the moving averages
  LevelsFormat format = LevelsFormat::Text;
};

// Adds `levels` to qvdata's command line, its options read into `o`, the
// daily files in `dir` (empty: the current folder). Its exit status: 0, 1
// for a daily file that cannot be read or has no such day.
void add_levels_command(cli::Command& qvdata, LevelsOptions& o, const std::filesystem::path& dir,
                        std::FILE* out, std::FILE* err);

}  // namespace qv::data
