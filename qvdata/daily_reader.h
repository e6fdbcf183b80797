// A daily file read record by record with the line each record starts on,
// so that a damaged file is refused with the line to mend. Values are taken
// as every reader of the system takes them: in order across line ends,
// separated by commas, blanks or line ends, nothing read past code 26.
#pragma once

#include <filesystem>
#include <string>

#include "marketdata/daily_file.h"  // DailyRecord
#include "qvdata/line_reader.h"

namespace qv::data {

class DailyFileReader {
 public:
  // Throws ToolError when the file cannot be opened.
  DailyFileReader(const std::filesystem::path& path, std::string shown_name);

  // The next record into `rec`; false after the last one. Throws ToolError
  // naming the line for a value that is not a number or a last record cut
  // short.
  bool next(DailyRecord& rec);
  long record_line() const { return record_line_; }  // where the record just read starts

 private:
  bool next_value(float& v);

  LineReader lines_;
  std::string_view rest_;  // what is left of the line being read
  long record_line_ = 0;
  long value_line_ = 0;
};

}  // namespace qv::data
