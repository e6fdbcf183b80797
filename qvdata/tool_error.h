// The companion's failures: one line for standard error, naming the file
// and, where there is one, the line.
#pragma once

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

}  // namespace qv::data
