// The daily file's number form (format_file) by a quicker road for the
// values most figures are: a float that the shortest decimal giving it back
// holds in six significant digits or fewer. Every other value goes the long
// road. The text is the same, digit for digit.
#pragma once

#include <string>

namespace qv::data {

// Appends format_file(value) to `out`.
void append_file_form(std::string& out, float value);

}  // namespace qv::data
