// Reading a text file line by line with the line numbers a user is told,
// in the same memory for any length of file.
#pragma once

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qv::data {

// A failure of the companion: one line for standard error, naming the file
// and, where there is one, the line.
class ToolError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// "prices.csv line 7: " or "prices.csv: " when there is no line to name.
std::string where(std::string_view file, long line = 0);

class LineReader {
 public:
  static constexpr std::size_t kMaxLine = 64 * 1024;

  // Throws ToolError when the file cannot be opened (missing, a folder).
  LineReader(const std::filesystem::path& path, std::string shown_name);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // The next line without its CR LF or LF; false at the end. Throws ToolError
  // for a read error or a line longer than kMaxLine.
  bool next(std::string_view& line);
  long line_number() const { return line_no_; }
  const std::string& name() const { return name_; }

 private:
  bool fill();

  std::string name_;
  std::FILE* fp_ = nullptr;
  bool ended_ = false;
  std::string buf_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  std::string long_line_;  // a line that runs over the end of the buffer
  long line_no_ = 0;
};

}  // namespace qv::data
