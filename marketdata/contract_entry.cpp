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

// Each currency's entry screen, in menu order: both prompts and the blanks
// in front of each text.
struct EntryTexts {
  int prompt_blanks;        // in front of both prompts
  const char* high_prompt;  // "ENTER CONTRACT HIGH FOR D MARK"
  const char* low_prompt;   // "ENTER CONTRACT LOW  FOR D MARK"
  int question_blanks;      // "DO YOUR ENTRIES LOOK CORRECT?"
  int enter_blanks;         // "IF SO, PRESS <ENTER>"
  int number_blanks;        // "IF NOT, PRESS <ANY NUMBER 1-9>"
};
constexpr EntryTexts kEntryTexts[] = {
    {24, "ENTER CONTRACT HIGH FOR D MARK", "ENTER CONTRACT LOW  FOR D MARK", 25, 30, 25},
    {24, "ENTER CONTRACT HIGH FOR SWISS", "ENTER CONTRACT LOW  FOR SWISS", 25, 30, 25},
    {24, "ENTER CONTRACT HIGH FOR YEN", "ENTER CONTRACT LOW  FOR YEN", 25, 30, 25},
    {23, "ENTER CONTRACT HIGH FOR CANADA", "ENTER CONTRACT LOW  FOR CANADA", 24, 28, 24},
    {23, "ENTER CONTRACT HIGH FOR STERLING", "ENTER CONTRACT LOW  FOR STERLING", 24, 28, 24},
    {24, "ENTER CONTRACT HIGH FOR AUSSIE", "ENTER CONTRACT LOW  FOR AUSSIE", 25, 29, 25},
};

// The unframed entry screen; returns the confirmation answer.
float entry_screen(Console& con, SharedRecords& state, const EntryTexts& t) {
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
  while (entry_screen(con, state, for_currency(kEntryTexts, cur)) != 0) {
  }
  write_contract_pair(con, cur, state.contract);
}

AfterChoice contract_pair(Console& con, SharedRecords& state, int choice) {
  enter_contract_pair(con, state, currency(choice));
  return AfterChoice::MenuAgain;
}

constexpr MenuRow<MenuStep<SharedRecords>> kMenuRows[] = {
    {1, "D MARK........ 1.)", contract_pair},
    {2, "SWISS......... 2.)", contract_pair},
    {3, "YEN........... 3.)", contract_pair},
    {4, "CANADA........ 4.)", contract_pair},
    {5, "STERLING...... 5.)", contract_pair},
    {6, "AUSSIE........ 6.)", contract_pair},
    dos_shell_row<SharedRecords>(7, "DOS SHELL..... 7.)"),
    main_menu_row<SharedRecords>(8, "MAIN MENU..... 8.)"),
};
static_assert(labels_show_their_numbers(kMenuRows));

constexpr auto kLabels = menu_labels(kMenuRows);
constexpr PlacedText kMenuNotes[] = {{17, 27, "HELP AVAILABLE IN HELP GUIDE"}};

constexpr MenuLayout kMenu{.title = {5, 29, "CONTRACT HIGHS AND LOWS"},
                           .first_row = 8,
                           .col = 32,
                           .choices = kLabels,
                           .notes = kMenuNotes,
                           .prompt = {20, 26, "MAKE A SELECTION......<ENTER>"}};

}  // namespace

void run_contract_highs_lows(Console& con, SharedRecords& state) {
  run_menu(con, kMenu, kMenuRows, state);
}

}  // namespace qv
