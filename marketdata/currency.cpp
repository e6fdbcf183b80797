// The currency table.
#include "marketdata/currency.h"

#include <array>
#include <cctype>
#include <string>

namespace qv {

namespace {
// clang-format off
constexpr std::array<Currency, kCurrencyCount> kCurrencies{{
    {.number = 1,
     .name = "D MARK",
     .daily_file = "DM.ASC",
     .contract_file = "CHM.ASC",
     .correction_file = "DM2.ASC",
     .rsi_averages_file = "DRSI.ASC",
     .rsi_yesterday_file = "DRSI1.ASC",
     .cash = CashForm::Reciprocal,
     .in_points = true},
    {.number = 2,
     .name = "SWISS",
     .daily_file = "SF.ASC",
     .contract_file = "CHS.ASC",
     .correction_file = "SW2.ASC",
     .rsi_averages_file = "SRSI.ASC",
     .rsi_yesterday_file = "SRSI1.ASC",
     .cash = CashForm::Reciprocal,
     .in_points = true},
    {.number = 3,
     .name = "YEN",
     .daily_file = "JY.ASC",
     .contract_file = "CHY.ASC",
     .correction_file = "JY2.asc",
     .rsi_averages_file = "YRSI.ASC",
     .rsi_yesterday_file = "YRSI1.ASC",
     .cash = CashForm::Reciprocal,
     .in_points = true},
    {.number = 4,
     .name = "CANADA",
     .daily_file = "CD.ASC",
     .contract_file = "CHC.ASC",
     .correction_file = "CD2.ASC",
     .rsi_averages_file = "CRSI.ASC",
     .rsi_yesterday_file = "CRSI1.ASC",
     .cash = CashForm::Reciprocal,
     .in_points = true},
    {.number = 5,
     .name = "STERLING",
     .daily_file = "BP.ASC",
     .contract_file = "CHB.ASC",
     .correction_file = "BP2.ASC",
     .rsi_averages_file = "BRSI.ASC",
     .rsi_yesterday_file = "BRSI1.ASC",
     .cash = CashForm::Additive,
     .in_points = false},
    {.number = 6,
     .name = "AUSSIE",
     .daily_file = "AD.ASC",
     .contract_file = "CHA.ASC",
     .correction_file = "AD2.ASC",
     .rsi_averages_file = "ARSI.ASC",
     .rsi_yesterday_file = "ARSI1.ASC",
     .cash = CashForm::Additive,
     .in_points = true},
}};
// clang-format on
}  // namespace

// The span views a constexpr table with static storage, so it and the pointers and references the
// lookups below hand out stay valid for the whole run.
std::span<const Currency> currencies() { return kCurrencies; }

const Currency* currency_for_choice(float choice) {
  for (const Currency& c : kCurrencies) {
    // Exact float comparison is sound here because whole numbers this small have exact float
    // values: 5 matches STERLING, while 2.5, 5.0001 and NaN match no row.
    if (choice == static_cast<float>(c.number)) return &c;
  }
  return nullptr;
}

const Currency& currency(int number) {
  // Relies on row order, number n sitting at index n - 1. A number of 0 turns into a huge index
  // and 7 into index 6; at() throws std::out_of_range for both.
  return kCurrencies.at(static_cast<std::size_t>(number - 1));
}

namespace {
// Drops spaces only, not tabs. The cast to unsigned char is needed because std::toupper is
// undefined for negative char values.
std::string upper_without_blanks(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == ' ') continue;
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return out;
}
}  // namespace

const Currency* currency_named(std::string_view text) {
  const std::string key = upper_without_blanks(text);
  // Text that is empty or all spaces names no currency.
  if (key.empty()) return nullptr;
  for (const Currency& c : currencies()) {
    const std::string file = upper_without_blanks(c.daily_file);
    // For row 1 the accepted keys are "DM.ASC", "DM" (the part before the dot) and "DMARK" ("D
    // MARK" without its space).
    if (key == file || key == file.substr(0, file.find('.')) ||
        key == upper_without_blanks(c.name)) {
      return &c;
    }
  }
  return nullptr;
}

std::string currency_names() {
  std::string names;
  for (const Currency& c : currencies()) {
    if (!names.empty()) names += ", ";
    names += c.name;
  }
  // The file range comes from the first and last rows, so it follows the table when rows change.
  return names + ", or " + currencies().front().daily_file + " ... " +
         currencies().back().daily_file;
}

}  // namespace qv
