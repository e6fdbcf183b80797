// The currency table.
#include "marketdata/currency.h"

#include <array>

namespace qv {

namespace {
constexpr std::array<Currency, 6> kCurrencies{{
    {1, "D MARK", "D MARK", "COMMODITY... D MARK", "DM.ASC", "CHM.ASC",
     "DMARK", nullptr, "D MARK", "DM2.ASC"},
    {2, "SWISS", "SWISS", "COMMODITY... SWISS", "SF.ASC", "CHS.ASC",
     "SWISS", "SWISS FRANK", "SWISS", "SW2.ASC"},
    {3, "YEN", "YEN", "COMMODITY... YEN ", "JY.ASC", "CHY.ASC",
     "YEN", "JAPANESE YEN", "YEN", "JY2.asc"},
    {4, "CANADA", "CANADA", "COMMODITY... CANADA", "CD.ASC", "CHC.ASC",
     "CANADA", "CANADIAN DOLLAR", "CANADA ", "CD2.ASC"},
    {5, "STERLING", "STERLING", "COMMODITY... STERLING", "BP.ASC", "CHB.ASC",
     "BRITISH", nullptr, "STERLING", "BP2.ASC"},
    {6, "AUSSIE DOLLAR", "AUSSIE", "COMMODITY... AUSSIE", "AD.ASC", "CHA.ASC",
     "AUSSIE", "AUSSIE DOLLAR", "AUSSIE DOLLAR", "AD2.ASC"},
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
