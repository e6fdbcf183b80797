// One open text record file: a streaming reader of comma-separated values, or
// a writer that appends durably or replaces the file whole.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/records/commit_note.h"
#include "console/records/file_lock.h"
#include "console/records/last_record_scan.h"
#include "console/records/record_lexer.h"
#include "console/records/record_types.h"
#include "console/records/unique_fd.h"

namespace qv {

// The file a name stands for in `dir`: the exact name if it exists, else a
// file whose name matches without regard to case, else the exact name.
std::filesystem::path resolve_data_file(const std::filesystem::path& dir, std::string_view name);

// The file the data file `name` of `dir` leads to, as a write writes it:
// symbolic links followed, each relative one from its own folder. Throws
// ConsoleError(CannotWrite, Cause::LinkLeadsNowhere) for a circle of links.
std::filesystem::path data_file_target(const std::filesystem::path& dir, std::string_view name);

// A file as it stood at one moment: which file it is and its last change.
// Equal only while nothing has written it (or put another in its place).
struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  struct timespec mtime {};
  struct timespec ctime {};
  bool operator==(const FileIdentity& o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
           ctime.tv_nsec == o.ctime.tv_nsec;
  }
};
FileIdentity identity_of(const struct stat& st);
// The file the data file `name` of `dir` leads to as it stands now;
// nothing when it is not there. Throws as data_file_target does.
std::optional<FileIdentity> data_file_identity(const std::filesystem::path& dir,
                                               std::string_view name);

// What a program does first in its data folder: replacements committed
// together but not all put in place when a program was killed are put in
// place, and the replacement and backup files that killed programs and
// power cuts left behind (the hidden names with the program's own mark,
// plain files only) are removed, each unless another program is writing
// its data file now. Nothing else in the folder is touched, and nothing
// moves but what the program itself wrote: a commit note is followed only
// when it names one of `sets` and those files' own replacements beside
// them (read_note); any other is kept aside under a marked name and counted
// in the result, for the program to say so (kForeignNoteMessage). Throws
// nothing else: a set of replacements that cannot be finished stays for
// the next try, and the screens that read those files say so.
int tidy_data_folder(const std::filesystem::path& dir, const FileSets& sets);

// Puts in place the replacements committed together in `dir` that a killed
// program left unfinished, by the same rule; returns the notes kept aside.
// Throws ConsoleError (CannotWrite, naming a file) when one cannot be
// finished; its files are then not to be read.
int finish_replacements(const std::filesystem::path& dir, const FileSets& sets);

// The replacement and backup files of the data file `name` of `dir` that
// earlier runs left behind, removed: for a tool holding that file's
// WriteLock, which tidies its own leftovers as a program's start does.
void remove_leftovers(const std::filesystem::path& dir, std::string_view name);

class RecordFile {
 public:
  // Throws ConsoleError: FileNotFound for a missing file to read, CannotRead
  // for one that is there but cannot be read (a folder, a device, a pipe, no
  // permission), CannotWrite when a file to write cannot be created or is
  // not a plain file. Nothing blocks: a pipe or a device under a data file's
  // name is refused, never waited on. Opening to append changes nothing yet:
  // the commit puts a line end in front of the new lines when the last line
  // lacks one. A file that ends in end-of-file marks (code 26) is written
  // anew beside the old one, its records then the new lines, and renamed
  // over it, so that every reader sees them and a failure leaves the old
  // file whole; the marks are gone after that. Values behind such a mark are
  // neither cut nor hidden: the open fails with BadValue.
  //
  // A file opened to write holds its write lock (WriteLock) until it is
  // closed: one that another QUOVANT program is writing is refused at once
  // (InUse, its cause naming the holder), before anything is written.
  //
  // Writing keeps what the user set up: a symbolic link is followed and its
  // target written in the target's own folder; a replacement keeps the old
  // file's mode and, where the system allows, its owner. A file whose mode
  // lets no one write it is refused (CannotWrite, Cause::WriteProtected) whoever
  // runs the program, and so is a file with other names (Cause::OtherNames) where
  // a replacement would part it from them.
  static std::unique_ptr<RecordFile> open(const std::filesystem::path& dir, std::string_view name,
                                          FileMode mode);
  // An uncommitted replacement is discarded, the old file kept; an append
  // left without a commit is committed, and one that fails is undone.
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  FileMode mode() const { return mode_; }
  // A file opened to read, as it stood when it was opened.
  FileIdentity identity() const { return identity_of(opened_); }
  const std::string& name() const { return name_; }

