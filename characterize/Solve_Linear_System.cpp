/*
 * Solves an n-by-n system by forward elimination to upper-triangular form, then back substitution.
 * Row swaps and eliminations overwrite the matrix, and the pivot product doubles as the
 * singularity test.
 */
#include "Solve_Linear_System.h"

#include <cmath>
#include <utility>

#include "ErrHdlr.h"
#include "CheckedMath.h"

double SolveLinearSystem(AugmentedMatrix& a, std::vector<double>& x) {
  const int n = int(x.size());
  if (n != a.size()) RaiseRunTimeError(ErrSubscriptOutOfRange);
  std::vector<double> ratio(std::size_t(n) + 1, 0.0);

  for (int k = 1; k <= n; ++k) {
    // Scaled partial pivoting.
    for (int c = k; c <= n; ++c) {
      double scale = 0;
      for (int j = k; j <= n; ++j) scale = std::max(scale, std::fabs(a(j, c)));
      ratio[c] = scale == 0 ? 0 : std::fabs(a(k, c)) / scale;
    }
    double best = ratio[k];
    for (int c = k + 1; c <= n; ++c) {
      if (ratio[c] > best) {
        // Each better ratio swaps at once, so row k ends up holding the best row. Example: rows [0
        // 1 | 2] and [1 1 | 3] have ratios 0 and 1, so they swap, and back substitution gives x2 =
        // 2, x1 = 3 − 2 = 1.
        for (int j = k; j <= n + 1; ++j) std::swap(a(j, k), a(j, c));
        best = ratio[c];
      }
    }
    // Elimination below the pivot; a zero pivot ends it (the product is then zero).
    if (a(k, k) == 0) break;
    for (int i = k + 1; i <= n; ++i) {
      const double m = a(k, i) / a(k, k);
      a(k, i) = 0;
      for (int j = k + 1; j <= n + 1; ++j) a(j, i) = checked::Checked(a(j, i) - m * a(j, k));
    }
  }

  double product = 1;
  for (int i = 1; i <= n; ++i) product *= a(i, i);
  if (product == 0) return product;

  for (int i = n; i >= 1; --i) x[i - 1] = a(n + 1, i) / a(i, i);
  for (int i = n - 1; i >= 1; --i)
    for (int j = i + 1; j <= n; ++j) x[i - 1] -= a(j, i) / a(i, i) * x[j - 1];
  for (int i = 0; i < n; ++i) checked::Checked(x[i]);
  return product;
}
