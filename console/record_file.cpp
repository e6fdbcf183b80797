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
#include <cstring>
#include <system_error>
#include <vector>

#include "console/failure.h"
#include "console/last_record_scan.h"
#include "console/number_format.h"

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
    const ssize_t got = ::pread(fd, buf, n, static_cast<off_t>(offset));
    if (got >= 0 || errno != EINTR) return got;
  }
}

bool same_name_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}
}  // namespace

fs::path resolve_data_file(const fs::path& dir, std::string_view name) {
  fs::path exact = dir / std::string(name);
  std::error_code ec;
  if (fs::exists(exact, ec)) return exact;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    if (same_name_ignoring_case(entry.path().filename().string(), name)) return entry.path();
  }
  return exact;
}

std::unique_ptr<RecordFile> RecordFile::open(const fs::path& dir, std::string_view name,
                                             FileMode mode) {
  std::unique_ptr<RecordFile> f(new RecordFile(std::string(name), mode));
  f->target_ = resolve_data_file(dir, name);
  std::error_code ec;
  switch (mode) {
    case FileMode::Read:
      if (fs::is_directory(f->target_, ec)) throw ConsoleError(Failure::FileNotFound, f->name_);
      f->fp_ = std::fopen(f->target_.c_str(), "rb");
      if (!f->fp_) throw ConsoleError(Failure::FileNotFound, f->name_);
      break;
    case FileMode::Append:
      f->open_for_append();
      break;
    case FileMode::Replace: {
      // Written beside the old file and renamed over it on commit, so a crash
      // or a full disk leaves the old file or the new one, never a mixture.
      std::string temp_name = ".";
      temp_name += f->target_.filename().string();
      temp_name += ".XXXXXX";
      std::string pattern = (f->target_.parent_path() / temp_name).string();
      int fd = ::mkstemp(pattern.data());
      if (fd < 0) throw ConsoleError(Failure::CannotWrite, f->name_, std::strerror(errno));
      f->temp_ = pattern;
      // The replacement keeps the old file's permissions (or the usual ones).
      struct stat st {};
      if (::stat(f->target_.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
      } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
      }
      f->fp_ = ::fdopen(fd, "wb");
      if (!f->fp_) {
        ::close(fd);
        fs::remove(f->temp_, ec);
        throw ConsoleError(Failure::CannotWrite, f->name_);
      }
      break;
    }
  }
  return f;
}

// The end of the file is made ready before anything is written: the file is
// read once to its end (a daily file of twenty years is a quarter of a
// megabyte) for the first end-of-file mark and what stands behind it.
void RecordFile::open_for_append() {
  bool readable = true;
  int fd = ::open(target_.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EACCES) {
    // A file that may be written but not read: appended to as it stands.
    readable = false;
    fd = ::open(target_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  }
  if (fd < 0) throw ConsoleError(Failure::CannotWrite, name_, std::strerror(errno));
  struct FdCloser {
    int fd;
    ~FdCloser() {
      if (fd >= 0) ::close(fd);
    }
  } closer{fd};

  struct stat st {};
  if (::fstat(fd, &st) != 0) throw ConsoleError(Failure::CannotWrite, name_, std::strerror(errno));
  // Only a regular file has an end to look at and a length to cut back to
  // (a device such as a printer port is written as it is).
  cut_back_ = S_ISREG(st.st_mode);
  if (cut_back_ && readable) {
    std::unique_ptr<char[]> buf(new char[kBufferSize]);
    std::uint64_t offset = 0;
    std::uint64_t mark_at = 0;
    bool marked = false;
    bool values_behind_mark = false;
    char last = '\n';  // the last byte in front of the mark (or of the end)
    for (;;) {
      const ssize_t got = read_at(fd, buf.get(), kBufferSize, offset);
      if (got < 0) throw ConsoleError(Failure::CannotWrite, name_, std::strerror(errno));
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
          mark_at = offset + static_cast<std::uint64_t>(stop - begin);
          rest = stop;
        } else {
          rest = end;
        }
      }
      for (const char* p = rest; p < end && !values_behind_mark; ++p) {
        values_behind_mark = !is_filler(*p);
      }
      offset += n;
      if (values_behind_mark) break;
    }
    if (values_behind_mark) {
      // Cutting them off would lose them; appending behind them would hide
      // the new lines from every reader.
      throw ConsoleError(Failure::BadValue, name_, kValuesBehindMark);
    }
    append_from_ = marked ? mark_at : offset;
    if (marked && ::ftruncate(fd, static_cast<off_t>(append_from_)) != 0) {
      throw ConsoleError(Failure::CannotWrite, name_, std::strerror(errno));
    }
    line_end_first_ = append_from_ > 0 && last != '\n' && last != '\r';
  } else if (cut_back_) {
    append_from_ = static_cast<std::uintmax_t>(st.st_size);
  }

  // The stream writes through a second descriptor, so that the file can still
  // be cut back after the stream is closed (closing it may write what it
  // still held).
  const int stream_fd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (stream_fd < 0) throw ConsoleError(Failure::CannotWrite, name_, std::strerror(errno));
  fp_ = ::fdopen(stream_fd, "ab");
  if (!fp_) {
    ::close(stream_fd);
    throw ConsoleError(Failure::CannotWrite, name_, std::strerror(errno));
  }
  append_fd_ = fd;
  closer.fd = -1;
}

