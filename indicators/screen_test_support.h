// For the indicator screen tests: a whole unframed screen row.
#pragma once

#include <string>
#include <string_view>

#include "console/test_support.h"

namespace qv::test {

// `blank_count` blanks, the text, blanks to column 80.
inline std::string row_of(int blank_count, std::string_view text = "") {
  return put_text(blanks(80), blank_count + 1, text);
}

}  // namespace qv::test
