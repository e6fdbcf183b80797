// The one case-blind comparison of names: file names found in a data folder
// whatever their case, program names as the old interpreter matched them.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace qv {

// True when `a` and `b` are the same text but for the case of their letters.
inline bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a[i]));
    const int y = std::tolower(static_cast<unsigned char>(b[i]));
    if (x != y) return false;
  }
  return true;
}

// The text in capitals, as the screens name things ("classic" as CLASSIC).
inline std::string upper_case(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace qv
