// The Fibonacci menu, its path choice and the daily and long-term sheets.
#include "levels/fibonacci_screen.h"

#include <string>
#include <string_view>

#include "console/kit/frame.h"
#include "console/kit/message.h"
#include "console/kit/screen_kit.h"
#include "console/model/console.h"
#include "console/model/cp437.h"
#include "console/records/failure.h"
#include "console/records/number_format.h"
#include "levels/fibonacci.h"
#include "levels/latest_day.h"
#include "levels/level_sheet.h"
#include "levels/sheet_rules.h"
#include "marketdata/currency.h"
#include "marketdata/records.h"

namespace qv {

namespace {

constexpr std::string_view kMask = "#.####";

// The blanks in front of the currency's name heading the long-term sheet.
constexpr int kLongTermBlanks[] = {13, 13, 14, 13, 12, 13};

// The message line for a sheet that cannot be worked out from `figures`.
std::string cannot_compute(FibFailure why, const std::string& figures) {
  // CashTooLarge leaves the switch for the return below it, so the function ends with a value
  // whatever it is given.
  switch (why) {
    case FibFailure::DivisionByZero: return "CASH VALUE CANNOT BE COMPUTED FOR " + figures;
    case FibFailure::LevelsTooLarge: return "LEVELS TOO LARGE FOR " + figures;
    case FibFailure::CashTooLarge: break;
  }
  return "CASH VALUES TOO LARGE FOR " + figures;
}

// The daily or the long-term sheet, or the menu again.
int choose_path(Console& con) {
  // Kept as a callable because a key that is not offered has the whole screen drawn again, from
  // the clearing onward.
  const auto draw = [&con] {
    con.clear_screen();
    blank_lines(con, 4);
    con.print_text(indented(20, "FIBONACCI SUPPORT AND RESISTANCE NUMBERS       "));
    // Column 21 puts the 40-character rule exactly under the title, which has 20 blanks in front
    // and is 40 characters long.
    con.locate(6, 21);
    con.print_text(cp437::repeat(cp437::kHLine, 40));
    blank_lines(con, 5);
    con.print_text(indented(24, "FOR DAILY FIB. PRESS...........<D>"));
    con.print_text(indented(22, "FOR LONG TERM FIB. PRESS...........<L>"));
    con.print_text(indented(19, "FOR FIBONACCI MENU PRESS................<M>"));
  };
  draw();
  // The answer is one of the capitals D, L and M; a key typed in lower case counts as its capital,
  // so callers compare with capitals alone.
  return read_offered_key(con, "DLM", draw);
}

// ---- Daily Fibonacci ----

void level_line(Console& con, Dest dest, std::string_view label, FibLevel level, int gap) {
  print_level_line(con, dest, label, level.futures, level.cash, gap);
}

// The fifteen level lines with the blank lines around the settlement; the
// screen and the paper differ in the blanks in front and between the columns.
void daily_levels(Console& con, Dest dest, int indent, int gap, const DailyFib& sheet) {
  // The label is 21 characters wide, so with an indent of 21 the figures start after 42 columns
  // and with an indent of 0 after 21. The column headings of the screen and the paper copy are
  // indented by these same amounts and must move with the labels.
  const std::string resistance = indented(indent, "RESISTANCE...........");
  const std::string settlement = indented(indent, "SETTLEMENT...........");
  const std::string support = indented(indent, "SUPPORT..............");
  for (FibLevel l : sheet.resistance) level_line(con, dest, resistance, l, gap);
  con.print_text("", Ending::Newline, dest);
  level_line(con, dest, settlement, sheet.settlement, gap);
  con.print_text("", Ending::Newline, dest);
  // Support is stored from the narrowest ratio down, so for a positive settlement the printed
  // levels fall steadily from the first resistance to the last support.
  for (FibLevel l : sheet.support) level_line(con, dest, support, l, gap);
}

// Fills 23 rows: three of heading, seventeen of levels with their two blank lines, and three for
// the copy question. Little room is left on a 25-row screen before the heading would scroll away.
void show_daily_sheet(Console& con, const Currency& cur, const DailyFib& sheet) {
  con.clear_screen();
  con.print_text(indented(29, "FIBONACCI SUPP./RESIST."));
  con.print_text(indented(2, cur.name));
  con.print_text(indented(42, "FUTURES      CASH"));
  daily_levels(con, Dest::screen(), 21, 6, sheet);
  con.print_text("");
  con.print_text(indented(31, "DO YOU WANT A COPY?"));
  con.print_text(indented(24, "IF SO, PRESS <P> IF NOT PRESS <M>"));
}

// Prints first and clears the screen afterwards, so a printer error leaves this function before
// the key prompt is shown. The error is caught by run_daily_path.
void print_daily_copy(Console& con, const Currency& cur, const DailyFib& sheet) {
  con.print_line("");
  con.print_line(indented(12, "FIBONACCI SUPP./REST. "));
  con.print_text("");  // on the screen, not on paper
  con.print_line(cur.name);
  con.print_line(indented(21, "FUTURES      CASH "));
  daily_levels(con, Dest::printer(), 0, 5, sheet);
  con.print_line("***************QUOVANT****************");
  con.end_printout();
  con.clear_screen();
  blank_lines(con, 12);
  con.print_text(indented(24, "PRESS................<ANY KEY>"), Ending::Stay);
  con.wait_any_key();
}

void run_daily_path(Console& con, SharedRecords& records, const Currency& cur) {
  if (!read_latest_day(con, records, cur.daily_file)) return;
  scale_for_fibonacci(records.current);
  const float close = records.current.close;
  con.clear_screen();
  blank_lines(con, 8);
  const float forward = con.read_number(indented(32, "ENTER FORWARD"));
  const FibCalculated<DailyFib> sheet = daily_fibonacci(close, forward, cur.cash);
  if (!sheet) {
    show_message(con, cannot_compute(sheet.failure(), "SETTLEMENT " + format_file(close) +
                                                          " AND FORWARD " + format_file(forward)));
    return;
  }
  // A key other than P or M shows the whole sheet again.
  const auto draw = [&] { show_daily_sheet(con, cur, *sheet); };
  draw();
  if (read_offered_key(con, "PM", draw) == 'M') return;
  try {
    print_daily_copy(con, cur, *sheet);
  } catch (const ConsoleError& err) {  // the printer not ready
    show_failure(con, err);
  }
}

// ---- Long-term Fibonacci ----

// A point of the move: not 0 (asked again at once) and not greater than 3
// (asked again after "ENTER AGAIN").
float ask_point(Console& con, int again_blanks) {
  // There is no way out but a usable point. A 0 matches neither branch and goes round silently; a
  // negative number is accepted. The upper limit catches a price typed in points, such as 81.23
  // for .8123.
  for (;;) {
    const float point =
        con.read_number(indented(13, "ENTER HIGH OR LOW OF MOVE DEPENDING ON TREND DIRECTION"));
    if (point > 3) {
      con.print_text(indented(again_blanks, "ENTER AGAIN"));
    } else if (point != 0) {
      return point;
    }
  }
}

void show_long_term_sheet(Console& con, const Currency& cur, float a, float b,
                          const LongTermFib& sheet) {
  con.clear_screen();
  con.print_text("");
  con.print_text("");
  con.print_text(indented(32, "FIBONACCI NUMBERS"));
  con.print_text(indented(32, cp437::repeat(cp437::kHLine, 17)));
  con.print_text("");
  con.print_text("");
  con.print_text(indented(for_currency(kLongTermBlanks, cur), cur.name));
  con.print_text("");
  con.print_masked("             #.####", a);
  con.print_masked("             #.####", b);
  con.print_text(indented(46, "FUTURES      CASH "));
  for (FibLevel l : sheet) {
    level_line(con, Dest::screen(), indented(13, "RETRACEMENT......................"), l, 6);
  }
  blank_lines(con, 4);
  con.print_text(indented(31, "DO YOU WANT A COPY?"));
  con.print_text(indented(22, "IF SO, PRESS.....<P> IF NOT PRESS <M>"));
}

// Unlike the daily copy, this one waits for no key afterwards, so the menu returns as soon as the
// printout is ended.
void print_long_term_copy(Console& con, const Currency& cur, float a, float b,
                          const LongTermFib& sheet) {
  const Dest printer = Dest::printer();
  con.print_line("");
  con.print_line("FIBONACCI NUMBERS");
  con.print_line(cur.name);
  con.print_masked(kMask, a, Ending::Newline, printer);
  con.print_masked(kMask, b, Ending::Newline, printer);
  con.print_line("");
  con.print_line(indented(21, "FUTURES      CASH "));
  for (FibLevel l : sheet) level_line(con, printer, "RETRACEMENT..........", l, 6);
  con.print_line("****************QUOVANT****************");
  con.end_printout();
}

void run_long_term_path(Console& con, const Currency& cur) {
  con.clear_screen();
  blank_lines(con, 5);
  con.print_text(indented(26, "LONG TERM FIBONACCI NUMBERS"));
  con.locate(7, 27);
  con.print_text(cp437::repeat(cp437::kHLine, 27));
  blank_lines(con, 4);
  // The forward is reduced by 1 in the arithmetic before it becomes an adjustment: 20 gives 19 x
  // 0.0001 = 0.0019, not 0.002.
  const float forward = con.read_number(indented(32, "ENTER FORWARD"));
  // The order matters: the first point is A and the second is B, the point from which the
  // retracements are measured. The number is the indent of ENTER AGAIN, which differs between the
  // two questions.
  const float a = ask_point(con, 20);
  const float b = ask_point(con, 0);
  // Long-term points are typed in the dollar form and never scaled.
  const FibCalculated<LongTermFib> sheet = long_term_fibonacci(a, b, forward, cur.cash);
  if (!sheet) {
    show_message(
        con, cannot_compute(sheet.failure(), "THESE POINTS AND FORWARD " + format_file(forward)));
    return;
  }
  show_long_term_sheet(con, cur, a, b, *sheet);
  // A key other than P or M repeats only the choice line.
  const auto again = [&con] {
    con.print_text(indented(22, "IF SO, PRESS.....<P> IF NOT PRESS <M>"));
  };
  if (read_offered_key(con, "PM", again) == 'M') return;
  try {
    print_long_term_copy(con, cur, a, b, *sheet);
  } catch (const ConsoleError& err) {  // the printer not ready
    show_failure(con, err);
  }
}

// A currency's choice: the daily or the long-term sheet, or the menu again.
AfterChoice currency_sheets(Console& con, SharedRecords& records, int choice) {
  const Currency& cur = currency(choice);
  const int path = choose_path(con);
  if (path == 'D') run_daily_path(con, records, cur);
  if (path == 'L') run_long_term_path(con, cur);
  return AfterChoice::MenuAgain;
}

constexpr char kHelpProgram[] = "FIB.EXE";

// A fraction such as 2.5 is no choice: it shows the menu again, as on every
// other menu. The help program starts over the menu as it stands.
constexpr MenuRow<MenuStep<SharedRecords>> kMenuRows[] = {
    {1, "D MARK............... 1.)", currency_sheets},
    {2, "SWISS................ 2.)", currency_sheets},
    {3, "YEN.................. 3.)", currency_sheets},
    {4, "CANADA............... 4.)", currency_sheets},
    {5, "STERLING............. 5.)", currency_sheets},
    {6, "AUSSIE DOLLAR........ 6.)", currency_sheets},
    dos_shell_row<SharedRecords>(7, "DOS SHELL............ 7.)"),
    help_over_menu_row<SharedRecords, kHelpProgram>(8, "HELP................. 8.)"),
    main_menu_row<SharedRecords>(9, "MAIN MENU............ 9.)"),
};
static_assert(labels_show_their_numbers(kMenuRows));

constexpr auto kLabels = menu_labels(kMenuRows);

constexpr MenuLayout kMenu{.title = {5, 21, "FIBONACCI SUPPORT AND RESISTANCE NUMBERS"},
                           .first_row = 9,
                           .col = 27,
                           .choices = kLabels,
                           .prompt = {20, 24, "MAKE A SELECTION..........<ENTER>"}};

}  // namespace

void run_fibonacci(Console& con, SharedRecords& records) {
  run_menu(con, kMenu, kMenuRows, records);
}

}  // namespace qv
