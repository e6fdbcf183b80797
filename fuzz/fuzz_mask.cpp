// Fuzz target: a print mask of arbitrary bytes and an arbitrary value (the
// first four bytes are the float's bits, so infinities, NaNs and denormals
// come too). Formatting must not crash, must stay within a bounded length,
// and must print the mask's text in front of the field as it stands.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/records/number_format.h"

namespace {

// The widest value a field prints beyond its own positions: "%", "-", the 39
// integer digits of the largest float, and a point.
constexpr std::size_t kWidestOverflow = 42;

[[noreturn]] void fail(const char* what, std::string_view mask, float value,
                       const std::string& out) {
  std::fprintf(stderr, "%s\n  mask  \"%.*s\"\n  value %.9g\n  out   \"%s\"\n", what,
               static_cast<int>(mask.size()), mask.data(), static_cast<double>(value), out.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  unsigned char bits[4] = {0, 0, 0, 0};
  const std::size_t taken = size < 4 ? size : 4;
  if (taken > 0) std::memcpy(bits, data, taken);
  float value = 0.0f;
  std::memcpy(&value, bits, sizeof value);
  const std::string_view mask(reinterpret_cast<const char*>(data) + taken, size - taken);

  const std::string out = qv::format_masked(mask, value);
  if (out.size() > mask.size() + kWidestOverflow) fail("output too long", mask, value, out);

  // The text in front of the first "#" (less a point that opens the field)
  // is printed unchanged; a mask without any "#" is printed whole.
  const std::size_t hash = mask.find('#');
  if (hash == std::string_view::npos) {
    if (out.compare(0, mask.size(), mask) != 0) fail("mask text not printed", mask, value, out);
    return 0;
  }
  const std::size_t field = hash > 0 && mask[hash - 1] == '.' ? hash - 1 : hash;
  if (out.compare(0, field, mask.substr(0, field)) != 0) {
    fail("text in front of the field not printed as it stands", mask, value, out);
  }
  if (qv::format_masked(mask, value) != out) fail("output not repeatable", mask, value, out);
  return 0;
}
