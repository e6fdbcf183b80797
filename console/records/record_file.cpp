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
#include "console/records/commit_note.h"
#include "console/records/failure.h"
#include "console/records/file_lock.h"
#include "console/records/last_record_scan.h"
#include "console/records/number_format.h"
#include "console/records/posix_calls.h"
#include "console/records/unique_fd.h"

namespace qv {

namespace fs = std::filesystem;

namespace {
constexpr std::size_t kBufferSize = 64 * 1024;

// Reads up to `n` bytes at `offset`; 0 at the end, -1 on an error.
ssize_t read_bytes_at(int fd, char* buf, std::size_t n, std::uint64_t offset) {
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
// ".NAME.quovant-new.XXXXXX" beside it (commit_note.h).
std::string temp_prefix(const fs::path& target) {
  return temp_prefix_of(target.filename().string());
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

// The journal of replacements committed together: the commit note
// ".NAME.quovant-pair" beside the first of them, in the data folder.
fs::path journal_of(const fs::path& dir, const std::string& name) {
  return dir / note_name_of(name);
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
    const ssize_t got = read_bytes_at(fd, buf, n, offset);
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

// A journal's text, or nothing when the journal is no plain file (a link,
// a folder, a device: never the program's own). Throws CannotRead.
std::optional<std::string> read_journal(const fs::path& journal) {
  const std::string name = journal.filename().string();
  const int fd = posix().open(journal.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0);
  if (fd < 0 && errno == ELOOP) return std::nullopt;
  if (fd < 0) throw ConsoleError(Failure::CannotRead, name, errno_text(errno));
  FdCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw ConsoleError(Failure::CannotRead, name, errno_text(errno));
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  std::string text;
  char buf[4096];
  for (std::uint64_t at = 0;;) {
    const ssize_t got = read_bytes_at(fd, buf, sizeof buf, at);
    if (got < 0) throw ConsoleError(Failure::CannotRead, name, errno_text(errno));
    if (got == 0) break;
    text.append(buf, static_cast<std::size_t>(got));
    at += static_cast<std::uint64_t>(got);
    if (text.size() > 64 * 1024) return std::nullopt;  // never one of the program's
  }
  return text;
}

// A journal the program did not write, kept aside under a name of its own
// for the user to look at; true when it was (a journal is then never read
// again). One that cannot be moved stays where it is, still never followed.
bool keep_journal_aside(const fs::path& dir, const fs::path& journal) {
  const std::string note = journal.filename().string();
  for (int attempt = 1; attempt <= 9; ++attempt) {
    const fs::path aside = dir / refused_name_of(note, attempt);
    struct stat st {};
    if (::lstat(aside.c_str(), &st) == 0) continue;
    if (errno != ENOENT) return false;
    if (posix().rename(journal.c_str(), aside.c_str()) != 0) return false;
    sync_folder(dir);
    return true;
  }
  return false;
}

// One replacement of a journal on the disk: the file the data file's name
// leads to, and the replacement beside it.
struct JournalMove {
  std::string name;  // the data file's name in the data folder
  fs::path from;
  fs::path to;
};

// The journal's replacements where they are on the disk, when the journal
// is one the program wrote: its text (read_note), then each replacement one
// of the file its data file's name leads to (links followed as a write
// follows them), beside it, and a plain file or gone already (renamed
// before a kill). Nothing for any other journal.
// A replacement the program could have written for `target`: owned by
// whoever runs it now, or by the target's own owner. One that someone else
// put beside a file a data file's link leads to is not followed.
bool written_by_a_writer(const struct stat& replacement, const fs::path& target) {
  if (replacement.st_uid == ::geteuid()) return true;
  struct stat t {};
  return ::stat(target.c_str(), &t) == 0 && t.st_uid == replacement.st_uid;
}

std::optional<std::vector<JournalMove>> journal_moves(const fs::path& dir, const fs::path& journal,
                                                      const FileSets& sets) {
  // The program names a journal after a file of its sets: one named after
  // anything else is not its own, whatever it holds, and is not even read
  // (so that one no one may read stops nothing).
  const std::string note = journal.filename().string();
  const bool named_after_a_set = std::any_of(sets.begin(), sets.end(), [&](const auto& set) {
    return std::any_of(set.begin(), set.end(),
                       [&](const std::string& f) { return note_name_of(f) == note; });
  });
  if (!named_after_a_set) return std::nullopt;
  const std::optional<std::string> text = read_journal(journal);
  if (!text) return std::nullopt;
  std::error_code ec;
  const std::optional<NoteEntries> entries =
      read_note(*text, journal.filename().string(), fs::absolute(dir, ec), sets);
  if (!entries) return std::nullopt;
  std::vector<JournalMove> moves;
  for (const NoteEntry& e : *entries) {
    JournalMove move{e.file, {}, data_file_target(dir, e.file)};
    if (!is_temp_of(e.replacement, move.to.filename().string())) return std::nullopt;
    move.from = folder_of(move.to) / e.replacement;
    struct stat st {};
    if (::lstat(move.from.c_str(), &st) == 0
            ? !S_ISREG(st.st_mode) || !written_by_a_writer(st, move.to)
            : errno != ENOENT) {
      return std::nullopt;
    }
    moves.push_back(std::move(move));
  }
  return moves;
}

// What became of a journal.
enum class JournalEnd { Finished, Refused, InUse };

// Puts the journal's replacements in place (each one not yet renamed),
// syncs their folders, then removes the journal. A journal the program did
// not write is kept aside and nothing is renamed (Refused); one whose files
// another program is writing now is left to it (InUse). Throws CannotWrite
// naming the file that could not be put in place, or CannotRead.
JournalEnd finish_journal(const fs::path& dir, const fs::path& journal, const FileSets& sets) {
  std::optional<std::vector<JournalMove>> moves;
  try {
    moves = journal_moves(dir, journal, sets);
  } catch (const ConsoleError& e) {
    if (e.failure() == Failure::CannotRead) throw;
    moves.reset();  // a name that leads nowhere: not a write of the program's
  }
  if (!moves) {
    keep_journal_aside(dir, journal);
    return JournalEnd::Refused;
  }
  std::vector<WriteLock> locks;
  for (const JournalMove& m : *moves) {
    bool elsewhere = false;
    locks.push_back(WriteLock::try_take(dir, m.name, elsewhere));
    if (elsewhere) return JournalEnd::InUse;
  }
  std::vector<fs::path> folders;
  for (const JournalMove& m : *moves) {
    struct stat st {};
    if (posix().stat(m.from.c_str(), &st) == 0) {
      if (posix().rename(m.from.c_str(), m.to.c_str()) != 0) {
        throw ConsoleError(Failure::CannotWrite, m.name, errno_text(errno));
      }
    } else if (errno != ENOENT) {
      throw ConsoleError(Failure::CannotWrite, m.name, errno_text(errno));
    }
    const fs::path folder = folder_of(m.to);
    if (std::find(folders.begin(), folders.end(), folder) == folders.end())
      folders.push_back(folder);
  }
  for (const fs::path& folder : folders) {
    if (sync_folder(folder) != 0) {
      throw ConsoleError(Failure::CannotWrite, moves->front().name, errno_text(errno));
    }
  }
  // Every file is in place and durable: the journal has done its work. One
  // that cannot be removed now is removed by the next finish.
  if (posix().unlink(journal.c_str()) == 0 || posix().unlink(journal.c_str()) == 0) {
    sync_folder(dir);
  }
  return JournalEnd::Finished;
}

std::vector<fs::path> journals_in(const fs::path& dir) {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (is_note(entry.path().filename().string())) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

// The marked leftovers in `folder` that `pick` names, removed when they are
// plain files (the program makes no other). With `owners` (the data folder
// they are in), each only while no program is writing the data file it
// belongs to, whose replacement it may be, half written; without, the
// caller holds that file's lock.
void remove_marked_files(const fs::path& folder, const fs::path* owners,
                         const std::function<bool(const std::string&)>& pick) {
  std::error_code ec;
  std::vector<fs::path> stale;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    const std::string file = entry.path().filename().string();
    if (!is_marked_temp(file) || !pick(file)) continue;
    struct stat st {};
    if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    stale.push_back(entry.path());
  }
  bool removed = false;
  for (const fs::path& p : stale) {
    WriteLock lock;
    if (owners) {
      const std::string owner(temp_owner(p.filename().string()));
      if (!is_plain_name(owner)) continue;
      bool elsewhere = false;
      try {
        lock = WriteLock::try_take(*owners, owner, elsewhere);
      } catch (const ConsoleError&) {
        // A name that leads nowhere: no program writes it.
      }
      if (elsewhere) continue;
    }
    removed = posix().unlink(p.c_str()) == 0 || removed;
  }
  if (removed) sync_folder(folder);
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

FileIdentity identity_of(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

std::optional<FileIdentity> data_file_identity(const fs::path& dir, std::string_view name) {
  struct stat st {};
  if (::stat(data_file_target(dir, name).c_str(), &st) != 0) return std::nullopt;
  return identity_of(st);
}

fs::path data_file_target(const fs::path& dir, std::string_view name) {
  return final_target(resolve_data_file(dir, name), std::string(name));
}

std::unique_ptr<RecordFile> RecordFile::open(const fs::path& dir, std::string_view name,
                                             FileMode mode) {
  std::unique_ptr<RecordFile> f(new RecordFile(std::string(name), mode));
  f->dir_ = dir;
  f->target_ = resolve_data_file(dir, name);
  // A writer holds the file's lock until the file is closed.
  if (mode != FileMode::Read) f->lock_ = WriteLock::take(dir, name);
  switch (mode) {
    case FileMode::Read: f->open_for_read(); break;
    case FileMode::Append:
      f->open_for_append();
      // A file the append made is locked from now on, not its folder.
      if (f->created_) f->lock_.now_file(f->lock_.lock_made_file(f->fd_.get(), f->name_));
      break;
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
      const ssize_t got = read_bytes_at(fd, buf.get(), kBufferSize, offset);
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
  if (readable) write_over_blanks_at_end(fd);
  fd_ = std::move(owned);
}

// Blanks after the last line end (what an append's undo leaves where the
// file could not be cut back) are no line of the file: the new lines are
// written over them from the line end on, and what of them is left past
// the new lines is cut at the commit, so that they never become an empty
// line in front of the next record.
void RecordFile::write_over_blanks_at_end(int fd) {
  std::uint64_t from = write_at_;
  char c = '\n';  // what stands in front of the blanks
  // Most files end in a line end: one byte says so.
  if (from == 0 || !read_exactly(fd, &c, 1, from - 1) || (c != ' ' && c != '\t')) return;
  char chunk[4096];
  for (bool blanks = true; blanks && from > 0;) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(from, sizeof chunk));
    if (!read_exactly(fd, chunk, n, from - n)) return;  // the end as it is, then
    for (std::size_t i = n; i > 0 && blanks; --i) {
      c = chunk[i - 1];
      blanks = c == ' ' || c == '\t';
      if (blanks) --from;
    }
  }
  if (from == write_at_ || (from > 0 && c != '\n' && c != '\r')) return;
  write_at_ = from;
  line_end_first_ = false;
}

// Refuses a file the user has protected from writing, whoever runs this.
void RecordFile::check_writable(const struct stat& st) {
  if (write_protected(st)) throw ConsoleError(Failure::CannotWrite, name_, Cause::WriteProtected);
}

// Backups of this file (other names of it with the program's mark) that a
// program killed in a replace left beside it.
void RecordFile::remove_stale_backups(const struct stat& st) {
  const std::string file = target_.filename().string();
  std::error_code ec;
  std::vector<fs::path> stale;
  for (const auto& entry : fs::directory_iterator(folder_of(target_), ec)) {
    struct stat other {};
    if (is_temp_of(entry.path().filename().string(), file) &&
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
  // Locked before it takes the file's place, so that the lock stands on
  // the file from the rename on.
  temp_lock_ = lock_.lock_made_file(fd, name_);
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

// The file as it was opened, read at any offset, for the readings by lines.
ReadAt RecordFile::positioned_reads() {
  const int fd = fd_.get();
  return [this, fd](std::uint64_t offset, char* buf, std::size_t n) {
    const ssize_t got = read_bytes_at(fd, buf, n, offset);
    if (got < 0) throw ConsoleError(Failure::CannotRead, name_, errno_text(errno));
    return static_cast<std::size_t>(got);
  };
}

TailOutcome RecordFile::read_records_from_end(std::size_t count, const TailSink& each) {
  return read_records_from_end_at(
      count, [&each](std::span<const float> r, std::uint64_t) { return each(r); });
}

TailOutcome RecordFile::read_records_from_end_at(std::size_t count, const TailSinkAt& each) {
  if (mode_ != FileMode::Read) throw ConsoleError(Failure::WrongMode, name_);
  if (values_taken_ || !fd_) return TailOutcome::NotLines;
  return scan_records_from_end_at(positioned_reads(), static_cast<std::uint64_t>(opened_.st_size),
                                  count, each);
}

TailOutcome RecordFile::read_records_before(std::uint64_t before, std::size_t count,
                                            const TailSinkAt& each) {
  if (mode_ != FileMode::Read) throw ConsoleError(Failure::WrongMode, name_);
  if (values_taken_ || !fd_) return TailOutcome::NotLines;
  return scan_records_from_end_at(positioned_reads(), std::min(before, opened_size()), count, each);
}

std::optional<std::uint64_t> RecordFile::count_record_lines() {
  return count_record_lines(0, nullptr);
}

std::optional<std::uint64_t> RecordFile::count_record_lines(std::uint64_t every,
                                                            std::vector<std::uint64_t>* starts) {
  if (mode_ != FileMode::Read) throw ConsoleError(Failure::WrongMode, name_);
  if (values_taken_ || !fd_) return std::nullopt;
  return qv::count_record_lines(positioned_reads(), opened_size(), every, starts);
}

TailOutcome RecordFile::read_records_forward_at(std::uint64_t offset, std::size_t count,
                                                const TailSinkAt& each, std::uint32_t convert) {
  if (mode_ != FileMode::Read) throw ConsoleError(Failure::WrongMode, name_);
  if (values_taken_ || !fd_) return TailOutcome::NotLines;
  return scan_records_forward_at(positioned_reads(), offset,
                                 static_cast<std::uint64_t>(opened_.st_size), count, each, convert);
}

TailOutcome RecordFile::read_records_forward(std::uint64_t offset, std::size_t count,
                                             const TailSink& each) {
  if (mode_ != FileMode::Read) throw ConsoleError(Failure::WrongMode, name_);
  if (values_taken_ || !fd_) return TailOutcome::NotLines;
  return scan_records_forward(positioned_reads(), offset,
                              static_cast<std::uint64_t>(opened_.st_size), count, each);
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
    const ssize_t got = read_bytes_at(fd, buf, n, from + offset);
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
  const std::uint64_t end = std::max(write_at_ + written_, old_length_);
  bool undone = true;
  if (end > write_at_ && posix().ftruncate(fd_.get(), static_cast<off_t>(write_at_)) != 0) {
    undone = write_at(fd_.get(), std::string(end - write_at_, ' '), write_at_, nullptr);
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
  // Blanks left past them are cut (or stay, behind a line end, for the
  // next append to cut).
  if (write_at_ + written_ < old_length_ &&
      posix().ftruncate(fd_.get(), static_cast<off_t>(write_at_ + written_)) == 0) {
    sync_fd(fd_.get());
  }
  if (created_ && sync_folder(folder_of(target_)) != 0) {
    throw ConsoleError(Failure::MayBeWritten, name_, errno_text(errno));
  }
  // The closer closes the file: its lines are synced, so an error the close
  // reports takes nothing from them.
  remove_stale_temps();
}

void RecordFile::discard_replacement() {
  fd_.reset();
  temp_lock_.reset();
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
  lock_.now_file(std::move(temp_lock_));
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
  // The journal names each replacement and its data file by their plain
  // names: the replacement beside the file the data file's name leads to.
  NoteEntries entries;
  FileSets sets(1);
  for (RecordFile* f : files) {
    entries.push_back(
        {f->temp_.filename().string(), resolve_data_file(f->dir_, f->name_).filename().string()});
    sets.front().push_back(f->name_);
  }
  const std::string text = note_text(entries);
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
    finish_journal(first.dir_, journal, sets);
  } catch (const ConsoleError&) {
    try {
      finish_journal(first.dir_, journal, sets);
    } catch (const ConsoleError& again) {
      throw ConsoleError(Failure::MayBeWritten, again.name(), again.detail());
    }
  }
  for (RecordFile* f : files) {
    f->lock_.now_file(std::move(f->temp_lock_));
    f->remove_stale_temps();
  }
}

// Replacement files of this name that a killed program left behind.
void RecordFile::remove_stale_temps() {
  const std::string file = target_.filename().string();
  remove_marked_files(folder_of(target_), nullptr,
                      [&](const std::string& name) { return is_temp_of(name, file); });
}

void remove_leftovers(const fs::path& dir, std::string_view name) {
  const fs::path target = data_file_target(dir, name);
  const std::string file = target.filename().string();
  remove_marked_files(folder_of(target), nullptr,
                      [&](const std::string& found) { return is_temp_of(found, file); });
}

int finish_replacements(const fs::path& dir, const FileSets& sets) {
  std::optional<ConsoleError> first_failure;
  int refused = 0;
  for (const fs::path& journal : journals_in(dir)) {
    try {
      if (finish_journal(dir, journal, sets) == JournalEnd::Refused) ++refused;
    } catch (const ConsoleError& e) {
      if (!first_failure) first_failure = e;
    }
  }
  if (first_failure) throw *first_failure;
  return refused;
}

int tidy_data_folder(const fs::path& dir, const FileSets& sets) {
  int refused = 0;
  for (const fs::path& journal : journals_in(dir)) {
    try {
      if (finish_journal(dir, journal, sets) == JournalEnd::Refused) ++refused;
    } catch (const ConsoleError&) {
    }
  }
  // Replacements still named by a journal left to finish are what it needs.
  std::vector<std::string> needed;
  for (const fs::path& journal : journals_in(dir)) {
    try {
      if (const auto moves = journal_moves(dir, journal, sets)) {
        for (const JournalMove& m : *moves) needed.push_back(m.from.filename().string());
      }
    } catch (const ConsoleError&) {
    }
  }
  remove_marked_files(dir, &dir, [&](const std::string& file) {
    return std::find(needed.begin(), needed.end(), file) == needed.end();
  });
  return refused;
}

}  // namespace qv
