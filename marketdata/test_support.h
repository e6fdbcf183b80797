// Helpers shared by the market data screen tests: whole framed screens to
// compare row by row, and a file size limit that makes writes fail the way
// a full disk does (it works for root too, unlike a read-only folder).
#pragma once

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <array>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "console/file_size_limit.h"
#include "console/headless.h"

namespace qv::test {

// The 80 x 25 screen a framed screen should show, built from its texts.
class FramedScreen {
 public:
  FramedScreen() {
    rows_[0] =
        std::string(1, cp437::kDTopLeft) + cp437::repeat(cp437::kDHLine, 78) + cp437::kDTopRight;
    rows_[24] = std::string(1, cp437::kDBottomLeft) + cp437::repeat(cp437::kDHLine, 78) +
                cp437::kDBottomRight;
    for (int r = 2; r <= 24; ++r) {
      rows_[r - 1] = std::string(80, ' ');
      rows_[r - 1].front() = rows_[r - 1].back() = cp437::kDVLine;
    }
  }
  FramedScreen& put(int row, int col, std::string_view text) {
    rows_[row - 1].replace(col - 1, text.size(), text);
    return *this;
  }
  const std::string& row(int r) const { return rows_[r - 1]; }

 private:
  std::array<std::string, 25> rows_;
};

inline void expect_screen(const Headless& h, const FramedScreen& want) {
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(h.row(r), want.row(r)) << "row " << r;
}

}  // namespace qv::test
