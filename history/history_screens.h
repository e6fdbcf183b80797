// Pieces shared by the data history and correction screens.
#pragma once

#include <string>
#include <string_view>

namespace qv {
class Console;
class ConsoleError;

// A menu line: `label`, dots, then `tail` ("1.)"), `width` characters in all.
std::string dotted_line(std::string_view label, std::string_view tail, std::size_t width);

// After a failure: every open file closed (a replacement being written is
// discarded, the old file kept whole), the failure's message and a key.
void report_failure(Console& con, const ConsoleError& err);

}  // namespace qv
