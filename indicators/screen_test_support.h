// For the indicator screen tests: a whole unframed screen row given, as the
// trader's texts are, by its blanks in front of the text.
#pragma once

#include <string>
#include <string_view>

#include "console/testing/test_support.h"

namespace qv::test {

// `blank_count` blanks, the text, blanks to column 80.
inline std::string row_of(int blank_count, std::string_view text = "") {
  return plain_row({{blank_count + 1, std::string(text)}});
}

}  // namespace qv::test
