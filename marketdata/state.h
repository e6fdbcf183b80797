// The daily and contract records and the program-wide state the main
// program's screens share: the current record, the current contract pair and
// the menu choices.
#pragma once

#include <string>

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

struct ProgramState {
  DailyRecord current;    // what the last reader of a daily file left
  ContractPair contract;  // the contract pair last read or typed
  float menu_choice = 0;  // last number typed at the main menu
  float history_choice = 0;  // last number typed at the data history menu
  std::string spot_commodity;  // the name of the last single spot conversion
};

}  // namespace qv
