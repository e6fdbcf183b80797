// Lines of a CSV file with any of the four line ends.
#include "qvdata/csv_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "qvdata/tool_error.h"  // ToolError, where

namespace qv::data {

namespace {
constexpr std::size_t kBufferSize = 256 * 1024;

std::string kind_of(mode_t mode) {
  if (S_ISREG(mode)) return "";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a plain file";
}

std::string refusal(const std::string& kind) {
  return kind == "a folder" ? "is a folder" : "is " + kind + ", not a CSV file";
}
}  // namespace

std::string not_a_plain_file(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return "";
  return kind_of(st.st_mode);
}

CsvLines::CsvLines(const std::filesystem::path& path, std::string shown_name)
    : name_(std::move(shown_name)) {
  const std::string kind = not_a_plain_file(path);
  if (!kind.empty()) throw ToolError(where(name_) + refusal(kind));
  // Opened without waiting, in case a pipe took the file's place meanwhile.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) throw ToolError(where(name_) + std::strerror(errno));
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    const std::string now = ::fstat(fd_, &st) == 0 ? kind_of(st.st_mode) : "not a plain file";
    ::close(fd_);
    fd_ = -1;
    throw ToolError(where(name_) + refusal(now));
  }
  buf_.resize(kBufferSize);
}

CsvLines::~CsvLines() {
  if (fd_ >= 0) ::close(fd_);
}

bool CsvLines::more() {
  if (ended_) return false;
  if (pos_ > 0) {
    std::memmove(buf_.data(), buf_.data() + pos_, len_ - pos_);
    len_ -= pos_;
    pos_ = 0;
  }
  for (;;) {
    const ssize_t n = ::read(fd_, buf_.data() + len_, buf_.size() - len_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ToolError(where(name_, line_no_ + 1) + std::strerror(errno));
    if (n == 0) {
      ended_ = true;
      return false;
    }
    len_ += static_cast<std::size_t>(n);
    return true;
  }
}

bool CsvLines::next(std::string_view& line) {
  line_.clear();
  bool any = false;
  for (;;) {
    // The first LF or CR: the LF searched for first, then a CR in front of it.
    const char* from = buf_.data() + pos_;
    const char* lf = static_cast<const char*>(std::memchr(from, '\n', len_ - pos_));
    const std::size_t upto = lf ? static_cast<std::size_t>(lf - from) : len_ - pos_;
    const char* cr = static_cast<const char*>(std::memchr(from, '\r', upto));
    const std::size_t i = pos_ + (cr ? static_cast<std::size_t>(cr - from) : upto);
    if (i - pos_ + line_.size() > kMaxLine) {
      throw ToolError(where(name_, line_no_ + 1) + "line too long for a row of prices");
    }
    if (i == len_) {
      // No line end in the buffer: keep what there is and read on.
      line_.append(buf_.data() + pos_, len_ - pos_);
      any = any || len_ > pos_;
      pos_ = len_ = 0;
      if (!more()) {
        if (!any) return false;
        ++line_no_;
        line = line_;
        return true;
      }
      continue;
    }
    // A line end: LF, CR LF, CR CR LF or CR alone. Make sure the two bytes
    // behind a CR are in the buffer before deciding.
    if (buf_[i] == '\r' && len_ - i < 3 && !ended_) {
      line_.append(buf_.data() + pos_, i - pos_);
      any = true;
      pos_ = i;
      more();
      continue;
    }
    // The usual case: the whole line stands in the buffer and is handed
    // out from there.
    const bool in_buffer = line_.empty() && !any;
    if (!in_buffer) line_.append(buf_.data() + pos_, i - pos_);
    const std::string_view whole =
        in_buffer ? std::string_view(buf_.data() + pos_, i - pos_) : std::string_view(line_);
    std::size_t end = i + 1;
    if (buf_[i] == '\r') {
      if (end < len_ && buf_[end] == '\n') {
        end += 1;
      } else if (end + 1 < len_ && buf_[end] == '\r' && buf_[end + 1] == '\n') {
        end += 2;
      }
    }
    pos_ = end;
    ++line_no_;
    line = whole;
    return true;
  }
}

}  // namespace qv::data
