// A daily file read record by record with the line each record starts on,
// so that a damaged file is refused with the line to mend. The values are
// taken by the record files, as every program of the system takes them, or,
// for a reader that wants the dates and the file forms only, by the record
// lexer itself on the file's lines of plain figures.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "console/records/record_files.h"
#include "marketdata/daily_file.h"  // DailyRecord

namespace qv::data {

class DailyFileReader {
 public:
  // Throws ToolError when the file cannot be opened.
  DailyFileReader(const std::filesystem::path& path, std::string shown_name);
  ~DailyFileReader();
  DailyFileReader(const DailyFileReader&) = delete;
  DailyFileReader& operator=(const DailyFileReader&) = delete;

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
  // value (and the forms): the same date, forms, record_line() and failures.
  // The records are taken by the record lexer on a reading of the file of
  // this reader's own: a line of seven values all in file form whole, its
  // forms as they stand; any other record value by value, a value whose text
  // alone shows it a number (a sign, digits and a point) not converted. At
  // the first record that reading does not take as next() takes it (a
  // quoted value, one too long or no number, a record cut short, a read
  // that fails), the records before it are read again through next(), once,
  // and every record from there on.
  bool next_date(float& date, std::string* forms = nullptr);
  long record_line() const { return record_line_; }  // where the record just read starts

 private:
  struct Texts;  // the lexer on a descriptor of its own
  enum class Plain { Record, End, Odd };
  bool read_record(DailyRecord& rec, std::string* forms);
  Plain read_plain(float& date, std::string* forms);
  void read_by_value();  // from the record after the last one taken

  static constexpr int kNumber = 1;
  std::filesystem::path path_;
  std::string name_;
  RecordFiles files_;
  long record_line_ = 0;
  long records_ = 0;              // records taken so far
  std::unique_ptr<Texts> texts_;  // while the records are read from their texts
  bool by_value_ = false;         // the records are read through next()
};

}  // namespace qv::data
