// Lines of a CSV file with any of the four line ends.
#include "qvdata/csv_lines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

namespace {

void put_utf8(std::string& out, std::size_t& at, char32_t c) {
  if (c < 0x80) {
    out[at++] = static_cast<char>(c);
  } else if (c < 0x800) {
    out[at++] = static_cast<char>(0xC0 | (c >> 6));
    out[at++] = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out[at++] = static_cast<char>(0xE0 | (c >> 12));
    out[at++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[at++] = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out[at++] = static_cast<char>(0xF0 | (c >> 18));
    out[at++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[at++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[at++] = static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::size_t CsvLines::decode_utf16(std::size_t n, bool at_end) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(raw_.data());
  const bool le = encoding_ == Encoding::kUtf16Le;
  std::size_t i = 0;
  std::size_t at = len_;
  while (i + 1 < n) {
    const char32_t u = le ? static_cast<char32_t>(p[i] | (p[i + 1] << 8))
                          : static_cast<char32_t>((p[i] << 8) | p[i + 1]);
    if (u < 0x80) {
      buf_[at++] = static_cast<char>(u);
      i += 2;
      continue;
    }
    if (u >= 0xD800 && u <= 0xDBFF) {  // a pair of code units
      if (i + 3 >= n) {
        if (!at_end) break;  // its second half comes with the next read
        put_utf8(buf_, at, 0xFFFD);
        i += 2;
        continue;
      }
      const char32_t v = le ? static_cast<char32_t>(p[i + 2] | (p[i + 3] << 8))
                            : static_cast<char32_t>((p[i + 2] << 8) | p[i + 3]);
      if (v >= 0xDC00 && v <= 0xDFFF) {
        put_utf8(buf_, at, 0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00));
        i += 4;
        continue;
      }
    }
    put_utf8(buf_, at, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    i += 2;
  }
  if (at_end && i < n) {  // an odd byte at the end
    put_utf8(buf_, at, 0xFFFD);
    i = n;
  }
  // What is left is kept in front of the next read.
  std::memmove(raw_.data(), raw_.data() + i, n - i);
  carry_ = n - i;
  const std::size_t made = at - len_;
  len_ = at;
  return made;
}

bool CsvLines::more() {
  if (ended_) return false;
  if (pos_ > 0) {
    std::memmove(buf_.data(), buf_.data() + pos_, len_ - pos_);
    len_ -= pos_;
    pos_ = 0;
  }
  for (;;) {
    if (encoding_ == Encoding::kUtf16Le || encoding_ == Encoding::kUtf16Be) {
      // Two bytes give at most three of UTF-8, four at most four.
      const std::size_t room = (buf_.size() - len_) / 3 * 2;
      if (raw_.size() < room + 4) raw_.resize(room + 4);
      const ssize_t n = ::read(fd_, raw_.data() + carry_, std::max<std::size_t>(room, 2) - carry_);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw ToolError(where(name_, line_no_ + 1) + std::strerror(errno));
      const std::size_t made = decode_utf16(carry_ + static_cast<std::size_t>(n), n == 0);
      if (n == 0) {
        ended_ = true;
        return made > 0;
      }
      if (made > 0) return true;
      continue;
    }
    const ssize_t n = ::read(fd_, buf_.data() + len_, buf_.size() - len_);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw ToolError(where(name_, line_no_ + 1) + std::strerror(errno));
    if (n == 0) {
      ended_ = true;
      // A file of a byte or two, which no mark begins.
      const bool kept = encoding_ == Encoding::kUnknown && len_ > 0;
      encoding_ = Encoding::kUtf8;
      return kept;
    }
    len_ += static_cast<std::size_t>(n);
    if (encoding_ == Encoding::kUnknown) {
      // The byte-order mark of the file's first bytes, read once they are in.
      if (len_ < 3 && !ended_) {
        const unsigned char b0 = static_cast<unsigned char>(buf_[0]);
        if (b0 == 0xFF || b0 == 0xFE || b0 == 0xEF) continue;
      }
      const unsigned char b0 = static_cast<unsigned char>(buf_[0]);
      const unsigned char b1 = len_ > 1 ? static_cast<unsigned char>(buf_[1]) : 0;
      const unsigned char b2 = len_ > 2 ? static_cast<unsigned char>(buf_[2]) : 0;
      encoding_ = Encoding::kUtf8;
      if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
        // UTF-16: what was read goes through the decoding.
        encoding_ = b0 == 0xFF ? Encoding::kUtf16Le : Encoding::kUtf16Be;
        raw_.assign(buf_.data() + 2, len_ - 2);
        const std::size_t n16 = raw_.size();
        raw_.resize(std::max(raw_.size(), buf_.size() / 3 * 2 + 4));
        len_ = 0;
        if (decode_utf16(n16, false) > 0) return true;
        continue;
      }
      if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) {  // UTF-8's mark
        std::memmove(buf_.data(), buf_.data() + 3, len_ - 3);
        len_ -= 3;
        if (len_ == 0) continue;
      }
    }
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
