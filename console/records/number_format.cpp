// The number forms (standard print form, file form, print masks) and the
// parser of typed numbers and file tokens.
//
// Every form is built from the exact decimal value of the float, never by
// float arithmetic, and rounds half away from zero, so a price shows the same
// last digit on the screen, the printer and in the files. The conversions use
// <charconv>, which ignores the locale: a terminal program that sets a locale
// with a decimal comma still prints and reads ".5512".
#include "console/records/number_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "console/records/record_lexer.h"  // kLineEnd

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {
namespace {

// Digits the standard print form keeps, and the most it allows on either side
// of the point before it turns to exponent notation.
constexpr std::size_t kSignificant = 7;
constexpr int kMaxFixedDigits = 7;

// The decimal digits of a magnitude, leading zeros allowed, with the number of
// them that stand before the point.
struct Digits {
  std::string d;
  std::size_t point = 0;
};

// The exact decimal expansion of |value| for a finite float. A float is an
// integer times a power of two, so 24 - (its binary exponent) fraction digits
// always hold it without rounding.
Digits exact_digits(float value) {
  const double magnitude = std::fabs(static_cast<double>(value));
  int binary_exponent = 0;
  std::frexp(magnitude, &binary_exponent);
  const int precision = std::max(0, 24 - binary_exponent);
  char buf[256];
  const auto res =
      std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed, precision);
  Digits out;
  out.d.reserve(static_cast<std::size_t>(res.ptr - buf));
  for (const char* p = buf; p != res.ptr; ++p) {
    if (*p == '.') {
      out.point = out.d.size();
    } else {
      out.d.push_back(*p);
    }
  }
  if (out.point == 0) out.point = out.d.size();  // no fraction digits at all
  return out;
}

// Keeps the first `keep` digits, rounding half away from zero on what is cut
// off; pads with zeros when there are fewer. A carry out of the first digit
// adds a digit in front of the point.
void round_at(Digits& x, std::size_t keep) {
  if (keep >= x.d.size()) {
    x.d.append(keep - x.d.size(), '0');
    return;
  }
  const bool up = x.d[keep] >= '5';
  x.d.resize(keep);
  if (!up) return;
  std::size_t k = keep;
  while (k > 0 && x.d[k - 1] == '9') {
    x.d[k - 1] = '0';
    --k;
  }
  if (k == 0) {
    x.d.insert(x.d.begin(), '1');
    ++x.point;
  } else {
    ++x.d[k - 1];
  }
}

// What stands for a value no form can show: never produced by the screens,
// but printed short and readable should one slip through.
std::string unprintable(float value) {
  if (std::isnan(value)) return "%NAN";
  return value < 0 ? "%-INF" : "%INF";
}

// Whether every decimal of at most 7 significant digits in the decade
// [10^e, 10^(e+1)) reads as a float whose exact value rounds back to the same
// 7 digits: true where the spacing of the floats there is at most that of the
// 7-digit decimals. Then a float lies within half a 7-digit step of such a
// decimal, strictly (a half step is never a float's midpoint in these
// decades), so the rounding can only give the decimal back. The decades
// outside [-37, 36] hold subnormal floats or reach the largest float; the
// ones listed are those where the top binary octave is coarser than the
// decimal steps. Where the decimal is a power of ten, its float may lie just
// below it, in the decade under it, which must then be one of these too.
constexpr int kLowestExactDecade = -37;
constexpr int kHighestExactDecade = 36;
constexpr int kCoarseDecades[] = {-35, -32, -22, -19, -16, -13, -10, -7,
                                  -4,  9,   12,  15,  18,  21,  24,  27};

constexpr auto kReadsBack = [] {
  std::array<bool, kHighestExactDecade - kLowestExactDecade + 1> table{};
  for (bool& t : table) t = true;
  for (int coarse : kCoarseDecades)
    table[static_cast<std::size_t>(coarse - kLowestExactDecade)] = false;
  return table;
}();

constexpr bool decade_reads_back(int e) {
  return e >= kLowestExactDecade && e <= kHighestExactDecade &&
         kReadsBack[static_cast<std::size_t>(e - kLowestExactDecade)];
}

constexpr bool digits_read_back(int exponent, bool power_of_ten) {
  return decade_reads_back(exponent) && (!power_of_ten || decade_reads_back(exponent - 1));
}

// Room for any body: a sign, seven digits, up to seven zeros on either side
// of the point, or the exponent notation.
constexpr std::size_t kBodyRoom = 24;

// Lays out a magnitude of `n` significant digits `sig` (1 to 7, the last one
// not 0) whose first digit stands for 10^exponent, as the standard print form
// does it without framing: fixed notation unless more than 7 digits would
// stand on either side of the point. Returns the end of what it wrote.
char* lay_out(char* out, bool negative, const char* sig, int n, int exponent) {
  if (negative) *out++ = '-';
  const int before = std::max(0, exponent + 1);
  const int after = exponent >= 0 ? std::max(0, n - (exponent + 1)) : -exponent - 1 + n;
  if (before <= kMaxFixedDigits && after <= kMaxFixedDigits) {
    if (exponent >= 0) {
      const int whole = exponent + 1;
      const int shown = std::min(n, whole);
      out = std::copy(sig, sig + shown, out);
      out = std::fill_n(out, std::max(0, whole - n), '0');
      if (n > whole) {
        *out++ = '.';
        out = std::copy(sig + whole, sig + n, out);
      }
    } else {
      *out++ = '.';
      out = std::fill_n(out, -exponent - 1, '0');
      out = std::copy(sig, sig + n, out);
    }
    return out;
  }
  *out++ = sig[0];
  if (n > 1) {
    *out++ = '.';
    out = std::copy(sig + 1, sig + n, out);
  }
  *out++ = 'E';
  *out++ = exponent < 0 ? '-' : '+';
  const int e = std::abs(exponent);
  if (e < 10) *out++ = '0';
  return std::to_chars(out, out + 4, e).ptr;
}

// The significant digits and decimal exponent of a text in scientific
// notation as <charconv> writes it ("1.2345e-05", "7e+00"), trailing zeros
// dropped. Returns the number of digits kept.
int scientific_digits(const char* text, const char* end, char* sig, int& exponent) {
  int n = 0;
  const char* p = text;
  for (; p != end && *p != 'e'; ++p) {
    if (*p != '.') sig[n++] = *p;
  }
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exponent);
  while (n > 1 && sig[n - 1] == '0') --n;
  return n;
}