// After a failed write or commit: the file goes back to its length at the
// open, so the next append never lands on a half line.
void RecordFile::cut_back_append() {
  if (append_fd_ < 0 || !cut_back_) return;
  if (::ftruncate(append_fd_, static_cast<off_t>(append_from_)) == 0) ::fsync(append_fd_);
}

RecordFile::~RecordFile() {
  if (fp_ && mode_ == FileMode::Append) {
    // An append left without a commit keeps its lines unless they could not
    // all be written.
    const bool ok = !failed_ && std::fflush(fp_) == 0;
    std::fclose(fp_);
    if (!ok) cut_back_append();
  } else if (fp_) {
    std::fclose(fp_);
  }
  if (append_fd_ >= 0) ::close(append_fd_);
  if (!temp_.empty()) {
    std::error_code ec;
    fs::remove(temp_, ec);
  }
}

int RecordFile::peek_slow() {
  if (eof_mark_ || !fp_) return EOF;
  if (pos_ == len_) {
    if (!buf_) buf_.reset(new char[kBufferSize]);
    len_ = std::fread(buf_.get(), 1, kBufferSize, fp_);
    pos_ = 0;
    if (len_ == 0) {
      // A read error is no end of the file: an earlier record would pass
      // for the last one.
      if (std::ferror(fp_)) throw ConsoleError(Failure::BadValue, name_, std::strerror(errno));
      return EOF;
    }
  }
  const char c = buf_[pos_];
  if (c == kEofMark) {
    eof_mark_ = true;
    // Values behind the mark would be lost to the reader without a word: a
    // read that reaches the mark fails instead (at_end, next_value).
    const off_t read_to = ::ftello(fp_);
    const int fd = ::fileno(fp_);
    const ReadAt read = [fd](std::uint64_t offset, char* out, std::size_t n) {
      const ssize_t got = read_at(fd, out, n, offset);
      return got > 0 ? static_cast<std::size_t>(got) : std::size_t{0};
    };
    values_behind_mark_ =
        read_to >= 0 && values_from(read, static_cast<std::uint64_t>(read_to) - (len_ - pos_) + 1);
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
  if (values.size() > kMaxScanValues || !fp_) return false;
  const int fd = ::fileno(fp_);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const off_t streamed = ::ftello(fp_);
  if (streamed < 0) return false;
  const std::uint64_t from = static_cast<std::uint64_t>(streamed) - (len_ - pos_);
  if (eof_mark_) return true;  // already at the mark: no record to read

  eof_mark_ = true;  // the pass takes the file to its end, whatever it finds
  const ReadAt read = [this, fd, from](std::uint64_t offset, char* buf, std::size_t n) {
    const ssize_t got = read_at(fd, buf, n, from + offset);
    if (got < 0) throw ConsoleError(Failure::BadValue, name_, std::strerror(errno));
    return static_cast<std::size_t>(got);
  };
  std::array<float, kMaxScanValues> record{};
  const std::span<float> found(record.data(), values.size());
  switch (scan_last_record(read, found)) {
    case ScanOutcome::Found:
      std::copy(found.begin(), found.end(), values.begin());
      break;
    case ScanOutcome::NoRecord:
      break;
    case ScanOutcome::BadValue:
      throw ConsoleError(Failure::BadValue, name_);
    case ScanOutcome::CutShort:
      throw ConsoleError(Failure::ReadPastEnd, name_);
    case ScanOutcome::ValuesBehindMark:
      throw ConsoleError(Failure::BadValue, name_, kValuesBehindMark);
  }
  return true;
}

void RecordFile::write_line(std::string_view line) {
  if (mode_ == FileMode::Read) throw ConsoleError(Failure::WrongMode, name_);
  if (failed_) throw ConsoleError(Failure::CannotWrite, name_);
  // The first line glued onto a last line without its line end would merge
  // two records into one.
  const bool ok = (!line_end_first_ || std::fwrite("\r\n", 1, 2, fp_) == 2) &&
                  std::fwrite(line.data(), 1, line.size(), fp_) == line.size() &&
                  std::fwrite("\r\n", 1, 2, fp_) == 2;
  line_end_first_ = false;
  if (!ok) {
    const int err = errno;
    failed_ = true;
    cut_back_append();
    throw ConsoleError(Failure::CannotWrite, name_, std::strerror(err));
  }
}

void RecordFile::commit() {
  if (!fp_) return;
  std::FILE* fp = fp_;
  fp_ = nullptr;
  if (mode_ == FileMode::Read) {
    std::fclose(fp);
    return;
  }
  bool ok = !failed_ && std::fflush(fp) == 0 && ::fsync(::fileno(fp)) == 0;
  ok = (std::fclose(fp) == 0) && ok;
  if (mode_ == FileMode::Append) {
    if (!ok) cut_back_append();
    if (append_fd_ >= 0) ::close(append_fd_);
    append_fd_ = -1;
  }
  if (mode_ == FileMode::Replace) {
    std::error_code ec;
    if (ok) {
      fs::rename(temp_, target_, ec);
      ok = !ec;
    }
    if (ok) {
      temp_.clear();
      // Make the rename itself durable.
      int dfd = ::open(target_.parent_path().empty() ? "." : target_.parent_path().c_str(),
                       O_RDONLY | O_DIRECTORY);
      if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
      }
    } else {
      fs::remove(temp_, ec);
      temp_.clear();
    }
  }
  if (!ok) throw ConsoleError(Failure::CannotWrite, name_);
}

}  // namespace qv
