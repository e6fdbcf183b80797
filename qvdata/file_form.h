// The daily file's number form (format_file) appended in place, and read off
// a token's own text where that text is already the form.
#pragma once

#include <string>
#include <string_view>

namespace qv::data {

// Appends format_file(value) to `out`.
void append_file_form(std::string& out, float value);

// Appends the file form of the number a record file's token stands for,
// read off its text by the record files' rule (file_form_of_text): plain
// fixed notation that is the file form once a "+", leading zeros in front of
// the point and trailing zeros behind it are taken off ("0.6500" gives
// ".65", "+12.0" gives "12"), a zero so written, or a token in file form
// already. False, with nothing appended, for any other token; the value is
// then formatted.
bool append_file_form_of_text(std::string& out, std::string_view token);

// A figure in plain fixed notation read and put in file form in one pass
// over its text: when the token is a sign, digits, a point and digits with
// at most 7 significant digits and at most 10 behind the point once
// trailing zeros are taken off, `value` is the number it stands for (the
// typed-number reading's value: the float's own arithmetic gives it exactly
// rounded) and its file form is appended to `out` (its own text less a "+"
// and the zeros, where that is the form, else the value formatted). False,
// with nothing appended and `value` untouched, for any other token and for a
// zero: those take the long way.
bool append_plain_figure(std::string& out, std::string_view token, float& value);

// Whether a record file's token is a number by its text alone: a sign or
// none, then digits with at most one point among them (at least one digit),
// and no more than 32 characters, so that its magnitude is below 10^32 and
// the reader takes it as a number. False for any other token, which may be a
// number still (an exponent, a longer text): that is for the reader to say.
bool is_plain_decimal(std::string_view token);

}  // namespace qv::data
