// The data history: its menu, the question screen, the single-quotes screen
// of a currency with its listing of every stored day or its latest day, the
// printout question and the two printouts. Every day is shown and printed
// with the history's display scaling; the files are only read.
#include "history/data_history.h"

#include <string_view>

#include "console/kit/frame.h"
#include "console/kit/message.h"
#include "console/kit/scoped_file.h"
#include "console/kit/screen_kit.h"
#include "console/model/console.h"
#include "console/records/failure.h"
#include "history/correction.h"
#include "history/daily_rebuild.h"
#include "history/history_screens.h"
#include "history/latest_entries.h"
#include "history/latest_scaling.h"
#include "marketdata/currency.h"
#include "marketdata/daily_file.h"

namespace qv {

namespace {

constexpr int kDailyFile = 1;
constexpr int kContractFile = 3;

constexpr std::string_view kBanner = "         ******* QUOVANT CURRENCY TRADER *******";
constexpr std::string_view kPressAnyKey = "                             PRESS.......<ANY KEY> ";

// Where the data history goes next.
enum class Next { HistoryMenu, MainMenu };

// The listing's row 10: the date without a separator behind it.
constexpr DayLayout kListingRow{"#.####", 5, 2, 2, 3, 6};
// The latest-entry view's row 9: the date, then its print zone.
constexpr DayLayout kLatestRow{"#.####", 4, 2, 2, 4, 5};
// The latest-entry printout's line.
constexpr DayLayout kLatestLine{"#.####", 0, 2, 3, 0, 0};
// A line of the history printout.
constexpr DayLayout kHistoryLine{"#.####", 0, 2, 2, 0, 0};

void print_labelled(Console& con, std::string_view label, float value, Dest dest) {
  con.print_text(label, Ending::Stay, dest);
  con.print_number(value, Ending::Newline, dest);
}

void print_contract_lines(Console& con, const ContractPair& pair, Dest dest) {
  print_labelled(con, dest.is_screen() ? "CONTRACT HIGH....." : "CONTRACT HIGH", pair.high, dest);
  print_labelled(con, dest.is_screen() ? "CONTRACT LOW......" : "CONTRACT LOW", pair.low, dest);
}

// The closing screen of a printout: cleared, the key prompt `empty_rows`
// rows down; the files are closed before the key is read.
void press_any_key(Console& con, int empty_rows) {
  con.clear_screen();
  blank_lines(con, empty_rows);
  con.print_text(kPressAnyKey);
  con.close_file({kDailyFile, kContractFile});
  con.wait_any_key();
}

// Each currency's headings, in menu order: row 3 of the framed screen, the
// top left of the unframed screen (none for D MARK and STERLING, whose
// screen is always framed) and the history printout's.
struct HistoryTexts {
  const char* heading;        // "DMARK"
  const char* long_heading;   // "SWISS FRANK"
  const char* print_heading;  // "CANADA " (a blank behind)
};
constexpr HistoryTexts kHistoryTexts[] = {
    {"DMARK", nullptr, "D MARK"},     {"SWISS", "SWISS FRANK", "SWISS"},
    {"YEN", "JAPANESE YEN", "YEN"},   {"CANADA", "CANADIAN DOLLAR", "CANADA "},
    {"BRITISH", nullptr, "STERLING"}, {"AUSSIE", "AUSSIE DOLLAR", "AUSSIE DOLLAR"},
};

const HistoryTexts& texts_of(const Currency& cur) { return for_currency(kHistoryTexts, cur); }

class DataHistory;

AfterChoice question_screen(Console& con, DataHistory& history, int choice);
AfterChoice latest_entries(Console& con, DataHistory& history, int choice);

constexpr char kHelpProgram[] = "hist.exe";

// The help program starts over the menu as it stands.
constexpr MenuRow<MenuStep<DataHistory>> kMenuRows[] = {
    {1, "D MARK.................................1.)", question_screen},
    {2, "SWISS..................................2.)", question_screen},
    {3, "YEN....................................3.)", question_screen},
    {4, "CANADA.................................4.)", question_screen},
    {5, "STERLING...............................5.)", question_screen},
    {6, "AUSSIE.................................6.)", question_screen},
    {7, "ALL CURRENCIES LAST ENTRIES............7.)", latest_entries},
    dos_shell_row<DataHistory>(8, "DOS SHELL..............................8.)"),
    help_over_menu_row<DataHistory, kHelpProgram>(9, "HELP...................................9.)"),
    main_menu_row<DataHistory>(10, "MAIN MENU.............................10.)"),
};
static_assert(labels_show_their_numbers(kMenuRows));

constexpr auto kLabels = menu_labels(kMenuRows);

constexpr MenuLayout kMenu{.title = {4, 35, "DATA HISTORY"},
                           .first_row = 9,
                           .col = 20,
                           .choices = kLabels,
                           .prompt = {22, 24, "MAKE A SELECTION..........<ENTER>"}};

class DataHistory {
 public:
  DataHistory(Console& con, SharedRecords& records, float& choice)
      : con_(con), state_(records), choice_(choice) {}

