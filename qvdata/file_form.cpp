// The file form by the shortest round-trip decimal where that is the same.
//
// Why it is the same: format_file rounds the float's exact value to seven
// significant digits and drops trailing zeros. Let x be the shortest decimal
// that reads back as the float f, with at most six significant digits. Two
// different decimals of six digits never read as one float, so the exact f
// lies within half a unit in the last place of x's float, and that half
// unit is below half a unit of the seventh digit of x wherever a power of two
// does not start a binade in the top 16 % of a decade. Between 0.001 and
// 1,000,000 none does (2^-10 is just below 0.001), so the seven-digit rounding
// of f is x. Whole numbers below 10,000,000 are exact floats and print as
// they stand.
#include "qvdata/file_form.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "console/number_format.h"

namespace qv::data {

namespace {
constexpr int kMaxFixedDigits = 7;  // digits on either side of the point in fixed notation
}

void append_file_form(std::string& out, float value) {
  if (value == 0.0f) {
    out += '0';
    return;
  }
  const float magnitude = std::fabs(value);
  const bool whole = magnitude < 1e7f && std::trunc(value) == value;
  if (!std::isfinite(value) || !(whole || (magnitude >= 0.001f && magnitude < 1e6f))) {
    out += format_file(value);
    return;
  }
  char buf[48];
  if (whole) {
    // A whole number below 10,000,000 is the integer's own digits.
    const std::to_chars_result w =
        std::to_chars(buf, buf + sizeof buf, static_cast<std::int32_t>(value));
    out.append(buf, w.ptr);
    return;
  }
  const std::to_chars_result r =
      std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (r.ec != std::errc()) {
    out += format_file(value);
    return;
  }
  const char* begin = buf;
  const char* end = r.ptr;
  const bool negative = *begin == '-';
  if (negative) ++begin;
  if (!whole) {
    const char* point =
        static_cast<const char*>(std::memchr(begin, '.', static_cast<std::size_t>(end - begin)));
    if (!point) {
      out += format_file(value);
      return;
    }
    const char* first = begin;  // the first significant digit
    while (first < end && (*first == '0' || *first == '.')) ++first;
    const long significant = (end - first) - (first < point ? 1 : 0);
    if (significant > 6 || end - point - 1 > kMaxFixedDigits) {
      out += format_file(value);
      return;
    }
    if (*begin == '0') ++begin;  // ".5", not "0.5"
  }
  if (negative) out += '-';
  out.append(begin, end);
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

}  // namespace qv::data
