// Text record files: values separated by commas, blanks and line ends;
// numbers in file form, texts optionally in double quotes; CR LF line ends
// written, LF alone accepted, code 26 taken as the end of the file.
#include "console/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "console/failure.h"
#include "console/number_format.h"

namespace qv {

namespace fs = std::filesystem;

namespace {
constexpr int kEofMark = 26;
constexpr std::size_t kMaxToken = 255;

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
      f->fp_ = std::fopen(f->target_.c_str(), "ab");
      if (!f->fp_) throw ConsoleError(Failure::CannotWrite, f->name_, std::strerror(errno));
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

RecordFile::~RecordFile() {
  if (fp_) std::fclose(fp_);
  if (!temp_.empty()) {
    std::error_code ec;
    fs::remove(temp_, ec);
  }
}

constexpr std::size_t kBufferSize = 64 * 1024;

int RecordFile::peek() {
  if (eof_mark_ || !fp_) return EOF;
  if (pos_ == len_) {
    if (!buf_) buf_.reset(new char[kBufferSize]);
    len_ = std::fread(buf_.get(), 1, kBufferSize, fp_);
    pos_ = 0;
    if (len_ == 0) return EOF;
  }
  int c = static_cast<unsigned char>(buf_[pos_]);
  if (c == kEofMark) {
    eof_mark_ = true;
    return EOF;
  }
  return c;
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
    if (c == EOF) return true;
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    get();
  }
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

std::string RecordFile::next_token(bool* quoted) {
  if (mode_ != FileMode::Read) throw ConsoleError(Failure::WrongMode, name_);
  for (int c = peek(); c == ' ' || c == '\t' || c == '\r' || c == '\n'; c = peek()) get();
  if (peek() == EOF) throw ConsoleError(Failure::ReadPastEnd, name_);
  std::string token;
  bool too_long = false;
  auto add = [&](int c) {
    if (token.size() < kMaxToken) {
      token.push_back(static_cast<char>(c));
    } else {
      too_long = true;
    }
  };
  *quoted = false;
  if (peek() == '"') {
    *quoted = true;
    get();
    for (int c = get(); c != EOF && c != '"'; c = get()) add(c);
  } else {
    for (int c = peek(); c != EOF && c != ',' && c != '\r' && c != '\n'; c = peek()) {
      if (!*quoted && (c == ' ' || c == '\t')) break;  // a blank ends a number
      add(get());
    }
  }
  if (too_long) {
    // Drop the rest of the over-long value so memory stays bounded.
    for (int c = peek(); c != EOF && c != ',' && c != '\r' && c != '\n'; c = peek()) get();
    throw ConsoleError(Failure::BadValue, name_, "value too long");
  }
  end_value();
  return token;
}

float RecordFile::read_number() {
  bool quoted = false;
  std::string token = next_token(&quoted);
  std::optional<float> v = quoted ? std::nullopt : parse_file_number(token);
  if (!v) throw ConsoleError(Failure::BadValue, name_);
  return *v;
}

std::string RecordFile::read_text() {
  if (mode_ != FileMode::Read) throw ConsoleError(Failure::WrongMode, name_);
  for (int c = peek(); c == ' ' || c == '\t' || c == '\r' || c == '\n'; c = peek()) get();
  if (peek() == EOF) throw ConsoleError(Failure::ReadPastEnd, name_);
  if (peek() == '"') {
    bool quoted = false;
    return next_token(&quoted);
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

void RecordFile::write_line(std::string_view line) {
  if (mode_ == FileMode::Read) throw ConsoleError(Failure::WrongMode, name_);
  if (failed_) throw ConsoleError(Failure::CannotWrite, name_);
  if (std::fwrite(line.data(), 1, line.size(), fp_) != line.size() ||
      std::fwrite("\r\n", 1, 2, fp_) != 2) {
    failed_ = true;
    throw ConsoleError(Failure::CannotWrite, name_, std::strerror(errno));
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
