// The moving average arithmetic against figures worked out separately in
// single precision, step by step, and the window of the newest settles.
#include "indicators/moving_average.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "console/records/number_format.h"

namespace qv {
namespace {

// A window of `settles.size()` fed with older settles first, which must not
// count.
SettleWindow window_of(const std::vector<float>& settles, const std::vector<float>& older = {}) {
  // The capacity is the number of settles given, so pushing them last displaces every older value:
  // with one settle after three older ones, only that settle is left.
  SettleWindow window(settles.size());
  for (float s : older) window.push(s);
  for (float s : settles) window.push(s);
  return window;
}

// The expected figures are compared with EXPECT_EQ, without a tolerance, so they depend on the
// order in which the arithmetic rounds; regrouping a sum or a product can change the last digit
// and fail a case.
struct AverageCase {
  const char* name;
  std::vector<float> settles;  // the newest N, oldest first
  float digit;
  float simple, simple_upper, simple_lower;
  float linear, linear_upper, linear_lower;
  float fraction;
};

// The linear average weights the settles 1 to N from oldest to newest and divides by the sum of
// the weights: .65, .66 and .67 give (.65 + 1.32 + 2.01) / 6 = .6633. The bands lie a fraction of
// the average above and below it, so .66 with .05 gives .693 and .627.
TEST(MovingAverages, SimpleAndLinearWithBands) {
  const AverageCase cases[] = {
      {"three settles, band 5",
       {.65f, .66f, .67f},
       5,
       0.660000026f,
       0.693000019f,
       0.627000034f,
       0.663333356f,
       0.696500003f,
       0.630166709f,
       0.049999997f},
      {"N = 1 gives the last settle",
       {.7123f},
       3,
       0.712300003f,
       0.733668983f,
       0.690931022f,
       0.712300003f,
       0.733668983f,
       0.690931022f,
       0.0299999993f},
      {"band digit 0",
       {.6512f, .6498f, .6533f, .6601f},
       0,
       0.653599977f,
       0.653599977f,
       0.653599977f,
       0.655110002f,
       0.655110002f,
       0.655110002f,
       0.0f},
      {"twenty days, band 9",
       {0.610000014f, 0.613699973f, 0.617399991f, 0.621100008f, 0.624800026f,
        0.628499985f, 0.632200003f, 0.635900021f, 0.639599979f, 0.643299997f,
        0.647000015f, 0.650699973f, 0.654399991f, 0.658100009f, 0.661800027f,
        0.665499985f, 0.669200003f, 0.672900021f, 0.676599979f, 0.680299997f},
       9,
       0.645150006f,
       0.703213513f,
       0.587086499f,
       0.65686667f,
       0.715984643f,
       0.597748697f,
       0.0899999961f},
      {"ten and more",
       {12.5f, 13.25f, 11.0f},
       2,
       12.25f,
       12.4949999f,
       12.0050001f,
       12.0f,
       12.2399998f,
       11.7600002f,
       0.0199999996f},
  };
  for (const AverageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Settles older than the window have no effect.
    const SettleWindow window = window_of(c.settles, {9.9f, 0.1f, 55.0f});
    // The digit counts hundredths, 5 giving .05, and digit 0 makes both bands equal to the
    // average.
    const float fraction = band_fraction(c.digit);
    EXPECT_EQ(fraction, c.fraction);
    const Calculated<AverageFigures> simple = with_trading_bands(simple_average(window), fraction);
    // The figures are read through the arrow below, which needs a value, so a failed calculation
    // ends the test here.
    ASSERT_TRUE(simple);
    EXPECT_EQ(simple->average, c.simple);
    EXPECT_EQ(simple->upper, c.simple_upper);
    EXPECT_EQ(simple->lower, c.simple_lower);
    const Calculated<AverageFigures> linear = with_trading_bands(linear_average(window), fraction);
    ASSERT_TRUE(linear);
    EXPECT_EQ(linear->average, c.linear);
    EXPECT_EQ(linear->upper, c.linear_upper);
    EXPECT_EQ(linear->lower, c.linear_lower);
  }
  // As the screen shows them.
  const SettleWindow three = window_of({.65f, .66f, .67f});
  EXPECT_EQ(format_masked("#.####", simple_average(three)), "0.6600");
  EXPECT_EQ(format_masked("#.####", linear_average(three)), "0.6633");
  EXPECT_EQ(format_masked("#.####", with_trading_bands(linear_average(three), .05f)->lower),
            "0.6302");
  EXPECT_EQ(format_masked(".##", band_fraction(5)), ".05");
  // The mask has one place before the point, so 12.25 does not fit and is shown whole behind a
  // percent sign.
  EXPECT_EQ(format_masked("#.####", simple_average(window_of({12.5f, 13.25f, 11.0f}))), "%12.2500");
}

TEST(MovingAverages, SettlesNearTheLargestFloatGiveNoAverage) {
  // Each settle fits a float, whose largest value is about 3.4e38, but their sum of 6e38 does not;
  // with_trading_bands must hand on the failure of the average it is given.
  const SettleWindow huge = window_of({3e38f, 3e38f});
  EXPECT_FALSE(with_trading_bands(simple_average(huge), 0.05f));  // the sum overflows
  // Here the average fits and the upper band, 3e38 x 1.5 = 4.5e38, does not; the lower band alone
  // is not given.
  const Calculated<AverageFigures> band = with_trading_bands(3e38f, 0.5f);
  ASSERT_FALSE(band);
  EXPECT_EQ(band.failure(), ArithmeticFailure::Overflow);
}

TEST(MovingAverages, WindowKeepsTheNewestSettlesOnly) {
  SettleWindow window(3);
  // count() goes on with every push while size() stays at the capacity, and index 0 is the oldest
  // settle kept.
  for (int day = 1; day <= 1000; ++day) window.push(static_cast<float>(day));
  EXPECT_EQ(window.count(), 1000u);
  ASSERT_TRUE(window.full());
  EXPECT_EQ(window.size(), 3u);
  EXPECT_EQ(window.oldest_first(0), 998.0f);
  EXPECT_EQ(window.oldest_first(2), 1000.0f);

  SettleWindow short_file(20);
  for (float s : {1.0f, 2.0f}) short_file.push(s);
  EXPECT_FALSE(short_file.full());
  EXPECT_EQ(short_file.count(), 2u);
}

// A number of days must be positive, finite and whole. 1e30 is whole but beyond size_t, so the
// result is the largest size_t; converting such a float directly is undefined in C++.
TEST(MovingAverages, NumberOfDays) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float typed;
    std::optional<std::size_t> days;
  } cases[] = {
      {1, 1},
      {20, 20},
      {500, 500},
      {0, std::nullopt},
      {-5, std::nullopt},
      {2.5f, std::nullopt},
      {0.5f, std::nullopt},
      {inf, std::nullopt},
      {-inf, std::nullopt},
      {1e30f, std::numeric_limits<std::size_t>::max()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(format_standard(c.typed));
    EXPECT_EQ(whole_days(c.typed), c.days);
  }
}

}  // namespace
}  // namespace qv
