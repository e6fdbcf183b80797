// The quoting step of every message that shows text taken from a file or an
// argument: what could steer the user's terminal is shown in a visible escaped
// form instead of being sent to it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qv {

// The text as a message shows it. C0 controls other than tab (ESC, NUL, CR,
// LF, BEL ...), DEL, C1 controls (the single bytes 0x80-0x9f as well as the
// code points U+0080-U+009F written in UTF-8) and every byte that is not part
// of valid UTF-8 appear as "\x" and two lower-case hex digits, byte for byte
// ("\x1b", "\x9b", "\xc2\x9b", "\xff"). Everything else stands as typed.
// A result longer than max_bytes is cut after a whole character or escape and
// ends in "...", so it is never longer than max_bytes (or 3 when max_bytes is
// smaller than the ellipsis).
std::string quoted(std::string_view text, std::size_t max_bytes = 120);

// The same for a std::string, so that a call with one never picks the
// standard library's std::quoted by argument-dependent lookup, and for a
// C string, so that a literal has one best match.
inline std::string quoted(const char* text, std::size_t max_bytes = 120) {
  return quoted(std::string_view(text), max_bytes);
}
inline std::string quoted(const std::string& text, std::size_t max_bytes = 120) {
  return quoted(std::string_view(text), max_bytes);
}
inline std::string quoted(std::string& text, std::size_t max_bytes = 120) {
  return quoted(std::string_view(text), max_bytes);
}

}  // namespace qv
