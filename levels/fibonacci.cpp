// Fibonacci level arithmetic.
#include "levels/fibonacci.h"

namespace qv {

namespace {

// The reason of a cash value that could not be worked out.
FibFailure cash_failure(ArithmeticFailure why) {
  return why == ArithmeticFailure::DivisionByZero ? FibFailure::DivisionByZero
                                                  : FibFailure::CashTooLarge;
}

// A level with its cash value, each an ordinary number: the level is looked
// at first, so a level too large is named as such even where its cash value
// could not be worked out either.
FibCalculated<FibLevel> level_with_cash(float level, const Calculated<float>& cash) {
  if (!finite_value(level)) return FibFailure::LevelsTooLarge;
  if (!cash) return cash_failure(cash.failure());
  return FibLevel{level, *cash};
}

}  // namespace

FibCalculated<DailyFib> daily_fibonacci(float close, float forward, CashForm form) {
  const float c = close;
  const float f = forward_adjustment(forward);
  const bool additive = form == CashForm::Additive;
  DailyFib sheet{};
  for (std::size_t i = 0; i < kDailyFibRatios.size(); ++i) {
    const float ck = c * resistance_fib_ratio(i);
    const float level = ck + c;
    const float c_less_f = c - f;
    const FibCalculated<FibLevel> line =
        level_with_cash(level, additive ? finite_value(level + f) : quotient(1.0f, ck + c_less_f));
    if (!line) return line.failure();
    sheet.resistance[i] = *line;
  }
  const FibCalculated<FibLevel> settlement =
      level_with_cash(c, additive ? finite_value(c + f) : quotient(1.0f, c - f));
  if (!settlement) return settlement.failure();
  sheet.settlement = *settlement;
  for (std::size_t i = 0; i < kDailyFibRatios.size(); ++i) {
    const float ck = c * support_fib_ratio(i);
    const float level = c - ck;
    const FibCalculated<FibLevel> line =
        level_with_cash(level, additive ? finite_value(level + f) : quotient(1.0f, level - f));
    if (!line) return line.failure();
    sheet.support[i] = *line;
  }
  return sheet;
}

FibCalculated<LongTermFib> long_term_fibonacci(float a, float b, float forward, CashForm form) {
  const float reduced = forward - 1.0f;
  const float f = forward_adjustment(reduced);
  LongTermFib sheet{};
  for (std::size_t i = 0; i < kLongTermFibRatios.size(); ++i) {
    const float move = a - b;
    const float part = move * kLongTermFibRatios[i];
    const float level = part + b;
    const Calculated<float> base =
        form == CashForm::Additive ? finite_value(level + 0.0001f) : quotient(1.0f, level - f);
    if (!finite_value(level)) return FibFailure::LevelsTooLarge;
    if (!base) return cash_failure(base.failure());
    const FibCalculated<FibLevel> line = level_with_cash(level, finite_value(*base + f));
    if (!line) return line.failure();
    sheet[i] = *line;
  }
  return sheet;
}

}  // namespace qv
