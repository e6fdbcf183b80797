// Daily data entry: the data entry screen, the entry screen with the last day
// entered and seven prompts, the check screen, the write to the daily file,
// the more-entries screen and the printout of the day.
#include "marketdata/data_entry.h"

#include <string>

#include "console/kit/frame.h"
#include "console/kit/message.h"
#include "console/kit/scoped_file.h"
#include "console/kit/screen_kit.h"
#include "console/model/console.h"
#include "console/model/cp437.h"
#include "console/records/failure.h"
#include "console/records/file_lock.h"
#include "marketdata/currency.h"
#include "marketdata/daily_file.h"
#include "marketdata/records.h"

namespace qv {

namespace {

constexpr int kDailyFile = 1;
constexpr int kContractFile = 3;

// Each currency's line on the check screen, in menu order.
constexpr const char* kCheckLabels[] = {
    "COMMODITY... D MARK", "COMMODITY... SWISS",    "COMMODITY... YEN ",
    "COMMODITY... CANADA", "COMMODITY... STERLING", "COMMODITY... AUSSIE",
};

// The seven prompts of the entry screen, one row each, in field order.
struct Prompt {
  int row;
  const char* text;
  float DailyRecord::*field;
};
constexpr Prompt kPrompts[] = {
    {7, "ENTER DATE (YYMMDD)", &DailyRecord::date},
    {8, "ENTER DAILY OPEN", &DailyRecord::open},
    {9, "ENTER DAILY HIGH", &DailyRecord::high},
    {10, "ENTER DAILY LOW", &DailyRecord::low},
    {11, "ENTER DAILY CLOSE", &DailyRecord::close},
    {12, "ENTER VOLUME", &DailyRecord::volume},
    {13, "ENTER OPEN INT.", &DailyRecord::open_interest},
};

// The four prices through their masks, on the check screen and the printout.
struct MaskedPrice {
  const char* mask;
  float DailyRecord::*field;
};
constexpr MaskedPrice kPrices[] = {
    {"OPEN........>#.####", &DailyRecord::open},
    {"HIGH........>#.####", &DailyRecord::high},
    {"LOW.........>#.####", &DailyRecord::low},
    {"CLOSE.......>#.####", &DailyRecord::close},
};

// A label with a number in the standard print form behind it, on one line.
void print_labelled(Console& con, const char* label, float value, Dest dest = Dest::screen()) {
  con.print_text(label, Ending::Stay, dest);
  con.print_number(value, Ending::Newline, dest);
}

class DataEntry {
 public:
  DataEntry(Console& con, SharedRecords& state, const Currency& cur)
      : con_(con), state_(state), cur_(cur) {}

  DataEntryEnd run() {
    // The daily and contract files are closed however the flow is left.
    const ScopedFile daily(con_, kDailyFile);
    const ScopedFile contract(con_, kContractFile);
    try {
      open_daily_file();
      if (data_entry_screen() == 'M') {
        con_.close_file({kDailyFile});
        return DataEntryEnd::MainMenu;
      }
      // A daily file another program is correcting or writing now is said
      // so before the day is typed, not after.
      WriteLock::take(con_.data_dir(), cur_.daily_file).release();
      read_last_day();
      do {
        read_contract_pair();
        entry_screen();
      } while (!check_screen());
    } catch (const ConsoleError& err) {
      show_message(con_, failure_text(err));
      return DataEntryEnd::MainMenu;
    }
    if (!write_day()) return DataEntryEnd::MainMenu;
    return more_entries();
  }

 private:
  // The daily file opened for reading. One that is not there yet starts empty, so a new
  // user's first day becomes its first line.
  void open_daily_file() {
    con_.clear_screen();
    try {
      con_.open_file(cur_.daily_file, FileMode::Read, kDailyFile);
    } catch (const ConsoleError& err) {
      if (err.failure() != Failure::FileNotFound) throw;
      con_.open_file(cur_.daily_file, FileMode::Append, kDailyFile);
      con_.close_file({kDailyFile});
      con_.open_file(cur_.daily_file, FileMode::Read, kDailyFile);
    }
  }

