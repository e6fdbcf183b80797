// The file form appended in place: whole numbers (dates, volumes, open
// interest) as the integer's digits, every other value through format_file;
// and the file form read off a token's own text where it is that.
#include "qvdata/file_form.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "console/records/number_format.h"

namespace qv::data {

void append_file_form(std::string& out, float value) {
  const float magnitude = std::fabs(value);
  if (magnitude < 1e7f && std::trunc(value) == value && value != 0.0f) {
    // A whole number below 10,000,000 is the integer's own digits.
    char buf[16];
    const std::to_chars_result w =
        std::to_chars(buf, buf + sizeof buf, static_cast<std::int32_t>(value));
    out.append(buf, w.ptr);
    return;
  }
  out += format_file(value);
}

// The text taken as it stands is the same number as the token, so it reads
// as the same float; is_file_form vouches that this float's file form is
// that text, byte for byte.
bool append_file_form_of_text(std::string& out, std::string_view token) {
  constexpr std::size_t kRoom = 32;
  if (token.empty() || token.size() > kRoom) return false;
  std::size_t at = 0;
  const bool negative = token[0] == '-';
  if (token[0] == '-' || token[0] == '+') ++at;
  while (at < token.size() && token[at] == '0') ++at;  // leading zeros
  const std::size_t whole_begin = at;
  while (at < token.size() && token[at] >= '0' && token[at] <= '9') ++at;
  const std::size_t whole_end = at;
  std::size_t frac_begin = at;
  std::size_t frac_end = at;
  if (at < token.size() && token[at] == '.') {
    frac_begin = ++at;
    while (at < token.size() && token[at] >= '0' && token[at] <= '9') ++at;
    frac_end = at;
    while (frac_end > frac_begin && token[frac_end - 1] == '0') --frac_end;  // trailing zeros
  }
  if (at != token.size()) return false;                                  // an exponent, a blank
  if (whole_begin == whole_end && frac_begin == frac_end) return false;  // a zero, or no digits
  char text[kRoom + 1];
  std::size_t n = 0;
  if (negative) text[n++] = '-';
  for (std::size_t i = whole_begin; i < whole_end; ++i) text[n++] = token[i];
  if (frac_begin < frac_end) {
    text[n++] = '.';
    for (std::size_t i = frac_begin; i < frac_end; ++i) text[n++] = token[i];
  }
  const std::string_view form(text, n);
  if (!is_file_form(form)) return false;
  out.append(form);
  return true;
}

bool is_plain_decimal(std::string_view token) {
  constexpr std::size_t kLongest = 32;
  if (token.empty() || token.size() > kLongest) return false;
  std::size_t at = token[0] == '-' || token[0] == '+' ? 1 : 0;
  bool digit = false;
  bool point = false;
  for (; at < token.size(); ++at) {
    const char c = token[at];
    if (c >= '0' && c <= '9') {
      digit = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digit;
}

}  // namespace qv::data
