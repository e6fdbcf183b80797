// A daily file read record by record with the line each record starts on,
// so that a damaged file is refused with the line to mend. The values are
// taken by the record files, as every program of the system takes them.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "console/records/record_files.h"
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
  // next(), and the file forms of the six values after the date appended to
  // `forms`, each behind a comma: a value's own text where that is its file
  // form (also once a leading or trailing zero or a "+" is taken off), the
  // value formatted otherwise.
  bool next(DailyRecord& rec, std::string& forms);
  long record_line() const { return record_line_; }  // where the record just read starts
  // The next record as its own line of seven values, every one already in
  // file form and separated by single commas (without the line end; valid
  // until the next read), when such a line stands at the reading place;
  // false, with nothing taken, otherwise (next() then reads the record value
  // by value). A line taken so leaves record_line() as it was.
  bool next_line_in_file_form(std::string_view& line);

 private:
  bool read_record(DailyRecord& rec, std::string* forms);

  static constexpr int kNumber = 1;
  std::string name_;
  RecordFiles files_;
  long record_line_ = 0;
};

}  // namespace qv::data
