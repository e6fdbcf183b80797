// The daily file's number form (format_file) appended in place, and read off
// a token's own text where that text is already the form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::data {

// Appends format_file(value) to `out`.
void append_file_form(std::string& out, float value);

// Appends the file form of the number a record file's token stands for,
// worked out from its text, when the token is plain fixed notation (a sign,
// digits, a point) that is the file form once a "+", leading zeros in front
// of the point and trailing zeros behind it are taken off: "0.6500" gives
// ".65", "+12.0" gives "12". False, with nothing appended, for any other
// token (an exponent, a zero, a form is_file_form does not vouch for); the
// value is then formatted.
bool append_file_form_of_text(std::string& out, std::string_view token);

// The number a token in plain fixed notation stands for (a sign, digits, a
// point, digits) when its digits are few enough for the float's own
// arithmetic to give it exactly rounded: at most 7 significant digits, at
// most 10 behind the point once trailing zeros are taken off. That is the
// value the typed-number reading gives the token, got without the general
// reading. None for any other token, and for a zero.
std::optional<float> plain_value(std::string_view token);

}  // namespace qv::data
