// The types of the text record files that screens and tools name: how a file
// is opened and the values a record holds.
#pragma once

#include <string>
#include <variant>

namespace qv {

enum class FileMode { Read, Replace, Append };

// One value of a record line: a number in file form or a text in double quotes.
using RecordValue = std::variant<float, std::string>;
// Where read_values stores one value.
using ValueTarget = std::variant<float*, std::string*>;

}  // namespace qv
