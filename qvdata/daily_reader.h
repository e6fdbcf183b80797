// A daily file read record by record with the line each record starts on,
// so that a damaged file is refused with the line to mend. The values are
// taken by the record files, as every program of the system takes them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "console/records/failure.h"  // ConsoleError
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
  // next(rec) or next(rec, forms) for a reader that wants only the date's
  // value (and the forms): the same date, forms, record_line() and failures,
  // with the other values checked but converted only where their text alone
  // does not show them numbers.
  bool next_date(float& date, std::string* forms = nullptr);
  long record_line() const { return record_line_; }  // where the record just read starts

  // What made the last next() fail: a value that is no number (the reading
  // can go on past its record), the last record cut short, values behind
  // the end-of-file mark, or a file that cannot be read on.
  enum class Damage { NotANumber, CutShort, BehindMark, Unreadable };
  Damage damage() const { return damage_; }
  // After a value that is no number: reads on past the rest of its record to
  // the first value on a later line, which starts the next record for the
  // following next(). False when no value stands after it. Throws ToolError
  // as next() does for values behind the mark or a file that cannot be read.
  bool skip_damaged_record();

 private:
  // One record: the date into `date`, the other values into `rec` where
  // given, their forms onto `forms` where given.
  bool read(float& date, DailyRecord* rec, std::string* forms);
  [[noreturn]] void not_a_number(long line, std::string_view text, bool quoted);
  // The ToolError for a failure of the record files, `taken` values into a
  // record.
  [[noreturn]] void refuse(const ConsoleError& e, std::size_t taken);

  // The first value of a record, read while skipping a damaged one.
  struct FirstValue {
    std::string text;
    long line;
    bool quoted;
    bool refused;  // quoted or too long: no number
  };

  static constexpr int kNumber = 1;
  std::string name_;
  RecordFiles files_;
  RecordFile* file_ = nullptr;  // the file opened, as files_ holds it
  long record_line_ = 0;
  Damage damage_ = Damage::NotANumber;
  long damaged_line_ = 0;  // the line of the value that was no number
  std::optional<FirstValue> first_;
};

}  // namespace qv::data
