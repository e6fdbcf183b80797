// A daily file read record by record with the line each record starts on,
// so that a damaged file is refused with the line to mend. The values are
// taken by the record files, as every program of the system takes them.
#pragma once

#include <filesystem>
#include <string>

#include "console/record_files.h"
#include "marketdata/daily_file.h"  // DailyRecord

namespace qv::data {

class DailyFileReader {
 public:
  // Throws ToolError when the file cannot be opened.
  DailyFileReader(const std::filesystem::path& path, std::string shown_name);

  // The next record into `rec`; false after the last one. Throws ToolError
  // naming the line for a value that is not a number, a last record cut
  // short or values behind the end-of-file mark.
  bool next(DailyRecord& rec);
  long record_line() const { return record_line_; }  // where the record just read starts

 private:
  static constexpr int kNumber = 1;
  std::string name_;
  RecordFiles files_;
  long record_line_ = 0;
};

}  // namespace qv::data
