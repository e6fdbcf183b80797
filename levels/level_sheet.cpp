// The support and resistance sheet on the screen and on paper.
#include "levels/level_sheet.h"

#include <string>
#include <string_view>

#include "console/kit/message.h"
#include "console/kit/screen_kit.h"
#include "console/model/console.h"
#include "console/records/failure.h"
#include "console/records/number_format.h"
#include "levels/sheet_rules.h"

namespace qv {

namespace {

// Works out, shows and prints the sheet of futures levels beside their cash values. The figures
// come from work_out_sheet, which either gives a full sheet or reports the failure and gives
// nothing, so the showing and printing code never handles a partial one. show_sheet ends with the
// copy question, which offer_copy then answers, so the two are called in that order with the same
// figures and currency. Screen and paper share level_lines and differ in labels, indents and
// headings; a null currency leaves the heading out of both.
constexpr std::string_view kMask = "#.####";
constexpr std::string_view kCopyQuestion = "DO YOU WANT A COPY OF THIS?";
constexpr std::string_view kCopyChoice = "IF SO, PRESS....<P> IF NOT, PRESS....<M>";
constexpr std::string_view kTitle = "DAILY SUPPORT AND RESISTANCE";

// Each currency's heading on the screen and on the copy, in menu order, with
// the blanks in front of each.
struct Heading {
  int screen_blanks;
  const char* screen;  // "D MARK"
  int printer_blanks;
  const char* printer;  // "SWISS'" for the Swiss franc
};
// The blanks centre each name over the sheet: on the screen D MARK has 37 + 3 = 40 and STERLING 36
// + 4 = 40. A changed name needs its blanks worked again. The rows must stay in menu order, since
// for_currency picks one by currency.
constexpr Heading kHeadings[] = {
    {37, "D MARK", 18, "D MARK"}, {37, "SWISS", 18, "SWISS'"},      {38, "YEN", 19, "YEN"},
    {37, "CANADA", 18, "CANADA"}, {36, "STERLING", 17, "STERLING"}, {37, "AUSSIE", 18, "AUSSIE"},
};
constexpr std::string_view kColumns = "FUTURES       CASH";
constexpr std::string_view kClosingLine = "**************QUOVANT*****************";

// Text of blanks alone comes back empty: the first erase removes everything, and the second then
// starts at npos + 1, which wraps to 0.
std::string trimmed(std::string text) {
  text.erase(0, text.find_first_not_of(' '));
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The level lines from R4 down to S4 with the blank lines between the three
// groups; the screen and the printer differ only in their labels.
struct Labels {
  std::string resistance, pivot, support;
};

// Takes eleven rows: nine levels and two blank lines. The blank lines must carry `dest` too, or
// the printed groups would run together.
void level_lines(Console& con, Dest dest, const Labels& labels, const SheetFigures& f) {
  print_level_line(con, dest, labels.resistance, f.futures.r4, f.cash.r4);
  print_level_line(con, dest, labels.resistance, f.futures.r3, f.cash.r3);
  print_level_line(con, dest, labels.resistance, f.futures.r2, f.cash.r2);
  print_level_line(con, dest, labels.resistance, f.futures.r1, f.cash.r1);
  con.print_text("", Ending::Newline, dest);
  print_level_line(con, dest, labels.pivot, f.futures.p, f.cash.p);
  con.print_text("", Ending::Newline, dest);
  print_level_line(con, dest, labels.support, f.futures.s1, f.cash.s1);
  print_level_line(con, dest, labels.support, f.futures.s2, f.cash.s2);
  print_level_line(con, dest, labels.support, f.futures.s3, f.cash.s3);
  print_level_line(con, dest, labels.support, f.futures.s4, f.cash.s4);
}

// Built on the first call and kept for the whole run, so the returned reference stays valid. Each
// label is 20 characters before its indent, which keeps the figures in one column.
const Labels& screen_labels() {
  static const Labels labels{indented(21, "RESISTANCE.........."),
                             indented(21, "DAILY PIVOT........."),
                             indented(21, "SUPPORT.............")};
  return labels;
}

const Labels& printer_labels() {
  static const Labels labels{"RESISTANCE..........", "PIVOT...............",
                             "SUPPORT............."};
  return labels;
}

// The copy prompt: P or M (either case); any other key shows the choice
// line again on the next row.
bool copy_wanted(Console& con) {
  return read_offered_key(con, "PM", [&con] { con.print_text(indented(20, kCopyChoice)); }) == 'P';
}

// Works only from the figures already on the screen and recomputes nothing. The date is not passed
// in, so the copy carries none.
void print_copy(Console& con, const SheetFigures& figures, const Currency* currency) {
  const Dest printer = Dest::printer();
  if (currency) {
    const Heading& heading = for_currency(kHeadings, *currency);
    con.print_line(indented(heading.printer_blanks, heading.printer));
  }
  con.print_line("");
  con.print_line(indented(7, kTitle));
  // These two go to the screen, so the copy has no gap here.
  con.print_text("");
  con.print_text("");
  con.print_line(indented(19, kColumns));
  level_lines(con, printer, printer_labels(), figures);
  con.print_line(kClosingLine);
  // Comes last, after the closing line; an error thrown by an earlier print skips it and goes to
  // the catch in offer_copy.
  con.end_printout();
}

}  // namespace

std::optional<SheetFigures> work_out_sheet(Console& con, float high, float low, float close,
                                           float forward, CashForm form) {
  const Calculated<LevelSheet> futures = compute_levels(high, low, close);
  if (!futures) {
    show_message(con, "LEVELS CANNOT BE COMPUTED FROM THESE PRICES");
    return std::nullopt;
  }
  // Needs the futures levels, so it runs only after their check. The forward goes in as typed, in
  // points, not yet as an adjustment.
  const Calculated<LevelSheet> cash = cash_for_forward(*futures, forward, form);
  if (!cash) {
    // Blanks around the formatted number are taken off so that the message has a single space
    // before it.
    const std::string typed = trimmed(format_standard(forward));
    show_message(con, cash.failure() == ArithmeticFailure::Overflow
                          ? "CASH VALUES TOO LARGE FOR FORWARD " + typed
                          : "CASH VALUE CANNOT BE COMPUTED FOR FORWARD " + typed);
    return std::nullopt;
  }
  return SheetFigures{*futures, *cash};
}

void show_sheet(Console& con, const SheetFigures& figures, const Currency* currency, float date) {
  con.locate(1, 1);
  con.print_text("");
  con.print_text("");
  // `date` is read only here, so its value does not matter when the currency is null.
  if (currency) {
    const Heading& heading = for_currency(kHeadings, *currency);
    con.print_text(indented(heading.screen_blanks, heading.screen));
    con.print_text("DATE", Ending::Stay);
    con.print_number(date);
  }
  con.print_text(indented(26, kTitle));
  con.print_text("");
  con.print_text(indented(40, kColumns));
  level_lines(con, Dest::screen(), screen_labels(), figures);
  con.print_text("");
  con.print_text("");
  con.print_text(indented(27, kCopyQuestion));
  con.print_text(indented(20, kCopyChoice));
}

void print_level_line(Console& con, Dest dest, std::string_view label, float futures, float cash,
                      int gap) {
  // The first three pieces stay on the line and only the cash figure ends it, so each call fills
  // exactly one row.
  con.print_text(label, Ending::Stay, dest);
  con.print_masked(kMask, futures, Ending::Stay, dest);
  con.print_spaces(gap, dest);
  con.print_masked(kMask, cash, Ending::Newline, dest);
}

void offer_copy(Console& con, const SheetFigures& figures, const Currency* currency) {
  if (!copy_wanted(con)) return;
  try {
    print_copy(con, figures, currency);
  } catch (const ConsoleError& err) {  // the printer not ready
    // Returning here skips the closing key prompt below, which belongs to a finished copy.
    show_failure(con, err);
    return;
  }
  con.print_text(indented(31, "PRESS.......<ANY KEY>"), Ending::Stay);
  con.wait_any_key();
}

}  // namespace qv
