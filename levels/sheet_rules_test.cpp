// The rules the sheets and the tools share: which prices each sheet scales
// and the cash step for a typed forward.
#include "levels/sheet_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

// A day stored in points, as every currency's daily file may hold it.
constexpr DailyRecord kStored{910612, 65.6f, 66.0f, 65.0f, 65.5f, 1200, 34000};

TEST(SheetRules, PivotsScaleOnlyTheCurrenciesKeptInPoints) {
  struct Case {
    int currency;
    bool scaled;
  };
  const Case cases[] = {{1, true}, {2, true}, {3, true}, {4, true}, {5, false}, {6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(currency(c.currency).name);
    DailyRecord pivots = kStored;
    scale_for_pivots(currency(c.currency), pivots);
    EXPECT_EQ(pivots.close, c.scaled ? 65.5f * 0.01f : 65.5f);
    EXPECT_EQ(pivots.high, c.scaled ? 66.0f * 0.01f : 66.0f);
    DailyRecord fibonacci = kStored;
    scale_for_fibonacci(fibonacci);
    EXPECT_EQ(fibonacci.close, 65.5f * 0.01f);
    // Date, volume and open interest are never prices.
    for (const DailyRecord& d : {pivots, fibonacci}) {
      EXPECT_EQ(d.date, kStored.date);
      EXPECT_EQ(d.volume, kStored.volume);
      EXPECT_EQ(d.open_interest, kStored.open_interest);
    }
  }
}

TEST(SheetRules, CashForTheTypedForward) {
  const LevelSheet futures = *compute_levels(0.66f, 0.65f, 0.655f);
  const Calculated<LevelSheet> reciprocal = cash_for_forward(futures, 20, CashForm::Reciprocal);
  ASSERT_TRUE(reciprocal);
  EXPECT_EQ(reciprocal->p, 1.0f / (futures.p - 20 * 0.0001f));
  EXPECT_EQ(*cash_for_forward(futures.p, 20, CashForm::Reciprocal), reciprocal->p);
  EXPECT_EQ(*cash_for_forward(1.85f, -15, CashForm::Additive), 1.85f + -15 * 0.0001f);
  // A level equal to the forward adjustment has no reciprocal; one of 1E-45
  // has one beyond the float range.
  EXPECT_EQ(cash_for_forward(forward_adjustment(20), 20, CashForm::Reciprocal).failure(),
            ArithmeticFailure::DivisionByZero);
  EXPECT_EQ(cash_for_forward(1e-45f, 0, CashForm::Reciprocal).failure(),
            ArithmeticFailure::Overflow);
}

}  // namespace
}  // namespace qv
