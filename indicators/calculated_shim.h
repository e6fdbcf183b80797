// Stand-in for the shared way a calculator hands a result or its failure to
// its screen, until it lands: the same names and behaviour.
#pragma once

#include <utility>
#include <variant>

namespace qv {

enum class ArithmeticFailure { DivisionByZero, Overflow, NoDownMove };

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

}  // namespace qv
