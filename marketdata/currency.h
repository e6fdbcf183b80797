// The currency table: the six currency futures, each with its number, its
// name, its files and the way its prices are turned into other terms. The
// number is the currency's menu number on every menu of the system.
//
// The texts a screen shows for a currency (its menu line, a heading with
// its own blanks) stay beside that screen, in a small table in menu order
// read with for_currency; a column here is a fact every screen and tool
// shares.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace qv {

// How a futures level X becomes a cash quotation after the forward
// adjustment F: units per dollar 1 / (X - F) for the currencies quoted that
// way, dollars per unit X + F for STERLING and the AUSSIE dollar.
enum class CashForm { Reciprocal, Additive };

struct Currency {
  int number;                      // 1 to 6
  const char* name;                // entry screen and printout: "AUSSIE"
  const char* daily_file;          // "AD.ASC"
  const char* contract_file;       // "CHA.ASC"
  const char* correction_file;     // the data correction's temporary copy: "AD2.ASC"
  const char* rsi_averages_file;   // the smoothed up and down averages: "ARSI.ASC"
  const char* rsi_yesterday_file;  // yesterday's relative strength index: "ARSI1.ASC"
  CashForm cash;
  bool in_points;  // prices greater than 2 are points (STERLING's never are)
};

// How many currencies there are: six rows in the table, six lines on a menu.
inline constexpr std::size_t kCurrencyCount = 6;

// All six in menu order.
std::span<const Currency> currencies();
// The currency whose number equals `choice` exactly, if any (2.5 is none).
const Currency* currency_for_choice(float choice);
// By number 1 to 6 (precondition).
const Currency& currency(int number);
// The currency a command line names: its daily file's name (with or without
// ".ASC") or its name, in any letter case, blanks not counting, so that
// "D MARK", "DMARK", "dm" and "DM.ASC" are one currency; none for others.
const Currency* currency_named(std::string_view text);
// The names a command line may give, for a message: "D MARK, SWISS, YEN,
// CANADA, STERLING, AUSSIE, or DM.ASC ... AD.ASC".
std::string currency_names();

// A screen's own text (or number) for each currency, kept beside the screen
// in menu order, `constexpr int kBlanks[] = {13, 13, 14, 13, 12, 13};`: the
// one of `c` is for_currency(kBlanks, c). A table of another length does
// not compile.
template <class T>
constexpr const T& for_currency(const T (&table)[kCurrencyCount], const Currency& c) {
  return table[static_cast<std::size_t>(c.number - 1)];
}

}  // namespace qv
