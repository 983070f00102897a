#pragma once
// The damped least-squares minimizer (Levenberg-Marquardt) of the
// accelerometer calibration, with a numerical Jacobian. Nine parameters,
// nine residuals.
#include <array>
#include <functional>
#include <vector>

inline constexpr int LmSize = 9;
using LmVector = std::array<double, LmSize>;
// J[i][k]: the derivative of residual k with respect to parameter i.
using LmMatrix = std::array<LmVector, LmSize>;

// Takes x, fills the nine residuals and returns the cost, half the sum of the
// squared residuals.
using ResidualFunction = std::function<double(const LmVector& x, LmVector& residuals)>;

// Central differences with a step of 0.0005 on each parameter (18 evaluations).
LmMatrix NumericalJacobian(const LmVector& x, const ResidualFunction& f);

// What one run of the minimizer did, for tests and the benchmark.
struct LmReport {
  struct Iteration {
    double mu = 0;  // the damping used for this iteration's step
    bool accepted = false;
    bool stepTooSmall = false;  // ended on the step tolerance
  };
  std::vector<Iteration> iterations;
  double startMu = 0;
  bool gradientSmall = false;  // ended on the gradient tolerance
  int evaluations = 0;         // residual function calls
};

// Minimizes the cost from x0. eps1: gradient tolerance; eps2: step
// tolerance; tau: initial damping factor; kmax: iteration limit; s: the
// factor applied to every step. Returns the last accepted x; reaching kmax is
// not an error. Numeric faults (a division by zero, an overflow) are raised
// to the caller.
LmVector LevenbergMarquardt(const LmVector& x0, double eps1, double eps2, double tau, int kmax, double s,
                            const ResidualFunction& f, LmReport* report = nullptr);
