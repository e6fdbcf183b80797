// Helpers shared by the screen tests: the rows and whole screens a framed
// screen should show, built from its texts and positions, and the failure an
// operation raises.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/model/cp437.h"
#include "console/records/failure.h"
#include "console/testing/headless.h"

namespace qv::test {

// Texts of one row, each at its column.
using Texts = std::vector<std::pair<int, std::string>>;

inline std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// `row` with `text` written over it from column `col` (1-based).
inline std::string put_text(std::string row, int col, std::string_view text) {
  row.replace(static_cast<std::size_t>(col - 1), text.size(), text);
  return row;
}

// A printer line or unframed row with each text at its column, blanks
// between, nothing after the last text.
inline std::string line_of(const Texts& texts) {
  std::string line;
  for (const auto& [col, text] : texts) {
    const auto start = static_cast<std::size_t>(col - 1);
    if (line.size() < start + text.size()) line.resize(start + text.size(), ' ');
    line.replace(start, text.size(), text);
  }
  return line;
}

// A whole 80-column screen row without a frame.
inline std::string plain_row(const Texts& texts = {}) {
  std::string row = line_of(texts);
  row.resize(80, ' ');
  return row;
}

// A row of the whole-screen frame (columns 1 to 80) between its top and
// bottom edges, with the texts at their columns.
inline std::string framed(const Texts& texts = {}) {
  std::string row = cp437::kDVLine + blanks(78) + cp437::kDVLine;
  for (const auto& [col, text] : texts) row = put_text(std::move(row), col, text);
  return row;
}
inline std::string framed(int col, std::string_view text) { return put_text(framed(), col, text); }

// The top and bottom edges of the whole-screen frame.
inline std::string top_edge() {
  return cp437::kDTopLeft + cp437::repeat(cp437::kDHLine, 78) + cp437::kDTopRight;
}
inline std::string bottom_edge() {
  return cp437::kDBottomLeft + cp437::repeat(cp437::kDHLine, 78) + cp437::kDBottomRight;
}

// The 80 x 25 screen a framed screen should show, built from its texts.
class FramedScreen {
 public:
  FramedScreen() {
    rows_[0] = top_edge();
    rows_[24] = bottom_edge();
    for (int r = 2; r <= 24; ++r) rows_[static_cast<std::size_t>(r - 1)] = framed();
  }
  FramedScreen& put(int row, int col, std::string_view text) {
    std::string& r = rows_[static_cast<std::size_t>(row - 1)];
    r = put_text(std::move(r), col, text);
    return *this;
  }
  const std::string& row(int r) const { return rows_[static_cast<std::size_t>(r - 1)]; }

 private:
  std::array<std::string, 25> rows_;
};

// Every row of the screen against the framed screen it should show.
inline void expect_screen(const Headless& h, const FramedScreen& want) {
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(h.row(r), want.row(r)) << "row " << r;
}

// The failure `f` raises, or none.
inline std::optional<Failure> failure_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const ConsoleError& err) {
    return err.failure();
  }
  return std::nullopt;
}

}  // namespace qv::test
