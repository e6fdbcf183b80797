// The currency table.
#include "marketdata/currency.h"

#include <array>

namespace qv {

namespace {
constexpr std::array<Currency, 6> kCurrencies{{
    {1, "D MARK", "D MARK", "COMMODITY... D MARK", "DM.ASC", "CHM.ASC",
     "DRSI.ASC", "DRSI1.ASC",
     {"D MARK........... 1.)", "D MARK-UP AVERAGE.......", "D MARK-DOWN AVERAGE.....", 38, 35, 3},
     {"D MARK......... 1.)", 2, 37, "D MARK "}},
    {2, "SWISS", "SWISS", "COMMODITY... SWISS", "SF.ASC", "CHS.ASC",
     "SRSI.ASC", "SRSI1.ASC",
     {"SWISS............ 2.)", "SWISS-UP AVERAGE........", "SWISS-DOWN AVERAGE......", 38, 35, 7},
     {"SWISS.......... 2.)", 0, 34, "SWISS FRANK"}},
    {3, "YEN", "YEN", "COMMODITY... YEN ", "JY.ASC", "CHY.ASC",
     "YRSI.ASC", "YRSI1.ASC",
     {"YEN.............. 3.)", "YEN-UP AVERAGE..........", "YEN-DOWN AVERAGE........", 39, 36, 7},
     {"YEN............ 3.)", 0, 38, "YEN "}},
    {4, "CANADA", "CANADA", "COMMODITY... CANADA", "CD.ASC", "CHC.ASC",
     "CRSI.ASC", "CRSI1.ASC",
     {"CANADA........... 4.)", "CANADA-UP AVERAGE.......", "CANADA-DOWN AVERAGE.....", 38, 35, 7},
     {"CANADA......... 4.)", 0, 37, "CANADA"}},
    {5, "STERLING", "STERLING", "COMMODITY... STERLING", "BP.ASC", "CHB.ASC",
     "BRSI.ASC", "BRSI1.ASC",
     {"STERLING......... 5.)", "BRITISH-UP AVERAGE......", "BRITISH-DOWN AVERAGE....", 37, 34, 7},
     {"STERLING....... 5.)", 0, 36, "STERLING"}},
    {6, "AUSSIE DOLLAR", "AUSSIE", "COMMODITY... AUSSIE", "AD.ASC", "CHA.ASC",
     "ARSI.ASC", "ARSI1.ASC",
     {"AUSSIE........... 6.)", "AUSSIE-UP AVERAGE.......", "AUSSIE-DOWN AVERAGE.....", 38, 35, 7},
     {"AUSSIE......... 6.)", 0, 37, "AUSSIE"}},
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
