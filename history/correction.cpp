// The data correction: its menu, the run over every stored day in the main
// form or in the STERLING form, the confirmation of each day, and the
// rebuild of the daily file from the run's temporary file. What the screens
// show is the day scaled for display; what is written back is the day as it
// was stored, with the corrections typed in place of the fields they name.
#include "history/correction.h"

#include <optional>
#include <string>

#include "console/kit/frame.h"
#include "console/kit/message.h"
#include "console/kit/scoped_file.h"
#include "console/kit/screen_kit.h"
#include "console/model/console.h"
#include "console/records/failure.h"
#include "console/records/number_format.h"
#include "console/records/record_file.h"
#include "history/daily_rebuild.h"
#include "history/history_screens.h"
#include "history/latest_scaling.h"
#include "marketdata/currency.h"
#include "marketdata/daily_file.h"

namespace qv {

namespace {

constexpr int kDailyFile = 1;
constexpr int kTempFile = 2;
constexpr int kCompletedPauseMs = 400;

// One correction prompt: the field it replaces.
struct Prompt {
  const char* text;
  float DailyRecord::*field;
};

// The main form's prompts, at column 13 of rows 12 to 18.
constexpr Prompt kMainPrompts[] = {
    {"ENTER CORRECTED 'DATE' OR <ENTER> IF 'OK'", &DailyRecord::date},
    {"ENTER CORRECTED 'OPEN' OR <ENTER> IF 'OK'", &DailyRecord::open},
    {"ENTER CORRECTED 'HIGH' OR <ENTER> IF 'OK'", &DailyRecord::high},
    {"ENTER CORRECTED 'LOW'  OR <ENTER> IF 'OK'", &DailyRecord::low},
    {"ENTER CORRECTED 'CLOSE'OR <ENTER> IF 'OK'", &DailyRecord::close},
    {"ENTER CORRECTED 'VOL.' OR <ENTER> IF 'OK'", &DailyRecord::volume},
    {"ENTER CORRECTED 'O/I ' OR <ENTER> IF 'OK'", &DailyRecord::open_interest},
};

// The STERLING form's number prompts after its date, one per line.
constexpr Prompt kSterlingPrompts[] = {
    {"                ENTER CORRECTED 'OPEN'  OR <ENTER> IF 'OK'", &DailyRecord::open},
    {"                ENTER CORRECTED 'HIGH'  OR <ENTER> IF 'OK'", &DailyRecord::high},
    {"                ENTER CORRECTED 'LOW'   OR <ENTER> IF 'OK'", &DailyRecord::low},
    {"                ENTER CORRECTED 'CLOSE' OR <ENTER> IF 'OK'", &DailyRecord::close},
    {"                ENTER CORRECTED 'VOL.'  OR <ENTER> IF 'OK'", &DailyRecord::volume},
    {"                ENTER CORRECTED 'O/I'   OR <ENTER> IF 'OK'", &DailyRecord::open_interest},
};

// A typed number other than 0 replaces the field as typed.
void ask(Console& con, const Prompt& p, DailyRecord& day) {
  const float typed = con.read_number(p.text);
  if (typed != 0) day.*p.field = typed;
}

// A day on row 10 of the main form and of the STERLING form.
constexpr DayLayout kMainRow{".####", 12, 2, 2, 4, 5};
constexpr DayLayout kSterlingRow{"#.####", 15, 2, 2, 1, 1};

// The main form has a frame and a heading; STERLING's its own rows.
enum class Form { Main, Sterling };

class CorrectionRun {
 public:
  // `heading` is the text at row 3 of the main form, null for none.
  CorrectionRun(Console& con, SharedRecords& state, const Currency& cur, Form form,
                const char* heading)
      : con_(con), state_(state), cur_(cur), form_(form), heading_(heading) {}

  // True when the daily file has been rebuilt.
  bool run() {
    try {
      // The daily file is the correction's from the first day read to the
      // rebuild: another program that would write it meanwhile is refused,
      // told that it is being corrected.
      const WriteLock lock = WriteLock::take(con_.data_dir(), cur_.daily_file, Holder::Correction);
      // Closed however the walk is left: the days confirmed so far stay
      // in the temporary file, and the daily file is not touched.
      const ScopedFile daily(con_, kDailyFile);
      const ScopedFile temp(con_, kTempFile);
      walk();
      con_.close_file({kDailyFile});
      con_.close_file({kTempFile});  // the temporary file on disk, whole
      rebuild_daily_file(con_, cur_.correction_file, cur_.daily_file, &read_as_);
    } catch (const ConsoleError& err) {
      show_failure(con_, err);
      return false;
    }
    con_.clear_screen();
    return true;
  }

