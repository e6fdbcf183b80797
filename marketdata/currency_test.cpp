// The currency table's own facts: the choice a number stands for, the
// columns a menu takes its lines from, and the lines built for a new menu.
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

// Only STERLING is corrected on a form of its own, and it has no heading.
TEST(CurrencyTable, SterlingAloneHasItsOwnCorrectionForm) {
  for (const Currency& c : currencies()) {
    const bool sterling = std::string(c.name) == "STERLING";
    EXPECT_EQ(c.correction.own_form, sterling) << c.name;
    EXPECT_EQ(c.correction.heading == nullptr, sterling) << c.name;
  }
}

TEST(CurrencyTable, DottedLinesForANewMenu) {
  const auto lines = dotted_currency_lines(18);
  ASSERT_EQ(lines.size(), kCurrencyCount);
  // The contract menu's lines are of this form.
  for (std::size_t i = 0; i < kCurrencyCount; ++i) {
    EXPECT_STREQ(lines[i], currencies()[i].contract_entry.menu_line);
  }
  EXPECT_STREQ(dotted_currency_lines(12)[4], "STERLING 5.)");  // no room left for dots
  EXPECT_STREQ(dotted_currency_lines(10)[4], "STERLING 5.)");  // never cut
  // The same texts for the whole run, whatever other widths are asked for.
  const char* first = dotted_currency_lines(18)[0];
  dotted_currency_lines(30);
  EXPECT_EQ(dotted_currency_lines(18)[0], first);
  EXPECT_EQ(dotted_currency_lines(30)[2], "YEN" + std::string(23, '.') + " 3.)");
}

}  // namespace
}  // namespace qv
