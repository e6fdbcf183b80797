// The spot converter's arithmetic: a cash rate quoted in units per dollar
// turned into the futures price in dollars per unit, 1 / S + F, once or as a
// reference list of rates in steps of 0.001. Pure single-precision
// arithmetic.
#pragma once

#include <cstdint>

#include "console/arithmetic/calculated.h"

namespace qv {

// 1 / S + F with F the forward adjustment (forward x 0.0001): 1 / S and the
// sum each stored as a float. DivisionByZero for a spot of 0, Overflow for a
// result that is not an ordinary number.
Calculated<float> futures_equivalent(float spot, float adjustment);

// One line of a reference list: the spot price as printed and its futures
// equivalent.
struct SpotLine {
  float spot;
  float futures;
};

// Works out the line for the spot price `spot` and moves it on by 0.001. The
// line's price is the moved price less 0.001, as the list has always printed
// it. A price of 0 or below is DivisionByZero: the list quotes positive rates
// only, and one climbing from below would reach 0. Overflow when the futures
// value is not an ordinary number. On a failure `spot` is left as it was.
Calculated<SpotLine> next_spot_line(float& spot, float adjustment);

// How many lines a list of `count` conversions has: a counter from 1 while it
// does not exceed the count, so none for 0 or less and 2 for 2.5.
std::int64_t spot_list_lines(float count);

}  // namespace qv
