// The number forms of the screens, printouts and record files, and the
// parser of typed numbers. Pure functions on single-precision values.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

// Standard print form: a blank (or "-") in front, up to 7 significant digits
// in fixed notation without a leading zero (".5512"), exponent notation
// ("1.23E+07") where fixed would need more than 7 digits on either side of
// the point, and one blank behind. 0.5 gives " .5 ".
std::string format_standard(float value);

// File form: the standard print form without the blank in front and the blank
// behind (a "-" stays): 0.5512 gives ".5512", -0.0015 gives "-.0015".
std::string format_file(float value);

// The file form worked out digit by digit from the float's exact decimal
// value: what format_file gives, by the long way. format_file takes the
// short digits of <charconv> where they are provably the same; this is the
// reference it is checked against.
std::string format_file_exact(float value);

// Whether a token of a record file is already in file form: true only when
// it reads as a number whose file form is the token itself, byte for byte,
// so that it may be copied instead of read and formatted again. Decided from
// the text alone. A few tokens in file form still say false (those of the
// decades where 7 digits do not always read back the same, and those with a
// power of ten next to one); they are formatted anew, to the same bytes.
bool is_file_form(std::string_view token);

// The values of a record line written "v1,v2,...,vn" (no blanks, no line
// end): n when every one of them is in file form, as is_file_form tells,
// otherwise 0.
std::size_t count_file_form_values(std::string_view line);

// The file form of a token read off its own text, where the token is plain
// fixed notation (a sign, digits, a point) that is the file form once a "+",
// leading zeros in front of the point and trailing zeros behind it are taken
// off ("0.6500" gives ".65", "+12.0" gives "12"), or is a zero written so
// ("-0.00" gives "0"); or a token in file form already. Those texts are the
// same number as the token, so they are what reading and formatting would
// give, byte for byte. Writes it to `out` (room for kFileFormRoom bytes) and
// returns its length; 0, with nothing promised, for any other token, which
// is then read and formatted. (qvdata reads figures off their text by this
// rule too.)
inline constexpr std::size_t kFileFormRoom = 24;
std::size_t file_form_of_text(std::string_view token, char* out);

// The record lines at the start of `bytes` written again in the daily
// file's form, as many as stand there whole: each of exactly `count` values
// separated by single commas and ended by LF or CR LF, every value one that
// file_form_of_text reads off its text. Each is appended to `out` as its
// values' file forms, separated by commas and ended by CR LF, which is what
// reading the line value by value and writing each value in file form gives.
// Stops in front of the first line that is not such, or that does not end
// within `bytes`.
struct FileFormLines {
  std::size_t bytes = 0;  // taken from the front of `bytes`, line ends included
  std::size_t lines = 0;
};
FileFormLines append_file_form_lines(std::string_view bytes, std::size_t count, std::string& out);

// A print mask: literal text, one numeric field of "#" with at most one ".",
// more literal text; printing stops in front of a second field. Overflow puts
// "%" in front of the whole value. "#.####" of 0.5512 gives "0.5512".
std::string format_masked(std::string_view mask, float value);

// The same by the long way: the field's digits rounded from the float's exact
// decimal expansion. format_masked works them out in integers where that is
// provably the same; this is the reference it is checked against.
std::string format_masked_exact(std::string_view mask, float value);

// A typed line as a number: blanks around it ignored, an empty line 0, an
// optional sign, digits, optional point, optional exponent ("E", optional
// sign, digits). Anything else (letters, "1,2") gives no value.
std::optional<float> parse_typed_number(std::string_view line);

// A number token of a record file (blanks already removed): the same syntax
// as a typed number; an empty token is 0.
std::optional<float> parse_file_number(std::string_view token);

// The same by the long way: the whole grammar checked first, then the text
// converted. parse_file_number reads the plain forms in one pass; this is the
// reference it is checked against.
std::optional<float> parse_file_number_checked(std::string_view token);

}  // namespace qv
