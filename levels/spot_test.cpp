// The spot converter's arithmetic: single conversions, the lines of a
// reference list and how many there are. The expected figures were worked out
// in single precision apart from this code.
#include "levels/spot.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/records/number_format.h"

namespace qv {
namespace {

struct Conversion {
  float spot, forward;
  const char* futures;  // through "#.####"
};

const Conversion kConversions[] = {
    {1.5385f, 20, "0.6520"},  // the worked example
    {1, 0, "1.0000"},
    {1, 20, "1.0020"},
    {1.2345f, -35, "0.8065"},
    {-2, 0, "-.5000"},  // typed figures are taken as they stand
    {0.0001f, 0, "%10000.0000"},
};

TEST(SpotArithmetic, FuturesEquivalent) {
  for (const Conversion& c : kConversions) {
    SCOPED_TRACE(c.spot);
    const Calculated<float> futures = futures_equivalent(c.spot, c.forward * 0.0001f);
    ASSERT_TRUE(futures);
    EXPECT_EQ(format_masked("#.####", *futures), c.futures);
  }
  EXPECT_EQ(futures_equivalent(0, 0.002f).failure(), ArithmeticFailure::DivisionByZero);
  // 1 / S beyond single precision.
  EXPECT_EQ(futures_equivalent(1e-39f, 0).failure(), ArithmeticFailure::Overflow);
}

std::vector<std::string> list_of(float start, float forward, int lines) {
  std::vector<std::string> shown;
  float spot = start;
  for (int i = 0; i < lines; ++i) {
    const Calculated<SpotLine> line = next_spot_line(spot, forward * 0.0001f);
    if (!line) break;
    shown.push_back(format_masked("#.####", line->spot) + " " +
                    format_masked("#.####", line->futures));
  }
  return shown;
}

TEST(SpotArithmetic, ReferenceListLines) {
  EXPECT_EQ(list_of(1.5f, 20, 3),
            (std::vector<std::string>{"1.5000 0.6687", "1.5010 0.6682", "1.5020 0.6678"}));
  EXPECT_EQ(list_of(1.2345f, -35, 4), (std::vector<std::string>{"1.2345 0.8065", "1.2355 0.8059",
                                                                "1.2365 0.8052", "1.2375 0.8046"}));
}

TEST(SpotArithmetic, ListPriceIsTheMovedPriceLessTheStep) {
  // 16 + 0.001 - 0.001 in single precision is just under 16.
  float spot = 16;
  const Calculated<SpotLine> line = next_spot_line(spot, 0);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->spot, 0x1.fffffep+3f);
  EXPECT_EQ(line->futures, 0.0625f);
  EXPECT_EQ(spot, 16 + 0.001f);
}

TEST(SpotArithmetic, ListStopsAtZeroOrBelow) {
  for (float start : {0.0f, -0.002f, -1.5f, 1e-39f}) {
    SCOPED_TRACE(start);
    float spot = start;
    const Calculated<SpotLine> line = next_spot_line(spot, 0.002f);
    EXPECT_FALSE(line);
    EXPECT_EQ(spot, start);
  }
}

TEST(SpotArithmetic, LinesOfAList) {
  const std::pair<float, std::int64_t> counts[] = {{0, 0},    {-3, 0},  {0.5f, 0},         {1, 1},
                                                   {2.5f, 2}, {10, 10}, {1e30f, INT64_MAX}};
  for (auto [count, lines] : counts) {
    SCOPED_TRACE(count);
    EXPECT_EQ(spot_list_lines(count), lines);
  }
}

}  // namespace
}  // namespace qv
