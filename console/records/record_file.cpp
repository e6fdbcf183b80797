// Text record files: values separated by commas, blanks and line ends;
// numbers in file form, texts optionally in double quotes; CR LF line ends
// written, every line end the record lexer knows read, code 26 taken as the
// end of the file. An append always starts on a line of its own where every
// reader sees it, and one that fails leaves no half line behind.
#include "console/records/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <system_error>
#include <vector>

#include "console/records/case_blind.h"
#include "console/records/failure.h"
#include "console/records/last_record_scan.h"
#include "console/records/number_format.h"
#include "console/records/posix_calls.h"
#include "console/records/unique_fd.h"

namespace qv {

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;

// Reads up to `n` bytes at `offset`; 0 at the end, -1 on an error.
ssize_t read_at(int fd, char* buf, std::size_t n, std::uint64_t offset) {
  for (;;) {
    const ssize_t got = posix().pread(fd, buf, n, static_cast<off_t>(offset));
    if (got >= 0 || errno != EINTR) return got;
  }
}

// Writes all of `data` at `offset`; false (errno set) when the file would
// not take it all. `done` counts the bytes that did land.
bool write_at(int fd, std::string_view data, std::uint64_t offset, std::uint64_t* done) {
  while (!data.empty()) {
    const ssize_t n = posix().pwrite(fd, data.data(), data.size(), static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    const auto w = static_cast<std::size_t>(n);
    data.remove_prefix(w);
    offset += w;
    if (done) *done += w;
  }
  return true;
}

int sync_fd(int fd) {
  for (;;) {
    const int r = posix().fsync(fd);
    if (r == 0 || errno != EINTR) return r;
  }
}

std::string errno_text(int err) { return std::strerror(err); }

// Replacement and backup files of a data file are named
// ".NAME.quovant-new.XXXXXX" beside it: the program's own word in the name
// keeps the clean-up away from a user's ".NAME.backup" or ".NAME.saved1".
std::string temp_prefix(const fs::path& target) {
  std::string prefix = ".";
  prefix += target.filename().string();
  prefix += ".quovant-new.";
  return prefix;
}
constexpr std::size_t kTempSuffix = 6;

bool is_temp_of(const std::string& file, const std::string& prefix) {
  return file.size() == prefix.size() + kTempSuffix && file.compare(0, prefix.size(), prefix) == 0;
}

fs::path folder_of(const fs::path& target) {
  return target.parent_path().empty() ? fs::path(".") : target.parent_path();
}

// Another name of the form ".NAME.quovant-new.XXXXXX" beside the
// replacement `temp`.
std::string sibling_name(const std::string& temp, unsigned attempt) {
  static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::uint64_t h =
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  h ^= (static_cast<std::uint64_t>(::getpid()) << 20) ^ (attempt * 0x9E3779B97F4A7C15ull);
  std::string name = temp;
  for (std::size_t i = name.size() - kTempSuffix; i < name.size(); ++i) {
    name[i] = kChars[h % (sizeof kChars - 1)];
    h = h / (sizeof kChars - 1) + (h << 7);
  }
  return name;
}

// Closes a descriptor when the scope is left early.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) posix().close(fd);
  }
};

// Syncs a folder, so that the names made or removed in it last.
int sync_folder(const fs::path& folder) {
  const int fd = posix().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return -1;
  const int r = sync_fd(fd);
  const int err = errno;
  posix().close(fd);
  errno = err;
  return r;
}

// Any replacement or backup file: ".NAME.quovant-new.XXXXXX".
constexpr std::string_view kTempWord = ".quovant-new.";
bool is_marked_temp(const std::string& file) {
  if (file.size() < 2 + kTempWord.size() + kTempSuffix || file[0] != '.') return false;
  return file.compare(file.size() - kTempSuffix - kTempWord.size(), kTempWord.size(), kTempWord) ==
         0;
}

// The journal of replacements committed together: ".NAME.quovant-pair"
// beside the first of them, in the data folder.
constexpr std::string_view kJournalWord = ".quovant-pair";
fs::path journal_of(const fs::path& dir, const std::string& name) {
  return dir / ("." + name + std::string(kJournalWord));
}
bool is_journal(const std::string& file) {
  return file.size() > 1 + kJournalWord.size() && file[0] == '.' &&
         file.compare(file.size() - kJournalWord.size(), kJournalWord.size(), kJournalWord) == 0;
}

// The file a data file's name leads to: symbolic links followed, each
// relative one from its own folder. A name that is no link is itself.
fs::path final_target(const fs::path& path, const std::string& name) {
  fs::path at = path;
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(at, ec);
    if (ec || !fs::is_symlink(st)) return at;
    const fs::path to = fs::read_symlink(at, ec);
    if (ec) throw ConsoleError(Failure::CannotWrite, name, Cause::LinkLeadsNowhere);
    at = to.is_absolute() ? to : folder_of(at) / to;
  }
  throw ConsoleError(Failure::CannotWrite, name, Cause::LinkLeadsNowhere);
}

