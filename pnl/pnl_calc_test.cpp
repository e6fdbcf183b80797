// Tests of the calculator's arithmetic: sessions from a table, each expected
// figure worked out independently in single precision, step by step in the
// calculator's order; then the sessions the arithmetic must refuse.
#include "pnl/pnl_calc.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <span>
#include <vector>

namespace qv {
namespace {

// The totals of one side, entry by entry. The calculator shows the average
// after every further entry, so a count that passes through 0 stops it there
// even when later entries would have mended it.
PnlCalculated<SideTotals> side_of(std::span<const TradeEntry> entries, TradeSide which) {
  if (entries.empty()) return SideTotals{};
  PnlCalculated<SideTotals> side = open_side(entries.front());
  for (const TradeEntry& e : entries.subspan(1)) {
    if (!side) return side;
    side = add_to_side(*side, e);
    if (!side) return side;
    const PnlCalculated<float> average = side_average(*side, which);
    if (!average) return average.failure();
  }
  return side;
}

// A whole session the way the calculator works it: the first entry of each
// list opens its side, the others are added in order, the buys' average is
// shown before the sells are typed. An empty list holds no contracts.
PnlCalculated<PnlResult> compute_session(std::span<const TradeEntry> buys,
                                         std::span<const TradeEntry> sells) {
  const PnlCalculated<SideTotals> b = side_of(buys, TradeSide::Buys);
  if (!b) return b.failure();
  const PnlCalculated<float> long_average = side_average(*b, TradeSide::Buys);
  if (!long_average) return long_average.failure();
  const PnlCalculated<SideTotals> s = side_of(sells, TradeSide::Sells);
  if (!s) return s.failure();
  return compute_result(*b, *s);
}

struct SessionCase {
  const char* name;
  std::vector<TradeEntry> buys;
  std::vector<TradeEntry> sells;
  float long_average, buy_count, short_average, sell_count, position, p_and_s;
  PositionKind kind;
};

TEST(PnlSession, WorksOutAveragesPositionAndResultInSinglePrecision) {
  static const SessionCase cases[] = {
      // 6506.6665 and 43.333496 as floats: the result is 1625.0061, not 1625.
      {"worked example",
       {{6500, 2}, {6520, 1}},
       {{6550, 3}},
       6506.66650390625f,
       3,
       6550,
       3,
       0,
       1625.006103515625f,
       PositionKind::Flat},
      {"long 2 values the one sold",
       {{6500, 3}},
       {{6480, 1}},
       6500,
       3,
       6480,
       1,
       2,
       -250,
       PositionKind::Long},
      {"short 2 values the one bought",
       {{6500, 1}},
       {{6480, 3}},
       6500,
       1,
       6480,
       3,
       -2,
       -250,
       PositionKind::Short},
      {"one purchase and one sale",
       {{6500, 1}},
       {{6550, 1}},
       6500,
       1,
       6550,
       1,
       0,
       625,
       PositionKind::Flat},
      {"a price of 0 still counts its contracts",
       {{6500, 2}, {0, 1}},
       {{6550, 3}},
       4333.33349609375f,
       3,
       6550,
       3,
       0,
       83124.9921875f,
       PositionKind::Flat},
      {"the closing Enter twice adds nothing",
       {{6500, 2}, {0, 0}},
       {{6550, 2}, {0, 0}},
       6500,
       2,
       6550,
       2,
       0,
       1250,
       PositionKind::Flat},
      {"negative contracts take back a purchase",
       {{6500, 2}, {6400, -1}},
       {{6600, 1}},
       6600,
       1,
       6600,
       1,
       0,
       0,
       PositionKind::Flat},
      {"fractional prices",
       {{6512.5f, 3}, {6507, 1}},
       {{6521.25f, 2}, {6533, 2}},
       6511.125f,
       4,
       6527.125f,
       4,
       0,
       800,
       PositionKind::Flat},
      // Carried in double the result would round to -728.8 on the screen.
      {"short 9, float rounding shows",
       {{6482, 1}},
       {{6418, 7}, {6437, 3}},
       6482,
       1,
       6423.7001953125f,
       10,
       -9,
       -728.74755859375f,
       PositionKind::Short},
      {"long 2 over several fills",
       {{6580, 9}, {6573, 7}},
       {{6456, 9}, {6515, 4}, {6534, 1}},
       6576.9375f,
       16,
       6478.4287109375f,
       14,
       2,
       -17239.0390625f,
       PositionKind::Long},
      {"long 2 with odd fills",
       {{6543, 7}, {6551, 3}, {6539, 5}},
       {{6548, 4}, {6560, 9}},
       6543.2666015625f,
       15,
       6556.3076171875f,
       13,
       2,
       2119.1650390625f,
       PositionKind::Long},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PnlCalculated<PnlResult> r = compute_session(c.buys, c.sells);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->long_average, c.long_average);
    EXPECT_EQ(r->buy_count, c.buy_count);
    EXPECT_EQ(r->short_average, c.short_average);
    EXPECT_EQ(r->sell_count, c.sell_count);
    EXPECT_EQ(r->position, c.position);
    EXPECT_EQ(position_kind(r->position), c.kind);
    EXPECT_EQ(r->p_and_s, c.p_and_s);
  }
}

struct RefusedCase {
  const char* name;
  std::vector<TradeEntry> buys;
  std::vector<TradeEntry> sells;
  PnlError error;
};

TEST(PnlSession, RefusesDivisionByZeroAndOverflow) {
  static const RefusedCase cases[] = {
      {"buys add up to 0", {{6500, 1}, {6500, -1}}, {{6550, 1}}, PnlError::BuysAddUpToZero},
      {"sells add up to 0", {{6500, 1}}, {{6550, 2}, {6560, -2}}, PnlError::SellsAddUpToZero},
      // The average shows after every entry, so passing through 0 stops there.
      {"buys pass through 0",
       {{6500, 1}, {6500, -1}, {6500, 1}},
       {{6550, 1}},
       PnlError::BuysAddUpToZero},
      {"the buys are checked before the sells",
       {{6500, 1}, {1, -1}},
       {{1, 1}, {1, -1}},
       PnlError::BuysAddUpToZero},
      {"price times contracts overflows", {{3e38f, 2}}, {{6550, 1}}, PnlError::TooLarge},
      {"the total overflows", {{3e38f, 1}, {3e38f, 1}}, {{6550, 1}}, PnlError::TooLarge},
      {"the contracts overflow", {{1, FLT_MAX}, {1, FLT_MAX}}, {{6550, 1}}, PnlError::TooLarge},
      {"the average overflows", {{3e38f, 1}, {0, -0.5f}}, {{6550, 1}}, PnlError::TooLarge},
      {"the position overflows", {{1, 3e38f}}, {{1, -3e38f}}, PnlError::TooLarge},
      {"the difference overflows", {{-3e38f, 1}}, {{3e38f, 1}}, PnlError::TooLarge},
      {"the result overflows", {{-3e37f, 10}}, {{3e37f, 10}}, PnlError::TooLarge},
      {"no sales at all", {{6500, 1}}, {}, PnlError::SellsAddUpToZero},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const PnlCalculated<PnlResult> r = compute_session(c.buys, c.sells);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.failure(), c.error);
  }
}

TEST(PnlSession, EveryRefusalHasItsOwnOneLineText) {
  EXPECT_EQ(pnl_error_text(PnlError::BuysAddUpToZero),
            "THE BUYS ADD UP TO 0 CONTRACTS - CANNOT AVERAGE");
  EXPECT_EQ(pnl_error_text(PnlError::SellsAddUpToZero),
            "THE SELLS ADD UP TO 0 CONTRACTS - CANNOT AVERAGE");
  EXPECT_EQ(pnl_error_text(PnlError::TooLarge), "RESULT TOO LARGE");
}

}  // namespace
}  // namespace qv
