#pragma once
// Gaussian elimination with scaled partial pivoting on an augmented matrix.
#include <vector>

// An augmented matrix of n rows and n + 1 columns, addressed as (column, row)
// with both indices from 1; column n + 1 holds the right-hand side.
class AugmentedMatrix {
 public:
  explicit AugmentedMatrix(int n) : n_(n), a_(std::size_t(n) * std::size_t(n + 1), 0.0) {}
  int size() const { return n_; }
  double& operator()(int column, int row) { return a_[std::size_t(row - 1) * (n_ + 1) + (column - 1)]; }
  double operator()(int column, int row) const { return a_[std::size_t(row - 1) * (n_ + 1) + (column - 1)]; }

 private:
  int n_;
  std::vector<double> a_;
};

// Solves the system in place. x holds x(1..n) as x[0..n-1]; its length gives
// n and must equal the matrix size. Returns the product of the pivots; when it
// is zero (a singular system) x is left as it was. Row exchanges do not change
// the sign of the product.
//
// Pivot choice: each candidate row's ratio is |A(k, row)| over the largest
// absolute value of that row in columns k..n; the earliest row with the
// largest ratio becomes the pivot row. The search is also made when the
// current row's own ratio is zero, so a zero in the pivot place does not make
// a regular system look singular.
double SolveLinearSystem(AugmentedMatrix& a, std::vector<double>& x);