// A file whose mode lets no one write it. Checked by the mode itself, for
// the system lets the superuser write it all the same.
bool write_protected(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// The files read to their end and found to hold nothing behind an
// end-of-file mark, as they stood when opened: an append to one of them
// still unchanged needs only the file's end, not a second read of it all.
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
FileIdentity identity_of(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}
std::vector<FileIdentity>& checked_files() {
  static std::vector<FileIdentity> files;
  return files;
}
void note_checked(const FileIdentity& id) {
  auto& files = checked_files();
  std::erase_if(files, [&](const FileIdentity& f) { return f.dev == id.dev && f.ino == id.ino; });
  if (files.size() >= 16) files.erase(files.begin());
  files.push_back(id);
}
bool was_checked(const FileIdentity& id) {
  const auto& files = checked_files();
  return std::find(files.begin(), files.end(), id) != files.end();
}

// Reads exactly `n` bytes at `offset`; false on an error or a short file.
bool read_exactly(int fd, char* buf, std::size_t n, std::uint64_t offset) {
  while (n > 0) {
    const ssize_t got = read_at(fd, buf, n, offset);
    if (got <= 0) {
      if (got == 0) errno = EIO;
      return false;
    }
    const auto g = static_cast<std::size_t>(got);
    buf += g;
    n -= g;
    offset += g;
  }
  return true;
}

// The replacements named by a journal, in order: (replacement, target).
// Empty when the journal is not whole (it is put in place whole, by a
// rename, so that only a foreign file could be so).
using JournalEntries = std::vector<std::pair<std::string, std::string>>;
JournalEntries read_journal(const fs::path& journal) {
  const int fd = posix().open(journal.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0)
    throw ConsoleError(Failure::CannotRead, journal.filename().string(), errno_text(errno));
  FdCloser closer{fd};
  std::string text;
  char buf[4096];
  for (std::uint64_t at = 0;;) {
    const ssize_t got = read_at(fd, buf, sizeof buf, at);
    if (got < 0)
      throw ConsoleError(Failure::CannotRead, journal.filename().string(), errno_text(errno));
    if (got == 0) break;
    text.append(buf, static_cast<std::size_t>(got));
    at += static_cast<std::uint64_t>(got);
    if (text.size() > 64 * 1024) return {};
  }
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < text.size();) {
    const std::size_t to = text.find('\n', from);
    if (to == std::string::npos) return {};
    lines.push_back(text.substr(from, to - from));
    from = to + 1;
  }
  if (lines.empty() || lines.back() != "end" || lines.size() % 2 != 1) return {};
  JournalEntries entries;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2)
    entries.emplace_back(lines[i], lines[i + 1]);
  return entries;
}

// Puts the journal's replacements in place (each one not yet renamed),
// syncs their folders, then removes the journal. Throws CannotWrite naming
// the file that could not be put in place.
void finish_journal(const fs::path& dir, const fs::path& journal) {
  const JournalEntries entries = read_journal(journal);
  std::vector<fs::path> folders;
  for (const auto& [temp, target] : entries) {
    const std::string name = fs::path(target).filename().string();
    struct stat st {};
    if (posix().stat(temp.c_str(), &st) == 0) {
      if (posix().rename(temp.c_str(), target.c_str()) != 0) {
        throw ConsoleError(Failure::CannotWrite, name, errno_text(errno));
      }
    } else if (errno != ENOENT) {
      throw ConsoleError(Failure::CannotWrite, name, errno_text(errno));
    }
    const fs::path folder = folder_of(target);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
  for (const fs::path& folder : folders) {
    if (sync_folder(folder) != 0) {
      throw ConsoleError(Failure::CannotWrite, entries.front().second, errno_text(errno));
    }
  }
  // Every file is in place and durable: the journal has done its work. One
  // that cannot be removed now is removed by the next finish.
  if (posix().unlink(journal.c_str()) == 0 || posix().unlink(journal.c_str()) == 0) {
    sync_folder(dir);
  }
}

std::vector<fs::path> journals_in(const fs::path& dir) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (is_journal(entry.path().filename().string())) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

fs::path resolve_data_file(const fs::path& dir, std::string_view name) {
  fs::path exact = dir / std::string(name);
  std::error_code ec;
  if (fs::exists(fs::symlink_status(exact, ec))) return exact;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (same_ignoring_case(entry.path().filename().string(), name)) return entry.path();
  }
  return exact;
}

