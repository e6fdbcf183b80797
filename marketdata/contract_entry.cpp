// Contract highs and lows: the contract menu, the unframed entry screen of
// each currency, the confirmation and the replacement of its contract file,
// and the DOS shell the menu offers.
#include "marketdata/contract_entry.h"

#include <string>

#include "console/kit/frame.h"
#include "console/kit/message.h"
#include "console/kit/screen_kit.h"
#include "console/model/console.h"
#include "console/records/failure.h"
#include "marketdata/currency.h"
#include "marketdata/records.h"

namespace qv {

namespace {

constexpr int kContractFile = 3;

// The lines under the six currencies.
constexpr const char* kMenuLines[] = {"DOS SHELL..... 7.)", "MAIN MENU..... 8.)"};
constexpr PlacedText kMenuNotes[] = {{17, 27, "HELP AVAILABLE IN HELP GUIDE"}};

constexpr MenuLayout kMenu{.title = {5, 29, "CONTRACT HIGHS AND LOWS"},
                           .first_row = 8,
                           .col = 32,
                           .choices = kMenuLines,
                           .notes = kMenuNotes,
                           .prompt = {20, 26, "MAKE A SELECTION......<ENTER>"}};

// The contract menu; returns the number typed.
float contract_menu(Console& con) {
  return read_menu_choice(
      con, kMenu, currency_lines([](const Currency& c) { return c.contract_entry.menu_line; }));
}

// The unframed entry screen; returns the confirmation answer.
float entry_screen(Console& con, SharedRecords& state, const ContractEntryTexts& t) {
  con.clear_screen();
  blank_lines(con, 4);
  con.print_text(indented(28, "CONTRACT HIGHS AND LOWS"));
  con.print_text("");
  con.print_text("");
  state.contract.high = con.read_number(indented(t.prompt_blanks, t.high_prompt));
  state.contract.low = con.read_number(indented(t.prompt_blanks, t.low_prompt));
  con.print_text("");
  con.print_text("");
  con.print_text(indented(t.question_blanks, "DO YOUR ENTRIES LOOK CORRECT?"));
  con.print_text(indented(t.enter_blanks, "IF SO, PRESS <ENTER>"));
  return con.read_number(indented(t.number_blanks, "IF NOT, PRESS <ANY NUMBER 1-9>"));
}

// The confirmed pair replaces the contract file whole. The file is
// written beside the old one and renamed over it, so a failed write leaves
// the old pair in place.
void write_contract_pair(Console& con, const Currency& cur, const ContractPair& pair) {
  try {
    con.open_file(cur.contract_file, FileMode::Replace, kContractFile);
    con.write_record(kContractFile, {pair.high, pair.low});
    con.close_file({kContractFile});
  } catch (const ConsoleError& err) {
    try {
      con.close_file({kContractFile});
    } catch (const ConsoleError&) {
    }
    if (err.failure() == Failure::MayBeWritten) {
      show_message(con, std::string("THE NEW PAIR MAY BE IN ") + cur.contract_file +
                            " - CHECK IT BEFORE TYPING IT AGAIN");
    } else if (err.failure() == Failure::InUse) {
      show_message(con, err.message());
    } else if (err.failure() == Failure::CannotWrite && err.name() == cur.contract_file) {
      show_message(con, err.message() + " - THE FILE IS UNCHANGED");
    } else {
      show_message(con,
                   std::string("CANNOT WRITE ") + cur.contract_file + " - THE FILE IS UNCHANGED");
    }
  }
}

void enter_contract_pair(Console& con, SharedRecords& state, const Currency& cur) {
  while (entry_screen(con, state, cur.contract_entry) != 0) {
  }
  write_contract_pair(con, cur, state.contract);
}

}  // namespace

void run_contract_highs_lows(Console& con, SharedRecords& state) {
  for (;;) {
    const float choice = contract_menu(con);
    if (choice == 8) return;
    if (choice == 7) {
      dos_shell_action(con);
    } else if (const Currency* cur = currency_for_choice(choice)) {
      enter_contract_pair(con, state, *cur);
    }
  }
}

}  // namespace qv
