// The file form appended in place: whole numbers (dates, volumes, open
// interest) as the integer's digits, every other value through format_file;
// and the file form read off a token's own text where it is that.
#include "qvdata/file_form.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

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

// Both the significand, below 10^7 < 2^24, and 10^k for k <= 10 (2^k 5^k with
// 5^10 < 2^24) are floats exactly, so their quotient is the exact value
// rounded once, to nearest: what a correct decimal reading gives.
std::optional<float> plain_value(std::string_view token) {
  static constexpr float kTens[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                    1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  constexpr std::size_t kMostDigits = 7;
  std::size_t at = 0;
  const bool negative = !token.empty() && token[0] == '-';
  if (!token.empty() && (token[0] == '-' || token[0] == '+')) ++at;
  while (at < token.size() && token[at] == '0') ++at;  // leading zeros
  std::uint32_t significand = 0;
  std::size_t digits = 0;  // from the first that is not a leading zero
  for (; at < token.size() && token[at] >= '0' && token[at] <= '9'; ++at, ++digits) {
    if (digits == kMostDigits) return std::nullopt;
    significand = significand * 10 + static_cast<std::uint32_t>(token[at] - '0');
  }
  std::size_t behind = 0;  // digits behind the point, to the last that is not a zero
  if (at < token.size() && token[at] == '.') {
    std::size_t zeros = 0;  // zeros not yet known to stand before a digit
    for (++at; at < token.size() && token[at] >= '0' && token[at] <= '9'; ++at) {
      if (token[at] == '0') {
        ++zeros;
        continue;
      }
      for (; zeros > 0; --zeros) {
        if (significand != 0 && ++digits > kMostDigits) return std::nullopt;
        significand *= 10;
        ++behind;
      }
      if (++digits > kMostDigits) return std::nullopt;
      significand = significand * 10 + static_cast<std::uint32_t>(token[at] - '0');
      ++behind;
    }
  }
  if (at != token.size() || significand == 0 || behind >= std::size(kTens)) return std::nullopt;
  const float magnitude = static_cast<float>(significand) / kTens[behind];
  return negative ? -magnitude : magnitude;
}

}  // namespace qv::data
