// The latest entries of all currencies: the last record of each daily file,
// read in file order into six records of this procedure's own, scaled for
// display, shown in the columns MARK, SWISS, YEN, CANADA, AUSSIE, STERLING,
// and printed with the volumes when the user asks for a copy.
#include "history/latest_entries.h"

#include <array>
#include <string>
#include <string_view>

#include "console/kit/frame.h"
#include "console/kit/message.h"
#include "console/kit/screen_kit.h"
#include "console/model/console.h"
#include "console/model/cp437.h"
#include "history/latest_scaling.h"
#include "marketdata/currency.h"
#include "marketdata/daily_file.h"

namespace qv {

namespace {

constexpr int kFileNumber = 1;
constexpr int kClosingPauseMs = 250;
// The five narrow columns left to right; STERLING follows in the last
// column, whose mask has room for the whole figure.
constexpr int kNarrowColumns = 5;
constexpr int kSterlingColumn = 5;
// A six-digit date in the standard print form: the sign blank, six digits,
// the blank behind. An unread currency's date takes as many blanks.
constexpr int kDateWidth = 8;

constexpr std::string_view kPriceMask = ".####";
constexpr std::string_view kSterlingMask = "#.####";
constexpr std::string_view kCountMask = "######";

// One currency's latest entry; `read` is false when its daily file is missing
// or holds something that is not a record, and its column stays empty.
struct Entry {
  const Currency* currency = nullptr;
  DailyRecord rec;
  bool read = false;
};
using Entries = std::array<Entry, 6>;  // by column, left to right

const Entry& entry(const Entries& t, int column) { return t[static_cast<std::size_t>(column)]; }

// Where a row goes: a screen row (at column 9) or the next printer line.
struct Line {
  Dest dest;
  int row = 0;
};

void start_row(Console& con, const Line& line) {
  if (line.dest.is_screen()) con.locate(line.row, 9);
}

// A value through its mask, or as many blanks when the currency was not read.
void print_field(Console& con, const Entry& e, std::string_view mask, float value, Ending ending,
                 Dest dest) {
  if (e.read) {
    con.print_masked(mask, value, ending, dest);
    return;
  }
  con.print_spaces(static_cast<int>(mask.size()), dest);
  if (ending == Ending::Newline) con.print_text("", Ending::Newline, dest);
}

// The read loop over one daily file, into a record that starts at zero; the
// file is opened as number 1 and closed again whatever happens.
Entry read_latest(Console& con, const char* file) {
  Entry e;
  try {
    read_last_record_of(con, file, kFileNumber, e.rec);
  } catch (const ConsoleError&) {
    return Entry{};
  }
  e.read = true;
  return e;
}

// Each currency's column, 0 to 5 from the left, in menu order: MARK SWISS
// YEN CANADA AUSSIE STERLING.
constexpr std::size_t kColumns[] = {0, 1, 2, 3, 5, 4};

// In file order, each into its column.
Entries read_all(Console& con) {
  Entries t;
  for (const Currency& c : currencies()) {
    Entry& e = t[for_currency(kColumns, c)];
    e = read_latest(con, c.daily_file);
    e.currency = &c;
  }
  return t;
}

// Label, its print zone, 8 blanks, the five narrow columns 3 blanks apart;
// then STERLING 4 blanks after column 60 (the screen locates there).
void print_price_row(Console& con, const Entries& t, std::string_view label,
                     float DailyRecord::*price, const Line& line) {
  start_row(con, line);
  con.print_text(label, Ending::Zone, line.dest);
  con.print_spaces(8, line.dest);
  for (int column = 0; column < kNarrowColumns; ++column) {
    if (column > 0) con.print_spaces(3, line.dest);
    const Entry& e = entry(t, column);
    print_field(con, e, kPriceMask, e.rec.*price, Ending::Stay, line.dest);
  }
  if (line.dest.is_screen()) con.locate(line.row, 60);
  con.print_spaces(4, line.dest);
  const Entry& s = entry(t, kSterlingColumn);
  print_field(con, s, kSterlingMask, s.rec.*price, Ending::Newline, line.dest);
}

// Open interest or volume: label, zone, 7 blanks, the five narrow columns
// 2 blanks apart, 3 blanks, STERLING.
template <typename Value>
void print_count_row(Console& con, const Entries& t, std::string_view label, Value value,
                     const Line& line) {
  start_row(con, line);
  con.print_text(label, Ending::Zone, line.dest);
  con.print_spaces(7, line.dest);
  for (int column = 0; column < kNarrowColumns; ++column) {
    if (column > 0) con.print_spaces(2, line.dest);
    const Entry& e = entry(t, column);
    print_field(con, e, kCountMask, value(e), Ending::Stay, line.dest);
  }
  con.print_spaces(3, line.dest);
  const Entry& s = entry(t, kSterlingColumn);
  print_field(con, s, kCountMask, value(s), Ending::Newline, line.dest);
}

// The dates in the standard print form, STERLING one blank further on.
void print_date_row(Console& con, const Entries& t, std::string_view label, const Line& line) {
  start_row(con, line);
  con.print_text(label, Ending::Zone, line.dest);
  con.print_spaces(7, line.dest);
  auto date = [&](const Entry& e, Ending ending) {
    if (e.read) {
      con.print_number(e.rec.date, ending, line.dest);
      return;
    }
    con.print_spaces(kDateWidth, line.dest);
    if (ending == Ending::Newline) con.print_text("", Ending::Newline, line.dest);
  };
  for (int column = 0; column < kNarrowColumns; ++column) date(entry(t, column), Ending::Stay);
  con.print_spaces(1, line.dest);
  date(entry(t, kSterlingColumn), Ending::Newline);
}

float open_interest(const Entry& e) { return e.rec.open_interest; }
float printed_volume(const Entry& e) { return copy_volume(*e.currency, e.rec.volume); }

void print_copy_question(Console& con) {
  con.locate(18, 32);
  con.print_text("DO YOU WANT A COPY?");
  con.locate(20, 25);
  con.print_text("IF SO, PRESS <P> IF NOT, PRESS <M>");
}

void show_table(Console& con, const Entries& t) {
  use_colors(con, kScreenColors);
  con.clear_screen();
  draw_full_frame(con);
  print_underlined(con, 4, 32, "IMM LATEST ENTRIES");
  con.locate(7, 9);
  con.print_text("COMMODITY      MARK   SWISS    YEN    CANADA  AUSSIE  STERLING");
  con.locate(8, 9);
  con.print_text(cp437::repeat(cp437::kHLine, 62));
  const Dest screen = Dest::screen();
  print_price_row(con, t, "OPEN", &DailyRecord::open, {screen, 9});
  print_price_row(con, t, "HIGH", &DailyRecord::high, {screen, 10});
  print_price_row(con, t, "LOW ", &DailyRecord::low, {screen, 11});
  print_price_row(con, t, "CLOSE", &DailyRecord::close, {screen, 12});
  print_count_row(con, t, "OP/IN", open_interest, {screen, 13});
  print_date_row(con, t, "DATE", {screen, 14});
  print_copy_question(con);
}

// The copy adds the volumes, CANADA's and AUSSIE's in tens once more.
void print_copy(Console& con, const Entries& t) {
  const Line lpt{Dest::printer()};
  for (int i = 0; i < 3; ++i) con.print_line("");
  con.print_line("                               IMM LATEST ENTRIES");
  con.print_line("");
  con.print_line("");
  con.print_line("        COMMODITY      MARK   SWISS    YEN    CANADA  AUSSIE  STERLING");
  con.print_line("");
  print_price_row(con, t, "        OPEN", &DailyRecord::open, lpt);
  print_price_row(con, t, "        HIGH", &DailyRecord::high, lpt);
  print_price_row(con, t, "        LOW ", &DailyRecord::low, lpt);
  print_price_row(con, t, "        CLOSE", &DailyRecord::close, lpt);
  print_count_row(con, t, "        VOL. ", printed_volume, lpt);
  print_count_row(con, t, "        OP/IN", open_interest, lpt);
  print_date_row(con, t, "        DATE", lpt);
  con.print_line("");
  con.print_line("        ******************* QUOVANT CURRENCY TRADER ******************");
  con.print_line("");
  con.print_line("");
  con.end_printout();
}

void print_or_report(Console& con, const Entries& t) {
  try {
    print_copy(con, t);
  } catch (const ConsoleError& err) {
    // The print command's own words, when it gave any, say more than ours.
    const bool plain = err.failure() == Failure::PrinterNotReady && err.detail().empty();
    show_message(con, plain ? std::string("PRINTER NOT READY - NO COPY PRINTED") : err.message());
  }
}

}  // namespace

void show_latest_entries(Console& con) {
  con.clear_screen();
  con.set_text_mode();
  use_colors(con, kScreenColors);
  con.clear_screen();

  Entries t = read_all(con);
  for (Entry& e : t) scale_latest_entry(e.rec);

  show_table(con, t);
  if (read_offered_key(con, "PM", [&con] { print_copy_question(con); }) == 'P') {
    print_or_report(con, t);
  }

  con.clear_screen();
  con.pause_ms(kClosingPauseMs);
}

}  // namespace qv
