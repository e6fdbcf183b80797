// Text record files: values separated by commas, blanks and line ends;
// numbers in file form, texts optionally in double quotes; CR LF line ends
// written, LF alone accepted, code 26 taken as the end of the file. An
// append always starts on a line of its own where every reader sees it, and
// one that fails leaves no half line behind.
#include "console/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <vector>

#include "console/failure.h"
#include "console/last_record_scan.h"
#include "console/number_format.h"
#include "console/posix_calls.h"

namespace qv {

namespace fs = std::filesystem;

namespace {
constexpr char kEofMark = RecordFile::kEofMark;
constexpr std::size_t kMaxToken = 255;
constexpr std::size_t kBufferSize = 64 * 1024;

// What may stand behind an end-of-file mark without being a value.
bool is_filler(char c) { return c == kEofMark || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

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

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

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

}  // namespace

fs::path resolve_data_file(const fs::path& dir, std::string_view name) {
  fs::path exact = dir / std::string(name);
  std::error_code ec;
  if (fs::exists(fs::symlink_status(exact, ec))) return exact;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (same_name_ignoring_case(entry.path().filename().string(), name)) return entry.path();
  }
  return exact;
}

std::unique_ptr<RecordFile> RecordFile::open(const fs::path& dir, std::string_view name,
                                             FileMode mode) {
  std::unique_ptr<RecordFile> f(new RecordFile(std::string(name), mode));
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
  const int fd = posix().open(target_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) throw ConsoleError(Failure::FileNotFound, name_);
    throw ConsoleError(Failure::CannotRead, name_, errno_text(err));
  }
  FdCloser closer{fd};
  struct stat st {};
  if (posix().fstat(fd, &st) != 0) {
    throw ConsoleError(Failure::CannotRead, name_, errno_text(errno));
  }
  if (S_ISDIR(st.st_mode)) throw ConsoleError(Failure::CannotRead, name_, "it is a folder");
  if (!S_ISREG(st.st_mode)) throw ConsoleError(Failure::CannotRead, name_, "not a plain file");
  fd_ = fd;
  closer.fd = -1;
}

