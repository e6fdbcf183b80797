// The currency table.
#include "marketdata/currency.h"

#include <array>
#include <cctype>
#include <map>
#include <string>

namespace qv {

namespace {
// clang-format off
constexpr std::array<Currency, kCurrencyCount> kCurrencies{{
    {.number = 1,
     .main_menu_line = "D MARK....................................1.)",
     .name = "D MARK",
     .check_label = "COMMODITY... D MARK",
     .daily_file = "DM.ASC",
     .contract_file = "CHM.ASC",
     .correction_file = "DM2.ASC",
     .rsi_averages_file = "DRSI.ASC",
     .rsi_yesterday_file = "DRSI1.ASC",
     .cash = CashForm::Reciprocal,
     .contract_entry = {"D MARK........ 1.)", 24, "ENTER CONTRACT HIGH FOR D MARK",
                        "ENTER CONTRACT LOW  FOR D MARK", 25, 30, 25},
     .levels = {"D MARK.............  1.)", true, 37, "D MARK", 18, "D MARK"},
     .latest = {0, false},
     .fibonacci = {"D MARK............... 1.)", 13},
     .rsi = {"D MARK........... 1.)", "D MARK-UP AVERAGE.......", "D MARK-DOWN AVERAGE.....", 38,
             35, 3},
     .moving_average = {"D MARK......... 1.)", 2, 37, "D MARK "},
     .history = {"D MARK.................................1.)", "DMARK", nullptr, "D MARK"},
     .correction = {"D MARK.......................... 1.)", "D MARK", false}},
    {.number = 2,
     .main_menu_line = "SWISS.....................................2.)",
     .name = "SWISS",
     .check_label = "COMMODITY... SWISS",
     .daily_file = "SF.ASC",
     .contract_file = "CHS.ASC",
     .correction_file = "SW2.ASC",
     .rsi_averages_file = "SRSI.ASC",
     .rsi_yesterday_file = "SRSI1.ASC",
     .cash = CashForm::Reciprocal,
     .contract_entry = {"SWISS......... 2.)", 24, "ENTER CONTRACT HIGH FOR SWISS",
                        "ENTER CONTRACT LOW  FOR SWISS", 25, 30, 25},
     .levels = {"SWISS..............  2.)", true, 37, "SWISS", 18, "SWISS'"},
     .latest = {1, false},
     .fibonacci = {"SWISS................ 2.)", 13},
     .rsi = {"SWISS............ 2.)", "SWISS-UP AVERAGE........", "SWISS-DOWN AVERAGE......", 38,
             35, 7},
     .moving_average = {"SWISS.......... 2.)", 0, 34, "SWISS FRANK"},
     .history = {"SWISS..................................2.)", "SWISS", "SWISS FRANK", "SWISS"},
     .correction = {"SWISS........................... 2.)", "SWISS", false}},
    {.number = 3,
     .main_menu_line = "YEN.......................................3.)",
     .name = "YEN",
     .check_label = "COMMODITY... YEN ",
     .daily_file = "JY.ASC",
     .contract_file = "CHY.ASC",
     .correction_file = "JY2.asc",
     .rsi_averages_file = "YRSI.ASC",
     .rsi_yesterday_file = "YRSI1.ASC",
     .cash = CashForm::Reciprocal,
     .contract_entry = {"YEN........... 3.)", 24, "ENTER CONTRACT HIGH FOR YEN",
                        "ENTER CONTRACT LOW  FOR YEN", 25, 30, 25},
     .levels = {"YEN................  3.)", true, 38, "YEN", 19, "YEN"},
     .latest = {2, false},
     .fibonacci = {"YEN.................. 3.)", 14},
     .rsi = {"YEN.............. 3.)", "YEN-UP AVERAGE..........", "YEN-DOWN AVERAGE........", 39,
             36, 7},
     .moving_average = {"YEN............ 3.)", 0, 38, "YEN "},
     .history = {"YEN....................................3.)", "YEN", "JAPANESE YEN", "YEN"},
     .correction = {"YEN............................. 3.)", "YEN", false}},
    {.number = 4,
     .main_menu_line = "CANADA....................................4.)",
     .name = "CANADA",
     .check_label = "COMMODITY... CANADA",
     .daily_file = "CD.ASC",
     .contract_file = "CHC.ASC",
     .correction_file = "CD2.ASC",
     .rsi_averages_file = "CRSI.ASC",
     .rsi_yesterday_file = "CRSI1.ASC",
     .cash = CashForm::Reciprocal,
     .contract_entry = {"CANADA........ 4.)", 23, "ENTER CONTRACT HIGH FOR CANADA",
                        "ENTER CONTRACT LOW  FOR CANADA", 24, 28, 24},
     .levels = {"CANADA.............  4.)", true, 37, "CANADA", 18, "CANADA"},
     .latest = {3, true},
     .fibonacci = {"CANADA............... 4.)", 13},
     .rsi = {"CANADA........... 4.)", "CANADA-UP AVERAGE.......", "CANADA-DOWN AVERAGE.....", 38,
             35, 7},
     .moving_average = {"CANADA......... 4.)", 0, 37, "CANADA"},
     .history = {"CANADA.................................4.)", "CANADA", "CANADIAN DOLLAR", "CANADA "},
     .correction = {"CANADA.......................... 4.)", "CANADA", false}},
    {.number = 5,
     .main_menu_line = "STERLING..................................5.)",
     .name = "STERLING",
     .check_label = "COMMODITY... STERLING",
     .daily_file = "BP.ASC",
     .contract_file = "CHB.ASC",
     .correction_file = "BP2.ASC",
     .rsi_averages_file = "BRSI.ASC",
     .rsi_yesterday_file = "BRSI1.ASC",
     .cash = CashForm::Additive,
     .contract_entry = {"STERLING...... 5.)", 23, "ENTER CONTRACT HIGH FOR STERLING",
                        "ENTER CONTRACT LOW  FOR STERLING", 24, 28, 24},
     .levels = {"STERLING...........  5.)", false, 36, "STERLING", 17, "STERLING"},
     .latest = {5, false},
     .fibonacci = {"STERLING............. 5.)", 12},
     .rsi = {"STERLING......... 5.)", "BRITISH-UP AVERAGE......", "BRITISH-DOWN AVERAGE....", 37,
             34, 7},
     .moving_average = {"STERLING....... 5.)", 0, 36, "STERLING"},
     .history = {"STERLING...............................5.)", "BRITISH", nullptr, "STERLING"},
     .correction = {"STERLING........................ 5.)", nullptr, true}},
    {.number = 6,
     .main_menu_line = "AUSSIE DOLLAR.............................6.)",
     .name = "AUSSIE",
     .check_label = "COMMODITY... AUSSIE",
     .daily_file = "AD.ASC",
     .contract_file = "CHA.ASC",
     .correction_file = "AD2.ASC",
     .rsi_averages_file = "ARSI.ASC",
     .rsi_yesterday_file = "ARSI1.ASC",
     .cash = CashForm::Additive,
     .contract_entry = {"AUSSIE........ 6.)", 24, "ENTER CONTRACT HIGH FOR AUSSIE",
                        "ENTER CONTRACT LOW  FOR AUSSIE", 25, 29, 25},
     .levels = {"AUSSIE DOLLAR......  6.)", true, 37, "AUSSIE", 18, "AUSSIE"},
     .latest = {4, true},
     .fibonacci = {"AUSSIE DOLLAR........ 6.)", 13},
     .rsi = {"AUSSIE........... 6.)", "AUSSIE-UP AVERAGE.......", "AUSSIE-DOWN AVERAGE.....", 38,
             35, 7},
     .moving_average = {"AUSSIE......... 6.)", 0, 37, "AUSSIE"},
     .history = {"AUSSIE.................................6.)", "AUSSIE", "AUSSIE DOLLAR", "AUSSIE DOLLAR"},
     .correction = {"AUSSIE DOLLAR................... 6.)", "AUSSIE", false}},
}};
// clang-format on
}  // namespace

// The span looks straight into the constant table and copies nothing, so it and pointers to its
// rows stay good for the whole run. The rows stand in the order of their numbers, which currency()
// relies on.
std::span<const Currency> currencies() { return kCurrencies; }

// Returns a pointer to the table's own row, or null when no number matches, so a caller can go
// from the typed choice to the row in one test.
const Currency* currency_for_choice(float choice) {
  for (const Currency& c : kCurrencies) {
    // The whole numbers 1 to 6 are exact as floats, so comparing with == is sound here. The choice
    // itself is never rounded: 2 finds SWISS, while 2.5, 0 and 7 find nothing.
    if (choice == static_cast<float>(c.number)) return &c;
  }
  return nullptr;
}

// Builds the six lines for a width on the first call and hands out the same ones on later calls.
// The span and the pointers in it belong to the static map, so callers neither free nor copy them.
std::span<const char* const> dotted_currency_lines(int width) {
  // The strings own the characters and the pointers refer into them, so both must stay together in
  // one place. Copying a filled Lines would leave the copy's pointers aimed at the old strings.
  struct Lines {
    std::array<std::string, kCurrencyCount> texts;
    std::array<const char*, kCurrencyCount> lines;
  };
  // A std::map keeps its entries where they are when others are added, so spans given out for one
  // width survive a call with another. A container that moves its entries would break them.
  static std::map<int, Lines> made;
  // An empty entry is made only if this width is new, and fresh tells which case it is. The entry
  // is then filled in place through the reference.
  auto [at, fresh] = made.try_emplace(width);
  Lines& l = at->second;
  if (fresh) {
    for (std::size_t i = 0; i < kCurrencyCount; ++i) {
      const Currency& c = kCurrencies[i];
      const std::string number = " " + std::to_string(c.number) + ".)";
      std::string text = c.name;
      // The dots take what the name and number leave of the width. For width 18, D MARK has 6
      // characters and its number with the leading blank 4, which leaves 8 dots; STERLING has 8
      // and gets 6.
      const int dots = width - static_cast<int>(text.size() + number.size());
      // A width too small for the name gives a negative count, which would become a huge size once
      // converted. Held at 0, the line has no dots and comes out longer than the width.
      text.append(static_cast<std::size_t>(dots > 0 ? dots : 0), '.');
      l.texts[i] = text + number;
      // The pointer is taken only after the string has its final text in its final place, since a
      // later change to the string could leave it dangling.
      l.lines[i] = l.texts[i].c_str();
    }
  }
  return l.lines;
}

const Currency& currency(int number) {
  // Number 1 is index 0. A number outside 1 to 6 makes at() throw std::out_of_range; 0 becomes -1
  // and then a very large index, so it is caught as well.
  return kCurrencies.at(static_cast<std::size_t>(number - 1));
}

namespace {
// Both the typed text and the table's names go through here, so they are compared in one form: "d
// mark" and "D MARK" both become DMARK. Only the space character is dropped; a tab or a hyphen
// stays and prevents a match.
std::string upper_without_blanks(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (c == ' ') continue;
    // std::toupper is defined only for unsigned char values and EOF, so a char that may be
    // negative is converted first.
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  }
  return out;
}
}  // namespace

const Currency* currency_named(std::string_view text) {
  const std::string key = upper_without_blanks(text);
  // A text of blanks alone leaves an empty key, which names no currency.
  if (key.empty()) return nullptr;
  for (const Currency& c : currencies()) {
    const std::string file = upper_without_blanks(c.daily_file);
    // The whole file name, the part before its dot and the currency's name each count, but only in
    // full: DM.ASC, DM and DMARK find the first row, while DMA finds none. No two rows share any
    // of these forms, so the order of the search does not matter.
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
    // The comma goes in front of every name but the first, so none is left hanging before the
    // closing words.
    if (!names.empty()) names += ", ";
    names += c.name;
  }
  // The file names come from the first and last rows, so the message follows the table if its rows
  // change.
  return names + ", or " + currencies().front().daily_file + " ... " +
         currencies().back().daily_file;
}

}  // namespace qv
