// Every level and indicator QUOVANT works out for one day of a currency,
// for scripts: the day's values, the pivot with R1-R4 and S1-S4 and the
// daily Fibonacci levels in futures and cash terms for a forward, the simple
// and linear averages of N days, and the saved R.S.I. figures. The figures
// are the sheets' own, from the same calculators in the same scaling; the
// report prints them as text in the screens' print forms, as CSV or as JSON.
#pragma once

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "levels/fibonacci.h"
#include "levels/pivot_levels.h"
#include "levels/pivot_methods.h"
#include "marketdata/currency.h"
#include "marketdata/records.h"

namespace qv::data {

// The forms qvdata levels writes: the sheets' print forms, CSV or JSON.
enum class LevelsFormat { Text, Csv, Json };

// A futures level and its cash value, when it can be computed.
struct LevelPair {
  float futures = 0;
  std::optional<float> cash;
};

struct LevelsReport {
  const Currency* currency = nullptr;
  std::string file;   // the daily file's name as found
  DailyRecord day;    // as the daily file stores it
  float forward = 0;  // typed in points
  // R4, R3, R2, R1, P, S1, S2, S3, S4 as the support and resistance sheet
  // lists them; none when the prices are too large for levels.
  std::optional<std::array<LevelPair, 9>> pivot;
  // The daily Fibonacci sheet: resistance from the widest ratio down, the
  // settlement, support from the narrowest ratio; none when too large.
  std::optional<std::array<LevelPair, 15>> fibonacci;
  std::string cash_failure;  // why cash values are missing, for standard error
  std::size_t average_days = 20;
  long days_held = 0;  // days up to and including the day
  std::optional<float> simple_average, linear_average;
  std::optional<float> rsi_up, rsi_down, rsi_index, rsi_yesterday;
};

// The pivot levels' names in the sheet's order.
inline constexpr const std::array<const char*, 9>& kPivotNames = kLevelNames;

// Works out the levels of `day` (stored form) from the sheets' calculators.
void work_out_levels(LevelsReport& report, const DailyRecord& day, float forward);

// The ratio of Fibonacci line i (0 the widest resistance, 7 the settlement,
// 14 the widest support); 0 for the settlement.
float fibonacci_ratio(std::size_t i);

// The names of the Fibonacci lines as the chart labels them: F+7 .. F+1,
// FS (the settlement), F-1 .. F-7.
std::string fibonacci_tag(std::size_t i);

// A float in JSON as its shortest decimal (null when not finite), and the
// finished text with those numbers standing raw: the JSON library itself
// writes doubles.
nlohmann::ordered_json json_number(float v);
std::string json_text(const nlohmann::ordered_json& j);

// The shortest decimal that reads back as the same float, whole numbers
// included ("0.6528", "123456790" for the float nearest 123456789).
std::string shortest(float value);

void print_text(const LevelsReport& r, std::FILE* out);
void print_csv(const LevelsReport& r, std::FILE* out);
void print_json(const LevelsReport& r, std::FILE* out);

}  // namespace qv::data
