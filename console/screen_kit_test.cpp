// The screen kit through the headless console: the DOS shell step, outside
// programs started by name and their failures, colour roles, indented rows,
// and the carrier of a calculator's failure.
#include "console/screen_kit.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "console/calculated.h"
#include "console/console.h"
#include "console/failure.h"
#include "console/headless.h"
#include "console/test_support.h"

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