  void run() {
    for (;;) {
      choice_ = read_menu_choice(con_, kMenu);
      if (const auto* row = row_for_choice(kMenuRows, choice_)) {
        if (row->flow(con_, *this, row->number) == AfterChoice::Leave) return;
        continue;
      }
      // A number no row has: 0 or one above the last choice shows the menu
      // again; a fraction such as 2.5 (or a number below 0) goes on to the
      // question screen, as a currency's choice does.
      if (choice_ == 0 || choice_ > static_cast<float>(last_choice(kMenuRows))) continue;
      if (question_screen() == Next::MainMenu) return;
    }
  }

  // "Y" goes to the correction; any other key to the currency's single
  // quotes, "D" for its latest day alone.
  Next question_screen() {
    con_.clear_screen();
    draw_full_frame(con_);
    con_.locate(11, 26);
    con_.print_text("PRESS <D> TO SEE LATEST ENTRY");
    con_.locate(13, 14);
    con_.print_text("DO YOU WANT TO MAKE ANY CORRECTIONS (Y OR 'ANY KEY')?", Ending::Stay);
    const int answer = con_.read_key();
    if (answer == 'Y') {
      switch (run_correction(con_, state_)) {
        case CorrectionEnd::HistoryMenu: return Next::HistoryMenu;
        case CorrectionEnd::MainMenu: return Next::MainMenu;
        case CorrectionEnd::Completed: break;
      }
      guarded([&] { printout_question(); });
      return Next::HistoryMenu;
    }
    con_.clear_screen();
    draw_full_frame(con_);
    con_.locate(12, 24);
    con_.print_text("PRESS ANY KEY TO SEE SINGLE QUOTES");
    con_.wait_any_key();
    if (const Currency* cur = currency_for_choice(choice_)) {
      guarded([&] { single_quotes(*cur, answer == 'D'); });
    }
    return Next::HistoryMenu;
  }

  void latest_entries() { show_latest_entries(con_); }

 private:
  // A flow whose failure is shown before the data history menu comes back.
  template <typename Flow>
  void guarded(Flow flow) {
    try {
      // The daily and contract files are closed however the flow is left.
      const ScopedFile daily(con_, kDailyFile);
      const ScopedFile contract(con_, kContractFile);
      flow();
    } catch (const ConsoleError& err) {
      show_failure(con_, err);
    }
  }

  void single_quotes(const Currency& cur, bool latest_only) {
    con_.open_file(cur.daily_file, FileMode::Read, kDailyFile);
    read_contract_pair(con_, cur.contract_file, kContractFile, state_.contract);
    if (texts_of(cur).long_heading) {
      unframed_heading(cur);
      if (latest_only) return latest_entry(cur);
    }
    framed_heading(cur);
    if (latest_only) return latest_entry(cur);
    listing(cur);
  }

  void framed_heading(const Currency& cur) {
    con_.clear_screen();
    draw_full_frame(con_);
    con_.locate(3, 37);
    con_.print_text(texts_of(cur).heading);
    con_.locate(5, 28);
    print_labelled(con_, "CONTRACT HIGH.....", state_.contract.high, Dest::screen());
    con_.locate(6, 28);
    print_labelled(con_, "CONTRACT LOW......", state_.contract.low, Dest::screen());
  }

  void unframed_heading(const Currency& cur) {
    con_.clear_screen();
    con_.print_text(texts_of(cur).long_heading);
    con_.print_text("");
    con_.print_text("");
    print_contract_lines(con_, state_.contract, Dest::screen());
    con_.print_text("");
  }

