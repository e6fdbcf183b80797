// The ladder: every level of a day by price, its distance from the settle in
// points, and the zones of levels close together.
#include "chart/ladder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace qv::chart {
namespace {

// Checks the ladder on levels made by hand, the rounding of points on pairs of prices, and the
// tags on figures worked out from one daily record. The last test also passes the tagged levels on
// to ladder, the way the two functions are meant to be joined. Expected values are whole points
// and zone numbers, so small float differences do not matter to them.
TEST(Ladder, SortedByPriceWithPointsAndZones) {
  using enum LevelKind;
  // Given out of price order (S1 before F-1), so that the sort has something to do.
  const std::vector<Rung> levels = {
      {Resistance, "R1", .6560f}, {Fibonacci, "F+1", .6558f}, {Pivot, "P", .6530f},
      {Average, "MA", .6527f},    {Support, "S1", .6490f},    {Fibonacci, "F-1", .6520f},
  };
  const std::vector<Rung> rungs = ladder(levels, .6525f);
  struct Expected {
    const char* tag;
    long points;
    int zone;
  };
  // R1 and F+1 lie 2 points apart and make zone 0. P, 28 points below, opens zone 1, which runs
  // over gaps of 3, 2 and 5 down to F-1. S1 is 30 points further and stays alone at -1.
  const Expected expected[] = {
      {"R1", 35, 0}, {"F+1", 33, 0}, {"P", 5, 1},     {"MA", 2, 1},
      {"SET", 0, 1}, {"F-1", -5, 1}, {"S1", -35, -1},
  };
  // Fatal on a mismatch, as the loop uses one index for both lists.
  ASSERT_EQ(rungs.size(), std::size(expected));
  for (std::size_t i = 0; i < rungs.size(); ++i) {
    SCOPED_TRACE(expected[i].tag);
    EXPECT_EQ(rungs[i].tag, expected[i].tag);
    EXPECT_EQ(rungs[i].points, expected[i].points);
    EXPECT_EQ(rungs[i].zone, expected[i].zone);
  }
}

TEST(Ladder, PointsRoundToTheNearest) {
  // As floats, .65505 and .6550 lie slightly more than half a point apart, so that pair gives 1.
  // The pair at 72 tries the coarser steps floats have at larger values.
  const std::pair<std::pair<float, float>, long> cases[] = {
      {{.6551f, .6550f}, 1}, {{.6549f, .6550f}, -1}, {{1.5f, 1.4f}, 1000},
      {{.65f, .65f}, 0},     {{.65505f, .6550f}, 1}, {{72.50f, 72.49f}, 100},
  };
  for (auto [prices, points] : cases) {
    EXPECT_EQ(points_between(prices.first, prices.second), points) << prices.first;
  }
}

TEST(Ladder, TagsFollowTheSheetsOrder) {
  const DayFigures f =
      shown_figures(currency(1), DailyRecord{910612, .656f, .66f, .65f, .655f, 1, 1}, 0);
  const std::vector<Rung> all = tagged_levels(f, true, true, .65f);
  // Nine pivot levels, seven Fibonacci levels on each side, and one average, as no second one is
  // given.
  ASSERT_EQ(all.size(), 9u + 14u + 1u);
  EXPECT_EQ(all[0].tag, "R4");
  EXPECT_EQ(all[0].price, f.pivot->r4);
  EXPECT_EQ(all[8].tag, "S4");
  EXPECT_EQ(all[9].tag, "F+7");
  EXPECT_EQ(all[9].price, f.fibonacci->resistance[0].futures);
  EXPECT_EQ(all[15].tag, "F+1");
  EXPECT_EQ(all[16].tag, "F-1");
  EXPECT_EQ(all[16].price, f.fibonacci->support[0].futures);
  EXPECT_EQ(all.back().tag, "MA");
  // Each level carries its kind: the settle's "SET" is no support level.
  for (std::size_t i = 0; i < all.size(); ++i) {
    using enum LevelKind;
    // By position: 0 to 3 are R4 to R1, 4 is P, 5 to 8 are S1 to S4, 9 to 22 the Fibonacci levels
    // and 23 the average.
    const LevelKind kind = i < 4                ? Resistance
                           : i == 4             ? Pivot
                           : i < 9              ? Support
                           : i + 1 < all.size() ? Fibonacci
                                                : Average;
    EXPECT_EQ(all[i].kind, kind) << all[i].tag;
  }
  const std::vector<Rung> rungs = ladder(all, f.fibonacci->settlement.futures);
  // The settle's place depends on its price, so it is looked up by kind.
  const auto settle = std::find_if(rungs.begin(), rungs.end(),
                                   [](const Rung& r) { return r.kind == LevelKind::Settle; });
  ASSERT_NE(settle, rungs.end());
  EXPECT_EQ(settle->tag, "SET");
  EXPECT_EQ(settle->points, 0);
  // With both sheets switched off and no average there is nothing to tag, though the figures hold
  // both.
  EXPECT_TRUE(tagged_levels(f, false, false, std::nullopt).empty());
}

}  // namespace
}  // namespace qv::chart
