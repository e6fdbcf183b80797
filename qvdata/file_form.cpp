// The file form appended in place: whole numbers (dates, volumes, open
// interest) as the integer's digits, every other value through format_file;
// and the file form read off a token's own text where it is that.
#include "qvdata/file_form.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>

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

namespace {

// A token in plain fixed notation: its sign, the digits in front of the
// point less leading zeros, those behind it less trailing zeros.
struct PlainFigure {
  bool negative = false;
  std::string_view whole;
  std::string_view fraction;
};

constexpr std::size_t kRoom = 32;  // the longest token read off its text

bool is_digit(char c) { return c >= '0' && c <= '9'; }

[[gnu::always_inline]] inline std::optional<PlainFigure> plain_figure(std::string_view token) {
  if (token.empty() || token.size() > kRoom) return std::nullopt;
  PlainFigure f;
  std::size_t at = 0;
  f.negative = token[0] == '-';
  if (token[0] == '-' || token[0] == '+') ++at;
  while (at < token.size() && token[at] == '0') ++at;  // leading zeros
  const std::size_t whole_begin = at;
  while (at < token.size() && is_digit(token[at])) ++at;
  f.whole = token.substr(whole_begin, at - whole_begin);
  if (at < token.size() && token[at] == '.') {
    const std::size_t frac_begin = ++at;
    while (at < token.size() && is_digit(token[at])) ++at;
    std::size_t frac_end = at;
    while (frac_end > frac_begin && token[frac_end - 1] == '0') --frac_end;  // trailing zeros
    f.fraction = token.substr(frac_begin, frac_end - frac_begin);
  }
  if (at != token.size()) return std::nullopt;                     // an exponent, a blank
  if (f.whole.empty() && f.fraction.empty()) return std::nullopt;  // a zero, or no digits
  return f;
}

// The form read off the token's text by the record files' own rule.
[[gnu::always_inline]] inline bool append_form(std::string& out, std::string_view token) {
  char text[kFileFormRoom];
  const std::size_t n = file_form_of_text(token, text);
  if (n == 0) return false;
  out.append(text, n);
  return true;
}

}  // namespace

bool append_file_form_of_text(std::string& out, std::string_view token) {
  return append_form(out, token);
}

// Both the significand, below 10^7 < 2^24, and 10^k for k <= 10 (2^k 5^k with
// 5^10 < 2^24) are floats exactly, so their quotient is the exact value
// rounded once, to nearest: what a correct decimal reading gives.
bool append_plain_figure(std::string& out, std::string_view token, float& value) {
  static constexpr float kTens[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                    1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
  constexpr std::size_t kMostDigits = 7;
  const std::optional<PlainFigure> f = plain_figure(token);
  if (!f || f->fraction.size() >= std::size(kTens)) return false;
  // The significant digits: the whole part's, then the fraction's from its
  // first that is not a zero when there is no whole part.
  std::string_view fraction = f->fraction;
  std::size_t skipped = 0;
  if (f->whole.empty()) skipped = std::min(fraction.find_first_not_of('0'), fraction.size());
  if (f->whole.size() + fraction.size() - skipped > kMostDigits) return false;
  std::uint32_t significand = 0;
  for (char c : f->whole) significand = significand * 10 + static_cast<std::uint32_t>(c - '0');
  for (char c : fraction.substr(skipped))
    significand = significand * 10 + static_cast<std::uint32_t>(c - '0');
  const float magnitude = static_cast<float>(significand) / kTens[fraction.size()];
  value = f->negative ? -magnitude : magnitude;
  if (!append_form(out, token)) append_file_form(out, value);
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