std::unique_ptr<RecordFile> RecordFile::open(const fs::path& dir, std::string_view name,
                                             FileMode mode) {
  std::unique_ptr<RecordFile> f(new RecordFile(std::string(name), mode));
  f->dir_ = dir;
  f->target_ = resolve_data_file(dir, name);
  switch (mode) {
    case FileMode::Read: f->open_for_read(); break;
    case FileMode::Append: f->open_for_append(); break;
    case FileMode::Replace: f->open_for_replace(); break;
  }
  return f;
}

// Opened without blocking and looked at before anything is read: a pipe
// would wait for a writer, and a device such as /dev/zero never ends.
void RecordFile::open_for_read() {
  UniqueFd fd(posix().open(target_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0));
  if (!fd) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) throw ConsoleError(Failure::FileNotFound, name_);
    throw ConsoleError(Failure::CannotRead, name_, errno_text(err));
  }
  struct stat st {};
  if (posix().fstat(fd.get(), &st) != 0) {
    throw ConsoleError(Failure::CannotRead, name_, errno_text(errno));
  }
  if (S_ISDIR(st.st_mode)) throw ConsoleError(Failure::CannotRead, name_, Cause::IsAFolder);
  if (!S_ISREG(st.st_mode)) throw ConsoleError(Failure::CannotRead, name_, "not a plain file");
  opened_ = st;
  fd_ = std::move(fd);
  lexer_ = std::make_unique<RecordLexer>([this](char* buf, std::size_t room) {
    ssize_t got = 0;
    if (!fd_) return std::size_t{0};  // closed by the commit
    do {
      got = posix().read(fd_.get(), buf, room);
    } while (got < 0 && errno == EINTR);
    // A read error is no end of the file: an earlier record would pass for
    // the last one.
    if (got < 0) throw ConsoleError(Failure::CannotRead, name_, errno_text(errno));
    return static_cast<std::size_t>(got);
  });
}

// The end of the file is looked at before anything is written: the file is
// read once to its end (a daily file of twenty years is a quarter of a
// megabyte) for the first end-of-file mark and what stands behind it. A
// file this program has just read to its end and found clean, unchanged
// since, is only read at its end.
void RecordFile::open_for_append() {
  target_ = final_target(target_, name_);
  bool readable = true;
  UniqueFd owned(posix().open(target_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC, 0));
  if (!owned && errno == ENOENT) {
    owned.reset(
        posix().open(target_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NONBLOCK | O_CLOEXEC, 0666));
    created_ = static_cast<bool>(owned);
  }
  if (!owned && errno == EACCES) {
    // A file that may be written but not read: appended to as it stands.
    readable = false;
    owned.reset(posix().open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC, 0));
  }
  if (!owned) throw ConsoleError(Failure::CannotWrite, name_, errno_text(errno));
  const int fd = owned.get();

  struct stat st {};
  if (posix().fstat(fd, &st) != 0)
    throw ConsoleError(Failure::CannotWrite, name_, errno_text(errno));
  if (!S_ISREG(st.st_mode)) throw ConsoleError(Failure::CannotWrite, name_, "not a plain file");
  if (!created_) check_writable(st);
  old_length_ = static_cast<std::uint64_t>(st.st_size);
  write_at_ = old_length_;
  if (readable && was_checked(identity_of(st))) {
    // Nothing but marks and filler stands behind the first mark, so that
    // mark opens the run of filler at the end.
    std::string tail;
    std::uint64_t from = old_length_;
    while (from > 0) {
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(from, 4096));
      from -= n;
      std::string chunk(n, '\0');
      if (!read_exactly(fd, chunk.data(), n, from)) {
        throw ConsoleError(Failure::CannotRead, name_, errno_text(errno));
      }
      tail.insert(0, chunk);
      if (!std::all_of(chunk.begin(), chunk.end(), is_filler)) break;
    }
    RecordsEnd records(from);
    records.feed(tail);
    write_at_ = records.end();
    old_tail_ = records.behind();
    line_end_first_ = !records.ends_line();
  } else if (readable) {
    std::unique_ptr<char[]> buf(new char[kBufferSize]);
    std::uint64_t offset = 0;
    RecordsEnd records;
    for (;;) {
      const ssize_t got = read_at(fd, buf.get(), kBufferSize, offset);
      if (got < 0) throw ConsoleError(Failure::CannotRead, name_, errno_text(errno));
      if (got == 0) break;
      const auto n = static_cast<std::size_t>(got);
      records.feed(std::string_view(buf.get(), n));
      offset += n;
      if (records.values_behind_mark()) {
        // Cutting them off would lose them; appending behind them would hide
        // the new lines from every reader.
        throw ConsoleError(Failure::BadValue, name_, Cause::ValuesBehindMark);
      }
    }
    old_length_ = offset;
    write_at_ = records.end();
    old_tail_ = records.behind();
    line_end_first_ = !records.ends_line();
  }
  if (!old_tail_.empty()) {
    start_rewrite(fd, st);  // the old file stays as it is until the commit
    return;
  }
  fd_ = std::move(owned);
}