  // The data entry screen: returns 'C' or 'M'; "H" starts the help program
  // (one that cannot start is reported), any other key shows the screen again.
  int data_entry_screen() {
    const auto draw = [this] {
      con_.clear_screen();
      draw_full_frame(con_);
      print_underlined(con_, 7, 36, "DATA ENTRY");
      con_.locate(10, 28);
      con_.print_text("<H>ELP  <C>ONTINUE  <M>ENU");
    };
    for (;;) {
      draw();
      const int key = read_offered_key(con_, "HCM", draw);
      if (key != 'H') return key;
      run_outside_program_over_screen(con_, "DATA.EXE");
    }
  }

  // The read loop leaves the file's last day in the current record
  // (an empty file leaves it as it was; so does a damaged one).
  void read_last_day() {
    read_to_last_record(con_, kDailyFile, state_.current);
    con_.close_file({kDailyFile});
  }

  // The contract pair, read again on every pass; file 3
  // stays open until the day is written or rejected.
  void read_contract_pair() {
    con_.open_file(cur_.contract_file, FileMode::Read, kContractFile);
    ContractPair pair;
    con_.read_values(kContractFile, {&pair.high, &pair.low});
    state_.contract = pair;
  }

  // The entry screen: the typing goes straight into the current record.
  void entry_screen() {
    con_.clear_screen();
    draw_full_frame(con_);
    con_.locate(3, 35);
    con_.print_text(cur_.name);
    con_.locate(5, 24);
    print_labelled(con_, "LAST DATA ENTERED ON :", state_.current.date);
    for (const Prompt& p : kPrompts) {
      con_.locate(p.row, 28);
      state_.current.*p.field = con_.read_number(p.text);
      con_.print_text("");
    }
  }

  // The check screen: true when the day is confirmed (Enter alone); any other number
  // goes back to the typing.
  bool check_screen() {
    const DailyRecord& day = state_.current;
    con_.clear_screen();
    draw_full_frame(con_);
    con_.locate(3, 27);
    con_.print_text("TODAY'S (O/H/L/C/VOL/OP.INT.)");
    con_.locate(5, 35);
    print_labelled(con_, "DATE   ", day.date);
    con_.locate(6, 32);
    con_.print_text(for_currency(kCheckLabels, cur_));
    con_.locate(8, 32);
    print_labelled(con_, "CONTRACT HIGH>", state_.contract.high);
    con_.locate(9, 32);
    print_labelled(con_, "CONTRACT LOW >", state_.contract.low);
    int row = 11;
    for (const MaskedPrice& p : kPrices) {
      con_.locate(row++, 32);
      con_.print_masked(p.mask, day.*p.field);
    }
    con_.locate(15, 32);
    print_labelled(con_, "VOLUME......>", day.volume);
    con_.locate(16, 32);
    print_labelled(con_, "OP.INT......>", day.open_interest);
    con_.locate(18, 31);
    con_.print_text("CHECK YOUR ENTRIES!!!");
    con_.locate(20, 16);
    con_.print_text("IF DATA IS INCORRECT-HIT........<ANY NUMBER (1-9)>");
    con_.locate(21, 18);
    con_.print_text("IF DATA IS CORRECT-HIT.................<ENTER>");
    con_.locate(23, 32);
    if (con_.read_number("MAKE A SELECTION") == 0) return true;
    con_.close_file({kContractFile});
    return false;
  }

  // The confirmed day becomes the last line of the daily file, on disk
  // before the screen moves on. The daily file is opened for appending here,
  // at the write: the console readies the end of a file edited by hand, or
  // refuses one with values behind its end-of-file mark, and a failed write
  // leaves the file as it was, with no half line in it.
  bool write_day() {
    try {
      con_.open_file(cur_.daily_file, FileMode::Append, kDailyFile);
      write_daily_record(con_, kDailyFile, state_.current);
      con_.close_file({kDailyFile, kContractFile});
    } catch (const ConsoleError& err) {
      show_message(con_, write_failure_text(err));
      return false;
    }
    con_.clear_screen();
    return true;
  }

