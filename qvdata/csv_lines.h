// The lines of a spreadsheet's CSV file, whatever its line ends: LF, CR LF,
// CR alone (old Mac files) or CR CR LF (a CR LF file passed once more through
// a converter), and whatever its text: UTF-8 (a byte-order mark in front left
// off) or UTF-16 with a byte-order mark, little or big end first, as
// spreadsheets save "Unicode text", decoded to UTF-8 as it is read. Read a
// buffer at a time, in the same memory for any file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qv::data {

class CsvLines {
 public:
  static constexpr std::size_t kMaxLine = 64 * 1024;

  // Throws ToolError when the file cannot be opened or is not a plain file
  // (a folder, a FIFO, a device, a socket): nothing waits on a pipe.
  CsvLines(const std::filesystem::path& path, std::string shown_name);
  ~CsvLines();
  CsvLines(const CsvLines&) = delete;
  CsvLines& operator=(const CsvLines&) = delete;

  // The next line without its line end (valid until the next call); false
  // at the end. Throws ToolError for a read error or a line longer than
  // kMaxLine.
  bool next(std::string_view& line);
  long line_number() const { return line_no_; }

 private:
  bool more();  // reads on behind what is left in the buffer; false at the end
  // The first `n` bytes of raw_ as UTF-8 behind the buffer's len_; an
  // unfinished code unit or pair stays in raw_ for the next read, unless
  // `at_end`. The bytes made.
  std::size_t decode_utf16(std::size_t n, bool at_end);

  enum class Encoding { kUnknown, kUtf8, kUtf16Le, kUtf16Be };
  Encoding encoding_ = Encoding::kUnknown;
  std::string raw_;        // UTF-16 bytes read, not yet decoded
  std::size_t carry_ = 0;  // of them, those left from the read before

  std::string name_;
  int fd_ = -1;
  std::string buf_;
  std::size_t pos_ = 0;
  std::size_t len_ = 0;
  bool ended_ = false;
  std::string line_;
  long line_no_ = 0;
};

// What a path is when it is not a plain file ("a folder", "a FIFO", ...);
// empty for a plain file or one that is not there.
std::string not_a_plain_file(const std::filesystem::path& path);

}  // namespace qv::data