  // Reading. Values are taken in order across line ends; reading stops at
  // the end of the file or at an end-of-file mark (code 26). When values
  // stand behind the mark, a read that reaches it fails with BadValue
  // (Cause::ValuesBehindMark) instead of ending there.
  bool at_end();
  float read_number();  // throws BadValue or ReadPastEnd
  // The next number as the file form writes it: the value's own text when it
  // is in that form already, otherwise the value formatted anew. Valid until
  // the next read; throws as read_number does.
  std::string_view read_number_in_file_form();
  // Takes as many whole lines of `count` numbers as stand at the reading
  // place in the bytes read so far and are read off their text in file form
  // (append_file_form_lines), and appends them to `out` in that form, each
  // ended by CR LF. Returns how many, 0 with nothing taken when the line
  // there is not such (its values are then read one by one). Taking them is
  // reading their values.
  std::size_t take_lines_in_file_form(std::size_t count, std::string& out);
  // The next number's text, taken as read_number takes it (refused when
  // quoted or too long, past the end, or at values behind the mark) but not
  // converted: for a reader that wants a value's own text, which then says
  // whether the text is a number. Valid until the next read.
  std::string_view read_number_text();
  // Takes the whole line standing at the reading place when `accept` takes
  // it as one record's values, and gives it without its line end (valid
  // until the next read) and the line it stands on; false, with nothing
  // taken, otherwise. Taking it is reading its values.
  bool take_line_if(const std::function<bool(std::string_view)>& accept, std::string_view& line,
                    long& line_no);
  std::string read_text();  // throws ReadPastEnd
  // For a reader that copies a file's lines as they stand: the next line
  // without its line end, and that line end (RecordLexer::next_line). False
  // at the end of the file or at an end-of-file mark.
  bool read_line(std::string& line, std::string& line_end);
  // The read loop to the last record: every record of values.size() numbers
  // in turn, so that `values` ends holding the last one; the file is then at
  // its end. An empty file, or a failure (BadValue, ReadPastEnd for a last
  // record cut short), leaves `values` as they were. Before any value has
  // been read this is one streaming pass that converts only the last record.
  void read_to_last_record(std::span<float> values);
  // The value read last (its text as it stands, without quotes), also after
  // a read of it failed, and the line it starts on; the line of the
  // end-of-file mark once reading reached it (0 before).
  std::string_view value_text() const { return lexer_ ? lexer_->last().text : ""; }
  bool value_quoted() const { return lexer_ && lexer_->last().quoted; }
  long value_line() const { return lexer_ ? lexer_->last().line : 0; }
  long mark_line() const { return lexer_ && lexer_->at_mark() ? lexer_->mark_line() : 0; }
  // The same read loop handing the last `records` records of `count` values
  // (all of them in a shorter file) to `each`, oldest first. Before any
  // value has been read, the values before them are only checked, not
  // converted; otherwise records are handed over as they are read, and on a
  // failure what `each` was given is to be dropped.
  void read_last_records(std::size_t count, std::uint64_t records, const RecordSink& each);
  // The records from the end of the file, newest first, as
  // scan_records_from_end takes them (the file as it was when opened), for
  // a file no value has been read from yet: NotLines also when reading has
  // begun. Throws CannotRead.
  TailOutcome read_records_from_end(std::size_t count, const TailSink& each);
  TailOutcome read_records_from_end_at(std::size_t count, const TailSinkAt& each);
  // The same for the lines before `before` (where a line starts), for a
  // reader going on back from a line it has already read.
  TailOutcome read_records_before(std::uint64_t before, std::size_t count, const TailSinkAt& each);
  // The file's records counted by their line ends (count_record_lines), for
  // a file no value has been read from yet; none where that does not tell.
  std::optional<std::uint64_t> count_record_lines();
  // The same, with the line start of every `every`-th record in `starts`.
  std::optional<std::uint64_t> count_record_lines(std::uint64_t every,
                                                  std::vector<std::uint64_t>* starts);
  std::uint64_t opened_size() const { return static_cast<std::uint64_t>(opened_.st_size); }
  // The records of the lines from `offset` (where a line starts) to the end,
  // oldest first, as scan_records_forward takes them.
  TailOutcome read_records_forward(std::uint64_t offset, std::size_t count, const TailSink& each);
  // The same, each record with the offset its line starts at, only the
  // values of `convert` converted (scan_records_forward_at).
  TailOutcome read_records_forward_at(std::uint64_t offset, std::size_t count,
                                      const TailSinkAt& each,
                                      std::uint32_t convert = ~std::uint32_t{0});

