// The screen kit through the headless console: the DOS shell step, outside
// programs started by name and their failures, colour roles, indented rows,
// offered keys, menus from their layout, the one-line message, and the
// carrier of a calculator's failure.
#include "console/kit/screen_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <optional>
#include <string>
#include <vector>

#include "console/arithmetic/calculated.h"
#include "console/kit/message.h"
#include "console/model/console.h"
#include "console/model/cp437.h"
#include "console/records/failure.h"
#include "console/testing/headless.h"
#include "console/testing/test_support.h"

namespace qv {
namespace {

struct Colours {
  int fg, bg, border;
  bool operator==(const Colours&) const = default;
};

Colours colours_of(const Console& con) { return {con.fg(), con.bg(), con.border()}; }

// What one start looked like: the command line, the colours it ran in and
// whether the screen behind it was cleared.
struct Start {
  std::string command;
  Colours colours;
  bool cleared;
};

TEST(ScreenKit, ShellAndOutsideProgramsRunOnTheirColoursAfterAClearScreen) {
  struct Case {
    const char* name;
    void (*step)(Console&);
    std::string command;
    Colours during;
  };
  const Case cases[] = {
      {"shell", dos_shell_action, "", {15, 0, 0}},
      {"help program",
       [](Console& c) { run_outside_program(c, "Support.EXE"); },
       "Support.EXE",
       {15, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Headless h;
    use_colors(h.console(), kScreenColors);
    h.console().clear_screen();
    h.console().locate(12, 30);
    h.console().print_text("THE CALLER'S SCREEN");
    std::vector<Start> starts;
    h.launcher.on_run = [&](const std::string& command) {
      starts.push_back({command, colours_of(h.console()), h.trimmed(12).empty()});
    };
    ASSERT_TRUE(h.run([&] { c.step(h.console()); }));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].command, c.command);
    EXPECT_EQ(starts[0].colours, c.during);
    EXPECT_TRUE(starts[0].cleared);
    // The caller draws its own screen again, in its own colours.
    EXPECT_EQ(colours_of(h.console()), c.during);
  }
}

// A program that cannot be started is reported on the menu's white on blue
// and waits for a key, whatever colours the start itself used.
TEST(ScreenKit, ProgramThatCannotStartIsReportedWhiteOnBlue) {
  struct Case {
    const char* name;
    void (*step)(Console&);
  };
  const Case cases[] = {
      {"shell", dos_shell_action},
      {"help program", [](Console& c) { run_outside_program(c, "FIB.EXE"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Headless h;
    use_colors(h.console(), kScreenColors);
    h.launcher.on_run = [](const std::string&) {
      throw ConsoleError(Failure::InterpreterMissing, "COMMAND.COM");
    };
    EXPECT_FALSE(h.run([&] { c.step(h.console()); }));  // waits for the key
    EXPECT_EQ(h.row(12), test::framed(29, "CANNOT START COMMAND.COM"));
    EXPECT_EQ(h.row(14), test::framed(34, "PRESS ANY KEY"));
    EXPECT_EQ(h.cell(12, 30).fg, 15);
    EXPECT_EQ(h.cell(12, 30).bg, 1);
    h.type("x");
    EXPECT_TRUE(h.run([&] { c.step(h.console()); }));
  }
}

// A start screen whose help program must start or end the program: the
// failure goes on to the program, with nothing shown over the screen.
TEST(ScreenKit, AHelpProgramThatMustStartEndsTheProgramWhenItCannot) {
  Headless h;
  h.console().locate(12, 30);
  h.console().print_text("THE CALLER'S SCREEN");
  h.launcher.on_run = [](const std::string&) {
    throw ConsoleError(Failure::InterpreterMissing, "COMMAND.COM");
  };
  const std::optional<Failure> failure = test::failure_of([&] {
    run_outside_program_over_screen(h.console(), "qvpnlh.exe", StartFailure::EndsProgram);
  });
  EXPECT_EQ(failure, Failure::InterpreterMissing);
  EXPECT_EQ(h.launcher.commands, std::vector<std::string>{"qvpnlh.exe"});
  EXPECT_EQ(h.trimmed(12), std::string(29, ' ') + "THE CALLER'S SCREEN");
  EXPECT_EQ(h.trimmed(14), "");
}

TEST(ScreenKit, ColourRoles) {
  const struct {
    ColorRole role;
    Colours colours;
  } cases[] = {
      {kScreenColors, {15, 1, 0}},
      {kShellColors, {15, 0, 0}},
      {kLeavingColors, {7, 0, 0}},
  };
  for (const auto& c : cases) {
    Headless h;
    h.console().set_colors(4, 4, 4);
    use_colors(h.console(), c.role);
    EXPECT_EQ(colours_of(h.console()), c.colours);
  }
}

TEST(ScreenKit, IndentedRows) {
  const struct {
    int blanks;
    const char* text;
    std::string row;
  } cases[] = {
      {0, "PRESS", "PRESS"},
      {3, "YEN", "   YEN"},
      {2, "", "  "},
      {-4, "NO BLANKS", "NO BLANKS"},
  };
  for (const auto& c : cases) EXPECT_EQ(indented(c.blanks, c.text), c.row) << c.blanks;
}

// One of the offered keys, after any number of others; each other key runs
// the step that asks again once.
TEST(ScreenKit, OfferedKeyAsksAgainOnAnyOtherKey) {
  struct Case {
    const char* name;
    std::string keys;
    const char* offered;
    int key;
    int asked_again;
  };
  const Case cases[] = {
      {"first key offered", "P", "PM", 'P', 0},
      {"lower case counts as upper", "m", "PM", 'M', 0},
      {"other keys first", "x\r 7M", "PM", 'M', 4},
      {"digits and Enter are keys like any other", "12\rY", "YN", 'Y', 3},
      // An arrow key is one 0 and its scan code: the up arrow's 72 is H.
      {"scan code behind a 0", std::string("\0H", 2), "CMH", 'H', 1},
      {"a lone offered key", "abE", "E", 'E', 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Headless h(c.keys);
    int again = 0;
    int key = 0;
    EXPECT_TRUE(h.run([&] { key = read_offered_key(h.console(), c.offered, [&] { ++again; }); }));
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(again, c.asked_again);
    EXPECT_TRUE(h.terminal.keys.empty());  // nothing read past the answer
  }
  // Without a step to ask again, other keys are simply passed over.
  Headless h("xyP");
  int key = 0;
  EXPECT_TRUE(h.run([&] { key = read_offered_key(h.console(), "PM"); }));
  EXPECT_EQ(key, 'P');
}

// A menu drawn from its layout: opening, title with or without its rule,
// the choices in one column, its notes, the prompt.
TEST(ScreenKit, MenuFromItsLayout) {
  static constexpr const char* kChoices[] = {"ONE.......... 1.)", "TWO.......... 2.)",
                                             "DOS SHELL.... 3.)", "MAIN MENU.... 4.)"};
  static constexpr PlacedText kNotes[] = {{12, 20, "A NOTE OF ITS OWN"}};
  constexpr MenuLayout kMenu{.title = {2, 30, "A MENU"},
                             .first_row = 5,
                             .col = 25,
                             .choices = kChoices,
                             .notes = kNotes,
                             .prompt = {15, 22, "MAKE A SELECTION"}};
  Headless h("4\r");
  h.console().set_colors(7, 0, 3);
  float choice = 0;
  EXPECT_TRUE(h.run([&] { choice = read_menu_choice(h.console(), kMenu); }));
  EXPECT_EQ(choice, 4.0f);
  test::FramedScreen want;
  want.put(2, 30, "A MENU").put(3, 30, cp437::repeat(cp437::kHLine, 6));
  want.put(5, 25, "ONE.......... 1.)").put(6, 25, "TWO.......... 2.)");
  want.put(7, 25, "DOS SHELL.... 3.)").put(8, 25, "MAIN MENU.... 4.)");
  want.put(12, 20, "A NOTE OF ITS OWN").put(15, 22, "MAKE A SELECTION? 4");
  test::expect_screen(h, want);
  EXPECT_EQ(colours_of(h.console()), (Colours{15, 1, 0}));  // the menu screen's colours

  // A framed opening keeps the colours in force; an unruled title stands alone.
  MenuLayout framed = kMenu;
  framed.opening = MenuOpening::Framed;
  framed.ruled = false;
  Headless plain("\r");
  plain.console().set_colors(14, 4, 2);
  EXPECT_TRUE(plain.run([&] { read_menu_choice(plain.console(), framed); }));
  EXPECT_EQ(colours_of(plain.console()), (Colours{14, 4, 2}));
  EXPECT_EQ(plain.cell(1, 1).bg, 4);
  EXPECT_EQ(plain.row(2), test::FramedScreen().put(2, 30, "A MENU").row(2));
  EXPECT_EQ(plain.row(3), test::FramedScreen().row(3));  // no rule
  EXPECT_EQ(plain.row(5), test::FramedScreen().put(5, 25, "ONE.......... 1.)").row(5));
}

// A menu's table: the number each label shows is checked against its row's
// when the program is built, so a choice added with the wrong label, a
// number given twice or a line of text with a number does not compile.
using TestFlow = int (*)();
int first() { return 1; }
int second() { return 2; }
constexpr MenuRow<TestFlow> kGood[] = {
    {1, "ONE.......... 1.)", first},
    {kTextLine, "   A HEADING   "},
    {12, "TWELVE...... 12.)", second},
    {0, "FOR MAIN MENU PRESS... <ENTER>", first},
};
static_assert(labels_show_their_numbers(kGood));
static_assert(shown_number("MAIN MENU.......... 10.)") == 10);
static_assert(shown_number("FOR HELP PRESS.... <3>") == 3);
static_assert(shown_number("   FORMULAS   ") == kTextLine);
constexpr MenuRow<TestFlow> kWrongLabel[] = {{18, "EXIT........ 18.)"}, {19, "NEW........ 18.)"}};
static_assert(!labels_show_their_numbers(kWrongLabel));
constexpr MenuRow<TestFlow> kTwice[] = {{3, "A.... 3.)"}, {3, "B.... 3.)"}};
static_assert(!labels_show_their_numbers(kTwice));
constexpr MenuRow<TestFlow> kNumberedText[] = {{kTextLine, "  PAGE 2  "}};
static_assert(!labels_show_their_numbers(kNumberedText));
constexpr MenuRow<TestFlow> kTextWithFlow[] = {{kTextLine, "  HEADING  ", first}};
static_assert(!labels_show_their_numbers(kTextWithFlow));
constexpr MenuRow<TestFlow> kEnterWithNumber[] = {{0, "MAIN MENU.... 9.)"}};
static_assert(!labels_show_their_numbers(kEnterWithNumber));
static_assert(last_choice(kGood) == 12);
static_assert(menu_labels(kGood)[1] == kGood[1].label);

TEST(MenuTable, AChoiceIsItsRowsNumberExactly) {
  const struct {
    float choice;
    int flow;  // 0: no row
  } cases[] = {{1, 1}, {12, 2}, {0, 1}, {2.5f, 0}, {-1, 0}, {13, 0}, {1.0001f, 0}};
  for (const auto& c : cases) {
    const MenuRow<TestFlow>* row = row_for_choice(kGood, c.choice);
    EXPECT_EQ(row ? row->flow() : 0, c.flow) << c.choice;
  }
}

// The sub-menu loop: each choice runs its row's flow and the menu comes back
// until a flow leaves it; a number no row has, a fraction or Enter alone
// where no row is Enter's show the menu again. The shared rows' flows are
// the kit's own steps.
TEST(MenuTable, ASubMenuRunsItsRowsFlowsUntilOneLeaves) {
  static constexpr char kHelp[] = "HELP.EXE";
  static constexpr MenuRow<MenuStep<std::vector<int>>> kRows[] = {
      {1, "ONE.......... 1.)",
       [](Console&, std::vector<int>& ran, int choice) {
         ran.push_back(choice);
         return AfterChoice::MenuAgain;
       }},
      dos_shell_row<std::vector<int>>(2, "DOS SHELL.... 2.)"),
      help_row<std::vector<int>, kHelp>(3, "HELP......... 3.)"),
      main_menu_row<std::vector<int>>(4, "MAIN MENU.... 4.)"),
  };
  static_assert(labels_show_their_numbers(kRows));
  static constexpr auto kLabels = menu_labels(kRows);
  static constexpr MenuLayout kMenu{.title = {2, 30, "A MENU"},
                                    .first_row = 5,
                                    .col = 25,
                                    .choices = kLabels,
                                    .prompt = {15, 22, "MAKE A SELECTION"}};
  Headless h("1\r7\r2.5\r\r2\r3\r1\r4\r");
  std::vector<int> ran;
  EXPECT_TRUE(h.run([&] { run_menu(h.console(), kMenu, kRows, ran); }));
  EXPECT_EQ(ran, (std::vector<int>{1, 1}));
  EXPECT_EQ(h.launcher.commands, (std::vector<std::string>{"", "HELP.EXE"}));
  EXPECT_TRUE(h.terminal.keys.empty());  // left at 4, nothing read after it
  EXPECT_EQ(h.row(7), test::FramedScreen().put(7, 25, "HELP......... 3.)").row(7));
}

// The one-line message: a failure's text and any line are cut to the one
// message width, which fits inside the frame, and stand centred on row 12.
TEST(Message, LinesAreCutToTheMessageWidthInsideTheFrame) {
  static_assert(kMessageWidth <= 78, "the message stands inside the frame's sides");
  const std::string name(100, 'N');
  const ConsoleError err(Failure::FileNotFound, name);
  EXPECT_EQ(err.message().size(), kMessageWidth);
  EXPECT_EQ(err.message(), ("CANNOT OPEN " + name).substr(0, kMessageWidth));
  struct Case {
    const char* name;
    std::string line;
    std::string shown;
  };
  const Case cases[] = {
      {"short", "CANNOT WRITE DM.ASC", "CANNOT WRITE DM.ASC"},
      {"exactly the width", std::string(kMessageWidth, 'W'), std::string(kMessageWidth, 'W')},
      {"longer", std::string(kMessageWidth + 9, 'L'), std::string(kMessageWidth, 'L')},
      {"a failure's text", err.message(), err.message()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Headless h;
    EXPECT_FALSE(h.run([&] { show_message(h.console(), c.line); }));
    const int col = 1 + std::max(1, (80 - static_cast<int>(c.shown.size())) / 2);
    test::FramedScreen want;
    want.put(12, col, c.shown).put(14, 34, "PRESS ANY KEY");
    test::expect_screen(h, want);
  }
}

TEST(Calculated, QuotientAndFiniteValues) {
  const struct {
    float numerator, divisor;
    std::optional<float> value;
    ArithmeticFailure failure;
  } cases[] = {
      {1.0f, 4.0f, 0.25f, {}},
      {-3.0f, 2.0f, -1.5f, {}},
      {0.0f, 5.0f, 0.0f, {}},
      {1.0f, 0.0f, std::nullopt, ArithmeticFailure::DivisionByZero},
      {0.0f, -0.0f, std::nullopt, ArithmeticFailure::DivisionByZero},
      {1.0f, 1e-39f, std::nullopt, ArithmeticFailure::Overflow},
      {FLT_MAX, 0.5f, std::nullopt, ArithmeticFailure::Overflow},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.numerator << " / " << c.divisor);
    const Calculated<float> q = quotient(c.numerator, c.divisor);
    ASSERT_EQ(q.ok(), c.value.has_value());
    if (c.value) {
      EXPECT_EQ(*q, *c.value);
    } else {
      EXPECT_EQ(q.failure(), c.failure);
    }
  }
  EXPECT_EQ(*finite_value(2.5f), 2.5f);
  EXPECT_EQ(finite_value(FLT_MAX * 2.0f).failure(), ArithmeticFailure::Overflow);
}

TEST(Calculated, ValueOrStopRaisesTheReason) {
  EXPECT_EQ(value_or_stop(quotient(6.0f, 3.0f)), 2.0f);
  try {
    value_or_stop(quotient(6.0f, 0.0f));
    ADD_FAILURE() << "no stop";
  } catch (const CalculationStopped<ArithmeticFailure>& stop) {
    EXPECT_EQ(stop.why, ArithmeticFailure::DivisionByZero);
  }
}

}  // namespace
}  // namespace qv
