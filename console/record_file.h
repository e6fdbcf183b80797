// One open text record file: a streaming reader of comma-separated values, or
// a writer that appends durably or replaces the file whole.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "console/console.h"

namespace qv {

// The file a name stands for in `dir`: the exact name if it exists, else a
// file whose name matches without regard to case, else the exact name.
std::filesystem::path resolve_data_file(const std::filesystem::path& dir, std::string_view name);

class RecordFile {
 public:
  // Throws ConsoleError (FileNotFound for a missing file to read,
  // CannotWrite when it cannot be created).
  static std::unique_ptr<RecordFile> open(const std::filesystem::path& dir,
                                          std::string_view name, FileMode mode);
  ~RecordFile();  // an uncommitted replacement is discarded, the old file kept
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  FileMode mode() const { return mode_; }
  const std::string& name() const { return name_; }

  // Reading. Values are taken in order across line ends; reading stops at
  // the end of the file or at an end-of-file mark (code 26).
  bool at_end();
  float read_number();        // throws BadValue or ReadPastEnd
  std::string read_text();    // throws ReadPastEnd

  // Writing: one whole line, CR LF added.
  void write_line(std::string_view line);
  // Makes the writes durable: appended lines are synced; a replacement is
  // synced and renamed over the old file. Throws CannotWrite.
  void commit();

 private:
  RecordFile(std::string name, FileMode mode) : name_(std::move(name)), mode_(mode) {}
  int peek();
  int get();
  void skip_separator_blanks();
  void end_value();
  std::string next_token(bool* quoted);

  std::string name_;
  FileMode mode_;
  std::FILE* fp_ = nullptr;
  std::filesystem::path target_;  // the file itself
  std::filesystem::path temp_;    // replacement being written
  bool failed_ = false;
  bool eof_mark_ = false;
  std::unique_ptr<char[]> buf_;  // read buffer: memory stays the same for any file size
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
};

}  // namespace qv