// Whether the exact value of a normal float is a tie at 7 significant
// digits: its decimal expansion ends after exactly 8 of them, the last a 5.
// The float is m * 2^q with m odd; that expansion holds the digits of m * 5^-q
// for q < 0 (at least 9 of them once -q >= 12) and of the integer m * 2^q,
// trailing zeros dropped, otherwise (never ending in 5 once q >= 40).
bool ties_at_seven_digits(float magnitude) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(magnitude);
  std::uint64_t m = (bits & 0x7fffffu) | 0x800000u;
  int q = static_cast<int>((bits >> 23) & 0xffu) - 150;
  const int zeros = std::countr_zero(m);
  m >>= zeros;
  q += zeros;
  std::uint64_t v = m;
  if (q < 0) {
    if (q <= -12) return false;
    for (int i = 0; i < -q; ++i) v *= 5;
  } else {
    if (q >= 40) return false;
    v <<= q;
    while (v % 10 == 0) v /= 10;
    if (v % 10 != 5) return false;
  }
  return v >= 10000000 && v < 100000000;
}

// The body through <charconv> where that is provably the exact path's
// result: the shortest digits that read back as the float, when there are at
// most 7 of them in a decade where 7 digits always read back; otherwise the
// exact value correctly rounded to 7 digits, unless it is a tie (<charconv>
// then rounds to even, the forms away from zero). Empty when neither holds.
std::size_t fast_body(float value, char* out) {
  const float magnitude = std::fabs(value);
  if (!std::isnormal(magnitude)) return 0;
  char text[32];
  char sig[16];
  int exponent = 0;
  auto res = std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific);
  int n = scientific_digits(text, res.ptr, sig, exponent);
  if (n > static_cast<int>(kSignificant) || !digits_read_back(exponent, n == 1 && sig[0] == '1')) {
    if (ties_at_seven_digits(magnitude)) return 0;
    res = std::to_chars(text, text + sizeof text, static_cast<double>(magnitude),
                        std::chars_format::scientific, static_cast<int>(kSignificant) - 1);
    n = scientific_digits(text, res.ptr, sig, exponent);
  }
  return static_cast<std::size_t>(lay_out(out, value < 0, sig, n, exponent) - out);
}

// The standard print form without its framing: "-" for a negative value,
// then fixed or exponent notation. Zero is "0". This is the reference: it
// rounds the exact decimal expansion itself.
std::string exact_body(float value) {
  if (!std::isfinite(value)) return unprintable(value);
  Digits x = exact_digits(value);
  const std::size_t first = x.d.find_first_not_of('0');
  if (first == std::string::npos) return "0";
  round_at(x, first + kSignificant);

  const std::size_t lead = x.d.find_first_not_of('0');  // a carry may move it
  const std::size_t last = x.d.find_last_not_of('0');
  const int n = static_cast<int>(last - lead + 1);
  const int exponent = static_cast<int>(x.point) - 1 - static_cast<int>(lead);
  char out[kBodyRoom];
  return std::string(out, lay_out(out, value < 0, x.d.data() + lead, n, exponent));
}

std::string standard_body(float value) {
  char out[kBodyRoom];
  if (const std::size_t n = fast_body(value, out)) return std::string(out, n);
  return exact_body(value);
}

// A numeric field of a print mask: where it lies and how many digit positions
// it has before and after its point.
struct Field {
  std::size_t begin = std::string_view::npos;
  std::size_t end = std::string_view::npos;
  std::size_t before = 0;
  std::size_t after = 0;
};

bool opens_field(std::string_view mask, std::size_t at) {
  if (mask[at] == '#') return true;
  return mask[at] == '.' && at + 1 < mask.size() && mask[at + 1] == '#';
}

std::size_t next_field_start(std::string_view mask, std::size_t from) {
  for (std::size_t at = from; at < mask.size(); ++at) {
    if (opens_field(mask, at)) return at;
  }
  return std::string_view::npos;
}

