// The currency table.
#include "marketdata/currency.h"

#include <array>

namespace qv {

namespace {
constexpr std::array<Currency, 6> kCurrencies{{
    {1, "D MARK", "D MARK", "COMMODITY... D MARK", "DM.ASC", "CHM.ASC",
     "D MARK............... 1.)", 13},
    {2, "SWISS", "SWISS", "COMMODITY... SWISS", "SF.ASC", "CHS.ASC",
     "SWISS................ 2.)", 13},
    {3, "YEN", "YEN", "COMMODITY... YEN ", "JY.ASC", "CHY.ASC",
     "YEN.................. 3.)", 14},
    {4, "CANADA", "CANADA", "COMMODITY... CANADA", "CD.ASC", "CHC.ASC",
     "CANADA............... 4.)", 13},
    {5, "STERLING", "STERLING", "COMMODITY... STERLING", "BP.ASC", "CHB.ASC",
     "STERLING............. 5.)", 12},
    {6, "AUSSIE DOLLAR", "AUSSIE", "COMMODITY... AUSSIE", "AD.ASC", "CHA.ASC",
     "AUSSIE DOLLAR........ 6.)", 13},
}};
}  // namespace

std::span<const Currency> currencies() { return kCurrencies; }

const Currency* currency_for_choice(float choice) {
  for (const Currency& c : kCurrencies) {
    if (choice == static_cast<float>(c.number)) return &c;
  }
  return nullptr;
}

const Currency& currency(int number) { return kCurrencies.at(number - 1); }

}  // namespace qv
