// Fuzz target: a line typed where a number is asked for. The parser must not
// crash and must give either no value or a finite float; a value it gives
// must show on the screen in a form that reads back as the same figure.
//
// Seven digits do not tell every float apart (16777217 gives 16777216, which
// shows as 1.677722E+07 and reads back as 16777220), so the default check is
// what the screens rely on: a line of at most seven significant digits comes
// back exactly as the float it gave; any other value comes back changed at
// most in its seventh digit, and from then on reads back unchanged. Define
// QV_FUZZ_STRICT_ROUND_TRIP to demand the exact float back for every line.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "console/records/number_format.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view line, float value,
                       const std::string& shown) {
  std::fprintf(stderr, "%s\n  line  \"%.*s\"\n  value %.9g\n  shown \"%s\"\n", what,
               static_cast<int>(line.size()), line.data(), static_cast<double>(value),
               shown.c_str());
  std::abort();
}

#ifndef QV_FUZZ_STRICT_ROUND_TRIP
// Significant digits of the mantissa of an accepted line: leading and
// trailing zeros do not count.
std::size_t significant_digits(std::string_view line) {
  std::string digits;
  for (char c : line) {
    if (c == 'e' || c == 'E') break;
    if (c >= '0' && c <= '9') digits += c;
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return 0;
  return digits.find_last_not_of('0') - first + 1;
}
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::optional<float> value = qv::parse_typed_number(line);
  if (!value) return 0;
  const float v = *value;
  if (!std::isfinite(v)) fail("accepted line gives a value that is not finite", line, v, "");

  const std::string shown = qv::format_standard(v);
  const std::optional<float> back = qv::parse_typed_number(shown);
  if (!back) fail("standard form of an accepted value is refused", line, v, shown);

  const auto from_file = qv::parse_file_number(qv::format_file(v));
  if (!from_file || *from_file != *back) {
    fail("file form reads back differently from the standard form", line, v, shown);
  }

#ifdef QV_FUZZ_STRICT_ROUND_TRIP
  if (*back != v) fail("standard form reads back as a different float", line, v, shown);
#else
  if (std::fabs(*back - v) > std::fabs(v) * 1e-6f) {
    fail("standard form reads back too far from the value", line, v, shown);
  }
  if (qv::parse_typed_number(qv::format_standard(*back)) != back) {
    fail("a value read back from the screen changes on a second trip", line, v, shown);
  }
  if (significant_digits(line) <= 7 && *back != v) {
    fail("a line of seven digits or fewer does not come back exactly", line, v, shown);
  }
#endif
  return 0;
}