// The first field of the mask: "#" positions with at most one point, which
// counts only when a "#" follows it; anything else ends the field.
Field find_field(std::string_view mask) {
  Field f;
  f.begin = next_field_start(mask, 0);
  if (f.begin == std::string_view::npos) return f;
  std::size_t at = f.begin;
  while (at < mask.size() && mask[at] == '#') {
    ++f.before;
    ++at;
  }
  if (at + 1 < mask.size() && mask[at] == '.' && mask[at + 1] == '#') {
    ++at;
    while (at < mask.size() && mask[at] == '#') {
      ++f.after;
      ++at;
    }
  }
  f.end = at;
  return f;
}

// The value's integer part (no leading zeros, empty for 0) and its `after`
// fraction digits, rounded half away from zero on the exact decimal value.
struct FieldDigits {
  std::string whole;
  std::string fraction;
};

// The reference: the exact decimal expansion, rounded digit by digit.
FieldDigits exact_field_digits(float value, std::size_t after) {
  Digits x = exact_digits(value);
  round_at(x, x.point + after);
  FieldDigits out;
  out.whole = x.d.substr(0, x.point);
  out.fraction = x.d.substr(x.point);
  const std::size_t lead = out.whole.find_first_not_of('0');
  out.whole = lead == std::string::npos ? std::string() : out.whole.substr(lead);
  return out;
}

// The most fraction digits, and the bound on the magnitude, for which the
// field's digits are worked out in 64-bit integers.
constexpr std::size_t kFastFieldFraction = 9;
constexpr float kFastFieldLimit = 2147483648.0f;  // 2^31

constexpr std::uint64_t power_of_ten(std::size_t n) {
  std::uint64_t p = 1;
  for (std::size_t i = 0; i < n; ++i) p *= 10;
  return p;
}

// The same digits by integer arithmetic, for a finite magnitude below 2^31
// and at most 9 fraction digits. The float is m * 2^q with m < 2^24, so
// |value| * 10^after is m * 10^after * 2^q exactly: below 2^61 when q >= 0,
// and for q < 0 the integer m * 10^after (below 2^54) shifted right by -q,
// with the bits shifted out as the remainder. Rounding up when that
// remainder is at least half is the exact path's rounding: the digit after
// the last one kept is 5 or more exactly when what is cut off is at least
// half a unit of the last place.
FieldDigits fast_field_digits(float value, std::size_t after) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value) & 0x7fffffffu;
  const std::uint32_t biased = bits >> 23;
  std::uint64_t m = bits & 0x7fffffu;
  int q = -149;  // the subnormals and zero
  if (biased != 0) {
    m |= 0x800000u;
    q = static_cast<int>(biased) - 150;
  }
  const std::uint64_t scale = power_of_ten(after);
  std::uint64_t units = 0;  // |value| * 10^after, rounded
  if (q >= 0) {
    units = (m << q) * scale;
  } else {
    const std::uint64_t n = m * scale;
    const int shift = -q;
    if (shift < 55) {  // otherwise n < 2^54 <= half of 2^shift: rounds to 0
      units = n >> shift;
      const std::uint64_t rest = n & ((std::uint64_t{1} << shift) - 1);
      if (rest >= (std::uint64_t{1} << (shift - 1))) ++units;
    }
  }
  FieldDigits out;
  char buf[24];
  const std::uint64_t whole = units / scale;
  if (whole != 0) out.whole.assign(buf, std::to_chars(buf, buf + sizeof buf, whole).ptr);
  out.fraction.assign(after, '0');
  std::uint64_t fraction = units % scale;
  for (std::size_t i = after; i > 0 && fraction != 0; --i) {
    out.fraction[i - 1] = static_cast<char>('0' + fraction % 10);
    fraction /= 10;
  }
  return out;
}

