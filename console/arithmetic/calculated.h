// How a pure calculator hands its result to its screen: the value, or the
// reason the arithmetic could not go on. A calculator never returns an
// infinity or a not-a-number for the screen to print; the screen shows its
// own line for the reason (a message and its menu, or the end of the program
// where the program installs that route).
#pragma once

#include <cmath>
#include <utility>
#include <variant>

namespace qv {

// Why a calculation cannot go on.
enum class ArithmeticFailure {
  DivisionByZero,  // a divisor is 0
  Overflow,        // a result beyond the float range (or not a number at all)
  NoDownMove,      // an average of the down moves is 0: there is nothing to divide by
};

// A value of type T, or the reason (of enum type Reason) it could not be
// computed. A calculator with reasons of its own (which side of a trade
// added up to 0 contracts, say) gives its own enum as Reason.
template <typename T, typename Reason = ArithmeticFailure>
class Calculated {
 public:
  Calculated(T value) : v_(std::move(value)) {}  // NOLINT: implicit on purpose
  Calculated(Reason why) : v_(why) {}            // NOLINT
  bool ok() const { return std::holds_alternative<T>(v_); }
  explicit operator bool() const { return ok(); }
  const T& value() const { return std::get<T>(v_); }
  const T& operator*() const { return value(); }
  const T* operator->() const { return &value(); }
  Reason failure() const { return std::get<Reason>(v_); }

 private:
  std::variant<T, Reason> v_;
};

// `value` itself when it is an ordinary number, Overflow otherwise.
inline Calculated<float> finite_value(float value) {
  if (!std::isfinite(value)) return ArithmeticFailure::Overflow;
  return value;
}

// Raised by value_or_stop inside a screen flow that cannot go on after a
// failed calculation; the same screen catches it at the step where it
// continues (its menu, its error route, the end of the program) and shows
// its line for `why`. It never leaves the screen that raised it.
template <typename Reason>
struct CalculationStopped {
  Reason why;
};

// The value, or CalculationStopped with the reason: for a flow that works
// out several figures one after another and stops at the first that fails.
template <typename T, typename Reason>
T value_or_stop(const Calculated<T, Reason>& result) {
  if (!result) throw CalculationStopped<Reason>{result.failure()};
  return *result;
}

// numerator / divisor in single precision: DivisionByZero for a divisor of
// 0, Overflow when the quotient is not an ordinary number.
inline Calculated<float> quotient(float numerator, float divisor) {
  if (divisor == 0.0f) return ArithmeticFailure::DivisionByZero;
  return finite_value(numerator / divisor);
}

}  // namespace qv