// Refuses a file the user has protected from writing, whoever runs this.
void RecordFile::check_writable(const struct stat& st) {
  if (write_protected(st)) throw ConsoleError(Failure::CannotWrite, name_, Cause::WriteProtected);
}

// Backups of this file (other names of it with the program's mark) that a
// program killed in a replace left beside it.
void RecordFile::remove_stale_backups(const struct stat& st) {
  const std::string prefix = temp_prefix(target_);
  std::error_code ec;
  std::vector<fs::path> stale;
  for (const auto& entry : fs::directory_iterator(folder_of(target_), ec)) {
    struct stat other {};
    if (is_temp_of(entry.path().filename().string(), prefix) &&
        ::lstat(entry.path().c_str(), &other) == 0 && other.st_dev == st.st_dev &&
        other.st_ino == st.st_ino) {
      stale.push_back(entry.path());
    }
  }
  for (const fs::path& p : stale) posix().unlink(p.c_str());
  if (!stale.empty()) sync_folder(folder_of(target_));
}

// The replacement file beside the target, with the old file's mode and,
// where the system allows it, its owner; `old` is null for a new file.
void RecordFile::create_replacement(const struct stat* old) {
  if (old) {
    old_exists_ = true;
    replace_mode_ = old->st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    replace_mode_ = 0666 & ~mask;
  }
  std::string pattern = (folder_of(target_) / (temp_prefix(target_) + "XXXXXX")).string();
  int fd = -1;
  do {
    fd = posix().mkstemp(pattern.data());
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw ConsoleError(Failure::CannotWrite, name_, errno_text(errno));
  temp_ = pattern;
  fd_.reset(fd);
  int err = 0;
  if (posix().fchmod(fd, replace_mode_) != 0) err = errno;
  if (!err && old && (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
      posix().fchown(fd, old->st_uid, old->st_gid) != 0 && errno != EPERM) {
    // Only the superuser may give a file away: anyone else keeps the mode.
    err = errno;
  }
  if (err) {
    discard_replacement();
    throw ConsoleError(Failure::CannotWrite, name_, errno_text(err));
  }
}

// Written beside the old file and renamed over it on commit, so a crash or
// a full disk leaves the old file or the new one, never a mixture.
void RecordFile::open_for_replace() {
  target_ = final_target(target_, name_);
  struct stat st {};
  if (posix().stat(target_.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) throw ConsoleError(Failure::CannotWrite, name_, "not a plain file");
    check_writable(st);
    if (st.st_nlink > 1) {
      remove_stale_backups(st);
      if (posix().stat(target_.c_str(), &st) != 0) {
        throw ConsoleError(Failure::CannotWrite, name_, errno_text(errno));
      }
      // A new file in its place would leave the other names with the old.
      if (st.st_nlink > 1) throw ConsoleError(Failure::CannotWrite, name_, Cause::OtherNames);
    }
    create_replacement(&st);
  } else if (errno == ENOENT) {
    create_replacement(nullptr);
  } else {
    throw ConsoleError(Failure::CannotWrite, name_, errno_text(errno));
  }
}

// An append to a file that ends in end-of-file marks: the records in front
// of the first mark copied into a replacement, where the new lines follow.
void RecordFile::start_rewrite(int fd, const struct stat& st) {
  if (st.st_nlink > 1) {
    remove_stale_backups(st);
    struct stat now {};
    if (posix().fstat(fd, &now) != 0) {
      throw ConsoleError(Failure::CannotWrite, name_, errno_text(errno));
    }
    if (now.st_nlink > 1) throw ConsoleError(Failure::CannotWrite, name_, Cause::OtherNames);
  }
  create_replacement(&st);
  rewrite_ = true;
  std::unique_ptr<char[]> buf(new char[kBufferSize]);
  for (std::uint64_t at = 0; at < write_at_;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize, write_at_ - at));
    std::uint64_t done = 0;
    if (!read_exactly(fd, buf.get(), n, at)) {
      const int err = errno;
      discard_replacement();
      throw ConsoleError(Failure::CannotRead, name_, errno_text(err));
    }
    if (!write_at(fd_.get(), std::string_view(buf.get(), n), at, &done)) {
      const int err = errno;
      discard_replacement();
      throw ConsoleError(Failure::CannotWrite, name_, errno_text(err));
    }
    at += n;
  }
}