  // Every stored day in turn on row 10, one per key.
  void listing(const Currency& cur) {
    DailyRecord stored;
    while (next_day(con_, kDailyFile, stored)) {
      con_.locate(9, 10);
      con_.print_text("DATE         OPEN    HIGH     LOW   SETTLE     VOL.      OP.INT.");
      state_.current = history_view(cur, stored);
      con_.locate(10, 9);
      con_.print_number(state_.current.date, Ending::Stay);
      print_day_values(con_, state_.current, kListingRow);
      con_.wait_any_key();
    }
    con_.close_file({kDailyFile});
    printout_question();
  }

  // Offered over the screen as it stands: "P" prints the history, "M" goes
  // back to the menu.
  void printout_question() {
    draw_full_frame(con_);
    con_.locate(12, 18);
    con_.print_text("          WOULD YOU LIKE A PRINTOUT?");
    const auto ask = [this] {
      con_.locate(13, 17);
      con_.print_text("   IF SO, PRESS.....<P> IF NOT PRESS.....<M>");
    };
    ask();
    const int key = read_offered_key(con_, "PM", ask);
    if (key == 'P') return print_history(con_, state_, choice_);
    con_.close_file({kContractFile});
  }

  // The last stored day alone, below the heading the screen shows; an empty
  // daily file leaves its line empty.
  void latest_entry(const Currency& cur) {
    con_.locate(8, 5);
    con_.print_text("  DATE         OPEN    HIGH    LOW    SETTLE      VOL.     OP.INT.");
    const bool any = !con_.at_end(kDailyFile);
    if (any) {
      DailyRecord stored;
      read_to_last_record(con_, kDailyFile, stored);
      state_.current = history_view(cur, stored);
      con_.locate(9, 5);
      con_.print_number(state_.current.date, Ending::Zone);
      print_day_values(con_, state_.current, kLatestRow);
    }
    con_.locate(13, 28);
    con_.print_text("WOULD YOU LIKE A PRINTOUT?");
    const auto ask = [this] {
      con_.locate(15, 20);
      con_.print_text("IF SO, PRESS.....<P> IF NOT PRESS.....<M>");
    };
    ask();
    if (read_offered_key(con_, "PM", ask) == 'M') {
      con_.close_file({kContractFile, kDailyFile});
      return;
    }
    const Dest lpt = Dest::printer();
    print_contract_lines(con_, state_.contract, lpt);
    con_.print_line("");
    con_.print_line("  DATE         OPEN    HIGH    LOW     SETTLE  VOL  OP.INT.");
    if (any) {
      con_.print_number(state_.current.date, Ending::Zone, lpt);
      print_day_values(con_, state_.current, kLatestLine, lpt);
    } else {
      con_.print_line("");
    }
    con_.print_line("");
    con_.print_line(kBanner);
    con_.end_printout();
    press_any_key(con_, 11);
  }

  Console& con_;
  SharedRecords& state_;
  float& choice_;
};

AfterChoice question_screen(Console&, DataHistory& history, int) {
  return history.question_screen() == Next::MainMenu ? AfterChoice::Leave : AfterChoice::MenuAgain;
}

AfterChoice latest_entries(Console&, DataHistory& history, int) {
  history.latest_entries();
  return AfterChoice::MenuAgain;
}

}  // namespace

void print_history(Console& con, SharedRecords& records, float history_choice) {
  const Dest lpt = Dest::printer();
  con.print_line("");
  const Currency* cur = currency_for_choice(history_choice);
  if (cur) {
    con.open_file(cur->daily_file, FileMode::Read, kDailyFile);
    // Read again here: after a correction the pair last read may be
    // another currency's.
    read_contract_pair(con, cur->contract_file, kContractFile, records.contract);
    con.print_line(texts_of(*cur).print_heading);
    con.print_line("");
  }
  print_contract_lines(con, records.contract, lpt);
  con.print_line("");
  con.print_line("DATE            OPEN    HIGH    LOW   SETTLE  VOL. OP/INT.");
  DailyRecord stored;
  while (cur && next_day(con, kDailyFile, stored)) {
    const DailyRecord day = history_view(*cur, stored);
    con.print_number(day.date, Ending::Zone, lpt);
    print_day_values(con, day, kHistoryLine, lpt);
  }
  con.print_line("");
  con.print_line(kBanner);
  con.end_printout();
  press_any_key(con, 12);
}

void run_data_history(Console& con, SharedRecords& records, float& history_choice) {
  DataHistory(con, records, history_choice).run();
}

}  // namespace qv
