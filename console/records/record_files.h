// The text record files by file number, in one data folder: the part of the
// console that opens, reads, writes and closes them. A program's console owns
// one; a command-line tool holds its own.
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/records/record_types.h"

namespace qv {

class RecordFile;

class RecordFiles {
 public:
  explicit RecordFiles(std::filesystem::path dir);
  // Open files: appends closed, replacements discarded.
  ~RecordFiles();
  RecordFiles(const RecordFiles&) = delete;
  RecordFiles& operator=(const RecordFiles&) = delete;

  // Throws ConsoleError(FileAlreadyOpen) for a number in use, and what
  // RecordFile::open throws.
  void open(std::string_view name, FileMode mode, int number);
  // Each file's print line ended and the file committed; every number is
  // closed even when one fails, and the first failure is thrown.
  void close(std::initializer_list<int> numbers);
  // Closes files opened to Replace that change together: every reader finds
  // all of them old or all new, whatever fails (RecordFile::commit_together).
  void close_together(std::initializer_list<int> numbers);
  void close_all();
  // After a failure: every open file is closed, a replacement being written
  // is discarded so the old file stays whole.
  void abandon();
  // The same for one number; one that is not open is left alone.
  void abandon(int number);
  bool is_open(int number) const;
  // The numbers open now, smallest first.
  std::vector<int> open_numbers() const;

  void write_record(int number, std::initializer_list<RecordValue> values);
  // The records written to `number` so far handed to the system (synced only
  // at the close), so that a program stopped before the close leaves them.
  void flush(int number);
  void read_values(int number, std::initializer_list<ValueTarget> targets);
  // The read loop of a file opened for reading, as one operation:
  //   while (!at_end(number)) read_values(number, targets);
  // so that the targets end holding its last record. An empty file leaves
  // them untouched, and so does a failure (BadValue naming the file for a
  // value that is not a number, ReadPastEnd for a last record cut short).
  // Started before any value of the file is read, it streams through the
  // file in one pass with the same memory for any length of history and
  // converts only the last record's values; otherwise it reads value by value.
  void read_to_last_record(int number, std::initializer_list<float*> targets);
  // Every record of `count` numbers left in `from` written as one line to
  // `to`: each value in file form, one already in that form copied byte for
  // byte (Console::copy_records). Returns the records written.
  std::size_t copy_records(int from, int to, std::size_t count);
  // The newest `records` records of `count` numbers each, oldest first, to
  // `each` (Console::read_last_records).
  void read_last_records(int number, std::size_t count, std::size_t records,
                         const std::function<void(std::span<const float>)>& each);
  bool at_end(int number);

  // The open file `number`; throws ConsoleError(FileNotOpen).
  RecordFile& file(int number);
  // The line being printed to `number`, to be ended by end_print_line. A
  // print fails at once when the number is not open or open for reading,
  // not later when the line is ended or the file closed.
  std::string& print_line(int number);
  void end_print_line(int number);

  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::map<int, std::unique_ptr<RecordFile>> files_;
  std::map<int, std::string> lines_;  // lines printed so far, not yet ended
  std::string record_line_;           // copy_records' lines, their room kept from run to run
};

}  // namespace qv
