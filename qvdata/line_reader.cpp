// Lines of a text file, read a buffer at a time.
#include "qvdata/line_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace qv::data {

namespace {
constexpr std::size_t kBufferSize = 256 * 1024;
}

std::string where(std::string_view file, long line) {
  std::string s(file);
  if (line > 0) s += " line " + std::to_string(line);
  return s + ": ";
}

LineReader::LineReader(const std::filesystem::path& path, std::string shown_name)
    : name_(std::move(shown_name)) {
  std::error_code ec;
  // Tested before opening, because on some systems fopen succeeds on a folder and only the read
  // fails. If the test itself fails it gives false, and fopen reports the cause.
  if (std::filesystem::is_directory(path, ec)) throw ToolError(where(name_) + "is a folder");
  fp_ = std::fopen(path.c_str(), "rb");
  if (!fp_) throw ToolError(where(name_) + std::strerror(errno));
  buf_.resize(kBufferSize);
}

LineReader::~LineReader() {
  if (fp_) std::fclose(fp_);
}

// Overwrites the buffer, so it may be called only once all of it has been consumed.
bool LineReader::fill() {
  if (ended_) return false;
  len_ = std::fread(buf_.data(), 1, buf_.size(), fp_);
  pos_ = 0;
  if (len_ == 0) {
    if (std::ferror(fp_)) throw ToolError(where(name_, line_no_ + 1) + std::strerror(errno));
    ended_ = true;
    return false;
  }
  return true;
}

// The view points into the buffer or into long_line_, so it holds only until the next call.
bool LineReader::next(std::string_view& line) {
  long_line_.clear();
  bool any = false;  // something of this line has been seen
  for (;;) {
    if (pos_ == len_ && !fill()) {
      if (!any) return false;
      break;  // a last line without its line end
    }
    const char* begin = buf_.data() + pos_;
    const void* nl = std::memchr(begin, '\n', len_ - pos_);
    const std::size_t n =
        nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - begin) : len_ - pos_;
    any = true;
    // Checked before appending, so a file without line ends cannot grow long_line_ past the limit.
    if (long_line_.size() + n > kMaxLine) {
      throw ToolError(where(name_, line_no_ + 1) + "line too long for a row of prices");
    }
    if (nl && long_line_.empty()) {
      // The usual case: the whole line stands in the buffer.
      line = std::string_view(begin, n);
      pos_ += n + 1;
      ++line_no_;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      return true;
    }
    long_line_.append(begin, n);
    pos_ += n + (nl ? 1 : 0);
    if (nl) break;
  }
  ++line_no_;
  line = long_line_;
  // Stripped after joining, since "\r" and "\n" may fall in different buffers.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return true;
}

}  // namespace qv::data