 private:
  bool sterling() const { return form_ == Form::Sterling; }

  // Every day of the daily file confirmed in turn and appended to the
  // temporary file, which starts empty and so holds the days confirmed so
  // far; the daily file itself is not touched.
  void walk() {
    con_.open_file(cur_.daily_file, FileMode::Read, kDailyFile);
    read_as_ = con_.files().file(kDailyFile).identity();
    con_.open_file(cur_.correction_file, FileMode::Replace, kTempFile);
    con_.close_file({kTempFile});  // emptied, or created empty
    con_.open_file(cur_.correction_file, FileMode::Append, kTempFile);
    if (sterling()) con_.clear_screen();
    DailyRecord day;
    while (next_day(con_, kDailyFile, day)) {
      state_.current = day;
      bool first = true;
      do {
        if (sterling()) {
          sterling_screen(day);
        } else {
          main_screen(day, first);
        }
        first = false;
      } while (!confirmed(day));
      write_daily_record(con_, kTempFile, day);
      con_.flush_file(kTempFile);  // a run stopped later still leaves this day
      con_.clear_screen();
    }
    blank_lines(con_, 10);
    con_.print_text("                            DATA CORRECTION COMPLETED");
    con_.pause_ms(kCompletedPauseMs);
  }

  // The first showing of a day has the whole screen; a day asked for again
  // has its column heading, the day as it now stands, and the prompts.
  void main_screen(DailyRecord& day, bool first) {
    con_.clear_screen();
    if (first) {
      draw_full_frame(con_);
      if (heading_) {
        con_.locate(3, 37);
        con_.print_text(heading_);
      }
      con_.locate(5, 21);
      con_.print_text("SORRY-BUT FOR DATA CORRECTION YOU MUST");
      con_.locate(6, 21);
      con_.print_text("START FROM THE BEGINNING OF THE FILE!!");
    }
    con_.locate(9, 2);
    con_.print_text("      DATE                OPEN   HIGH   LOW   SETTLE     VOL.     OP.INT.");
    DailyRecord shown = day;
    scale_latest_entry(shown);
    con_.locate(10, 2);
    con_.print_spaces(4);
    con_.print_number(shown.date, Ending::Zone);
    print_day_values(con_, shown, kMainRow);
    int row = 12;
    for (const Prompt& p : kMainPrompts) {
      con_.locate(row++, 13);
      ask(con_, p, day);
    }
    con_.locate(20, 13);
    con_.print_text("DO ALL YOUR ENTRIES LOOK CORRECT?");
    con_.locate(22, 13);
  }

  void sterling_screen(DailyRecord& day) {
    con_.clear_screen();
    for (const char* line :
         {"", "", "                                  STERLING", "", "",
          "                    SORRY-BUT FOR DATA CORRECTION YOU MUST",
          "                    START FROM THE BEGINNING OF THE FILE!!", "", "", ""}) {
      con_.print_text(line);
    }
    con_.locate(9, 2);
    con_.print_text("     DATE                    OPEN    HIGH     LOW   SETTLE   VOL.  OP.INT.");
    const DailyRecord shown = sterling_correction_view(day);
    con_.locate(10, 1);
    con_.print_spaces(5);
    con_.print_number(shown.date, Ending::Zone);
    print_day_values(con_, shown, kSterlingRow);
    con_.print_text("");
    con_.print_text("");
    ask_sterling_date(day);
    for (const Prompt& p : kSterlingPrompts) ask(con_, p, day);
    con_.print_text("");
    con_.print_text("");
    con_.print_text("                      DO ALL YOUR ENTRIES LOOK CORRECT?");
  }

  // "E" or an empty reply keeps the date; a number replaces it; anything
  // else is refused and asked again.
  void ask_sterling_date(DailyRecord& day) {
    for (;;) {
      const std::string reply =
          con_.read_text("                ENTER CORRECTED 'DATE'  OR <E-ENTER> IF 'OK'");
      if (reply.empty() || reply == "E" || reply == "e") return;
      if (const std::optional<float> date = parse_typed_number(reply)) {
        day.date = *date;
        return;
      }
      con_.print_text("Redo from start");
    }
  }

