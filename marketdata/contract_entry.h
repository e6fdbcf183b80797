// Contract highs and lows: main-menu choice 7 records, one currency at a
// time, the high and the low of the current futures contract.
#pragma once

namespace qv {
class Console;
struct SharedRecords;

// Loops on the contract menu; returns when the user picks 8 (main menu).
void run_contract_highs_lows(Console& con, SharedRecords& state);

}  // namespace qv