RecordFile::~RecordFile() {
  if (fd_ && mode_ == FileMode::Append) {
    // An append left without a commit keeps its lines when they can all be
    // made durable, and is undone otherwise.
    try {
      commit();
    } catch (const ConsoleError&) {
    }
  }
  fd_.reset();
  if (!temp_.empty()) posix().unlink(temp_.c_str());
}

RecordLexer& RecordFile::lexer() {
  if (mode_ != FileMode::Read) throw ConsoleError(Failure::WrongMode, name_);
  return *lexer_;
}

bool RecordFile::at_end() {
  RecordLexer& lex = lexer();
  // Blanks and line ends after the last value do not make another record.
  // Values behind the mark would be lost to the reader without a word: a
  // read that reaches the mark fails instead.
  if (!lex.at_end()) return false;
  if (lex.values_behind_mark())
    throw ConsoleError(Failure::BadValue, name_, Cause::ValuesBehindMark);
  return true;
}

void RecordFile::fail_at_end() {
  if (lexer_->values_behind_mark())
    throw ConsoleError(Failure::BadValue, name_, Cause::ValuesBehindMark);
  throw ConsoleError(Failure::ReadPastEnd, name_);
}

const RecordToken& RecordFile::next_value(ValueForm form) {
  RecordLexer& lex = lexer();
  values_taken_ = true;
  if (lex.at_end()) fail_at_end();
  const RecordToken& t = lex.next(form);
  if (t.too_long) throw ConsoleError(Failure::BadValue, name_, "value too long");
  return t;
}

std::string_view RecordFile::read_number_text() {
  const RecordToken& t = next_value(ValueForm::Number);
  if (t.quoted) throw ConsoleError(Failure::BadValue, name_);
  return t.text;
}

float RecordFile::read_number() {
  const std::optional<float> v = parse_file_number(read_number_text());
  if (!v) throw ConsoleError(Failure::BadValue, name_);
  return *v;
}

std::string RecordFile::read_text() { return std::string(next_value(ValueForm::Text).text); }

bool RecordFile::read_line(std::string& line, std::string& line_end) {
  RecordLexer& lex = lexer();
  values_taken_ = true;
  return lex.next_line(line, line_end);
}

std::string_view RecordFile::read_number_in_file_form() {
  const RecordToken& t = next_value(ValueForm::Number);
  if (!t.quoted && is_file_form(t.text)) return t.text;
  char text[kFileFormRoom];
  if (const std::size_t n = t.quoted ? 0 : file_form_of_text(t.text, text)) {
    formatted_.assign(text, n);  // a hand-typed "0.6500" is ".65" by its text alone
    return formatted_;
  }
  const std::optional<float> v = t.quoted ? std::nullopt : parse_file_number(t.text);
  if (!v) throw ConsoleError(Failure::BadValue, name_);
  formatted_ = format_file(*v);
  return formatted_;
}

bool RecordFile::take_line_if(const std::function<bool(std::string_view)>& accept,
                              std::string_view& line, long& line_no) {
  if (mode_ != FileMode::Read) return false;
  const long at = lexer_->line();
  if (!lexer_->take_line_if(accept, line)) return false;
  values_taken_ = true;
  line_no = at;
  return true;
}

std::size_t RecordFile::take_lines_in_file_form(std::size_t count, std::string& out) {
  if (mode_ != FileMode::Read) return 0;
  const FileFormLines taken = append_file_form_lines(lexer_->buffered(), count, out);
  if (taken.lines == 0) return 0;
  lexer_->take_lines(taken.bytes, static_cast<long>(taken.lines));
  values_taken_ = true;
  return taken.lines;
}

void RecordFile::read_to_last_record(std::span<float> values) {
  if (mode_ != FileMode::Read) throw ConsoleError(Failure::WrongMode, name_);
  if (values.empty()) return;  // records of no values: nothing to read
  if (!values_taken_ && scan_to_last_record(values)) return;
  // Value by value, into a copy so that a failure leaves `values` alone.
  std::vector<float> record(values.begin(), values.end());
  while (!at_end()) {
    for (float& v : record) v = read_number();
  }
  std::copy(record.begin(), record.end(), values.begin());
}

// The one-pass scan to the last record. False when it does not apply: a
// record too long for it, or a file that cannot be read at an offset.
bool RecordFile::scan_to_last_record(std::span<float> values) {
  if (values.size() > kMaxScanValues) return false;
  std::array<float, kMaxScanValues> record{};
  const std::span<float> found(record.data(), values.size());
  ScanOutcome outcome = ScanOutcome::NoRecord;
  if (!scan_from_here([&](const ReadAt& read) { return outcome = scan_last_record(read, found); }))
    return false;
  if (outcome == ScanOutcome::Found) std::copy(found.begin(), found.end(), values.begin());
  return true;
}

