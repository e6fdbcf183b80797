// The moving averages screens: the MA menu, a currency's kind menu, the
// questions, the series of settles read from the daily file, the results
// and their copy. The simple and the linear average differ only in their
// texts, rows and two small turns of their questions (the table below).
#include "indicators/moving_average_screen.h"

#include <span>
#include <string>

#include "console/kit/frame.h"
#include "console/kit/message.h"
#include "console/kit/scoped_file.h"
#include "console/kit/screen_kit.h"
#include "console/model/console.h"
#include "console/model/cp437.h"
#include "console/records/failure.h"
#include "indicators/moving_average.h"
#include "marketdata/currency.h"
#include "marketdata/daily_file.h"
#include "marketdata/records.h"

namespace qv {

namespace {

constexpr int kDailyFile = 1;
constexpr std::size_t kDailyValues = 7;  // a day's record: date, four prices, volume, interest

// The kind menu's heading for each currency, in menu order, with the blank
// lines in front of it.
struct KindHeading {
  int blank_lines;
  int blanks;
  const char* text;
};
constexpr KindHeading kKindHeadings[] = {
    {2, 37, "D MARK "}, {0, 34, "SWISS FRANK"}, {0, 38, "YEN "},
    {0, 37, "CANADA"},  {0, 36, "STERLING"},    {0, 37, "AUSSIE"},
};

constexpr float kSimple = 1;
constexpr float kLinear = 2;
constexpr float kBackToMaMenu = 3;

constexpr std::string_view kClosingLine = "**************QUOVANT**************";

// The labels of the result lines, with their blanks: the commodity and the
// number of days are printed after them, the others are print masks.
struct ResultLabels {
  const char* commodity;
  const char* days;
  const char* average;
  const char* upper;
  const char* lower;
  const char* percentage;
};

// Everything in which the simple and the linear average differ.
struct AverageKind {
  float (*average)(const SettleWindow&);
  const char* title;         // on both screens
  int results_title_blanks;  // the title on the results screen
  int results_title_gap;     // blank lines under it
  const char* days_prompt;
  bool zero_days_asks_all_again;  // N = 0: the whole question screen again, or the prompt alone
  int blank_lines_after_days;
  const char* bands_question;
  const char* bands_choice;
  ResultLabels screen;
  bool file_closed_before_average;  // closed after the days row, or after the last result row
  int blank_lines_before_copy;
  const char* copy_question;
  const char* copy_choice;
  ResultLabels copy;
};

const AverageKind kSimpleKind{
    simple_average,
    "SIMPLE MOVING AVERAGE",
    30,
    4,
    "                        ENTER NUMBER OF DAYS FOR MA.....",
    false,
    3,
    "                              DO YOU WANT TRADING BANDS?",
    "                     IF SO, PRESS.....<Y> IF NOT, PRESS.....<N>",
    {"                          COMMODITY..................",
     "                          NUMBER OF DAYS FOR MA......",
     "                          SIMPLE MA.................. #.####",
     "                          UPPER TRADING BAND......... #.####",
     "                          LOWER TRADING BAND......... #.####",
     "                          PERCENTAGE USED............ .##"},
    false,
    2,
    "                               DO YOU WANT A COPY? ",
    "                         IF SO, PRESS <P> IF NOT PRESS <M>",
    {"COMMODITY...................", "NUMBER OF DAYS FOR MA.......",
     "SIMPLE MA................... #.####", "UPPER TRADING BAND.......... #.####",
     "LOWER TRADING BAND.......... #.####", "BAND PERCENTAGE ............  .##"},
};

const AverageKind kLinearKind{
    linear_average,
    "LINEAR MOVING AVERAGE",
    31,
    2,
    "                         ENTER NUMBER OF DAYS FOR MA....",
    true,
    2,
    "                            DO YOU WANT TRADING BANDS?",
    "                     IF SO,PRESS.....<Y> IF NOT, PRESS.....<N>",
    {"                          COMMODITY....................",
     "                          NUMBER OF DAYS FOR MA........",
     "                          LINEAR MA.................... #.####",
     "                          UPPER TRADING BAND........... #.####",
     "                          LOWER TRADING BAND........... #.####",
     "                          BAND PERCENTAGE.............. .##"},
    true,
    3,
    "                                 DO YOU WANT A COPY?",
    "                          IF SO, PRESS <P> IF NOT PRESS <M>",
    {"COMMODITY....................", "NUMBER OF DAYS FOR MA........",
     "LINEAR MA.................... #.#### ", "UPPER TRADING BAND........... #.####",
     "LOWER TRADING BAND........... #.####", "BAND PERCENTAGE.............. .##"},
};

// What the user typed for one average.
struct Answers {
  std::string commodity;
  float days = 0;
  bool bands = false;
  float fraction = 0;
};

// Where a currency path goes on.
enum class Next { MaMenu, KindMenu };

// The band answer and digit: Y or N (either case), any other key prints the
// choice line again; the digit is asked again while it is above 9.
void ask_bands(Console& con, const AverageKind& kind, Answers& answers) {
  con.print_text(kind.bands_question);
  const auto ask = [&] { con.print_text(kind.bands_choice); };
  ask();
  if (read_offered_key(con, "YN", ask) == 'N') return;
  answers.bands = true;
  float digit = 0;
  do {
    digit = con.read_number("                     ENTER A NUMBER (1-9) FOR BAND PERCENTAGE");
  } while (digit > 9);
  answers.fraction = band_fraction(digit);
}

// The commodity name, N (0 refused: the prompt again, or for the linear
// average the whole screen again) and the bands. A number of days that is
// not whole or below 0 is refused by the caller before the bands are asked.
Answers ask_questions(Console& con, const AverageKind& kind) {
  Answers answers;
  do {
    con.clear_screen();
    blank_lines(con, 4);
    con.print_text(indented(30, kind.title));
    blank_lines(con, 2);
    answers.commodity = con.read_text("                              ENTER COMMODITY NAME");
    do {
      answers.days = con.read_number(kind.days_prompt);
      if (!kind.zero_days_asks_all_again) blank_lines(con, kind.blank_lines_after_days);
    } while (answers.days == 0 && !kind.zero_days_asks_all_again);
  } while (answers.days == 0);
  if (!whole_days(answers.days)) return answers;
  if (kind.zero_days_asks_all_again) blank_lines(con, kind.blank_lines_after_days);
  ask_bands(con, kind, answers);
  return answers;
}

void print_days(Console& con, const char* label, float days, Dest dest) {
  con.print_text(label, Ending::Stay, dest);
  con.print_number(days, Ending::Newline, dest);
}

void print_figures(Console& con, const ResultLabels& labels, const AverageFigures& figures,
                   const Answers& answers, Dest dest) {
  if (!answers.bands) return;
  con.print_masked(labels.upper, figures.upper, Ending::Newline, dest);
  con.print_masked(labels.lower, figures.lower, Ending::Newline, dest);
  con.print_masked(labels.percentage, answers.fraction, Ending::Newline, dest);
}

void show_results(Console& con, const AverageKind& kind, const AverageFigures& figures,
                  const Answers& answers) {
  const ResultLabels& labels = kind.screen;
  con.clear_screen();
  blank_lines(con, 4);
  con.print_text(indented(kind.results_title_blanks, kind.title));
  blank_lines(con, kind.results_title_gap);
  con.print_text(std::string(labels.commodity) + " " + answers.commodity);
  con.print_text("");
  print_days(con, labels.days, answers.days, Dest::screen());
  if (kind.file_closed_before_average) con.close_file({kDailyFile});
  con.print_masked(labels.average, figures.average);
  print_figures(con, labels, figures, answers, Dest::screen());
  blank_lines(con, kind.blank_lines_before_copy);
  con.close_file({kDailyFile});
  con.print_text(kind.copy_question);
  con.print_text(kind.copy_choice);
}

void print_copy(Console& con, const AverageKind& kind, const AverageFigures& figures,
                const Answers& answers) {
  const ResultLabels& labels = kind.copy;
  const Dest printer = Dest::printer();
  con.print_line("");
  con.print_line(std::string(labels.commodity) + " " + answers.commodity);
  print_days(con, labels.days, answers.days, printer);
  con.print_masked(labels.average, figures.average, Ending::Newline, printer);
  print_figures(con, labels, figures, answers, printer);
  con.print_line(kClosingLine);
  con.end_printout();
}

// The newest settles of the open daily file, every price scaled; the last
// record read lands in `current`. Every value of the file is checked, but
// only the records of the window are converted (with a shorter file, all of
// them, so the window counts the file's days).
SettleWindow read_series(Console& con, DailyRecord& current, std::size_t days) {
  SettleWindow window(days);
  DailyRecord record = current;
  con.read_last_records(kDailyFile, kDailyValues, days, [&](std::span<const float> v) {
    record = {v[0], v[1], v[2], v[3], v[4], v[5], v[6]};
    scale_prices(record);
    window.push(record.close);
  });
  current = record;
  return window;
}

std::string too_few_days_text(const Currency& currency, std::size_t held) {
  if (held == 0) return std::string(currency.daily_file) + " HOLDS NO DAYS YET";
  return std::string(currency.daily_file) + " HOLDS ONLY " + std::to_string(held) +
         (held == 1 ? " DAY" : " DAYS") + ": ENTER FEWER DAYS FOR MA";
}

Next run_average(Console& con, DailyRecord& current, const Currency& currency,
                 const AverageKind& kind) {
  const Answers answers = ask_questions(con, kind);
  const std::optional<std::size_t> days = whole_days(answers.days);
  if (!days) {
    show_message(con, "THE NUMBER OF DAYS FOR MA MUST BE A WHOLE NUMBER ABOVE 0");
    return Next::KindMenu;
  }
  std::optional<SettleWindow> series;
  try {
    series = read_series(con, current, *days);
  } catch (const ConsoleError& err) {  // a value that is not a number, a record cut short
    show_message(con,
                 err.failure() == Failure::ReadPastEnd
                     ? std::string("THE LAST RECORD OF ") + currency.daily_file + " IS INCOMPLETE"
                     : err.message());
    return Next::MaMenu;
  }
  if (!series->full()) {
    show_message(con, too_few_days_text(currency, series->count()));
    return Next::KindMenu;
  }
  const Calculated<AverageFigures> figures =
      with_trading_bands(kind.average(*series), answers.fraction);
  if (!figures) {
    show_message(con, "THE AVERAGE OF THESE SETTLES IS BEYOND THE RANGE OF NUMBERS");
    return Next::KindMenu;
  }
  show_results(con, kind, *figures, answers);
  if (con.read_key() != 'P') return Next::MaMenu;
  try {
    print_copy(con, kind, *figures, answers);
  } catch (const ConsoleError& err) {  // the printer not ready
    show_failure(con, err);
  }
  return Next::MaMenu;
}

float show_kind_menu(Console& con, const Currency& currency) {
  const KindHeading& heading = for_currency(kKindHeadings, currency);
  con.clear_screen();
  blank_lines(con, heading.blank_lines);
  con.print_text(indented(heading.blanks, heading.text));
  con.print_text(indented(33, "MOVING AVERAGES"));
  blank_lines(con, 4);
  con.open_file(currency.daily_file, FileMode::Read, kDailyFile);
  con.locate(5, 34);
  con.print_text(cp437::repeat(cp437::kHLine, 15));
  blank_lines(con, 3);
  con.print_text(indented(26, "SIMPLE MA................ 1.)"));
  con.print_text(indented(26, "LINEAR MA................ 2.)"));
  con.print_text(indented(26, "MA. MENU................. 3.)"));
  blank_lines(con, 4);
  return con.read_number("                              MAKE A SELECTION");
}

// The kind menu of one currency and the averages chosen there, until the
// MA menu is to be shown again.
void run_currency(Console& con, DailyRecord& current, const Currency& currency) {
  for (;;) {
    const ScopedFile file(con, kDailyFile);
    float kind = 0;
    try {
      kind = show_kind_menu(con, currency);
    } catch (const ConsoleError& err) {  // the daily file missing
      show_failure(con, err);
      return;
    }
    if (kind == kBackToMaMenu) return;
    if (kind != kSimple && kind != kLinear) continue;
    if (run_average(con, current, currency, kind == kSimple ? kSimpleKind : kLinearKind) ==
        Next::MaMenu) {
      return;
    }
  }
}

AfterChoice currency_averages(Console& con, DailyRecord& current, int choice) {
  run_currency(con, current, currency(choice));
  return AfterChoice::MenuAgain;
}

constexpr char kHelpProgram[] = "MOVE.EXE";

// The help program starts over the menu as it stands.
constexpr MenuRow<MenuStep<DailyRecord>> kMenuRows[] = {
    {1, "D MARK......... 1.)", currency_averages},
    {2, "SWISS.......... 2.)", currency_averages},
    {3, "YEN............ 3.)", currency_averages},
    {4, "CANADA......... 4.)", currency_averages},
    {5, "STERLING....... 5.)", currency_averages},
    {6, "AUSSIE......... 6.)", currency_averages},
    dos_shell_row<DailyRecord>(7, "DOS SHELL...... 7.)"),
    help_over_menu_row<DailyRecord, kHelpProgram>(8, "HELP........... 8.)"),
    main_menu_row<DailyRecord>(9, "MAIN MENU...... 9.)"),
};
static_assert(labels_show_their_numbers(kMenuRows));

constexpr auto kLabels = menu_labels(kMenuRows);

constexpr MenuLayout kMenu{.title = {4, 33, "MOVING AVERAGES"},
                           .first_row = 7,
                           .col = 31,
                           .choices = kLabels,
                           .prompt = {19, 26, "MAKE A SELECTION........<ENTER>"}};

}  // namespace

void run_moving_averages(Console& con, SharedRecords& records) {
  run_menu(con, kMenu, kMenuRows, records.current);
}

}  // namespace qv
