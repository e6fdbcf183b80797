// The currency table's own facts: the choice a number stands for, the
// currencies whose prices are points, and a screen's own texts in menu order.
#include "marketdata/currency.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

TEST(CurrencyTable, SixCurrenciesNumberedInMenuOrder) {
  ASSERT_EQ(currencies().size(), kCurrencyCount);
  for (std::size_t i = 0; i < kCurrencyCount; ++i) {
    EXPECT_EQ(currencies()[i].number, static_cast<int>(i) + 1);
    EXPECT_EQ(&currency(static_cast<int>(i) + 1), &currencies()[i]);
  }
  // A choice is a currency only when it is its number exactly.
  const struct {
    float choice;
    int number;  // 0: none
  } cases[] = {{1, 1}, {5, 5}, {6, 6}, {0, 0}, {7, 0}, {2.5f, 0}, {-1, 0}, {5.0001f, 0}};
  for (const auto& c : cases) {
    const Currency* got = currency_for_choice(c.choice);
    EXPECT_EQ(got ? got->number : 0, c.number) << c.choice;
  }
}

// Prices greater than 2 are points for every currency but STERLING, whose
// prices are always typed in the dollar form.
TEST(CurrencyTable, SterlingAloneIsNeverInPoints) {
  for (const Currency& c : currencies()) {
    EXPECT_EQ(c.in_points, std::string(c.name) != "STERLING") << c.name;
  }
}

// A screen's table of its own texts is read in menu order.
TEST(CurrencyTable, AScreensOwnTextsAreReadInMenuOrder) {
  static constexpr const char* kTexts[] = {"ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX"};
  EXPECT_STREQ(for_currency(kTexts, currency(1)), "ONE");
  EXPECT_STREQ(for_currency(kTexts, currency(6)), "SIX");
}

}  // namespace
}  // namespace qv