void RecordFile::read_last_records(std::size_t count, std::uint64_t records,
                                   const RecordSink& each) {
  if (mode_ != FileMode::Read) throw ConsoleError(Failure::WrongMode, name_);
  if (count == 0) return;
  if (!values_taken_ && count <= kMaxScanValues && scan_from_here([&](const ReadAt& read) {
        return scan_last_records(read, count, records, each);
      })) {
    return;
  }
  std::vector<float> record(count);
  while (!at_end()) {
    for (float& v : record) v = read_number();
    each(record);
  }
}

TailOutcome RecordFile::read_records_from_end(std::size_t count, const TailSink& each) {
  if (mode_ != FileMode::Read) throw ConsoleError(Failure::WrongMode, name_);
  if (values_taken_ || !fd_) return TailOutcome::NotLines;
  const int fd = fd_.get();
  const ReadAt read = [this, fd](std::uint64_t offset, char* buf, std::size_t n) {
    const ssize_t got = read_at(fd, buf, n, offset);
    if (got < 0) throw ConsoleError(Failure::CannotRead, name_, errno_text(errno));
    return static_cast<std::size_t>(got);
  };
  return scan_records_from_end(read, static_cast<std::uint64_t>(opened_.st_size), count, each);
}

// A one-pass scan from the place reading has reached (the values start
// there; at_end may have passed blank lines already) to the end of the
// file. False when it does not apply: a file that cannot be read at an
// offset. A file found clean to its end is noted, so that an append to it
// unchanged reads only its end.
bool RecordFile::scan_from_here(const std::function<ScanOutcome(const ReadAt&)>& scan) {
  if (!fd_) return false;
  const int fd = fd_.get();
  const std::uint64_t from = lexer_->offset();
  if (lexer_->at_mark()) return true;  // already at the mark: no record to read

  lexer_->stop();  // the pass takes the file to its end, whatever it finds
  const ReadAt read = [this, fd, from](std::uint64_t offset, char* buf, std::size_t n) {
    const ssize_t got = read_at(fd, buf, n, from + offset);
    if (got < 0) throw ConsoleError(Failure::CannotRead, name_, errno_text(errno));
    return static_cast<std::size_t>(got);
  };
  switch (scan(read)) {
    case ScanOutcome::Found:
    case ScanOutcome::NoRecord: note_checked(identity_of(opened_)); break;
    case ScanOutcome::BadValue: throw ConsoleError(Failure::BadValue, name_);
    case ScanOutcome::CutShort: throw ConsoleError(Failure::ReadPastEnd, name_);
    case ScanOutcome::ValuesBehindMark:
      throw ConsoleError(Failure::BadValue, name_, Cause::ValuesBehindMark);
  }
  return true;
}

void RecordFile::write_line(std::string_view line) {
  if (mode_ == FileMode::Read) throw ConsoleError(Failure::WrongMode, name_);
  if (failed_ || !fd_) throw ConsoleError(Failure::CannotWrite, name_);
  // The first line glued onto a last line without its line end would merge
  // two records into one.
  if (line_end_first_) pending_ += kLineEnd;
  line_end_first_ = false;
  pending_ += line;
  pending_ += kLineEnd;
  if (pending_.size() >= kBufferSize) flush_pending();
}

void RecordFile::write_lines(std::string& lines) {
  if (mode_ == FileMode::Read) throw ConsoleError(Failure::WrongMode, name_);
  if (failed_ || !fd_) throw ConsoleError(Failure::CannotWrite, name_);
  if (line_end_first_) pending_ += kLineEnd;
  line_end_first_ = false;
  if (pending_.empty()) {
    pending_.swap(lines);  // handed over as they stand; their room is the caller's next
  } else {
    pending_ += lines;
  }
  lines.clear();
  if (pending_.size() >= kBufferSize / 2) flush_pending();
}

void RecordFile::flush_pending() {
  if (pending_.empty()) return;
  const bool ok = write_at(fd_.get(), pending_, write_at_ + written_, &written_);
  pending_.clear();
  if (!ok) {
    const int err = errno;
    failed_ = true;
    if (mode_ == FileMode::Append && !rewrite_ && !undo_append()) {
      throw ConsoleError(Failure::MayBeWritten, name_, errno_text(err));
    }
    throw ConsoleError(Failure::CannotWrite, name_, errno_text(err));
  }
}

// After a failed write or sync the file goes back to what it was when
// opened, so the next append never lands on a half line: the file is cut
// back to its old length. Should the cut fail, the new bytes beyond the old
// end are overwritten with blanks (which need no room on the disk), and
// what every reader sees is the old file still.
bool RecordFile::undo_append() {
  if (!fd_) return true;
  const std::uint64_t end = write_at_ + written_;
  bool undone = true;
  if (end > old_length_ && posix().ftruncate(fd_.get(), static_cast<off_t>(old_length_)) != 0) {
    undone = write_at(fd_.get(), std::string(end - old_length_, ' '), old_length_, nullptr);
  }
  sync_fd(fd_.get());
  written_ = 0;
  return undone;
}

