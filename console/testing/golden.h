// Golden files for the tests: the programs' screens in tests/golden/, one
// text file per screen, its 25 rows in UTF-8 as a terminal shows them
// (trailing blanks left off), compared row by row; and any other drawing
// kept whole in a file of its own folder (the chart's in chart/golden/). One
// scheme for all: run the tests with QV_UPDATE_GOLDEN=1 to write the files
// anew on purpose, then read the difference before committing it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console/model/cp437.h"
#include "console/testing/headless.h"

namespace qv::test {

// The folder of the golden files in the source tree every test binary is
// built from (QV_SOURCE_DIR, set for each of them).
inline std::filesystem::path golden_dir() {
#ifdef QV_SOURCE_DIR
  return std::filesystem::path(QV_SOURCE_DIR) / "tests" / "golden";
#else
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "golden";
#endif
}

// Whether this run writes the golden files anew: QV_UPDATE_GOLDEN=1, and
// no other value.
inline bool updating_golden() {
  const char* v = std::getenv("QV_UPDATE_GOLDEN");
  return v && std::string_view(v) == "1";
}

// On a run that writes the golden files anew, writes `text` as `file` and
// says so; otherwise leaves the file alone.
inline bool rewrote_golden(const std::filesystem::path& file, std::string_view text) {
  if (!updating_golden()) return false;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  EXPECT_TRUE(out.good()) << "cannot write " << file;
  return true;
}

// `text` against the whole of the golden file `file`, wherever it lies;
// with QV_UPDATE_GOLDEN=1 the file is written from it instead.
inline void expect_golden_file(std::string_view text, const std::filesystem::path& file) {
  if (rewrote_golden(file, text)) return;
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file << " is missing; run the tests with QV_UPDATE_GOLDEN=1 to write it";
  const std::string want{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(text, want) << file;
}

inline void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

inline std::string without_trailing_blanks(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// The screen's rows as a terminal shows them: UTF-8, trailing blanks left off.
inline std::vector<std::string> screen_lines(const Headless& h) {
  std::vector<std::string> lines;
  for (int r = 1; r <= 25; ++r) {
    std::string line;
    for (char c : h.row(r)) append_utf8(line, cp437::to_unicode(static_cast<std::uint8_t>(c)));
    lines.push_back(without_trailing_blanks(line));
  }
  return lines;
}

// The lines of the golden file `name` (tests/golden/NAME.txt).
inline std::vector<std::string> golden_lines(std::string_view name) {
  std::ifstream in(golden_dir() / (std::string(name) + ".txt"), std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// `lines` (25 rows, as screen_lines gives them) against the golden file
// `name`; with QV_UPDATE_GOLDEN=1 the file is written from them instead.
inline void expect_golden(const std::vector<std::string>& lines, std::string_view name) {
  const std::filesystem::path file = golden_dir() / (std::string(name) + ".txt");
  std::string text;
  for (const std::string& line : lines) text += line + '\n';
  if (rewrote_golden(file, text)) return;
  const std::vector<std::string> want = golden_lines(name);
  ASSERT_EQ(want.size(), 25u) << file << " is missing or not a whole screen; run the tests with "
                              << "QV_UPDATE_GOLDEN=1 to write it";
  ASSERT_EQ(lines.size(), 25u);
  for (std::size_t r = 0; r < lines.size(); ++r) {
    EXPECT_EQ(lines[r], want[r]) << file.filename().string() << ", row " << r + 1;
  }
}

// The whole screen of `h` against the golden file `name`.
inline void expect_golden_screen(const Headless& h, std::string_view name) {
  expect_golden(screen_lines(h), name);
}

}  // namespace qv::test
