// The daily and contract records, and the program-wide copies of them that
// every reader of a daily or contract file fills: the current record and the
// current contract pair.
#pragma once

#include <array>
#include <cstddef>

namespace qv {

// One trading day: the date as a YYMMDD number, the prices in the futures
// quotation, volume and open interest as whole numbers. Stored as typed.
struct DailyRecord {
  float date = 0;
  float open = 0;
  float high = 0;
  float low = 0;
  float close = 0;  // the day's settlement
  float volume = 0;
  float open_interest = 0;
};

// The seven fields in the order of a line of the daily file: the one list
// every reader and writer of a daily record goes by.
inline constexpr std::array<float DailyRecord::*, 7> kDailyFields = {
    &DailyRecord::date,  &DailyRecord::open,   &DailyRecord::high,         &DailyRecord::low,
    &DailyRecord::close, &DailyRecord::volume, &DailyRecord::open_interest};
inline constexpr std::size_t kDailyFieldCount = kDailyFields.size();

// The fields of `r` to be read into, in the order of the file.
constexpr std::array<float*, kDailyFieldCount> daily_fields(DailyRecord& r) {
  std::array<float*, kDailyFieldCount> fields{};
  for (std::size_t i = 0; i < kDailyFieldCount; ++i) fields[i] = &(r.*kDailyFields[i]);
  return fields;
}

// The values of `r`, in the order of the file.
constexpr std::array<float, kDailyFieldCount> daily_values(const DailyRecord& r) {
  std::array<float, kDailyFieldCount> values{};
  for (std::size_t i = 0; i < kDailyFieldCount; ++i) values[i] = r.*kDailyFields[i];
  return values;
}

// The high and the low of the current futures contract.
struct ContractPair {
  float high = 0;
  float low = 0;
};

// The records the screens of the main program share: the calculators work
// on what the last reader left here. The main program's state holds them
// (main/program_state.h); a screen takes this part alone.
struct SharedRecords {
  DailyRecord current;    // what the last reader of a daily file left
  ContractPair contract;  // the contract pair last read or typed
};

}  // namespace qv