// The value through a field of `before` and `after` positions: right-aligned
// integer digits, a "0" before the point when the integer part is 0 and there
// is room, the "-" in front of the first digit; "%" and the whole value when
// it does not fit. `exact` takes the digits by the long way always.
std::string fill_field(float value, std::size_t before, std::size_t after, bool exact) {
  if (!std::isfinite(value)) return unprintable(value);
  const FieldDigits x = !exact && after <= kFastFieldFraction && std::fabs(value) < kFastFieldLimit
                            ? fast_field_digits(value, after)
                            : exact_field_digits(value, after);
  const std::string& whole = x.whole;
  const std::string& fraction = x.fraction;
  const bool zero = whole.empty() && fraction.find_first_not_of('0') == std::string::npos;
  const bool negative = value < 0 && !zero;  // a rounded zero has no "-"

  std::string digits = negative ? "-" : "";
  if (!whole.empty()) {
    digits += whole;
  } else if (before >= 2 || (before == 1 && !negative)) {
    digits += '0';
  }
  std::string out;
  if (digits.size() > before) {
    out = negative ? "%-" : "%";
    out += whole;
  } else {
    out.assign(before - digits.size(), ' ');
    out += digits;
  }
  if (after > 0) {
    out += '.';
    out += fraction;
  }
  return out;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Parses a whole number text with nothing around it: [+|-] digits [. [digits]]
// or [+|-] . digits, then optionally E|e [+|-] digits. Too large a magnitude
// gives no value; one too small for a float becomes 0.
std::optional<float> parse_number(std::string_view text) {
  std::size_t at = 0;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  const std::size_t mantissa_begin = at;
  std::size_t int_digits = 0;
  std::size_t frac_digits = 0;
  // Decimal exponent of the first nonzero digit, relative to the point.
  long first_nonzero = 0;
  bool seen_nonzero = false;
  while (at < text.size() && is_digit(text[at])) {
    if (!seen_nonzero && text[at] != '0') seen_nonzero = true;
    if (seen_nonzero) ++first_nonzero;
    ++int_digits;
    ++at;
  }
  if (at < text.size() && text[at] == '.') {
    ++at;
    while (at < text.size() && is_digit(text[at])) {
      if (!seen_nonzero) {
        --first_nonzero;
        if (text[at] != '0') seen_nonzero = true;
      }
      ++frac_digits;
      ++at;
    }
  }
  if (int_digits + frac_digits == 0) return std::nullopt;

  long exponent = 0;
  if (at < text.size() && (text[at] == 'E' || text[at] == 'e')) {
    ++at;
    bool exponent_negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
      exponent_negative = text[at] == '-';
      ++at;
    }
    const std::size_t exponent_begin = at;
    while (at < text.size() && is_digit(text[at])) {
      if (exponent < 1000000) exponent = exponent * 10 + (text[at] - '0');
      ++at;
    }
    if (at == exponent_begin) return std::nullopt;
    if (exponent_negative) exponent = -exponent;
  }
  if (at != text.size()) return std::nullopt;
  if (!seen_nonzero) return 0.0f;

  // The grammar is checked; from_chars does the correctly rounded conversion
  // (it takes no "+", so the sign is put back afterwards).
  float magnitude = 0.0f;
  const char* begin = text.data() + mantissa_begin;
  const char* end = text.data() + text.size();
  const auto res = std::from_chars(begin, end, magnitude, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Too large when, after the exponent, the first significant digit stands
    // before the point; otherwise too small.
    if (first_nonzero + exponent > 0) return std::nullopt;
    return 0.0f;
  }
  if (res.ec != std::errc() || res.ptr != end || !std::isfinite(magnitude)) return std::nullopt;
  if (magnitude == 0.0f) return 0.0f;
  return negative ? -magnitude : magnitude;
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string format_standard(float value) {
  std::string out;
  const std::string body = standard_body(value);
  if (body[0] != '-') out += ' ';
  out += body;
  out += ' ';
  return out;
}

std::string format_file(float value) { return standard_body(value); }

std::string format_file_exact(float value) { return exact_body(value); }

namespace {

// The general check of is_file_form: the token's digits laid out anew and
// compared with it.
bool lays_out_as(std::string_view token) {
  if (token.size() > kBodyRoom) return false;
  std::size_t at = 0;
  const bool negative = !token.empty() && token[0] == '-';
  if (negative) ++at;
  char sig[kBodyRoom];
  int n = 0;
  int digits = 0;
  int point = -1;  // digits in front of the point
  int first = -1;  // position of the first digit that is not 0
  for (; at < token.size(); ++at) {
    const char c = token[at];
    if (c == '.') {
      if (point >= 0) return false;
      point = digits;
      continue;
    }
    if (!is_digit(c)) break;
    if (first < 0 && c != '0') first = digits;
    if (first >= 0) sig[n++] = c;
    ++digits;
  }
  if (first < 0) return false;
  int exponent = (point < 0 ? digits : point) - 1 - first;
  if (at < token.size()) {
    if (token[at] != 'E' || at + 2 >= token.size()) return false;
    const char sign = token[at + 1];
    if (sign != '+' && sign != '-') return false;
    int e = 0;
    const char* end = token.data() + token.size();
    const auto res = std::from_chars(token.data() + at + 2, end, e);
    if (res.ec != std::errc() || res.ptr != end) return false;
    exponent += sign == '-' ? -e : e;
  }
  while (n > 0 && sig[n - 1] == '0') --n;
  if (n > static_cast<int>(kSignificant)) return false;
  if (!digits_read_back(exponent, n == 1 && sig[0] == '1')) return false;
  // Whatever else the text holds (a leading zero, a trailing one, a "+", the
  // other notation) shows as a difference from the form laid out anew.
  char out[kBodyRoom];
  const char* end = lay_out(out, negative, sig, n, exponent);
  return std::string_view(out, static_cast<std::size_t>(end - out)) == token;
}

}  // namespace

namespace {

// The end of the token from `p` (the first comma, or `end`) when that token
// is in file form; nullptr when it is not. Fixed notation, as nearly every
// value of a daily file stands, is checked in this one pass over the text:
// no leading zero in front of the point, none trailing behind it, at most 7
// digits on either side and 7 significant ones. Anything else is laid out
// anew and compared.
const char* file_form_through(const char* p, const char* end) {
  const char* const begin = p;
  const auto laid_out = [&](const char* from) -> const char* {
    const char* stop = from;
    while (stop != end && *stop != ',') ++stop;
    return lays_out_as(std::string_view(begin, static_cast<std::size_t>(stop - begin))) ? stop
                                                                                        : nullptr;
  };
  if (p != end && *p == '-') ++p;
  const char* const whole = p;
  while (p != end && is_digit(*p)) ++p;
  const auto whole_digits = static_cast<int>(p - whole);
  if (p == end || *p == ',') {
    // A whole number: "0" alone, or no leading zero.
    if (whole_digits == 0 || whole_digits > kMaxFixedDigits) return nullptr;
    if (*whole == '0') return whole_digits == 1 && whole == begin ? p : nullptr;
    const char* last = p - 1;
    while (*last == '0') --last;
    return digits_read_back(whole_digits - 1, last == whole && *whole == '1') ? p : nullptr;
  }
  if (*p != '.') return laid_out(p);
  const char* const fraction = ++p;
  while (p != end && is_digit(*p)) ++p;
  if (p != end && *p != ',') return laid_out(p);
  const auto fraction_digits = static_cast<int>(p - fraction);
  if (fraction_digits == 0 || fraction_digits > kMaxFixedDigits || p[-1] == '0') return nullptr;
  if (whole_digits > 0) {
    if (*whole == '0' || whole_digits + fraction_digits > kMaxFixedDigits) return nullptr;
    return digits_read_back(whole_digits - 1, false) ? p : nullptr;
  }
  const char* first = fraction;
  while (*first == '0') ++first;
  return digits_read_back(static_cast<int>(fraction - first) - 1, first == p - 1 && *first == '1')
             ? p
             : nullptr;
}

}  // namespace

bool is_file_form(std::string_view token) {
  if (token.empty()) return false;
  const char* const end = token.data() + token.size();
  return file_form_through(token.data(), end) == end;
}

std::size_t count_file_form_values(std::string_view line) {
  if (line.empty()) return 0;
  const char* p = line.data();
  const char* const end = p + line.size();
  for (std::size_t n = 1;; ++n) {
    const char* const stop = file_form_through(p, end);
    if (!stop) return 0;
    if (stop == end) return n;
    p = stop + 1;
  }
}

namespace {

static_assert(kFileFormRoom >= kBodyRoom);

bool ends_token(char c) { return c == ',' || c == '\r' || c == '\n'; }

// The token from `p` to its separator (a comma, CR or LF) or to `end`, read
// off its text: its file form written at `out`, which moves past it.
// Returns the token's end; nullptr, with nothing promised at `out`, for a
// token that is not plain fixed notation of a file form once its "+" and
// its leading and trailing zeros are gone, nor a zero, nor in file form as
// it stands. The checks on the digits are those of file_form_through.
const char* text_file_form(const char* p, const char* end, char*& out) {
  const char* const begin = p;
  bool negative = false;
  if (p != end && (*p == '-' || *p == '+')) negative = *p++ == '-';
  const char* const digits = p;
  while (p != end && *p == '0') ++p;
  const char* const whole = p;
  while (p != end && is_digit(*p)) ++p;
  const char* const whole_end = p;
  const char* fraction = p;
  const char* fraction_end = p;
  if (p != end && *p == '.') {
    fraction = ++p;
    while (p != end && is_digit(*p)) ++p;
    fraction_end = p;
  }
  if (p != end && !ends_token(*p)) {
    // Another notation (an exponent) is taken only as it stands.
    while (p != end && !ends_token(*p) && p - begin <= static_cast<std::ptrdiff_t>(kBodyRoom)) ++p;
    if (p != end && !ends_token(*p)) return nullptr;  // longer than any file form
    const std::string_view token(begin, static_cast<std::size_t>(p - begin));
    if (!is_file_form(token)) return nullptr;
    out = std::copy(token.begin(), token.end(), out);
    return p;
  }
  if (whole_end == digits && fraction_end == fraction) return nullptr;  // no figure at all
  while (fraction_end != fraction && fraction_end[-1] == '0') --fraction_end;
  const auto whole_digits = static_cast<int>(whole_end - whole);
  const auto fraction_digits = static_cast<int>(fraction_end - fraction);
  if (whole_digits == 0 && fraction_digits == 0) {
    *out++ = '0';  // a zero, whatever its sign and zeros
    return p;
  }
  if (whole_digits > 0) {
    if (whole_digits + fraction_digits > kMaxFixedDigits) return nullptr;
    bool power_of_ten = false;
    if (fraction_digits == 0 && *whole == '1') {
      const char* last = whole_end - 1;
      while (*last == '0') --last;
      power_of_ten = last == whole;
    }
    if (!digits_read_back(whole_digits - 1, power_of_ten)) return nullptr;
  } else {
    if (fraction_digits > kMaxFixedDigits) return nullptr;
    const char* first = fraction;
    while (*first == '0') ++first;
    if (!digits_read_back(static_cast<int>(fraction - first) - 1,
                          first == fraction_end - 1 && *first == '1')) {
      return nullptr;
    }
  }
  if (negative) *out++ = '-';
  out = std::copy(whole, whole_end, out);
  if (fraction_digits > 0) {
    *out++ = '.';
    out = std::copy(fraction, fraction_end, out);
  }
  return p;
}

}  // namespace

std::size_t file_form_of_text(std::string_view token, char* out) {
  const char* const end = token.data() + token.size();
  char* at = out;
  return text_file_form(token.data(), end, at) == end ? static_cast<std::size_t>(at - out) : 0;
}

namespace {

// Eight bytes of a record line at a time, for the lines in file form or
// only zeros behind the point away from it: a value of fixed notation in or
// near file form fits in one word with its separator.
constexpr std::uint64_t kEachByte = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;
constexpr std::size_t kWordRoom = 16;  // bytes a token's word check may look at

std::uint64_t word_at(const char* p) {
  std::uint64_t w = 0;
  std::memcpy(&w, p, sizeof w);
  return w;
}

constexpr unsigned byte_of(std::uint64_t w, int i) {
  return static_cast<unsigned>(w >> (8 * i)) & 0xffu;
}

// The high bit of each byte of `w` that is not a decimal digit.
constexpr std::uint64_t non_digits(std::uint64_t w) {
  const std::uint64_t x = w ^ (kEachByte * '0');  // the digits become 0 to 9
  return (((x & ~kHighBits) + kEachByte * 0x76) | x) & kHighBits;
}

// The high bit of each byte of `w` that is not `c`.
constexpr std::uint64_t bytes_other_than(std::uint64_t w, char c) {
  const std::uint64_t x = w ^ (kEachByte * static_cast<unsigned char>(c));
  return (((x & ~kHighBits) + ~kHighBits) | x) & kHighBits;
}

// The figures in front of the first byte that is not one.
int leading_digits(std::uint64_t nd) { return std::countr_zero(nd) >> 3; }

bool separates(unsigned c) { return c == ',' || c == '\r' || c == '\n'; }

// Whole numbers and mixed ones of at most 7 figures always read back.
static_assert(digits_read_back(0, true) && digits_read_back(1, true) && digits_read_back(2, true) &&
              digits_read_back(3, true) && digits_read_back(4, true) && digits_read_back(5, true) &&
              digits_read_back(6, true));

// The token at `p` when it is plain fixed notation whose file form is its
// text as it stands, or with the zeros at the end of its fraction (and a
// point left bare) taken off; decided a word at a time, so at least
// kWordRoom bytes must be readable from `p`. Returns the token's length, to
// its separator, and sets `form` to the length of its file form, which is
// that many of its first bytes; 0 when it is not such a token, or does not
// fit in one word (it then takes the general way). The checks on the digits
// are those of file_form_through on the form.
int word_file_form(const char* p, int& form) {
  std::uint64_t w = word_at(p);
  const int sign = byte_of(w, 0) == '-' ? 1 : 0;
  if (sign) w = word_at(p + 1);
  const std::uint64_t nd = non_digits(w);
  if (nd == 0) return 0;  // eight figures or more
  const int whole = leading_digits(nd);
  const unsigned first = byte_of(w, 0);
  const unsigned after_whole = byte_of(w, whole);
  if (after_whole != '.') {
    // A whole number: "0" alone, or no leading zero.
    if (whole == 0 || !separates(after_whole)) return 0;
    if (first == '0' && (whole > 1 || sign)) return 0;
    form = sign + whole;
    return form;
  }
  if (whole >= 7) return 0;  // the fraction runs past the word
  const std::uint64_t rest = nd >> (8 * (whole + 1));
  if (rest == 0) return 0;
  const int stop = whole + 1 + leading_digits(rest);
  if (!separates(byte_of(w, stop))) return 0;
  // The figures behind the point up to the last that is not a zero (the
  // point itself is not one, so there is such a byte).
  const std::uint64_t token = (std::uint64_t{1} << (8 * stop)) - 1;
  const int last = (63 - std::countl_zero(bytes_other_than(w, '0') & token)) >> 3;
  const int kept = last - whole;
  if (kept == 0) {
    // No figure left behind the point: the whole number in front of it.
    if (whole == 0 || (first == '0' && (whole > 1 || sign))) return 0;
    form = sign + whole;
  } else if (whole > 0) {
    if (first == '0') return 0;  // a leading zero
    form = sign + whole + 1 + kept;
  } else {
    // A fraction alone: its decade, from the zeros behind the point.
    const int zeros = std::countr_zero(bytes_other_than(w, '0') >> 8) >> 3;
    const bool power_of_ten = kept - zeros == 1 && byte_of(w, 1 + zeros) == '1';
    if (!digits_read_back(-zeros - 1, power_of_ten)) return 0;
    form = sign + 1 + kept;
  }
  return sign + stop;
}

// The record line at `line` written at `out` in file form when each of its
// `count` values is one word_file_form takes, separated by single commas
// and ended by CR LF: the end of the line read (behind its LF), with `out`
// moved past what was written; nullptr when that is not so or the line
// comes too near `end` for words. Each value's word is copied whole and
// only its form kept, so nothing is written past the bytes read.
const char* line_by_words(const char* line, const char* end, std::size_t count, char*& out) {
  if constexpr (std::endian::native != std::endian::little) return nullptr;
  const char* p = line;
  char* w = out;
  for (std::size_t v = 0;; ++v) {
    if (end - p < static_cast<std::ptrdiff_t>(kWordRoom)) return nullptr;
    int form = 0;
    const int length = word_file_form(p, form);
    if (length == 0) return nullptr;
    std::memcpy(w, p, sizeof(std::uint64_t));
    w += form;
    p += length;
    if (v + 1 == count) {
      if (std::string_view(p, kLineEnd.size()) != kLineEnd) return nullptr;
      std::memcpy(w, kLineEnd.data(), kLineEnd.size());
      out = w + kLineEnd.size();
      return p + kLineEnd.size();
    }
    if (*p != ',') return nullptr;
    *w++ = ',';
    ++p;
  }
}

#if defined(__SSE2__)
// A whole record line at once, 64 bytes in four vectors: each class of
// byte as a mask with one bit a byte (bit i for the byte at `line + i`).
struct LineMasks {
  std::uint64_t digits = 0, zeros = 0, ones = 0, commas = 0, points = 0, minus = 0, line_ends = 0;
};

LineMasks line_masks(const char* line) {
  LineMasks m;
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  for (int i = 0; i < 4; ++i) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 16 * i));
    const auto bits = [&](__m128i eq) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(eq)) & 0xffffu)
             << (16 * i);
    };
    const __m128i figure = _mm_sub_epi8(b, zero);
    m.digits |= bits(_mm_cmpeq_epi8(_mm_min_epu8(figure, nine), figure));
    m.zeros |= bits(_mm_cmpeq_epi8(b, zero));
    m.ones |= bits(_mm_cmpeq_epi8(b, _mm_set1_epi8('1')));
    m.commas |= bits(_mm_cmpeq_epi8(b, _mm_set1_epi8(',')));
    m.points |= bits(_mm_cmpeq_epi8(b, _mm_set1_epi8('.')));
    m.minus |= bits(_mm_cmpeq_epi8(b, _mm_set1_epi8('-')));
    m.line_ends |= bits(_mm_cmpeq_epi8(b, _mm_set1_epi8('\n')));
  }
  return m;
}

