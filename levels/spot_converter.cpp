// The spot converter: its menu, the single conversion, the reference list
// with SPOT.ASC, the printouts and the menu after a result.
#include "levels/spot_converter.h"

#include <optional>
#include <string>
#include <string_view>

#include "console/kit/frame.h"
#include "console/kit/message.h"
#include "console/kit/scoped_file.h"
#include "console/kit/screen_kit.h"
#include "console/model/console.h"
#include "console/model/cp437.h"
#include "console/records/failure.h"
#include "console/records/number_format.h"
#include "levels/pivot_levels.h"
#include "levels/spot.h"

namespace qv {

namespace {

constexpr const char* kListFile = "SPOT.ASC";
constexpr int kListNumber = 1;
constexpr std::string_view kMask = "#.####";

// The choices of the menu after a result; Enter alone (0) is the main menu.
constexpr float kMainMenuChoice = 0;
constexpr float kSingleChoice = 1;
constexpr float kListChoice = 2;

// The menu after a result: 0 (Enter) for the main menu, 1 for a new
// calculation, 2 for a reference list; anything else shows it again.
float after_menu(Console& con) {
  for (;;) {
    con.clear_screen();
    blank_lines(con, 4);
    con.print_text(indented(31, "SPOT CONVERTER"));
    blank_lines(con, 4);
    con.print_text(indented(10, "FOR MAIN MENU.......................................<ENTER>"));
    con.print_text(indented(72, ""));
    con.print_text(indented(10, "FOR A NEW CALCULATION .................................<1.>"));
    con.print_text("");
    con.print_text(indented(10, "FOR A REFERENCE LIST OF CALULATIONS....................<2.>"));
    blank_lines(con, 4);
    const float choice = con.read_number(indented(30, "MAKE A SELECTION"));
    con.clear_screen();
    if (choice == kMainMenuChoice || choice == kSingleChoice || choice == kListChoice) {
      return choice;
    }
  }
}

// A label and a text as two print items, so a long name moves to a row of
// its own as any long item does.
void label_and_text(Console& con, Dest dest, std::string_view label, std::string_view text) {
  con.print_text(label, Ending::Stay, dest);
  con.print_text(text, Ending::Newline, dest);
}

void label_and_number(Console& con, Dest dest, std::string_view label, float value) {
  con.print_text(label, Ending::Stay, dest);
  con.print_number(value, Ending::Newline, dest);
}

// ---- Single conversion ----

// Asks for the spot price and the forward until the spot price is not 0;
// with `ask_name` the commodity name first, kept for a new calculation.
void single_conversion(Console& con, std::string& name, bool ask_name) {
  if (ask_name) {
    con.clear_screen();
    blank_lines(con, 4);
    name = con.read_text(indented(27, "ENTER COMMODITY NAME"));
  } else {
    blank_lines(con, 4);
  }
  float spot = 0;
  float forward = 0;
  do {
    spot = con.read_number(indented(29, "ENTER SPOT PRICE "));
    con.print_text("");
    forward = con.read_number(indented(30, "ENTER FORWARD"));
  } while (spot == 0);
  const Calculated<float> futures = futures_equivalent(spot, forward_adjustment(forward));
  if (!futures) {
    show_message(con, "FUTURES EQUIVALENT CANNOT BE COMPUTED FOR SPOT PRICE " + format_file(spot));
    return;
  }
  con.clear_screen();
  blank_lines(con, 5);
  con.print_text(indented(31, "SPOT CONVERTER"));
  blank_lines(con, 2);
  label_and_text(con, Dest::screen(), indented(27, "COMMODITY........... "), name);
  label_and_number(con, Dest::screen(), indented(27, "SPOT PRICE.........."), spot);
  con.print_masked(indented(22, "FUTURES EQUIVALANT....... #.####"), *futures);
  blank_lines(con, 4);
  con.print_text(indented(26, "DO YOU WANT A PRINTOUT?"));
  con.print_text(indented(17, "IF SO, PRESS.....<P>  IF NOT, PRESS.....<M>  "));
  // Any key but P goes on to the menu after the result.
  if (con.read_key() != 'P') return;
  try {
    const Dest printer = Dest::printer();
    con.print_line("");
    label_and_text(con, printer, "COMMODITY........... ", name);
    label_and_number(con, printer, "SPOT PRICE..........", spot);
    con.print_masked("FUTURES............. #.####", *futures, Ending::Newline, printer);
    con.print_line("**********QUOVANT**********");
    con.end_printout();
  } catch (const ConsoleError& err) {  // the printer not ready
    show_failure(con, err);
  }
}

// ---- Reference list ----

// The list's parameters as SPOT.ASC keeps them.
struct SpotList {
  std::string name;
  float start = 0;
  float adjustment = 0;  // forward x 0.0001
  float count = 0;
};

// SPOT.ASC's new line, on a replacement opened for it: the new file takes
// the old one's place only once its line is written whole; on any other way
// out the old file stays.
void write_list(Console& con, ScopedFile& file, const SpotList& list) {
  con.write_record(file.number(), {list.name, list.start, list.adjustment, list.count});
  file.commit();
}

// A text record keeps its text between double quotes, so a name holding one
// could not be read back: such a name is asked again.
std::string ask_list_name(Console& con) {
  for (;;) {
    std::string name = con.read_text(indented(28, "ENTER COMMODITY NAME"));
    if (name.find('"') == std::string::npos) return name;
    con.print_text(indented(28, "A NAME CANNOT HOLD A DOUBLE QUOTE (\")"));
  }
}

void list_lines_failed(Console& con, float spot) {
  show_message(con, "NO FUTURES EQUIVALENT FOR THE SPOT PRICE " + format_file(spot));
}

void print_list(Console& con) {
  SpotList list;
  try {
    const ScopedFile file(con, kListFile, FileMode::Read, kListNumber);
    con.read_values(kListNumber, {&list.name, &list.start, &list.adjustment, &list.count});
  } catch (const ConsoleError& err) {
    show_failure(con, err);
    return;
  }
  const std::int64_t lines = spot_list_lines(list.count);
  float spot = list.start;
  if (lines > 0) {
    // Checked before the first line goes to paper: prices only rise from here.
    float first = spot;
    if (!next_spot_line(first, list.adjustment)) return list_lines_failed(con, spot);
  }
  try {
    const Dest printer = Dest::printer();
    con.print_line("");
    con.print_line("   SPOT  CONVERTER");
    con.print_line("");
    label_and_text(con, printer, "COMMODITY.....", list.name);
    con.print_line("");
    con.print_line(" SPOT        FUTURES");
    for (std::int64_t i = 0; i < lines; ++i) {
      const float before = spot;
      const Calculated<SpotLine> line = next_spot_line(spot, list.adjustment);
      if (!line) return list_lines_failed(con, before);
      con.print_masked(kMask, line->spot, Ending::Stay, printer);
      con.print_spaces(7, printer);
      con.print_masked(kMask, line->futures, Ending::Newline, printer);
    }
    con.print_line("******QUOVANT******");
    con.print_line("");
    con.end_printout();
  } catch (const ConsoleError& err) {  // the printer not ready
    show_failure(con, err);
  }
}

// The reference list: its inputs, SPOT.ASC, the list a key per line, the
// printout question.
void reference_list(Console& con) {
  SpotList list;
  std::optional<ScopedFile> file;
  while (!file) {
    con.clear_screen();
    blank_lines(con, 4);
    con.print_text(indented(26, "SPOT PRICES/REFERENCE LIST"));
    blank_lines(con, 4);
    list.name = ask_list_name(con);
    list.start = con.read_number(indented(25, "ENTER A STARTING SPOT PRICE"));
    if (list.start == 0) continue;  // the old SPOT.ASC is left as it was
    try {
      file.emplace(con, kListFile, FileMode::Replace, kListNumber);
    } catch (const ConsoleError& err) {
      show_failure(con, err);
      return;
    }
  }
  const float forward = con.read_number(indented(31, "ENTER FORWARD"));
  list.count = con.read_number(indented(22, "HOW MANY CONVERSIONS DO YOU WANT? "));
  con.clear_screen();
  list.adjustment = forward_adjustment(forward);

  blank_lines(con, 2);
  con.print_text(indented(31, "SPOT CONVERTER"));
  con.print_text(indented(22, "PRESS AND HOLD ANY KEY TO SCROLL"));
  con.print_text("");
  label_and_text(con, Dest::screen(), indented(32, "COMMODITY.... "), list.name);
  blank_lines(con, 2);
  con.print_text(indented(24, "SPOT PRICE          FUTURES"));
  try {
    write_list(con, *file, list);
  } catch (const ConsoleError& err) {
    show_failure(con, err);
    return;
  }
  file.reset();

  const std::string mask = indented(13, kMask);
  float spot = list.start;
  const std::int64_t lines = spot_list_lines(list.count);
  for (std::int64_t i = 0; i < lines; ++i) {
    con.wait_any_key();
    const float before = spot;
    const Calculated<SpotLine> line = next_spot_line(spot, list.adjustment);
    if (!line) return list_lines_failed(con, before);
    con.print_spaces(13);
    con.print_masked(mask, line->spot, Ending::Stay);
    con.print_masked(mask, line->futures);
  }
  blank_lines(con, 4);
  // Any other key asks again, on the rows below.
  const auto ask = [&con] {
    con.print_text(indented(27, "DO YOU WANT A PRINTOUT?"));
    con.print_text(indented(15, "IF SO, PRESS <P>   IF NOT, PRESS <M> FOR SPOT MENU"));
  };
  ask();
  const int key = read_offered_key(con, "PM", ask);
  con.clear_screen();
  if (key == 'P') print_list(con);
}

// A single conversion or the reference list, then the menu after a result
// until Enter there: the main menu. The name of the last single conversion
// is asked for the first one only.
AfterChoice conversions(Console& con, std::string& commodity, int choice) {
  bool ask_name = true;
  float next = static_cast<float>(choice);
  while (next != kMainMenuChoice) {
    if (next == kSingleChoice) {
      single_conversion(con, commodity, ask_name);
    } else {
      reference_list(con);
    }
    next = after_menu(con);
    ask_name = false;
  }
  return AfterChoice::Leave;
}

constexpr char kHelpProgram[] = "SPOT.EXE";

// Enter alone (0) is the main menu; the help program starts over the menu.
constexpr MenuRow<MenuStep<std::string>> kMenuRows[] = {
    {1, "FOR SINGLE CONVERTIONS PRESS.............. <1> ", conversions},
    {2, "FOR MULTIPLE CONVERTIONS PRESS............ <2>", conversions},
    help_over_menu_row<std::string, kHelpProgram>(3,
                                                  "FOR HELP PRESS............................ <3>"),
    main_menu_row<std::string>(0, "FOR MAIN MEMU PRESS....................... <ENTER>"),
};
static_assert(labels_show_their_numbers(kMenuRows));

constexpr auto kLabels = menu_labels(kMenuRows);
constexpr PlacedText kMenuWarning[] = {
    {7, 18, "THIS ROUTINE WILL PRODUCE INACCURATE RESULTS"},
    {8, 23, "FOR STERLING AND AUSSIE DOLLAR!!!"},
};

// Drawn in the colours in force.
constexpr MenuLayout kMenu{.opening = MenuOpening::Framed,
                           .title = {3, 33, "SPOT CONVERTER"},
                           .first_row = 11,
                           .col = 17,
                           .choices = kLabels,
                           .notes = kMenuWarning,
                           .prompt = {19, 33, "MAKE SELECTION"}};

}  // namespace

void run_spot_converter(Console& con, std::string& commodity) {
  run_menu(con, kMenu, kMenuRows, commodity);
}

}  // namespace qv
