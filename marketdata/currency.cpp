// The currency table.
#include "marketdata/currency.h"

#include <array>

namespace qv {

namespace {
constexpr std::array<Currency, 6> kCurrencies{{
    {1, "D MARK", "D MARK", "COMMODITY... D MARK", "DM.ASC", "CHM.ASC"},
    {2, "SWISS", "SWISS", "COMMODITY... SWISS", "SF.ASC", "CHS.ASC"},
    {3, "YEN", "YEN", "COMMODITY... YEN ", "JY.ASC", "CHY.ASC"},
    {4, "CANADA", "CANADA", "COMMODITY... CANADA", "CD.ASC", "CHC.ASC"},
    {5, "STERLING", "STERLING", "COMMODITY... STERLING", "BP.ASC", "CHB.ASC"},
    {6, "AUSSIE DOLLAR", "AUSSIE", "COMMODITY... AUSSIE", "AD.ASC", "CHA.ASC"},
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
