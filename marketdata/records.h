// The daily and contract records, and the program-wide copies of them that
// every reader of a daily or contract file fills: the current record and the
// current contract pair.
#pragma once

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
