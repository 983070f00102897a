/*
 * Minimizes half the summed squared residuals of a nine-parameter problem by Levenberg-Marquardt
 * steps, taking derivatives from central differences. Each iteration builds the damped normal
 * equations from the Jacobian and gradient at the current point, solves them with
 * SolveLinearSystem, and keeps the step only when the gain ratio is positive. After a success the
 * damping falls, and after each failure it grows geometrically. Sums, divisions and costs pass
 * through checked, so a numeric fault is raised instead of being carried forward.
 */
#include "Levenberg_Marquardt.h"

#include <cmath>

#include "Solve_Linear_System.h"
#include "CheckedMath.h"

namespace {
constexpr double kJacobianStep = 0.0005;

double MaxAbs(const LmVector& v) {
  double m = 0;
  for (double e : v) m = std::max(m, std::fabs(e));
  return m;
}

double Dot(const LmVector& a, const LmVector& b) {
  double s = 0;
  for (int i = 0; i < LmSize; ++i) s += a[i] * b[i];
  return checked::Checked(s);
}

// N = J Jt and g = J r.
void NormalEquations(const LmMatrix& j, const LmVector& r, LmMatrix& n, LmVector& g) {
  for (int i = 0; i < LmSize; ++i) {
    // J stores parameters in rows, so J Jt here is the usual Gauss-Newton matrix, and g is the
    // cost gradient.
    for (int k = 0; k < LmSize; ++k) n[i][k] = Dot(j[i], j[k]);
    g[i] = Dot(j[i], r);
  }
}

double MaxAbsDiagonal(const LmMatrix& n) {
  double m = 0;
  for (int i = 0; i < LmSize; ++i) m = std::max(m, std::fabs(n[i][i]));
  return m;
}
}  // namespace

LmMatrix NumericalJacobian(const LmVector& x, const ResidualFunction& f) {
  LmMatrix j{};
  LmVector up, down;
  for (int i = 0; i < LmSize; ++i) {
    LmVector xp = x, xm = x;
    xp[i] += kJacobianStep;
    xm[i] -= kJacobianStep;
    f(xp, up);
    f(xm, down);
    // Central differences cost two residual calls per parameter, and their error shrinks with the
    // square of the step.
    for (int k = 0; k < LmSize; ++k) j[i][k] = checked::Checked((up[k] - down[k]) / (2 * kJacobianStep));
  }
  return j;
}

LmVector LevenbergMarquardt(const LmVector& x0, double eps1, double eps2, double tau, int kmax, double s,
                            const ResidualFunction& f, LmReport* report) {
  int evaluations = 0;
  auto eval = [&](const LmVector& x, LmVector& r) {
    ++evaluations;
    return checked::Checked(f(x, r));
  };
  auto jacobian = [&](const LmVector& x) {
    // This counts the 18 calls that NumericalJacobian makes, since it calls f directly.
    evaluations += 2 * LmSize;
    return NumericalJacobian(x, f);
  };

  LmVector x = x0, r{}, g{};
  LmMatrix n{};
  double cost = eval(x, r);
  NormalEquations(jacobian(x), r, n, g);
  bool found = MaxAbs(g) <= eps1;
  // The initial damping is tau times the largest diagonal entry of N, which keeps it in scale with
  // the problem.
  double mu = tau * MaxAbsDiagonal(n);
  double nu = 2;
  if (report) {
    *report = LmReport{};
    report->startMu = mu;
    report->gradientSmall = found;
  }

  // The solution vector keeps its content between steps: a singular system
  // leaves it unchanged, and the previous step (zero at first) is taken again.
  std::vector<double> solution(LmSize, 0.0);
  int k = 0;
  while (!found && k < kmax) {
    ++k;
    AugmentedMatrix a(LmSize);
    for (int i = 0; i < LmSize; ++i) {
      // a(column, row) is 1-based, and column LmSize + 1 holds the right-hand side, so the solve
      // gives (N + mu I) s = g and the step h = -s.
      for (int c = 0; c < LmSize; ++c) a(c + 1, i + 1) = n[i][c];
      a(i + 1, i + 1) += mu;
      a(LmSize + 1, i + 1) = g[i];
    }
    SolveLinearSystem(a, solution);
    LmVector h;
    for (int i = 0; i < LmSize; ++i) h[i] = -solution[i];

    LmReport::Iteration it;
    it.mu = mu;
    // This is a relative step test: it stops when |h|^2 <= eps2 (|x|^2 + eps2).
    if (Dot(h, h) <= eps2 * (Dot(x, x) + eps2)) {
      found = true;
      it.stepTooSmall = true;
      if (report) report->iterations.push_back(it);
      break;
    }

    LmVector xn, rn;
    for (int i = 0; i < LmSize; ++i) xn[i] = x[i] + s * h[i];
    const double costNew = eval(xn, rn);
    LmVector muhMinusG;
    for (int i = 0; i < LmSize; ++i) muhMinusG[i] = mu * h[i] - g[i];
    // The gain ratio compares the actual cost drop with the drop the linear model predicts for h.
    const double rho = checked::Div(cost - costNew, 0.5 * Dot(h, muhMinusG));

    if (rho > 0) {
      x = xn;
      r = rn;
      cost = costNew;
      NormalEquations(jacobian(x), r, n, g);
      found = MaxAbs(g) <= eps1;
      if (report) report->gradientSmall = found;
      const double t = 1 - std::pow(2 * rho - 1, 3);
      // For rho = 0.75, t = 1 - 0.5^3 = 0.875, so mu shrinks to 0.875 mu; for rho near 1, t falls
      // below 1/3 and mu is divided by 3.
      mu = t > 0.3333 ? mu * t : mu / 3;
      // Damping that has shrunk below 1e-5 restarts from tau times the new diagonal maximum.
      if (mu < 0.00001) mu = tau * MaxAbsDiagonal(n);
      nu = 2;
      it.accepted = true;
    } else {
      // Successive rejections multiply mu by 2, then 4, then 8, and so on, until a step succeeds
      // and nu resets to 2.
      mu = checked::Checked(mu * nu);
      nu = checked::Checked(2 * nu);
    }
    if (report) report->iterations.push_back(it);
  }
  if (report) report->evaluations = evaluations;
  return x;
}
