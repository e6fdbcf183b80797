// The quoting step of messages: escapes what could steer a terminal, keeps
// everything else as typed and cuts long values with an ellipsis.
#include "cli/quote.h"

#include <cstdint>

namespace qv {

namespace {

constexpr std::string_view kEllipsis = "...";

// Length of the valid UTF-8 sequence of two or more bytes starting at
// text[at], or 0 when the bytes there are not one (overlong forms, UTF-16
// surrogates and code points above U+10FFFF are not valid).
std::size_t utf8_sequence_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
  const auto continuation = [&](std::size_t i) {
    return at + i < text.size() && (byte(i) & 0xC0u) == 0x80u;
  };
  const std::uint8_t lead = byte(0);
  if (lead >= 0xC2u && lead <= 0xDFu) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0u && lead <= 0xEFu) {
    if (!continuation(1) || !continuation(2)) return 0;
    if (lead == 0xE0u && byte(1) < 0xA0u) return 0;   // overlong
    if (lead == 0xEDu && byte(1) >= 0xA0u) return 0;  // surrogate
    return 3;
  }
  if (lead >= 0xF0u && lead <= 0xF4u) {
    if (!continuation(1) || !continuation(2) || !continuation(3)) return 0;
    if (lead == 0xF0u && byte(1) < 0x90u) return 0;   // overlong
    if (lead == 0xF4u && byte(1) >= 0x90u) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

void append_escaped(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : bytes) {
    const auto b = static_cast<std::uint8_t>(c);
    out += '\\';
    out += 'x';
    out += kHex[b >> 4];
    out += kHex[b & 0x0Fu];
  }
}

}  // namespace

std::string quoted(std::string_view text, std::size_t max_bytes) {
  std::string out;
  // Where the cut goes if the text turns out too long: the end of the last
  // whole piece that still leaves room for the ellipsis.
  std::size_t keep = 0;
  const std::size_t room = max_bytes > kEllipsis.size() ? max_bytes - kEllipsis.size() : 0;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto b = static_cast<std::uint8_t>(text[at]);
    std::size_t length = 1;
    bool escape = false;
    if (b < 0x80u) {
      escape = (b < 0x20u && b != '\t') || b == 0x7Fu;
    } else {
      length = utf8_sequence_length(text, at);
      if (length == 0) {
        length = 1;
        escape = true;
      } else if (length == 2 && b == 0xC2u && static_cast<std::uint8_t>(text[at + 1]) < 0xA0u) {
        escape = true;  // a C1 control written in UTF-8
      }
    }
    const std::string_view piece = text.substr(at, length);
    if (escape) {
      append_escaped(out, piece);
    } else {
      out += piece;
    }
    at += length;
    if (out.size() > max_bytes) {
      out.resize(keep);
      out += kEllipsis;
      return out;
    }
    if (out.size() <= room) keep = out.size();
  }
  return out;
}

}  // namespace qv
