// Fibonacci level arithmetic.
#include "levels/fibonacci.h"

#include <cmath>

namespace qv {

namespace {

bool ordinary(FibLevel level) { return std::isfinite(level.futures) && std::isfinite(level.cash); }

// 1 / divisor, none for a divisor of zero.
std::optional<float> reciprocal(float divisor) {
  if (divisor == 0.0f) return std::nullopt;
  return 1.0f / divisor;
}

}  // namespace

std::optional<DailyFib> daily_fibonacci(float close, float forward, CashForm form) {
  const float c = close;
  const float f = forward_adjustment(forward);
  const bool additive = form == CashForm::Additive;
  DailyFib sheet{};
  for (std::size_t i = 0; i < kDailyFibRatios.size(); ++i) {
    const float ck = c * kDailyFibRatios[i];
    const float level = ck + c;
    std::optional<float> cash;
    if (additive) {
      cash = level + f;
    } else {
      const float c_less_f = c - f;
      cash = reciprocal(ck + c_less_f);
    }
    if (!cash) return std::nullopt;
    sheet.resistance[i] = {level, *cash};
  }
  {
    const std::optional<float> cash = additive ? std::optional<float>(c + f) : reciprocal(c - f);
    if (!cash) return std::nullopt;
    sheet.settlement = {c, *cash};
  }
  for (std::size_t i = 0; i < kDailyFibRatios.size(); ++i) {
    const float ck = c * kDailyFibRatios[kDailyFibRatios.size() - 1 - i];
    const float level = c - ck;
    const std::optional<float> cash =
        additive ? std::optional<float>(level + f) : reciprocal(level - f);
    if (!cash) return std::nullopt;
    sheet.support[i] = {level, *cash};
  }
  if (!ordinary(sheet.settlement)) return std::nullopt;
  for (const auto* side : {&sheet.resistance, &sheet.support}) {
    for (FibLevel level : *side) {
      if (!ordinary(level)) return std::nullopt;
    }
  }
  return sheet;
}

std::optional<LongTermFib> long_term_fibonacci(float a, float b, float forward, CashForm form) {
  const float reduced = forward - 1.0f;
  const float f = forward_adjustment(reduced);
  LongTermFib sheet{};
  for (std::size_t i = 0; i < kLongTermFibRatios.size(); ++i) {
    const float move = a - b;
    const float part = move * kLongTermFibRatios[i];
    const float level = part + b;
    std::optional<float> base;
    if (form == CashForm::Additive) {
      base = level + 0.0001f;
    } else {
      base = reciprocal(level - f);
    }
    if (!base) return std::nullopt;
    const float cash = *base + f;
    sheet[i] = {level, cash};
    if (!ordinary(sheet[i])) return std::nullopt;
  }
  return sheet;
}

}  // namespace qv
