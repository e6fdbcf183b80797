// When a day of a daily file is sound, the one rule for every reader that
// judges a day (the import before it writes one, qvdata check after): the
// high not below the low, the open and the settle within the day's range, no
// price, volume or open interest below zero, and the date a real day. And
// the forms the sheets read a price in, with the power of ten that brings a
// price in from another.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "marketdata/records.h"  // DailyRecord

namespace qv::data {

enum class DayFaultKind {
  kDateZero,
  kNotADay,
  kHighBelowLow,
  kOpenOutside,
  kSettleOutside,
  kBelowZero
};

struct DayFault {
  DayFaultKind kind;
  int field = 0;  // for kBelowZero: the field, in the daily record's order
};

// The faults of a day, in the order a trader reads its fields.
struct DayFaults {
  std::array<DayFault, 9> fault{};
  int count = 0;
  bool empty() const { return count == 0; }
};
DayFaults day_faults(const DailyRecord& day);
std::optional<DayFault> high_below_low(const DailyRecord& day);

// How a fault is said: by qvdata check of a stored record ("the high .64 is
// below the low .66"), or by the import of a row ("high .64 is below low .66").
enum class Wording { kCheck, kImport };
std::string describe(const DayFault& fault, const DailyRecord& day, Wording wording);
// The kind of a fault, the same for rows alike ("high below low").
const char* fault_kind(const DayFault& fault);

// The forms the sheets read: the quotation, .1 to 2 (.6543, 1.8988), or
// points, 10 to 300 (65.43, 189.88, STERLING's 1972 quotation 2.6475 as
// 264.75). Every currency's prices are in one or
// the other, whatever the decade.
bool in_quotation_forms(float price);
// The power of ten (its exponent) that brings `price` into those forms:
// for a quotation above 2, the points the sheets read as that price (2);
// else the nearest first; none where none does (a zero).
std::optional<int> scale_bringing_in(float price);
// 10^exponent as --scale takes it: "100", "0.01".
std::string scale_text(int exponent);

// Why a day the import read cannot go into a daily file: a fault of the
// sound-day rule, or a price outside the quotation forms (with the --scale
// that brings it in). False, with nothing set, for a day that can.
bool day_refused(const DailyRecord& day, std::string& problem, std::string& reason);

// Whether the day's settle differs by ten times or more from the day before
// it (as the sheets read both): then why, with the --scale that brings it in
// line. `before_line` is the CSV line of the day before.
bool tenfold_from(const DailyRecord& day, const DailyRecord& before, long before_line,
                  std::string& problem);

}  // namespace qv::data