  bool confirmed(const DailyRecord& day) {
    const char* prompt = sterling()
                             ? "            IF SO-PRESS.....<ENTER> IF NOT PRESS <ANY NUMBER>"
                             : "IF SO-PRESS....<ENTER>  IF NOT PRESS....<ANY NUMBER>";
    const bool yes = con_.read_number(prompt) == 0;
    state_.current = day;
    return yes;
  }

  Console& con_;
  SharedRecords& state_;
  const Currency& cur_;
  Form form_;
  const char* heading_;
  FileIdentity read_as_;  // the daily file as the walk read it
};

// The correction menu's choices below the currencies.
// Each currency's correction, in menu order: the heading of its main form
// (none for STERLING), or STERLING's form of its own, with no heading.
struct CorrectionTexts {
  const char* heading;  // row 3 of the main form: "AUSSIE"
  bool own_form;
};
constexpr CorrectionTexts kCorrectionTexts[] = {
    {"D MARK", false}, {"SWISS", false}, {"YEN", false},
    {"CANADA", false}, {nullptr, true},  {"AUSSIE", false},
};

// What the correction's menu leads to, kept for its caller.
struct CorrectionMenu {
  SharedRecords& state;
  CorrectionEnd end = CorrectionEnd::Completed;
};

// Runs the correction of `cur` (with `heading` on its main form); the menu
// is left once a correction is completed.
AfterChoice correct(Console& con, CorrectionMenu& menu, const Currency& cur, const char* heading) {
  const CorrectionTexts& texts = for_currency(kCorrectionTexts, cur);
  const Form form = texts.own_form ? Form::Sterling : Form::Main;
  if (!CorrectionRun(con, menu.state, cur, form, heading).run()) return AfterChoice::MenuAgain;
  menu.end = CorrectionEnd::Completed;
  return AfterChoice::Leave;
}

AfterChoice currency_correction(Console& con, CorrectionMenu& menu, int choice) {
  const Currency& cur = currency(choice);
  return correct(con, menu, cur, for_currency(kCorrectionTexts, cur).heading);
}

template <CorrectionEnd end>
AfterChoice leave_for(Console&, CorrectionMenu& menu, int) {
  menu.end = end;
  return AfterChoice::Leave;
}

// The shell in the colours of the menu.
AfterChoice shell(Console& con, CorrectionMenu&, int) {
  run_outside_program(con, "");
  return AfterChoice::MenuAgain;
}

constexpr MenuRow<MenuStep<CorrectionMenu>> kMenuRows[] = {
    {1, "D MARK.......................... 1.)", currency_correction},
    {2, "SWISS........................... 2.)", currency_correction},
    {3, "YEN............................. 3.)", currency_correction},
    {4, "CANADA.......................... 4.)", currency_correction},
    {5, "STERLING........................ 5.)", currency_correction},
    {6, "AUSSIE DOLLAR................... 6.)", currency_correction},
    {7, "EXIT TO DATA MENU............... 7.)", leave_for<CorrectionEnd::HistoryMenu>},
    {8, "EXIT TO MAIN MENU............... 8.)", leave_for<CorrectionEnd::MainMenu>},
    {9, "DOS SHELL....................... 9.)", shell},
};
static_assert(labels_show_their_numbers(kMenuRows));

constexpr auto kLabels = menu_labels(kMenuRows);

// Drawn in the colours in force.
constexpr MenuLayout kMenu{.opening = MenuOpening::Framed,
                           .title = {4, 35, "DATA HISTORY"},
                           .first_row = 8,
                           .col = 22,
                           .choices = kLabels,
                           .prompt = {19, 22, "MAKE A SELECTION............<ENTER>"}};

}  // namespace

CorrectionEnd run_correction(Console& con, SharedRecords& state) {
  CorrectionMenu menu{state};
  for (;;) {
    const float choice = read_menu_choice(con, kMenu);
    if (const auto* row = row_for_choice(kMenuRows, choice)) {
      if (row->flow(con, menu, row->number) == AfterChoice::Leave) return menu.end;
    } else if (choice != 0) {
      // Any other number runs the D MARK correction without its heading.
      if (correct(con, menu, currency(1), nullptr) == AfterChoice::Leave) return menu.end;
    }
  }
}

}  // namespace qv