  // A write that failed before the day was in place says so; one that
  // failed after (a folder sync on a failing disk) cannot say it was not.
  std::string write_failure_text(const ConsoleError& err) const {
    if (err.failure() == Failure::MayBeWritten) {
      return "THE DAY MAY BE IN " + err.name() + " - CHECK IT BEFORE TYPING IT AGAIN";
    }
    if (err.failure() == Failure::InUse) {
      return in_use_words(err.name(), err.cause()) + " - THE DAY WAS NOT RECORDED";
    }
    return err.message() + " - THE DAY WAS NOT RECORDED";
  }

  // The more-entries screen: "Y" enters another day; "N" offers the printout.
  // Any other key draws the screen again from its first question.
  DataEntryEnd more_entries() {
    const auto draw = [this] {
      con_.clear_screen();
      draw_full_frame(con_);
      con_.locate(12, 22);
      con_.print_text("WOULD YOU LIKE TO MAKE MORE ENTRIES?");
      con_.locate(13, 20);
      con_.print_text("IF SO, PRESS....<Y>   IF NOT, PRESS....<N>");
    };
    for (;;) {
      draw();
      if (read_offered_key(con_, "YN", draw) == 'Y') return DataEntryEnd::MoreEntries;
      con_.locate(15, 28);
      con_.print_text("DO YOU WANT A PRINTOUT?");
      con_.locate(16, 20);
      con_.print_text("IF SO, PRESS....<P>   IF NOT, PRESS....<M>  ");
      const int answer = con_.read_key();
      if (answer == 'M') return DataEntryEnd::MainMenu;
      if (answer == 'P') {
        printout();
        return DataEntryEnd::MainMenu;
      }
    }
  }

  // The printout of the day, while the more-entries screen stays up.
  // The day is already written whatever the printer does.
  void printout() {
    const DailyRecord& day = state_.current;
    const Dest lpt = Dest::printer();
    try {
      con_.print_line("");
      con_.print_line("TODAY'S (O/H/L/C/V/OP.INT.)");
      print_labelled(con_, "DATE    ", day.date, lpt);
      con_.print_line(cur_.name);
      con_.print_line("");
      print_labelled(con_, "CONTRACT HIGH>", state_.contract.high, lpt);
      print_labelled(con_, "CONTRACT LOW >", state_.contract.low, lpt);
      con_.print_line("");
      for (const MaskedPrice& p : kPrices)
        con_.print_masked(p.mask, day.*p.field, Ending::Newline, lpt);
      print_labelled(con_, "VOLUME......>", day.volume, lpt);
      print_labelled(con_, "OP.INT......>", day.open_interest, lpt);
      con_.print_line("******QUOVANT******");
      con_.end_printout();
    } catch (const ConsoleError& err) {
      show_failure(con_, err);
    }
  }

  // The one line shown when the daily or contract file cannot be used. A
  // contract file that is missing, or there but without its high and low
  // (empty, or the high alone), points the user to the contract highs and
  // lows of the main menu; a daily file whose last day lacks values says so.
  std::string failure_text(const ConsoleError& err) const {
    if (err.name() == cur_.contract_file && err.failure() == Failure::FileNotFound) {
      return std::string("CANNOT OPEN ") + cur_.contract_file +
             " - ENTER CONTRACT HIGH AND LOW FIRST (MENU 7)";
    }
    if (err.name() == cur_.contract_file && err.failure() == Failure::ReadPastEnd) {
      return std::string(cur_.contract_file) +
             " HOLDS NO CONTRACT HIGH AND LOW - ENTER THEM FIRST (MENU 7)";
    }
    if (err.failure() == Failure::ReadPastEnd) {
      return "THE LAST RECORD OF " + err.name() + " IS INCOMPLETE";
    }
    return err.message();
  }

  Console& con_;
  SharedRecords& state_;
  const Currency& cur_;
};

}  // namespace

DataEntryEnd run_data_entry(Console& con, SharedRecords& state, const Currency& currency) {
  return DataEntry(con, state, currency).run();
}

}  // namespace qv