void RecordFile::commit() {
  if (!fd_) return;
  switch (mode_) {
    case FileMode::Read: fd_.reset(); return;
    case FileMode::Append:
      if (rewrite_) {
        if (written_ == 0 && pending_.empty() && !failed_) {
          discard_replacement();  // nothing to add: the file stays as it is
          return;
        }
        commit_replace();
        return;
      }
      commit_append();
      return;
    case FileMode::Replace: commit_replace(); return;
  }
}

void RecordFile::commit_append() {
  // Closed whatever way this is left.
  struct Closer {
    UniqueFd& fd;
    ~Closer() { fd.reset(); }
  } closer{fd_};
  if (failed_) throw ConsoleError(Failure::CannotWrite, name_);
  flush_pending();
  if (written_ == 0) return;  // nothing written: the file is as it was
  if (sync_fd(fd_.get()) != 0) {
    const int err = errno;
    failed_ = true;
    const bool undone = undo_append();
    throw ConsoleError(undone ? Failure::CannotWrite : Failure::MayBeWritten, name_,
                       errno_text(err));
  }
  // The lines are durable from here: a failure now cannot take them back.
  if (created_ && sync_folder(folder_of(target_)) != 0) {
    throw ConsoleError(Failure::MayBeWritten, name_, errno_text(errno));
  }
  // The closer closes the file: its lines are synced, so an error the close
  // reports takes nothing from them.
  remove_stale_temps();
}

void RecordFile::discard_replacement() {
  fd_.reset();
  if (!temp_.empty()) posix().unlink(temp_.c_str());
  temp_.clear();
}

// The replacement whole on the disk before it takes the old file's place.
void RecordFile::seal_replacement() {
  auto fail = [this](int err) {
    discard_replacement();
    throw ConsoleError(Failure::CannotWrite, name_, errno_text(err));
  };
  if (failed_) fail(EIO);
  try {
    flush_pending();
  } catch (const ConsoleError&) {
    discard_replacement();
    throw;
  }
  if (sync_fd(fd_.get()) != 0) fail(errno);
  if (fd_.close() != 0) fail(errno);
}