  // Writing: one whole line, CR LF (kLineEnd) added.
  void write_line(std::string_view line);
  // Whole lines as they stand, each ended by its line end already (CR LF as
  // the system writes them, or a file's own), and `lines` left
  // empty. A run of them is handed to the system from `lines` itself, not
  // copied (`lines` then holds the room of an earlier run).
  void write_lines(std::string& lines);
  // Hands the lines written so far to the system, unsynced, so that they
  // outlive a program stopped before the commit. Throws CannotWrite.
  void flush() { flush_pending(); }
  // Makes the writes durable: appended lines are written and synced; a
  // replacement is written, synced and renamed over the old file, and the
  // rename synced. A step that fails throws CannotWrite and leaves the file
  // as every reader saw it before; a failure after the new bytes were in
  // place that could not be taken back (a folder sync failing, or the undo
  // of a failed append failing too) throws MayBeWritten instead. A commit that succeeds also
  // removes replacement files of this name left behind by a program that was killed.
  void commit();

  // Commits replacements that belong together (all opened to Replace): after
  // any failure, or a kill at any step, every reader finds all the old files
  // or all the new. The new files are made durable first, then a marked
  // journal naming them is put in the data folder; from then on the set
  // counts as written, and the renames are finished here or, after a kill,
  // by the next tidy_data_folder or finish_replacements. Throws CannotWrite
  // (all old) or MayBeWritten (the journal in place, the renames unfinished).
  static void commit_together(std::span<RecordFile* const> files);

 private:
  RecordFile(std::string name, FileMode mode) : name_(std::move(name)), mode_(mode) {}
  void open_for_read();
  void open_for_append();
  void open_for_replace();
  void commit_append();
  void commit_replace();
  void flush_pending();  // throws CannotWrite (or MayBeWritten)
  // The file back as it was opened, as near as the disk allows: true when
  // every reader sees the old records again.
  bool undo_append();
  void write_over_blanks_at_end(int fd);
  void remove_stale_temps();
  // Replacements: the file to write in place of the old one, beside it.
  void check_writable(const struct stat& st);
  void remove_stale_backups(const struct stat& st);
  void create_replacement(const struct stat* old);
  void start_rewrite(int fd, const struct stat& st);
  void seal_replacement();     // written, synced, closed; throws CannotWrite
  void discard_replacement();  // the replacement removed, the old file kept
  void put_in_place();         // renamed over the old file, the rename synced
  bool scan_to_last_record(std::span<float> values);
  ReadAt positioned_reads();        // the open file read at any offset; throws CannotRead
  RecordLexer& lexer();             // throws WrongMode for a file not opened for reading
  [[noreturn]] void fail_at_end();  // a value wanted where reading has stopped
  const RecordToken& next_value(ValueForm form);
  // The one-pass scan from the reading place, through `scan`; false when it
  // does not apply (a file that cannot be read at an offset).
  bool scan_from_here(const std::function<ScanOutcome(const ReadAt&)>& scan);

  std::string name_;
  FileMode mode_;
  UniqueFd fd_;
  std::filesystem::path dir_;     // the data folder
  struct stat opened_ {};         // the file as it was when opened to read
  std::filesystem::path target_;  // the file itself
  std::filesystem::path temp_;    // replacement being written
  WriteLock lock_;                // a writer's lock of the file, until it is closed
  LockFd temp_lock_;              // the replacement's, which is the file's after the rename
  bool failed_ = false;
  // Reading.
  std::unique_ptr<RecordLexer> lexer_;
  bool values_taken_ = false;  // a value has been read: the streaming pass no longer applies
  std::string formatted_;      // a value read_number_in_file_form formatted anew

  // Writing.
  std::string pending_;           // lines not yet handed to the file
  std::uint64_t write_at_ = 0;    // where the new bytes start
  std::uint64_t written_ = 0;     // new bytes handed to the file so far
  std::uint64_t old_length_ = 0;  // an appended file's length when opened
  std::string old_tail_;          // its end-of-file marks and what follows them
  bool line_end_first_ = false;   // the last line lacks its line end
  bool old_exists_ = false;       // a replaced file was there
  bool rewrite_ = false;          // an append written as a replacement (the file had marks)
  bool created_ = false;          // the append created the file
  mode_t replace_mode_ = 0666;
};

}  // namespace qv
