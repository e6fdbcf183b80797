// Contract highs and lows: the contract menu, the unframed entry screen of
// each currency, the confirmation and the replacement of its contract file,
// and the DOS shell the menu offers.
#include "marketdata/contract_entry.h"

#include <string>

#include "console/console.h"
#include "console/cp437.h"
#include "console/failure.h"
#include "console/frame.h"
#include "console/message.h"
#include "marketdata/currency.h"
#include "marketdata/state.h"

namespace qv {

namespace {

constexpr int kContractFile = 3;

constexpr const char* kMenuLines[] = {
    "D MARK........ 1.)", "SWISS......... 2.)", "YEN........... 3.)", "CANADA........ 4.)",
    "STERLING...... 5.)", "AUSSIE........ 6.)", "DOS SHELL..... 7.)", "MAIN MENU..... 8.)",
};

// The entry screen's texts of one currency, each with the blanks in front of it.
struct PairTexts {
  int prompt_indent;  // both prompts
  const char* high_prompt;
  const char* low_prompt;
  int question_indent;
  int enter_indent;
  int number_indent;
};
constexpr PairTexts kPairTexts[] = {
    {24, "ENTER CONTRACT HIGH FOR D MARK", "ENTER CONTRACT LOW  FOR D MARK", 25, 30, 25},
    {24, "ENTER CONTRACT HIGH FOR SWISS", "ENTER CONTRACT LOW  FOR SWISS", 25, 30, 25},
    {24, "ENTER CONTRACT HIGH FOR YEN", "ENTER CONTRACT LOW  FOR YEN", 25, 30, 25},
    {23, "ENTER CONTRACT HIGH FOR CANADA", "ENTER CONTRACT LOW  FOR CANADA", 24, 28, 24},
    {23, "ENTER CONTRACT HIGH FOR STERLING", "ENTER CONTRACT LOW  FOR STERLING", 24, 28, 24},
    {24, "ENTER CONTRACT HIGH FOR AUSSIE", "ENTER CONTRACT LOW  FOR AUSSIE", 25, 29, 25},
};

std::string indented(int blanks, const char* text) {
  return std::string(static_cast<std::size_t>(blanks), ' ') + text;
}

// The contract menu; returns the number typed.
float contract_menu(Console& con) {
  open_menu_screen(con);
  print_underlined(con, 5, 29, "CONTRACT HIGHS AND LOWS");
  int row = 8;
  for (const char* line : kMenuLines) {
    con.locate(row++, 32);
    con.print_text(line);
  }
  con.locate(17, 27);
  con.print_text("HELP AVAILABLE IN HELP GUIDE");
  con.locate(20, 26);
  return con.read_number("MAKE A SELECTION......<ENTER>");
}

// Choice 7: the command interpreter on a white-on-black screen until EXIT.
void dos_shell(Console& con) {
  con.set_colors(15, 0, 0);
  con.clear_screen();
  try {
    con.run_command("");
  } catch (const ConsoleError& err) {
    con.set_colors(15, 1, 0);
    show_failure(con, err);
  }
}

// The unframed entry screen; returns the confirmation answer.
float entry_screen(Console& con, ProgramState& state, const PairTexts& t) {
  con.clear_screen();
  for (int i = 0; i < 4; ++i) con.print_text("");
  con.print_text(indented(28, "CONTRACT HIGHS AND LOWS"));
  con.print_text("");
  con.print_text("");
  state.contract.high = con.read_number(indented(t.prompt_indent, t.high_prompt));
  state.contract.low = con.read_number(indented(t.prompt_indent, t.low_prompt));
  con.print_text("");
  con.print_text("");
  con.print_text(indented(t.question_indent, "DO YOUR ENTRIES LOOK CORRECT?"));
  con.print_text(indented(t.enter_indent, "IF SO, PRESS <ENTER>"));
  return con.read_number(indented(t.number_indent, "IF NOT, PRESS <ANY NUMBER 1-9>"));
}

// The confirmed pair replaces the contract file whole. The file is
// written beside the old one and renamed over it, so a failed write leaves
// the old pair in place.
void write_contract_pair(Console& con, const Currency& cur, const ContractPair& pair) {
  try {
    con.open_file(cur.contract_file, FileMode::Replace, kContractFile);
    con.write_record(kContractFile, {pair.high, pair.low});
    con.close_file({kContractFile});
  } catch (const ConsoleError&) {
    try {
      con.close_file({kContractFile});
    } catch (const ConsoleError&) {
    }
    show_message(con,
                 std::string("CANNOT WRITE ") + cur.contract_file + " - THE FILE IS UNCHANGED");
  }
}

void enter_contract_pair(Console& con, ProgramState& state, const Currency& cur) {
  const PairTexts& texts = kPairTexts[cur.number - 1];
  while (entry_screen(con, state, texts) != 0) {
  }
  write_contract_pair(con, cur, state.contract);
}

}  // namespace

void run_contract_highs_lows(Console& con, ProgramState& state) {
  for (;;) {
    const float choice = contract_menu(con);
    if (choice == 8) return;
    if (choice == 7) {
      dos_shell(con);
    } else if (const Currency* cur = currency_for_choice(choice)) {
      enter_contract_pair(con, state, *cur);
    }
  }
}

}  // namespace qv