// Bit i set where the 8 bits from i up are all set in `x`.
constexpr std::uint64_t runs_of_eight(std::uint64_t x) {
  x &= x >> 1;
  x &= x >> 2;
  return x & (x >> 4);
}

constexpr int kVectorLine = 64;  // the bytes a line checked as vectors may take, its LF included

// The end of the record line at `line` (behind its LF) when its `count`
// values all stand in file form as they are, separated by single commas and
// ended by CR LF: the rules of word_file_form (with nothing to take off) for
// every value at once, as masks. nullptr when that is not so, or the line is
// longer than kVectorLine or comes too near `end`: it then takes the other
// ways. kWordRoom bytes behind kVectorLine must be readable, as for words.
const char* line_as_vectors(const char* line, const char* end, std::size_t count) {
  if (end - line < kVectorLine + static_cast<std::ptrdiff_t>(kWordRoom)) return nullptr;
  const LineMasks m = line_masks(line);
  if (m.line_ends == 0) return nullptr;
  const int lf = std::countr_zero(m.line_ends);
  if (lf < 2 || line[lf - 1] != '\r') return nullptr;
  const std::uint64_t cr = std::uint64_t{1} << (lf - 1);
  const std::uint64_t body = cr - 1;  // the values and their commas
  const std::uint64_t commas = m.commas & body;
  // Nothing but figures, commas, points and signs in front of the CR.
  if (((m.digits | commas | m.points | m.minus) & body) != body) return nullptr;
  std::uint64_t c = commas;
  for (std::size_t v = 1; v < count; ++v) {
    if (c == 0) return nullptr;  // too few values
    c &= c - 1;
  }
  if (c != 0) return nullptr;  // too many
  const std::uint64_t ends = commas | cr;
  const std::uint64_t starts = (commas << 1) | 1;
  const std::uint64_t minus = m.minus & body;
  const std::uint64_t points = m.points & body;
  const std::uint64_t digits = m.digits & body;
  if ((starts & ends) != 0) return nullptr;  // an empty value
  // A sign only in front of a value, and never alone.
  if ((minus & ~starts) != 0 || ((minus << 1) & ends) != 0) return nullptr;
  // From each point, the carry through the figures behind it lands on the
  // first byte that is not a figure: a second point, or the value's end.
  const std::uint64_t behind = points << 1;
  const std::uint64_t landing = (behind + digits) & ~digits;
  if ((behind & ends) != 0 || (landing & points) != 0) return nullptr;  // "5.", or two points
  // The first byte after the sign: a zero there only as "0" alone.
  const std::uint64_t first = (starts & ~minus) | ((starts & minus) << 1);
  const std::uint64_t zero_alone = starts & ~minus & (ends >> 1);
  if ((m.zeros & first & ~zero_alone) != 0) return nullptr;
  // No zero at the end of a value with a point.
  if ((m.zeros & ((ends & landing) >> 1)) != 0) return nullptr;
  // At most 7 figures: no run of 8 figures, none of 9 figures and a point.
  if (runs_of_eight(digits) != 0 ||
      (runs_of_eight(digits | points) & (digits | points) >> 8) != 0) {
    return nullptr;
  }
  // A fraction alone: not three zeros behind its point, nor ".001" (the
  // decades where 7 figures do not always read back; fewer zeros always do).
  const std::uint64_t fraction = first & points;
  const std::uint64_t two_zeros = fraction & (m.zeros >> 1) & (m.zeros >> 2);
  if ((two_zeros & ((m.zeros >> 3) | ((m.ones >> 3) & (ends >> 4)))) != 0) return nullptr;
  return line + lf + 1;
}
#endif

