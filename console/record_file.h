// One open text record file: a streaming reader of comma-separated values, or
// a writer that appends durably or replaces the file whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "console/console.h"
#include "console/last_record_scan.h"

namespace qv {

// The file a name stands for in `dir`: the exact name if it exists, else a
// file whose name matches without regard to case, else the exact name.
std::filesystem::path resolve_data_file(const std::filesystem::path& dir, std::string_view name);

class RecordFile {
 public:
  static constexpr char kEofMark = 26;  // nothing behind it is read

  // Throws ConsoleError: FileNotFound for a missing file to read, CannotRead
  // for one that is there but cannot be read (a folder, a device, a pipe, no
  // permission), CannotWrite when a file to write cannot be created or is
  // not a plain file. Nothing blocks: a pipe or a device under a data file's
  // name is refused, never waited on. Opening to append changes nothing yet:
  // the commit writes the new lines over end-of-file marks (code 26) at the
  // end, so that every reader sees them, and puts a line end in front of
  // them when the last line lacks one. Values behind such a mark are neither
  // cut nor hidden: the open fails with BadValue.
  static std::unique_ptr<RecordFile> open(const std::filesystem::path& dir, std::string_view name,
                                          FileMode mode);
  // An uncommitted replacement is discarded, the old file kept; an append
  // left without a commit is committed, and one that fails is undone.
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
  float read_number();  // throws BadValue or ReadPastEnd
  // The next number as the file form writes it: the value's own text when it
  // is in that form already, otherwise the value formatted anew. Valid until
  // the next read; throws as read_number does.
  std::string_view read_number_in_file_form();
  // Takes a whole line of `count` numbers, all in file form and separated by
  // single commas, when one stands at the reading place, and gives it without
  // its line end (valid until the next read); false, with nothing taken,
  // otherwise (the values are then read one by one). Taking it is reading
  // its values.
  bool take_line_in_file_form(std::size_t count, std::string_view& line);
  std::string read_text();  // throws ReadPastEnd
  // The read loop to the last record: every record of values.size() numbers
  // in turn, so that `values` ends holding the last one; the file is then at
  // its end. An empty file, or a failure (BadValue, ReadPastEnd for a last
  // record cut short), leaves `values` as they were. Before any value has
  // been read this is one streaming pass that converts only the last record.
  void read_to_last_record(std::span<float> values);
  // The same read loop handing the last `records` records of `count` values
  // (all of them in a shorter file) to `each`, oldest first. Before any
  // value has been read, the values before them are only checked, not
  // converted; otherwise records are handed over as they are read, and on a
  // failure what `each` was given is to be dropped.
  void read_last_records(std::size_t count, std::uint64_t records, const RecordSink& each);

  // Writing: one whole line, CR LF added.
  void write_line(std::string_view line);
  // Hands the lines written so far to the system, unsynced, so that they
  // outlive a program stopped before the commit. Throws CannotWrite.
  void flush() { flush_pending(); }
  // Makes the writes durable: appended lines are written and synced; a
  // replacement is written, synced and renamed over the old file, and the
  // rename synced. Any step that fails throws CannotWrite and leaves the file
  // byte for byte as it was. A commit that succeeds also removes replacement
  // files of this name left behind by a program that was killed.
  void commit();

 private:
  RecordFile(std::string name, FileMode mode) : name_(std::move(name)), mode_(mode) {}
  void open_for_read();
  void open_for_append();
  void open_for_replace();
  void commit_append();
  void commit_replace();
  void flush_pending();  // throws CannotWrite
  void undo_append();    // the file back as it was opened, as near as the disk allows
  void remove_stale_temps();
  bool scan_to_last_record(std::span<float> values);
  // The one-pass scan from the reading place, through `scan`; false when it
  // does not apply (a file that cannot be read at an offset).
  bool scan_from_here(const std::function<ScanOutcome(const ReadAt&)>& scan);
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
  int fd_ = -1;
  std::filesystem::path target_;  // the file itself
  std::filesystem::path temp_;    // replacement being written
  bool failed_ = false;
  bool eof_mark_ = false;
  bool values_behind_mark_ = false;  // noted when the mark is reached
  bool values_taken_ = false;        // a value has been read: the streaming pass no longer applies
  std::unique_ptr<char[]> buf_;      // read buffer: memory stays the same for any file size
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::uint64_t consumed_ = 0;  // bytes taken from the file into buf_ so far
  std::string token_;           // the value being read, its room kept from value to value

  // Writing.
  std::string pending_;           // lines not yet handed to the file
  std::uint64_t write_at_ = 0;    // where the new bytes start
  std::uint64_t written_ = 0;     // new bytes handed to the file so far
  std::uint64_t old_length_ = 0;  // an appended file's length when opened
  std::string old_tail_;          // its end-of-file marks and what follows them
  bool line_end_first_ = false;   // the last line lacks its line end
  bool old_exists_ = false;       // a replaced file was there
  mode_t replace_mode_ = 0666;
};

}  // namespace qv