// The end of the file is looked at before anything is written: the file is
// read once to its end (a daily file of twenty years is a quarter of a
// megabyte) for the first end-of-file mark and what stands behind it.
void RecordFile::open_for_append() {
  bool readable = true;
  int fd = posix().open(target_.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EACCES) {
    // A file that may be written but not read: appended to as it stands.
    readable = false;
    fd = posix().open(target_.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
  }
  if (fd < 0) throw ConsoleError(Failure::CannotWrite, name_, errno_text(errno));
  FdCloser closer{fd};

  struct stat st {};
  if (posix().fstat(fd, &st) != 0)
    throw ConsoleError(Failure::CannotWrite, name_, errno_text(errno));
  if (!S_ISREG(st.st_mode)) throw ConsoleError(Failure::CannotWrite, name_, "not a plain file");
  old_length_ = static_cast<std::uint64_t>(st.st_size);
  write_at_ = old_length_;
  if (readable) {
    std::unique_ptr<char[]> buf(new char[kBufferSize]);
    std::uint64_t offset = 0;
    bool marked = false;
    bool values_behind_mark = false;
    char last = '\n';  // the last byte in front of the mark (or of the end)
    for (;;) {
      const ssize_t got = read_at(fd, buf.get(), kBufferSize, offset);
      if (got < 0) throw ConsoleError(Failure::CannotRead, name_, errno_text(errno));
      if (got == 0) break;
      const auto n = static_cast<std::size_t>(got);
      const char* begin = buf.get();
      const char* end = begin + n;
      const char* rest = begin;
      if (!marked) {
        const void* m = std::memchr(begin, kEofMark, n);
        const char* stop = m ? static_cast<const char*>(m) : end;
        if (stop > begin) last = stop[-1];
        if (m) {
          marked = true;
          write_at_ = offset + static_cast<std::uint64_t>(stop - begin);
          rest = stop;
        } else {
          rest = end;
        }
      }
      for (const char* p = rest; p < end && !values_behind_mark; ++p) {
        values_behind_mark = !is_filler(*p);
      }
      // The marks and filler are kept to put back if the append fails.
      if (marked) old_tail_.append(rest, end);
      offset += n;
      if (values_behind_mark) break;
    }
    if (values_behind_mark) {
      // Cutting them off would lose them; appending behind them would hide
      // the new lines from every reader.
      throw ConsoleError(Failure::BadValue, name_, kValuesBehindMark);
    }
    old_length_ = offset;
    if (!marked) write_at_ = offset;
    line_end_first_ = write_at_ > 0 && last != '\n' && last != '\r';
  }
  fd_ = fd;
  closer.fd = -1;
}

// Written beside the old file and renamed over it on commit, so a crash or
// a full disk leaves the old file or the new one, never a mixture.
void RecordFile::open_for_replace() {
  struct stat st {};
  if (posix().stat(target_.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) throw ConsoleError(Failure::CannotWrite, name_, "not a plain file");
    old_exists_ = true;
    replace_mode_ = st.st_mode & 07777;  // the replacement keeps the old file's permissions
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
  fd_ = fd;
  if (posix().fchmod(fd, replace_mode_) != 0) {
    const int err = errno;
    posix().close(fd_);
    fd_ = -1;
    posix().unlink(temp_.c_str());
    temp_.clear();
    throw ConsoleError(Failure::CannotWrite, name_, errno_text(err));
  }
}

RecordFile::~RecordFile() {
  if (fd_ >= 0 && mode_ == FileMode::Append) {
    // An append left without a commit keeps its lines when they can all be
    // made durable, and is undone otherwise.
    try {
      commit();
    } catch (const ConsoleError&) {
    }
  }
  if (fd_ >= 0) posix().close(fd_);
  if (!temp_.empty()) posix().unlink(temp_.c_str());
}

int RecordFile::peek_slow() {
  if (eof_mark_ || fd_ < 0) return EOF;
  if (pos_ == len_) {
    if (!buf_) buf_.reset(new char[kBufferSize]);
    ssize_t got = 0;
    do {
      got = posix().read(fd_, buf_.get(), kBufferSize);
    } while (got < 0 && errno == EINTR);
    pos_ = 0;
    len_ = 0;
    // A read error is no end of the file: an earlier record would pass for
    // the last one.
    if (got < 0) throw ConsoleError(Failure::CannotRead, name_, errno_text(errno));
    if (got == 0) return EOF;
    len_ = static_cast<std::size_t>(got);
    consumed_ += len_;
  }
  const char c = buf_[pos_];
  if (c == kEofMark) {
    eof_mark_ = true;
    // Values behind the mark would be lost to the reader without a word: a
    // read that reaches the mark fails instead (at_end, next_value).
    const int fd = fd_;
    const ReadAt read = [fd](std::uint64_t offset, char* out, std::size_t n) {
      const ssize_t got = read_at(fd, out, n, offset);
      return got > 0 ? static_cast<std::size_t>(got) : std::size_t{0};
    };
    values_behind_mark_ = values_from(read, consumed_ - (len_ - pos_) + 1);
    return EOF;
  }
  return static_cast<unsigned char>(c);
}

int RecordFile::get() {
  int c = peek();
  if (c != EOF) ++pos_;
  return c;
}

bool RecordFile::at_end() {
  if (mode_ != FileMode::Read) throw ConsoleError(Failure::WrongMode, name_);
  // Blanks and line ends after the last value do not make another record.
  for (;;) {
    int c = peek();
    if (c == EOF) {
      if (values_behind_mark_) throw ConsoleError(Failure::BadValue, name_, kValuesBehindMark);
      return true;
    }
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    get();
  }
}

void RecordFile::fail_at_end() const {
  if (values_behind_mark_) throw ConsoleError(Failure::BadValue, name_, kValuesBehindMark);
  throw ConsoleError(Failure::ReadPastEnd, name_);
}

void RecordFile::skip_separator_blanks() {
  for (int c = peek(); c == ' ' || c == '\t'; c = peek()) get();
}

// After a value: blanks, then at most one comma or one line end.
void RecordFile::end_value() {
  skip_separator_blanks();
  int c = peek();
  if (c == ',') {
    get();
  } else if (c == '\r') {
    get();
    if (peek() == '\n') get();
  } else if (c == '\n') {
    get();
  }
}

bool RecordFile::next_token() {
  if (mode_ != FileMode::Read) throw ConsoleError(Failure::WrongMode, name_);
  values_taken_ = true;
  // peek() gives a character only while it stands in the buffer, so taking
  // it is a step of pos_.
  for (int c = peek(); c == ' ' || c == '\t' || c == '\r' || c == '\n'; c = peek()) ++pos_;
  if (peek() == EOF) fail_at_end();
  token_.clear();
  bool too_long = false;
  auto add = [&](int c) {
    if (token_.size() < kMaxToken) {
      token_.push_back(static_cast<char>(c));
    } else {
      too_long = true;
    }
  };
  const bool quoted = peek() == '"';
  if (quoted) {
    ++pos_;
    for (int c = get(); c != EOF && c != '"'; c = get()) add(c);
  } else {
    // A number runs to a comma, a line end or a blank: taken a buffer's
    // stretch at a time.
    while (peek() != EOF) {
      const char* begin = buf_.get() + pos_;
      const char* end = buf_.get() + len_;
      const char* stop = begin;
      while (stop < end && *stop != ',' && *stop != '\r' && *stop != '\n' && *stop != ' ' &&
             *stop != '\t' && *stop != kEofMark) {
        ++stop;
      }
      const auto n = static_cast<std::size_t>(stop - begin);
      const std::size_t room = kMaxToken - std::min(kMaxToken, token_.size());
      token_.append(begin, std::min(n, room));
      too_long = too_long || n > room;
      pos_ += n;
      if (stop < end) break;  // the separator or the mark is left for peek()
    }
  }
  if (too_long) {
    // Drop the rest of the over-long value so memory stays bounded.
    for (int c = peek(); c != EOF && c != ',' && c != '\r' && c != '\n'; c = peek()) ++pos_;
    throw ConsoleError(Failure::BadValue, name_, "value too long");
  }
  end_value();
  return quoted;
}

float RecordFile::read_number() {
  const bool quoted = next_token();
  std::optional<float> v = quoted ? std::nullopt : parse_file_number(token_);
  if (!v) throw ConsoleError(Failure::BadValue, name_);
  return *v;
}

std::string_view RecordFile::read_number_in_file_form() {
  const bool quoted = next_token();
  if (!quoted && is_file_form(token_)) return token_;
  const std::optional<float> v = quoted ? std::nullopt : parse_file_number(token_);
  if (!v) throw ConsoleError(Failure::BadValue, name_);
  token_ = format_file(*v);
  return token_;
}

bool RecordFile::take_line_in_file_form(std::size_t count, std::string_view& line) {
  if (mode_ != FileMode::Read || eof_mark_ || pos_ >= len_) return false;
  const char* const begin = buf_.get() + pos_;
  const void* nl = std::memchr(begin, '\n', len_ - pos_);
  if (!nl) return false;  // the line runs on into the next buffer
  const char* end = static_cast<const char*>(nl);
  const char* const next = end + 1;
  if (end > begin && end[-1] == '\r') --end;
  if (count_file_form_values(std::string_view(begin, static_cast<std::size_t>(end - begin))) !=
      count) {
    return false;
  }
  values_taken_ = true;
  line = std::string_view(begin, static_cast<std::size_t>(end - begin));
  pos_ += static_cast<std::size_t>(next - begin);
  return true;
}

std::string RecordFile::read_text() {
  if (mode_ != FileMode::Read) throw ConsoleError(Failure::WrongMode, name_);
  values_taken_ = true;
  for (int c = peek(); c == ' ' || c == '\t' || c == '\r' || c == '\n'; c = peek()) get();
  if (peek() == EOF) fail_at_end();
  if (peek() == '"') {
    next_token();
    return token_;
  }
  // An unquoted text runs to a comma or a line end, blanks inside kept.
  std::string token;
  for (int c = peek(); c != EOF && c != ',' && c != '\r' && c != '\n'; c = peek()) {
    if (token.size() < kMaxToken) token.push_back(static_cast<char>(c));
    get();
  }
  token.erase(token.find_last_not_of(" \t") + 1);
  end_value();
  return token;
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

// The one-pass scan from the place reading has reached (the values start
// there; at_end may have passed blank lines already) to the end of the file.
// False when it does not apply: a record too long for it, or a file that
// cannot be read at an offset.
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

bool RecordFile::scan_from_here(const std::function<ScanOutcome(const ReadAt&)>& scan) {
  if (fd_ < 0) return false;
  const int fd = fd_;
  const std::uint64_t from = consumed_ - (len_ - pos_);
  if (eof_mark_) return true;  // already at the mark: no record to read

  eof_mark_ = true;  // the pass takes the file to its end, whatever it finds
  const ReadAt read = [this, fd, from](std::uint64_t offset, char* buf, std::size_t n) {
    const ssize_t got = read_at(fd, buf, n, from + offset);
    if (got < 0) throw ConsoleError(Failure::CannotRead, name_, errno_text(errno));
    return static_cast<std::size_t>(got);
  };
  switch (scan(read)) {
    case ScanOutcome::Found:
    case ScanOutcome::NoRecord: break;
    case ScanOutcome::BadValue: throw ConsoleError(Failure::BadValue, name_);
    case ScanOutcome::CutShort: throw ConsoleError(Failure::ReadPastEnd, name_);
    case ScanOutcome::ValuesBehindMark:
      throw ConsoleError(Failure::BadValue, name_, kValuesBehindMark);
  }
  return true;
}

void RecordFile::write_line(std::string_view line) {
  if (mode_ == FileMode::Read) throw ConsoleError(Failure::WrongMode, name_);
  if (failed_ || fd_ < 0) throw ConsoleError(Failure::CannotWrite, name_);
  // The first line glued onto a last line without its line end would merge
  // two records into one.
  if (line_end_first_) pending_ += "\r\n";
  line_end_first_ = false;
  pending_ += line;
  pending_ += "\r\n";
  if (pending_.size() >= kBufferSize) flush_pending();
}

void RecordFile::flush_pending() {
  if (pending_.empty()) return;
  const bool ok = write_at(fd_, pending_, write_at_ + written_, &written_);
  pending_.clear();
  if (!ok) {
    const int err = errno;
    failed_ = true;
    if (mode_ == FileMode::Append) undo_append();
    throw ConsoleError(Failure::CannotWrite, name_, errno_text(err));
  }
}

// After a failed write or sync the file goes back to what it was when
// opened, so the next append never lands on a half line: the marks and
// filler that stood at the end are written back over the new bytes, and the
// file is cut back to its old length. Should the cut fail as well, the new
// bytes beyond the old end are overwritten with blanks (which need no room
// on the disk), and what every reader sees is the old file still.
void RecordFile::undo_append() {
  if (fd_ < 0) return;
  const std::uint64_t end = write_at_ + written_;
  bool whole = old_tail_.empty() || write_at(fd_, old_tail_, write_at_, nullptr);
  if (!whole) {
    // The marks could not be put back: cut to the records in front of them.
    if (posix().ftruncate(fd_, static_cast<off_t>(write_at_)) != 0 && end > write_at_) {
      write_at(fd_, std::string(end - write_at_, ' '), write_at_, nullptr);
    }
  } else if (end > old_length_) {
    if (posix().ftruncate(fd_, static_cast<off_t>(old_length_)) != 0) {
      write_at(fd_, std::string(end - old_length_, ' '), old_length_, nullptr);
    }
  }
  sync_fd(fd_);
  written_ = 0;
}

void RecordFile::commit() {
  if (fd_ < 0) return;
  switch (mode_) {
    case FileMode::Read:
      posix().close(fd_);
      fd_ = -1;
      return;
    case FileMode::Append: commit_append(); return;
    case FileMode::Replace: commit_replace(); return;
  }
}

void RecordFile::commit_append() {
  struct Closer {
    RecordFile* f;
    ~Closer() {
      posix().close(f->fd_);
      f->fd_ = -1;
    }
  } closer{this};
  if (failed_) throw ConsoleError(Failure::CannotWrite, name_);
  flush_pending();
  if (written_ == 0) return;  // nothing written: the file is as it was
  if (sync_fd(fd_) != 0) {
    const int err = errno;
    failed_ = true;
    undo_append();
    throw ConsoleError(Failure::CannotWrite, name_, errno_text(err));
  }
  // Filler that stood behind the marks and reaches past the new lines is
  // cut off; if it cannot be, it is still filler behind the last record.
  if (write_at_ + written_ < old_length_) {
    if (posix().ftruncate(fd_, static_cast<off_t>(write_at_ + written_)) == 0) sync_fd(fd_);
  }
  remove_stale_temps();
}

// The replacement is made durable before it takes the old file's place, and
// the old file is kept under a second name until the rename is durable too:
// if the folder cannot be synced, the old file is put back.
void RecordFile::commit_replace() {
  const fs::path folder = folder_of(target_);
  int dir_fd = -1;
  std::string backup;
  auto fail = [&](int err) {
    if (fd_ >= 0) posix().close(fd_);
    fd_ = -1;
    if (!temp_.empty()) posix().unlink(temp_.c_str());
    temp_.clear();
    if (!backup.empty()) posix().unlink(backup.c_str());
    if (dir_fd >= 0) posix().close(dir_fd);
    throw ConsoleError(Failure::CannotWrite, name_, errno_text(err));
  };
  if (failed_) fail(EIO);
  try {
    flush_pending();
  } catch (const ConsoleError&) {
    fail(errno);
  }
  if (sync_fd(fd_) != 0) fail(errno);
  const int fd = fd_;
  fd_ = -1;
  if (posix().close(fd) != 0) fail(errno);
  dir_fd = posix().open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dir_fd < 0) fail(errno);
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
  if (posix().rename(temp_.c_str(), target_.c_str()) != 0) fail(errno);
  temp_.clear();
  if (sync_fd(dir_fd) != 0) {
    const int err = errno;
    if (!backup.empty() && posix().rename(backup.c_str(), target_.c_str()) == 0) {
      backup.clear();
      sync_fd(dir_fd);
    }
    fail(err);
  }
  if (!backup.empty()) posix().unlink(backup.c_str());
  posix().close(dir_fd);
  remove_stale_temps();
}

// Replacement files of this name that a killed program left behind.
void RecordFile::remove_stale_temps() {
  const std::string prefix = temp_prefix(target_);
  std::error_code ec;
  std::vector<fs::path> stale;
  for (const auto& entry : fs::directory_iterator(folder_of(target_), ec)) {
    if (is_temp_of(entry.path().filename().string(), prefix)) stale.push_back(entry.path());
  }
  for (const fs::path& p : stale) posix().unlink(p.c_str());
}

}  // namespace qv
