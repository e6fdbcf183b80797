// The daily file's number form (format_file) appended in place, and read off
// a token's own text where that text is already the form.
#pragma once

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

// Whether a record file's token is a number by its text alone: a sign or
// none, then digits with at most one point among them (at least one digit),
// and no more than 32 characters, so that its magnitude is below 10^32 and
// the reader takes it as a number. False for any other token, which may be a
// number still (an exponent, a longer text): that is for the reader to say.
bool is_plain_decimal(std::string_view token);

}  // namespace qv::data