// The sealed replacement renamed over the old file. The old file is kept
// under a second name until the rename is durable: if the folder cannot be
// synced, the old file is put back; where it cannot be, the new one may
// stand (MayBeWritten).
void RecordFile::put_in_place() {
  const fs::path folder = folder_of(target_);
  std::string backup;
  UniqueFd dir_fd(posix().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  auto fail = [&](Failure kind, int err) {
    if (!temp_.empty()) posix().unlink(temp_.c_str());
    temp_.clear();
    if (!backup.empty() && posix().unlink(backup.c_str()) == 0 && dir_fd) sync_fd(dir_fd.get());
    dir_fd.reset();
    throw ConsoleError(kind, name_, errno_text(err));
  };
  if (!dir_fd) fail(Failure::CannotWrite, errno);
  if (old_exists_) {
    // A second name for the old file, in the form of a replacement file so
    // that a program killed here leaves nothing the next write does not
    // clear away. Without hard links there is no way back after the rename.
    for (unsigned attempt = 0; attempt < 8 && backup.empty(); ++attempt) {
      const std::string name = sibling_name(temp_.string(), attempt);
      if (posix().link(target_.c_str(), name.c_str()) == 0) {
        backup = name;
      } else if (errno != EEXIST) {
        break;
      }
    }
  }
  if (posix().rename(temp_.c_str(), target_.c_str()) != 0) fail(Failure::CannotWrite, errno);
  temp_.clear();
  if (sync_fd(dir_fd.get()) != 0) {
    const int err = errno;
    bool undone = false;
    if (!backup.empty()) {
      undone = posix().rename(backup.c_str(), target_.c_str()) == 0;
      if (undone) backup.clear();
    } else if (!old_exists_) {
      undone = posix().unlink(target_.c_str()) == 0;  // there was no file before
    }
    if (undone) sync_fd(dir_fd.get());
    fail(undone ? Failure::CannotWrite : Failure::MayBeWritten, err);
  }
  if (!backup.empty() && posix().unlink(backup.c_str()) == 0) sync_fd(dir_fd.get());
  dir_fd.reset();
  remove_stale_temps();
}

void RecordFile::commit_replace() {
  seal_replacement();
  put_in_place();
}

// The set's journal goes beside the first file's name in the data folder;
// it is written as a replacement file (so that a kill leaves nothing the
// clean-up does not know) and renamed into place whole.
void RecordFile::commit_together(std::span<RecordFile* const> files) {
  if (files.empty()) return;
  for (RecordFile* f : files) {
    if (f->mode_ != FileMode::Replace || !f->fd_) {
      for (RecordFile* g : files) g->commit();
      return;
    }
  }
  RecordFile& first = *files.front();
  auto discard_all = [&] {
    for (RecordFile* f : files) f->discard_replacement();
  };
  for (RecordFile* f : files) {
    try {
      f->seal_replacement();
    } catch (const ConsoleError&) {
      discard_all();
      throw;
    }
  }
  std::string text;
  for (RecordFile* f : files) {
    std::error_code ec;
    text += fs::absolute(f->temp_, ec).string() + '\n';
    text += fs::absolute(f->target_, ec).string() + '\n';
  }
  text += "end\n";
  const fs::path journal = journal_of(first.dir_, first.name_);
  std::string jtemp = (first.dir_ / (temp_prefix(first.dir_ / first.name_) + "XXXXXX")).string();
  int jfd = -1;
  int dir_fd = -1;
  auto fail = [&](int err) {
    if (jfd >= 0) posix().close(jfd);
    if (!jtemp.empty()) posix().unlink(jtemp.c_str());
    if (dir_fd >= 0) posix().close(dir_fd);
    discard_all();
    throw ConsoleError(Failure::CannotWrite, first.name_, errno_text(err));
  };
  do {
    jfd = posix().mkstemp(jtemp.data());
  } while (jfd < 0 && errno == EINTR);
  if (jfd < 0) {
    jtemp.clear();
    fail(errno);
  }
  if (!write_at(jfd, text, 0, nullptr) || sync_fd(jfd) != 0) fail(errno);
  const int closing = jfd;
  jfd = -1;
  if (posix().close(closing) != 0) fail(errno);
  dir_fd = posix().open(first.dir_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dir_fd < 0) fail(errno);
  if (posix().rename(jtemp.c_str(), journal.c_str()) != 0) fail(errno);
  jtemp.clear();
  if (sync_fd(dir_fd) != 0) {
    // The journal may not last: taken back, the old files stand.
    const int err = errno;
    if (posix().unlink(journal.c_str()) == 0) {
      sync_fd(dir_fd);
      fail(err);
    }
  }
  posix().close(dir_fd);
  // From here the set counts as written: the journal finishes it.
  for (RecordFile* f : files) f->temp_.clear();
  try {
    finish_journal(first.dir_, journal);
  } catch (const ConsoleError&) {
    try {
      finish_journal(first.dir_, journal);
    } catch (const ConsoleError& again) {
      throw ConsoleError(Failure::MayBeWritten, again.name(), again.detail());
    }
  }
  for (RecordFile* f : files) f->remove_stale_temps();
}

// Replacement files of this name that a killed program left behind.
void RecordFile::remove_stale_temps() {
  const std::string prefix = temp_prefix(target_);
  std::error_code ec;
  std::vector<fs::path> stale;
  for (const auto& entry : fs::directory_iterator(folder_of(target_), ec)) {
    if (is_temp_of(entry.path().filename().string(), prefix)) stale.push_back(entry.path());
  }
  bool removed = false;
  for (const fs::path& p : stale) removed = posix().unlink(p.c_str()) == 0 || removed;
  if (removed) sync_folder(folder_of(target_));
}

void finish_replacements(const fs::path& dir) {
  std::optional<ConsoleError> first_failure;
  for (const fs::path& journal : journals_in(dir)) {
    try {
      finish_journal(dir, journal);
    } catch (const ConsoleError& e) {
      if (!first_failure) first_failure = e;
    }
  }
  if (first_failure) throw *first_failure;
}

void tidy_data_folder(const fs::path& dir) {
  try {
    finish_replacements(dir);
  } catch (const ConsoleError&) {
  }
  // Replacements still named by an unfinished journal are what it needs.
  std::vector<std::string> needed;
  for (const fs::path& journal : journals_in(dir)) {
    try {
      const JournalEntries entries = read_journal(journal);
      if (entries.empty()) {
        posix().unlink(journal.c_str());  // never a whole journal: it names nothing
        continue;
      }
      for (const auto& [temp, target] : entries) {
        needed.push_back(fs::path(temp).filename().string());
      }
    } catch (const ConsoleError&) {
    }
  }
  std::error_code ec;
  std::vector<fs::path> stale;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string file = entry.path().filename().string();
    if (is_marked_temp(file) && std::find(needed.begin(), needed.end(), file) == needed.end()) {
      stale.push_back(entry.path());
    }
  }
  bool removed = false;
  for (const fs::path& p : stale) removed = posix().unlink(p.c_str()) == 0 || removed;
  if (removed) sync_folder(dir);
}

}  // namespace qv