// The record line at `line` read off its text value by value
// (text_file_form) and written at `out` in file form with CR LF; the end of
// the line read (behind its LF), or nullptr when it is not such a line or
// does not end before `end`.
const char* line_through_text(const char* line, const char* end, std::size_t count, char*& out) {
  const char* p = line;
  char* w = out;
  for (std::size_t v = 0; v < count; ++v) {
    p = text_file_form(p, end, w);
    if (!p || p == end) return nullptr;
    if (v + 1 < count) {
      if (*p != ',') return nullptr;
      *w++ = ',';
      ++p;
    }
  }
  if (*p == '\r') ++p;
  if (p == end || *p != '\n') return nullptr;
  std::memcpy(w, kLineEnd.data(), kLineEnd.size());
  out = w + kLineEnd.size();
  return p + 1;
}

}  // namespace

FileFormLines append_file_form_lines(std::string_view bytes, std::size_t count, std::string& out) {
  static_assert(kLineEnd == "\r\n", "the lines are taken and written with CR LF");
  FileFormLines taken;
  if (count == 0) return taken;
  const char* const begin = bytes.data();
  const char* const end = begin + bytes.size();
  // No line written is longer than the line read and one CR, and a line
  // takes at least two bytes a value: room for all of them, cut back to
  // what was written at the end.
  const std::size_t start = out.size();
  out.resize(start + bytes.size() + bytes.size() / (2 * count) + 2);
  char* const room = out.data() + start;
  char* to = room;
  const char* line = begin;
  while (line != end) {
#if defined(__SSE2__)
    if (const char* next = line_as_vectors(line, end, count)) {
      // Copied whole: the vectors' 64 bytes stand within what was read.
      std::memcpy(to, line, kVectorLine);
      to += next - line;
      line = next;
      ++taken.lines;
      continue;
    }
#endif
    char* w = to;
    const char* next = line_by_words(line, end, count, w);
    if (!next) {
      w = to;
      next = line_through_text(line, end, count, w);
      if (!next) break;
    }
    to = w;
    line = next;
    ++taken.lines;
  }
  out.resize(start + static_cast<std::size_t>(to - room));
  taken.bytes = static_cast<std::size_t>(line - begin);
  return taken;
}

