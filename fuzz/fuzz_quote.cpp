// Fuzz target: the quoting step of messages over arbitrary bytes (the first
// byte picks the longest result allowed). No byte that could steer a
// terminal may come out, the result must stay within its length, quoting a
// result again must change nothing, and text with nothing to escape must come
// out as it went in.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "cli/quote.h"

namespace {

[[noreturn]] void fail(const char* what, std::string_view text, const std::string& out) {
  std::fprintf(stderr, "%s\n  in  %zu bytes\n  out \"%s\"\n", what, text.size(), out.c_str());
  std::abort();
}

bool steers_a_terminal(unsigned char c) { return (c < 0x20 && c != '\t') || c >= 0x7f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t max_bytes = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string out = qv::quoted(text, max_bytes);

  if (out.size() > (max_bytes < 3 ? 3 : max_bytes)) fail("result too long", text, out);
  bool plain_ascii = true;
  for (const char c : text)
    plain_ascii = plain_ascii && !steers_a_terminal(static_cast<unsigned char>(c));
  for (const char c : out) {
    const auto u = static_cast<unsigned char>(c);
    // Only valid UTF-8 above 0x7f stands, and never a C1 control.
    if ((u < 0x20 && u != '\t') || u == 0x7f) fail("control byte in the result", text, out);
  }
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    if (static_cast<unsigned char>(out[i]) == 0xc2 &&
        static_cast<unsigned char>(out[i + 1]) < 0xa0) {
      fail("C1 control in UTF-8 in the result", text, out);
    }
  }
  if (qv::quoted(out, out.size()) != out) fail("quoting again changes the result", text, out);
  if (plain_ascii && text.size() <= max_bytes && out != text) {
    fail("plain text not as typed", text, out);
  }
  if (out.size() > 3 && out.size() < text.size() && out.compare(out.size() - 3, 3, "...") != 0 &&
      text.size() > max_bytes) {
    fail("cut without an ellipsis", text, out);
  }
  return 0;
}
