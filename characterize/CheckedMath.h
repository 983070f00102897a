#pragma once
// Arithmetic of the calibration routines with the system's run-time faults:
// a division by zero, a square root of a negative number or a result beyond
// the range of a 64-bit float raises its error instead of carrying on with an
// infinity or a NaN.
#include <cmath>

#include "ErrHdlr.h"

namespace checked {

// Raises "Overflow" for an infinite or undefined result.
inline double Checked(double v) {
  if (!std::isfinite(v)) RaiseRunTimeError(ErrOverflow);
  return v;
}

// a / b: "Division by zero" for b = 0 (0 / 0 is "Overflow", as the system reports it).
inline double Div(double a, double b) {
  if (b == 0) RaiseRunTimeError(a == 0 ? ErrOverflow : ErrDivisionByZero);
  return Checked(a / b);
}

// Square root: "Invalid procedure call or argument" for a negative number.
inline double Sqr(double v) {
  if (v < 0 || std::isnan(v)) RaiseRunTimeError(ErrInvalidArgument);
  return std::sqrt(v);
}

}  // namespace checked
