// The failure step shared by the data history and correction screens.
#pragma once

namespace qv {
class Console;
class ConsoleError;

// After a failure: every open file closed (a replacement being written is
// discarded, the old file kept whole), the failure's message and a key.
void report_failure(Console& con, const ConsoleError& err);

}  // namespace qv
