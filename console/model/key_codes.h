// The key codes a terminal hands the console and the console hands the
// screens: one home for the keys of a typed line. A letter or other
// character is its code; an arrow or function key is a 0 followed by its
// scan code.
#pragma once

namespace qv {

inline constexpr int kEnterKey = 13;     // ends a typed line
inline constexpr int kBackspaceKey = 8;  // takes back one character
inline constexpr int kDeleteByte = 127;  // the DEL byte a terminal sends for Backspace
inline constexpr int kEscapeKey = 27;    // clears the line typed so far

}  // namespace qv
