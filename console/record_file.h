// One open text record file: a streaming reader of comma-separated values, or
// a writer that appends durably or replaces the file whole.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "console/console.h"

namespace qv {

// The file a name stands for in `dir`: the exact name if it exists, else a
// file whose name matches without regard to case, else the exact name.
std::filesystem::path resolve_data_file(const std::filesystem::path& dir, std::string_view name);

class RecordFile {
 public:
  static constexpr char kEofMark = 26;  // nothing behind it is read

  // Throws ConsoleError (FileNotFound for a missing file to read,
  // CannotWrite when it cannot be created). Opening to append readies the end
  // of a file edited by hand: end-of-file marks (code 26) at its end are cut
  // off so that every reader sees the new lines, and a last line without a
  // line end gets one in front of the first new line. Values behind such a
  // mark are neither cut nor hidden: the open fails with BadValue and the
  // file is left as it was.
  static std::unique_ptr<RecordFile> open(const std::filesystem::path& dir,
                                          std::string_view name, FileMode mode);
  // An uncommitted replacement is discarded, the old file kept; an append
  // that failed is cut back to the length the file had when opened.
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  FileMode mode() const { return mode_; }
  const std::string& name() const { return name_; }

  // Reading. Values are taken in order across line ends; reading stops at
  // the end of the file or at an end-of-file mark (code 26). When values
  // stand behind the mark, a read that reaches it fails with BadValue
  // (detail kValuesBehindMark) instead of ending there.
  bool at_end();
  float read_number();        // throws BadValue or ReadPastEnd
  std::string read_text();    // throws ReadPastEnd
  // The read loop to the last record: every record of values.size() numbers
  // in turn, so that `values` ends holding the last one; the file is then at
  // its end. An empty file, or a failure (BadValue, ReadPastEnd for a last
  // record cut short), leaves `values` as they were. Before any value has
  // been read this is one streaming pass that converts only the last record.
  void read_to_last_record(std::span<float> values);

  // Writing: one whole line, CR LF added.
  void write_line(std::string_view line);
  // Makes the writes durable: appended lines are synced; a replacement is
  // synced and renamed over the old file. Throws CannotWrite.
  void commit();

 private:
  RecordFile(std::string name, FileMode mode) : name_(std::move(name)), mode_(mode) {}
  void open_for_append();
  void cut_back_append();
  bool scan_to_last_record(std::span<float> values);
  // The next character without taking it; EOF at the end or the mark.
  int peek() {
    if (!eof_mark_ && pos_ < len_ && buf_[pos_] != kEofMark) {
      return static_cast<unsigned char>(buf_[pos_]);
    }
    return peek_slow();
  }
  int peek_slow();  // refills the buffer, notes the mark
  int get();
  [[noreturn]] void fail_at_end() const;  // a value wanted where reading has stopped
  void skip_separator_blanks();
  void end_value();
  // The next value's characters into token_; true when it was quoted.
  bool next_token();

  std::string name_;
  FileMode mode_;
  std::FILE* fp_ = nullptr;
  std::filesystem::path target_;  // the file itself
  std::filesystem::path temp_;    // replacement being written
  bool failed_ = false;
  bool eof_mark_ = false;
  bool values_behind_mark_ = false;  // noted when the mark is reached
  bool values_taken_ = false;  // a value has been read: the streaming pass no longer applies
  std::unique_ptr<char[]> buf_;  // read buffer: memory stays the same for any file size
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::string token_;  // the value being read, its room kept from value to value

  // Appending.
  int append_fd_ = -1;             // kept past fclose to cut a failed append back
  std::uintmax_t append_from_ = 0;  // the file's length once opened
  bool cut_back_ = false;           // a regular file whose failed append can be cut back
  bool line_end_first_ = false;     // the last line lacks its line end
};

}  // namespace qv
