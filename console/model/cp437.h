// Characters of the PC character set (code page 437) that the screens use,
// and their Unicode equivalents for the real terminal.
#pragma once

#include <cstdint>
#include <string>

namespace qv::cp437 {

inline constexpr char kHLine = '\xC4';         // 196, single horizontal line
inline constexpr char kDHLine = '\xCD';        // 205, double horizontal line
inline constexpr char kDVLine = '\xBA';        // 186, double vertical line
inline constexpr char kDTopLeft = '\xC9';      // 201
inline constexpr char kDTopRight = '\xBB';     // 187
inline constexpr char kDBottomLeft = '\xC8';   // 200
inline constexpr char kDBottomRight = '\xBC';  // 188

// n copies of a character, for rules under titles.
inline std::string repeat(char ch, int n) { return std::string(n > 0 ? n : 0, ch); }

// The Unicode code point shown for a code page 437 byte. Control codes 0-31
// and 127 map to their printable glyphs, so no cell is ever a control byte.
char32_t to_unicode(std::uint8_t ch);
// The code page 437 byte for a Unicode code point, or 0 when it has none.
std::uint8_t from_unicode(char32_t cp);

}  // namespace qv::cp437
