// The relative strength index screens. Each currency keeps two files: its
// averages file (the up and the down average on one print line) and
// yesterday's RSI file (one record); both are replaced together on every
// results screen, so that a reader finds the old pair or the new, never one
// of each. A pair left half in place by a killed program is finished on the
// visit of a currency, before either file is read.
#include "indicators/rsi_screen.h"

#include <string>

#include "console/kit/frame.h"
#include "console/kit/message.h"
#include "console/kit/scoped_file.h"
#include "console/kit/screen_kit.h"
#include "console/model/console.h"
#include "console/records/failure.h"
#include "console/records/record_file.h"
#include "indicators/rsi.h"
#include "marketdata/currency.h"

namespace qv {

namespace {

constexpr int kAveragesFile = 1;
constexpr int kYesterdayFile = 2;

constexpr std::string_view kFigureMask = "###.##";

// Each currency's texts on the results and on yesterday's display, in menu
// order: the labels of the two averages, the blanks in front of the
// currency's name on each, and the blank lines in front of the results.
struct RsiTexts {
  const char* up_label;    // "D MARK-UP AVERAGE......."
  const char* down_label;  // "D MARK-DOWN AVERAGE....."
  int result_blanks;
  int yesterday_blanks;
  int result_blank_lines;
};
constexpr RsiTexts kRsiTexts[] = {
    {"D MARK-UP AVERAGE.......", "D MARK-DOWN AVERAGE.....", 38, 35, 3},
    {"SWISS-UP AVERAGE........", "SWISS-DOWN AVERAGE......", 38, 35, 7},
    {"YEN-UP AVERAGE..........", "YEN-DOWN AVERAGE........", 39, 36, 7},
    {"CANADA-UP AVERAGE.......", "CANADA-DOWN AVERAGE.....", 38, 35, 7},
    {"BRITISH-UP AVERAGE......", "BRITISH-DOWN AVERAGE....", 37, 34, 7},
    {"AUSSIE-UP AVERAGE.......", "AUSSIE-DOWN AVERAGE.....", 38, 35, 7},
};

const RsiTexts& texts_of(const Currency& currency) { return for_currency(kRsiTexts, currency); }

// Y or N (either case); any other key draws the question again.
bool wants_yesterday(Console& con) {
  const auto ask = [&con] {
    con.clear_screen();
    use_colors(con, kScreenColors);
    con.clear_screen();
    blank_lines(con, 10);
    con.print_text(indented(22, "WOULD YOU LIKE TO SEE YESTERDAY'S RSI? "));
    con.print_text(indented(19, "IF SO, PRESS.....<Y>   IF NOT PRESS.....<N>"));
  };
  ask();
  return read_offered_key(con, "YN", ask) == 'Y';
}

// A file there that cannot be opened or read, named as such with the reason.
std::string unreadable_text(const char* verb, const ConsoleError& err) {
  return std::string(verb) + " " + err.name() + " - " + short_reason(err.detail());
}

std::string yesterday_failure_text(const ConsoleError& err, const Currency& currency) {
  if (err.failure() == Failure::FileNotFound) {
    return std::string("NO RSI SAVED FOR ") + currency.name +
           " YET: " + currency.rsi_yesterday_file + " NOT FOUND";
  }
  if (err.failure() == Failure::CannotRead) return unreadable_text("CANNOT READ", err);
  return err.message();
}

void show_yesterday(Console& con, const Currency& currency) {
  con.clear_screen();
  blank_lines(con, 2);
  con.print_text(indented(31, "YESTERDAY'S RSI "));
  blank_lines(con, 4);
  try {
    try {
      con.open_file(currency.rsi_yesterday_file, FileMode::Read, kYesterdayFile);
    } catch (const ConsoleError& err) {
      if (err.failure() != Failure::CannotRead) throw;
      show_message(con, unreadable_text("CANNOT OPEN", err));
      return;
    }
    con.print_text(indented(texts_of(currency).yesterday_blanks, currency.name));
    blank_lines(con, 2);
    while (!con.at_end(kYesterdayFile)) {
      float rsi = 0;
      con.read_values(kYesterdayFile, {&rsi});
      con.print_masked("                         YESTERDAY'S RSI..... ##.##", rsi);
    }
    con.close_file({kYesterdayFile});
  } catch (const ConsoleError& err) {
    con.close_file({kYesterdayFile});
    show_message(con, yesterday_failure_text(err, currency));
    return;
  }
  blank_lines(con, 4);
  con.print_text(indented(32, "PRESS ANY KEY"), Ending::Stay);
  con.wait_any_key();
}

// The start question: 0 (Enter alone) for the daily update, any other
// number for the nine-day start. A daily update whose averages cannot be
// read comes back here.
bool wants_daily_update(Console& con) {
  con.clear_screen();
  blank_lines(con, 9);
  con.print_text(indented(6, "IF PREVIOUS DAYS AVERAGES HAVE BEEN SAVED TO A FILE-HIT <ENTER>"));
  con.print_text("");
  const float answer =
      con.read_number("   IF PREVIOS DAYS AVERAGES HAVE NOT SAVED TO A FILE-HIT  (1-9) <ENTER>");
  con.clear_screen();
  return answer == 0;
}

// Up to nine net changes, each at the prompt ">" on its own line; 0 (or
// Enter alone) ends the list, and the slots not reached stay 0.
float read_nine_days(Console& con, std::string_view heading) {
  con.print_text(indented(11, heading));
  con.print_text(indented(17, "DO NOT INCLUDE (+ OR -)!!!"));
  NineDaySlots slots{};
  for (float& slot : slots) {
    slot = con.read_number(">");
    if (slot == 0) break;
  }
  return nine_day_average(slots);
}

RsiAverages nine_day_entry(Console& con) {
  for (;;) {
    con.clear_screen();
    blank_lines(con, 2);
    RsiAverages averages;
    averages.up =
        read_nine_days(con, "ENTER POSITIVTE SETTLEMENTS (NET CHANGES) FROM PREVIOUS 9 DAYS");
    con.print_text("");
    averages.down =
        read_nine_days(con, "ENTER NEGATIVE SETTLEMENTS (NET CHANGES) FROM PREVIOUS 9 DAYS");
    if (averages.up != 0 || averages.down != 0) return averages;
  }
}

std::string arithmetic_failure_text(ArithmeticFailure failure) {
  if (failure == ArithmeticFailure::NoDownMove) {
    return "THE RSI CANNOT BE COMPUTED WITHOUT A DOWN MOVE (DOWN AVERAGE 0)";
  }
  return "THE RSI CANNOT BE COMPUTED FROM THESE AVERAGES";
}

// The two files of the currency: the averages as a print line with zones,
// yesterday's RSI as a record, put in place together: when either cannot be
// written both stay as they were, so the same day entered again counts its
// move once, never twice.
void save_rsi_files(Console& con, const Currency& currency, RsiAverages averages, float rsi) {
  con.open_file(currency.rsi_yesterday_file, FileMode::Replace, kYesterdayFile);
  con.write_record(kYesterdayFile, {rsi});
  con.print_number(averages.up, Ending::Zone, Dest::file(kAveragesFile));
  con.print_number(averages.down, Ending::Newline, Dest::file(kAveragesFile));
  con.close_files_together({kAveragesFile, kYesterdayFile});
}

std::string save_failure_text(const ConsoleError& err, const Currency& currency) {
  if (err.failure() == Failure::MayBeWritten) {
    return std::string("THE NEW AVERAGES MAY BE IN ") + currency.rsi_averages_file +
           " - CHECK THEM BEFORE TYPING AGAIN";
  }
  return err.message();
}

bool copy_wanted(Console& con) {
  const auto ask = [&con] {
    con.print_text(indented(32, "DO YOU WANT A COPY?"));
    con.print_text(indented(21, "IF SO, PRESS....<P> IF NOT, PRESS....<M>"));
  };
  ask();
  return read_offered_key(con, "PM", ask) == 'P';
}

void print_copy(Console& con, const Currency& currency, float rsi) {
  con.print_line(currency.name);
  con.print_line("");
  con.print_text("RSI......", Ending::Stay, Dest::printer());
  con.print_masked(kFigureMask, rsi, Ending::Newline, Dest::printer());
  con.print_line("****QUOVANT****");
  con.end_printout();
}

// The results, printed from where the cursor stands: the two averages, the
// files replaced, the index and the copy prompt.
void show_results(Console& con, const Currency& currency, RsiAverages averages, float rsi) {
  try {
    // Both replacements are discarded unless each is written whole.
    const ScopedFile yesterday(con, kYesterdayFile);
    const ScopedFile saved(con, currency.rsi_averages_file, FileMode::Replace, kAveragesFile);
    blank_lines(con, texts_of(currency).result_blank_lines);
    con.print_text(indented(27, texts_of(currency).up_label), Ending::Stay);
    con.print_masked(kFigureMask, averages.up);
    con.print_text(indented(27, texts_of(currency).down_label), Ending::Stay);
    con.print_masked(kFigureMask, averages.down);
    save_rsi_files(con, currency, averages, rsi);
  } catch (const ConsoleError& err) {
    show_message(con, save_failure_text(err, currency));
    return;
  }
  blank_lines(con, 2);
  con.print_text(indented(texts_of(currency).result_blanks, currency.name));
  con.print_text(indented(34, "RS1....."), Ending::Stay);
  con.print_masked(kFigureMask, rsi);
  blank_lines(con, 2);
  if (!copy_wanted(con)) return;
  try {
    print_copy(con, currency, rsi);
  } catch (const ConsoleError& err) {  // the printer not ready
    show_failure(con, err);
    return;
  }
  blank_lines(con, 4);
  con.print_text(indented(29, "PRESS..........<ANY KEY>"), Ending::Stay);
  con.wait_any_key();
}

// The index of the averages, or a message and false.
bool index_of(Console& con, RsiAverages averages, float& rsi) {
  const Calculated<RsiFigures> figures = compute_rsi(averages);
  if (!figures) {
    show_message(con, arithmetic_failure_text(figures.failure()));
    return false;
  }
  rsi = figures->rsi;
  return true;
}

void nine_day_start(Console& con, const Currency& currency) {
  const RsiAverages averages = nine_day_entry(con);
  float rsi = 0;
  if (!index_of(con, averages, rsi)) return;
  con.clear_screen();
  show_results(con, currency, averages, rsi);
}

// What the averages file holds, when it holds no two averages to update.
enum class SavedAverages {
  Read,        // both averages read
  None,        // no file, or no two averages in it: the nine-day start may make them
  Unreadable,  // a file there that cannot be read: nothing is offered that would overwrite it
};

SavedAverages averages_failure(Console& con, const ConsoleError& err, const Currency& currency,
                               bool opened) {
  const std::string start = " - START WITH THE NINE-DAY ENTRIES";
  if (err.failure() == Failure::FileNotFound) {
    show_message(con, std::string("NO AVERAGES SAVED IN ") + currency.rsi_averages_file + start);
    return SavedAverages::None;
  }
  const bool no_two_averages =
      err.failure() == Failure::ReadPastEnd ||
      (err.failure() == Failure::BadValue && err.cause() != Cause::ValuesBehindMark);
  if (no_two_averages) {
    show_message(con, std::string(currency.rsi_averages_file) + " HOLDS NO TWO AVERAGES" + start);
    return SavedAverages::None;
  }
  if (err.failure() == Failure::CannotRead) {
    show_message(con, unreadable_text(opened ? "CANNOT READ" : "CANNOT OPEN", err));
  } else {
    show_failure(con, err);
  }
  return SavedAverages::Unreadable;
}

// U and D as the averages file holds them, or a message.
SavedAverages read_saved_averages(Console& con, const Currency& currency, RsiAverages& averages) {
  bool opened = false;
  try {
    con.open_file(currency.rsi_averages_file, FileMode::Read, kAveragesFile);
    opened = true;
    con.read_values(kAveragesFile, {&averages.up, &averages.down});
  } catch (const ConsoleError& err) {
    return averages_failure(con, err, currency, opened);
  }
  return SavedAverages::Read;
}

DayMove ask_day_move(Console& con, float& change) {
  blank_lines(con, 2);
  con.print_text(indented(27, "ENTER TODAY'S NET CHANGE"));
  change = con.read_number(indented(25, "(DO NOT INCLUDE '+' OR '-')"));
  con.print_text("");
  con.print_text(indented(16, "WAS TODAY'S NET CHANGE AN 'UP' DAY OR 'DOWN' DAY?"));
  con.print_text(indented(13, "PRESS 'U'FOR UP, 'D' FOR DOWN, OR <ENTER> FOR NO CHANGE"));
  blank_lines(con, 2);
  const int key = con.read_key();
  if (key == 'U') return DayMove::Up;
  if (key == 'D') return DayMove::Down;
  return DayMove::NoChange;
}

// The saved averages updated with today's move, or what stood in the way.
SavedAverages updated_averages(Console& con, const Currency& currency, RsiAverages& averages) {
  const ScopedFile file(con, kAveragesFile);
  const SavedAverages saved = read_saved_averages(con, currency, averages);
  if (saved != SavedAverages::Read) return saved;
  float change = 0;
  const DayMove move = ask_day_move(con, change);
  averages = update_averages(averages, move, change);
  return saved;
}

// False when there are no saved averages to update: the start question
// comes again. An averages file that cannot be read ends the visit.
bool daily_update(Console& con, const Currency& currency) {
  RsiAverages averages;
  const SavedAverages saved = updated_averages(con, currency, averages);
  if (saved == SavedAverages::None) return false;
  if (saved == SavedAverages::Unreadable) return true;
  float rsi = 0;
  if (!index_of(con, averages, rsi)) return true;
  show_results(con, currency, averages, rsi);
  return true;
}

// A pair of files a killed program left half replaced is finished before
// either is read; false (with the message) when it cannot be. A note the
// program did not write moves nothing: the files are read as they stand,
// after a word that the note was kept aside.
bool files_finished(Console& con) {
  try {
    if (finish_replacements(con.data_dir(), rsi_file_pairs()) > 0) {
      show_message(con, kForeignNoteMessage);
    }
  } catch (const ConsoleError& err) {
    show_message(
        con, "CANNOT FINISH THE LAST SAVE OF " + err.name() + " - " + short_reason(err.detail()));
    return false;
  }
  return true;
}

void run_currency(Console& con, const Currency& currency) {
  if (!files_finished(con)) return;
  if (wants_yesterday(con)) {
    show_yesterday(con, currency);
    return;
  }
  for (;;) {
    if (!wants_daily_update(con)) {
      nine_day_start(con, currency);
      return;
    }
    if (daily_update(con, currency)) return;
  }
}

AfterChoice currency_rsi(Console& con, NoContext&, int choice) {
  run_currency(con, currency(choice));
  return AfterChoice::MenuAgain;
}

constexpr char kHelpProgram[] = "rsi.exe";

// The help program starts over the menu as it stands.
constexpr MenuRow<MenuStep<NoContext>> kMenuRows[] = {
    {1, "D MARK........... 1.)", currency_rsi},
    {2, "SWISS............ 2.)", currency_rsi},
    {3, "YEN.............. 3.)", currency_rsi},
    {4, "CANADA........... 4.)", currency_rsi},
    {5, "STERLING......... 5.)", currency_rsi},
    {6, "AUSSIE........... 6.)", currency_rsi},
    dos_shell_row<NoContext>(7, "DOS SHELL........ 7.)"),
    help_over_menu_row<NoContext, kHelpProgram>(8, "HELP............. 8.)"),
    main_menu_row<NoContext>(9, "MAIN MENU........ 9.)"),
};
static_assert(labels_show_their_numbers(kMenuRows));

constexpr auto kLabels = menu_labels(kMenuRows);

constexpr MenuLayout kMenu{.title = {5, 29, "RELATIVE STRENGTH INDEX"},
                           .first_row = 8,
                           .col = 30,
                           .choices = kLabels,
                           .prompt = {19, 26, "MAKE A SELECTION........<ENTER>"}};

}  // namespace

FileSets rsi_file_pairs() {
  FileSets pairs;
  for (const Currency& c : currencies())
    pairs.push_back({c.rsi_averages_file, c.rsi_yesterday_file});
  return pairs;
}

void run_relative_strength(Console& con) {
  NoContext none;
  run_menu(con, kMenu, kMenuRows, none);
}

}  // namespace qv
