// The relative strength index arithmetic against figures worked out
// separately in single precision, step by step.
#include "indicators/rsi.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "console/records/number_format.h"

namespace qv {
namespace {

NineDaySlots slots_of(const std::vector<float>& typed) {
  NineDaySlots slots{};
  for (std::size_t i = 0; i < typed.size(); ++i) slots[i] = typed[i];
  return slots;
}

// An average as it stands in the averages file, read back.
float from_file(const char* text) { return *parse_file_number(text); }

struct NineDayCase {
  const char* name;
  std::vector<float> up, down;
  float u, d, rs1, x, rsi;
  const char* shown;  // the index through "###.##"
};

TEST(RelativeStrength, NineDayStart) {
  const NineDayCase cases[] = {
      {"worked example",
       {30, 20, 10},
       {15, 15},
       6.66666651f,
       3.33333325f,
       3.0f,
       33.3333321f,
       66.6666718f,
       " 66.67"},
      {"first up entry 0", {}, {15, 15}, 0.0f, 3.33333325f, 1.0f, 100.0f, 0.0f, "  0.00"},
      {"three nines divide by 9",
       {9, 9, 9},
       {4},
       3.0f,
       0.444444448f,
       7.75f,
       12.9032259f,
       87.0967712f,
       " 87.10"},
      {"twelve then 0",
       {12},
       {3, 3},
       1.33333337f,
       0.666666687f,
       3.0f,
       33.3333321f,
       66.6666718f,
       " 66.67"},
      {"nine entries on each side",
       {1.5f, 2.25f, .75f, 3, 4.5f, .25f, 1, 2, 6},
       {2, 1, .5f, 3.75f, 1.25f, 2.5f, .125f, 4, 1},
       2.36111116f,
       1.79166663f,
       2.31782961f,
       43.1438103f,
       56.8561897f,
       " 56.86"},
  };
  for (const NineDayCase& c : cases) {
    SCOPED_TRACE(c.name);
    const RsiAverages averages{nine_day_average(slots_of(c.up)),
                               nine_day_average(slots_of(c.down))};
    EXPECT_EQ(averages.up, c.u);
    EXPECT_EQ(averages.down, c.d);
    const Calculated<RsiFigures> result = compute_rsi(averages);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->rs1, c.rs1);
    EXPECT_EQ(result->x, c.x);
    EXPECT_EQ(result->rsi, c.rsi);
    EXPECT_EQ(format_masked("###.##", result->rsi), c.shown);
  }
  EXPECT_EQ(format_standard(nine_day_average(slots_of({12}))), " 1.333333 ");
  EXPECT_EQ(format_standard(nine_day_average(slots_of({9, 9, 9}))), " 3 ");
}

struct UpdateCase {
  const char* up_in_file;
  const char* down_in_file;
  DayMove move;
  float change;
  const char* up_after;  // standard print form, as written back
  const char* down_after;
  float rsi;
};

// The daily update starts from the averages as the file holds them (seven
// digits), so an up day of 15 after the worked example gives 7.592593 and
// 69.49153, not the 7.592592 of the unrounded 60 / 9.
TEST(RelativeStrength, DailyUpdateFromTheAveragesFile) {
  const UpdateCase cases[] = {
      {"6.666667", "3.333333", DayMove::Up, 15, " 7.592593 ", " 3.333333 ", 69.4915314f},
      {"6.666667", "3.333333", DayMove::Down, 6, " 6.666667 ", " 3.629629 ", 64.7481995f},
      {"6.666667", "3.333333", DayMove::NoChange, 15, " 6.666667 ", " 3.333333 ", 66.6666718f},
      {"1.333333", "4.111111", DayMove::Up, 0.37f, " 1.226296 ", " 4.111111 ", 22.975502f},
      {"1.333333", "4.111111", DayMove::Down, 2.4f, " 1.333333 ", " 3.920988 ", 25.3759308f},
      {"24.5", "1.25E-02", DayMove::Down, -3, " 24.5 ", "-.3222222 ", 101.332718f},
  };
  for (const UpdateCase& c : cases) {
    SCOPED_TRACE(std::string(c.up_in_file) + " " + c.down_in_file + " " +
                 format_standard(c.change));
    const RsiAverages after =
        update_averages({from_file(c.up_in_file), from_file(c.down_in_file)}, c.move, c.change);
    EXPECT_EQ(format_standard(after.up), c.up_after);
    EXPECT_EQ(format_standard(after.down), c.down_after);
    const Calculated<RsiFigures> result = compute_rsi(after);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->rsi, c.rsi);
  }
  const Calculated<RsiFigures> up_day =
      compute_rsi(update_averages({from_file("6.666667"), from_file("3.333333")}, DayMove::Up, 15));
  EXPECT_EQ(format_standard(up_day->rsi), " 69.49153 ");
  EXPECT_EQ(format_masked("###.##", up_day->rsi), " 69.49");
}

TEST(RelativeStrength, AveragesWithoutAnIndex) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    RsiAverages averages;
    ArithmeticFailure error;
  } cases[] = {
      {{3, 0}, ArithmeticFailure::NoDownMove},       // up days only
      {{0, 0}, ArithmeticFailure::NoDownMove},       // a file holding two zeros
      {{2, -2}, ArithmeticFailure::DivisionByZero},  // U / D + 1 is 0
      {{inf, 1}, ArithmeticFailure::Overflow},        {{1, -inf}, ArithmeticFailure::Overflow},
      {{3e38f, 1e-30f}, ArithmeticFailure::Overflow},  // U / D beyond the float range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(format_standard(c.averages.up) + format_standard(c.averages.down));
    const Calculated<RsiFigures> result = compute_rsi(c.averages);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.failure(), c.error);
  }
  // An update whose product overflows is caught by the index, not written.
  const RsiAverages huge = update_averages({3e38f, 1}, DayMove::Up, 1);
  EXPECT_FALSE(compute_rsi(huge));
}

}  // namespace
}  // namespace qv
