// A merge of a CSV file's days among a daily file's, in date order.
#pragma once

#include <filesystem>
#include <string>

#include "qvdata/command_support.h"  // Problems, span_of
#include "qvdata/import_rows.h"
#include "qvdata/new_daily_file.h"  // LineSink
#include "qvdata/trading_day.h"

namespace qv::data {

// The days a merge adds: how many, the first and the last.
struct Added {
  long days = 0;
  DayNumber first = 0;
  DayNumber last = 0;
  std::string span() const { return span_of(days, first, last); }
};

// The old daily file's days and the CSV file's in date order, every line to
// `sink` and the added ones also to `added_sink`. A day in both is written
// once when its values agree; otherwise it is a conflict, listed with both
// lines.
Added merge_days(const std::filesystem::path& daily_path, const std::string& daily_name,
                 bool exists, Rows& rows, const std::string& csv_shown, Problems& conflicts,
                 const LineSink& sink, const LineSink& added_sink);

}  // namespace qv::data