// A mask without any field prints its text followed by the value in file
// form, so that the value is never lost.
namespace {

std::string masked(std::string_view mask, float value, bool exact) {
  const Field f = find_field(mask);
  if (f.begin == std::string_view::npos) {
    return std::string(mask) + (exact ? format_file_exact(value) : format_file(value));
  }
  std::string out(mask.substr(0, f.begin));
  out += fill_field(value, f.before, f.after, exact);
  const std::size_t stop = next_field_start(mask, f.end);
  out += mask.substr(f.end, stop == std::string_view::npos ? stop : stop - f.end);
  return out;
}

}  // namespace

std::string format_masked(std::string_view mask, float value) { return masked(mask, value, false); }

std::string format_masked_exact(std::string_view mask, float value) {
  return masked(mask, value, true);
}

std::optional<float> parse_typed_number(std::string_view line) {
  std::size_t first = 0;
  while (first < line.size() && is_blank(line[first])) ++first;
  std::size_t last = line.size();
  while (last > first && is_blank(line[last - 1])) --last;
  return parse_file_number(line.substr(first, last - first));
}

// The plain forms in one pass: after the sign, a digit or a point, then
// whatever from_chars reads to the end of the text. Every text it reads whole
// from there (digits, an optional point and digits, an optional exponent with
// its digits) is one the grammar of parse_number takes, and parse_number then
// gives from_chars's own value, or 0 for a zero, so the result is the same;
// the rest (errors, a magnitude out of range) takes the long way.
std::optional<float> parse_file_number(std::string_view token) {
  if (token.empty()) return 0.0f;
  const char* begin = token.data();
  const char* const end = begin + token.size();
  const bool negative = *begin == '-';
  if (negative || *begin == '+') ++begin;
  if (begin != end && (is_digit(*begin) || *begin == '.')) {
    float magnitude = 0.0f;
    const auto res = std::from_chars(begin, end, magnitude, std::chars_format::general);
    if (res.ec == std::errc() && res.ptr == end && std::isfinite(magnitude)) {
      if (magnitude == 0.0f) return 0.0f;
      return negative ? -magnitude : magnitude;
    }
  }
  return parse_number(token);
}

std::optional<float> parse_file_number_checked(std::string_view token) {
  if (token.empty()) return 0.0f;
  return parse_number(token);
}

}  // namespace qv
