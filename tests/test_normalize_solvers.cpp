// Number formats, the linear solver, the minimizer and the two calibration fits.
#include <QTest>
#include <cmath>

#include "Accel_Cal.h"
#include "Electrical_Cal.h"
#include "ErrHdlr.h"
#include "ForwardModel.h"
#include "Levenberg_Marquardt.h"
#include "Normalize.h"
#include "NumberFormat.h"
#include "Solve_Linear_System.h"
#include "TestSupport.h"

namespace {
// The fits' inputs built from the forward model without going through files.
AccelData ExactAccelData(const MeterTruth& t, AccelPositions& pos) {
  // Fills 90 columns, 30 per position. Row 0 numbers the samples 1 to 30 within each position, and
  // rows 1 to 3 hold the model's mean on each axis, so every sample of a position equals its mean
  // and the data has no spread.
  AccelData d{};
  for (int p = 0; p < 3; ++p) {
    const Vec3 m = ModelAccelMean(t, p);
    for (int k = 0; k < 30; ++k) {
      // Position p takes columns 30p to 30p + 29; for p = 1 and k = 0 this is column 30, with
      // sample number 1.
      d[0][30 * p + k] = k + 1;
      for (int o = 0; o < 3; ++o) d[o + 1][30 * p + k] = m[o];
    }
    // pos is filled transposed, indexed by angle and then position, while the truth keeps position
    // first.
    for (int i = 0; i < 3; ++i) pos[i][p] = t.positions[p][i];
  }
  return d;
}

// Both sets come from one call of ModelCellCounts per run. The first set takes counts 0 to 15,
// even ones into rows 0 to 7 and odd ones into rows 8 to 15. The second set takes counts 16, 20,
// 17 and 21, in that row order.
void ModelCellSets(const MeterTruth& t, Elec2MData& a, Elec5kData& b) {
  for (int r = 0; r < ElRuns; ++r) {
    const auto counts = ModelCellCounts(t, r);
    for (int h = 0; h < 8; ++h) {
      // For h = 3, row 3 gets count 6 and row 11 gets count 7.
      a[h][r] = CellCountToVolts(counts[2 * h]);
      a[h + 8][r] = CellCountToVolts(counts[2 * h + 1]);
    }
    b[0][r] = CellCountToVolts(counts[16]);
    b[1][r] = CellCountToVolts(counts[20]);
    b[2][r] = CellCountToVolts(counts[17]);
    b[3][r] = CellCountToVolts(counts[21]);
  }
}

// Each inner list is one equation: its coefficients, then its right-hand side. Element c of list r
// goes to a(c + 1, r + 1), so the first one-based index walks along the equation and the second
// picks the equation.
AugmentedMatrix Matrix(const QList<QList<double>>& rows) {
  AugmentedMatrix a(int(rows.size()));
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size(); ++c) a(c + 1, r + 1) = rows[r][c];
  return a;
}
}  // namespace

class TestNormalizeSolvers : public QObject {
  Q_OBJECT
 private slots:
  // Qt Test calls init before every test function, so each test starts with error handling and
  // normalization reset instead of inheriting the last test's state.
  void init() {
    ResetErrorHandling();
    ResetNormalization();
  }

  void format_data();
  void format();
  void formatSingleUsesSevenDigits();
  void formatNotFiniteIsOverflow();
  void numberFromText_data();
  void numberFromText();

  void linearSolves_data();
  void linearSolves();
  void linearSingularLeavesSolution_data();
  void linearSingularLeavesSolution();
  void linearPivotChoice_data();
  void linearPivotChoice();

  void jacobianOrientation();
  void minimizerStartAtMinimum();
  void minimizerRejections();
  void minimizerConverges();

  void expectedDirections();
  void degreesFactor();
  void accelRecoversTruth();
  void accelUnderdetermined();

  void cell2MRecoversTruth();
  void cell5kRecoversTruth();
  void cellIdenticalRuns();
  void cellNoSolutionAnywhere();
  void cell5kNegativeDiscriminant();
};

// ---- number formats ----

void TestNormalizeSolvers::format_data() {
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("pattern");
  QTest::addColumn<QString>("text");
  // Scientific rows use three decimals in the mantissa and a signed exponent of at least two
  // digits, three when needed. 9.9995 rounds to 10.000 and carries into the next power, giving
  // 1.000E+01.
  const QString sci = "0.000E+00";
  QTest::newRow("sci half up") << 1234.5 << sci << "1.235E+03";
  QTest::newRow("sci negative") << -1234.5 << sci << "-1.235E+03";
  QTest::newRow("sci zero") << 0.0 << sci << "0.000E+00";
  QTest::newRow("sci next power") << 9.9995 << sci << "1.000E+01";
  QTest::newRow("sci just below") << 9.9994 << sci << "9.999E+00";
  QTest::newRow("sci small") << 0.00012345 << sci << "1.235E-04";
  QTest::newRow("sci negative small") << -0.00001234 << sci << "-1.234E-05";
  QTest::newRow("sci three-digit exponent") << 1.5e123 << sci << "1.500E+123";
  QTest::newRow("sci tiny") << 1e-100 << sci << "1.000E-100";
  QTest::newRow("sci one") << 1.0 << sci << "1.000E+00";
  // Fixed-decimal rows round halves away from zero. A negative that rounds to zero prints without
  // its sign, as -0.000004 gives 0.00000. A carry may lengthen the integer part, as 999.9995 gives
  // 1000.000.
  QTest::newRow("5 decimals half") << 0.123455 << "0.00000" << "0.12346";
  QTest::newRow("5 decimals negative zero") << -0.000004 << "0.00000" << "0.00000";
  QTest::newRow("5 decimals negative half") << -0.000005 << "0.00000" << "-0.00001";
  QTest::newRow("5 decimals ratio") << 0.3000099 << "0.00000" << "0.30001";
  QTest::newRow("3 decimals half") << 2.0005 << "0.000" << "2.001";
  QTest::newRow("3 decimals carry") << 999.9995 << "0.000" << "1000.000";
  QTest::newRow("3 decimals negative half") << -0.0005 << "0.000" << "-0.001";
  QTest::newRow("3 decimals zero") << 0.0 << "0.000" << "0.000";
  QTest::newRow("3 decimals big") << 10010.13211836 << "0.000" << "10010.132";
  QTest::newRow("1 decimal half") << 0.05 << "0.0" << "0.1";
  QTest::newRow("1 decimal negative half") << -0.05 << "0.0" << "-0.1";
  QTest::newRow("1 decimal negative to zero") << -0.04 << "0.0" << "0.0";
  QTest::newRow("1 decimal carry") << 99.95 << "0.0" << "100.0";
  // The double nearest 2.675 lies just below it, yet 2.68 is expected. Rounding follows the
  // number's decimal digits as written, not its exact binary value.
  QTest::newRow("2 decimals as written") << 2.675 << "0.00" << "2.68";
  // With #0.000 the leading zero is still printed below one, and larger values print all their
  // integer digits.
  QTest::newRow("#0.000 below one") << 0.5 << "#0.000" << "0.500";
  QTest::newRow("#0.000 negative") << -12.3456 << "#0.000" << "-12.346";
  QTest::newRow("#0.000 large") << 12345.6785 << "#0.000" << "12345.679";
  // In whole-number rows 1.5 and 2.5 both round up, to 2 and 3, so halves never go to the even
  // neighbour. 1e20 prints in full without an exponent.
  QTest::newRow("integer half") << 0.5 << "0" << "1";
  QTest::newRow("integer 1.5") << 1.5 << "0" << "2";
  QTest::newRow("integer 2.5") << 2.5 << "0" << "3";
  QTest::newRow("integer negative half") << -0.5 << "0" << "-1";
  QTest::newRow("integer negative to zero") << -0.4 << "0" << "0";
  QTest::newRow("integer count") << 1310.49 << "0" << "1310";
  QTest::newRow("integer zero") << 0.0 << "0" << "0";
  QTest::newRow("integer large") << 1e20 << "0" << "100000000000000000000";
  // ###0.0 gives the same text as 0.0 here: zero still prints 0.0, and five integer digits are not
  // cut.
  QTest::newRow("###0.0 whole") << 25.0 << "###0.0" << "25.0";
  QTest::newRow("###0.0 zero") << 0.0 << "###0.0" << "0.0";
  QTest::newRow("###0.0 five digits") << 12345.67 << "###0.0" << "12345.7";
  QTest::newRow("#0.0 negative") << -0.25 << "#0.0" << "-0.3";
}

void TestNormalizeSolvers::format() {
  QFETCH(double, value);
  QFETCH(QString, pattern);
  QFETCH(QString, text);
  // The text must match exactly, sign and digit count included.
  QCOMPARE(Format(value, pattern), text);
}

void TestNormalizeSolvers::formatSingleUsesSevenDigits() {
  // 2.0005 as a 32-bit float lies just below 2.0005; written with the float's
  // own seven digits it is 2.0005 and rounds up.
  QCOMPARE(FormatSingle(2.0005f, "#0.000"), QString("2.001"));
  // Widened to double, the float keeps its binary value below 2.0005, so the same pattern gives
  // 2.000. Only FormatSingle's seven-digit reading rounds up.
  QCOMPARE(Format(double(2.0005f), "#0.000"), QString("2.000"));
  QCOMPARE(FormatSingle(-10.0f, "#0.000"), QString("-10.000"));
  // Read with seven digits, 0.1f is 0.1000000, so its binary excess does not reach the printed
  // text.
  QCOMPARE(FormatSingle(0.1f, "#0.000"), QString("0.100"));
}

void TestNormalizeSolvers::formatNotFiniteIsOverflow() {
  // Both infinities and NaN must raise AppError with ErrOverflow. QFAIL runs only if Format
  // returns normally.
  for (double v : {INFINITY, -INFINITY, NAN}) {
    try {
      Format(v, "0.000");
      QFAIL("no error");
    } catch (const AppError& e) {
      QCOMPARE(e.number(), int(ErrOverflow));
    }
  }
}

void TestNormalizeSolvers::numberFromText_data() {
  // An error of 0 means the text must parse. The parser accepts a sign, a bare leading or trailing
  // point and an exponent. An empty text, a decimal comma, trailing letters, the word inf and an
  // inner blank give ErrTypeMismatch. 1e400, beyond the double range, gives ErrOverflow.
  QTest::addColumn<QString>("text");
  QTest::addColumn<double>("value");
  QTest::addColumn<int>("error");
  QTest::newRow("decimal") << "1.5" << 1.5 << 0;
  QTest::newRow("leading point") << "-.25" << -0.25 << 0;
  QTest::newRow("exponent") << "3e-4" << 3e-4 << 0;
  QTest::newRow("plus") << "+2" << 2.0 << 0;
  QTest::newRow("trailing point") << "7." << 7.0 << 0;
  QTest::newRow("empty") << "" << 0.0 << int(ErrTypeMismatch);
  QTest::newRow("comma") << "1,5" << 0.0 << int(ErrTypeMismatch);
  QTest::newRow("trailing text") << "12abc" << 0.0 << int(ErrTypeMismatch);
  QTest::newRow("inf") << "inf" << 0.0 << int(ErrTypeMismatch);
  QTest::newRow("inner blank") << "1 2" << 0.0 << int(ErrTypeMismatch);
  QTest::newRow("too large") << "1e400" << 0.0 << int(ErrOverflow);
}

void TestNormalizeSolvers::numberFromText() {
  QFETCH(QString, text);
  QFETCH(double, value);
  QFETCH(int, error);
  // A row expecting an error fails at QCOMPARE(error, 0) if its text parses. A row expecting
  // success fails in the catch, where 0 is compared with the thrown number.
  try {
    const double v = NumberFromText(text);
    QCOMPARE(error, 0);
    QCOMPARE(v, value);
  } catch (const AppError& e) {
    QCOMPARE(e.number(), error);
  }
}

// ---- linear solver ----

void TestNormalizeSolvers::linearSolves_data() {
  // Each row's solution is the expected x, and product is the value the solver returns.
  QTest::addColumn<QList<QList<double>>>("rows");
  QTest::addColumn<QList<double>>("solution");
  QTest::addColumn<double>("product");
  // No exchanges: the product of the pivots is the determinant.
  QTest::newRow("upper first") << QList<QList<double>>{{4, 1, 0, 6}, {1, 3, 1, 10}, {0, 1, 2, 8}}
                               << QList<double>{1, 2, 3} << 18.0;
  // Row exchanges do not change the sign of the product (determinant -2 here).
  QTest::newRow("exchanged") << QList<QList<double>>{{1, 2, 5}, {3, 4, 11}} << QList<double>{1, 2} << 2.0;
  // A zero in the pivot place of a regular system: the other row is taken.
  QTest::newRow("zero pivot place") << QList<QList<double>>{{0, 1, 2}, {1, 0, 3}} << QList<double>{3, 2} << 1.0;
}

void TestNormalizeSolvers::linearSolves() {
  QFETCH(QList<QList<double>>, rows);
  QFETCH(QList<double>, solution);
  QFETCH(double, product);
  AugmentedMatrix a = Matrix(rows);
  // x starts at zero with one slot per equation, and the solver writes its solution there. In the
  // first row, 4·1 + 1·2 = 6, 1 + 6 + 3 = 10 and 2 + 6 = 8.
  std::vector<double> x(rows.size(), 0.0);
  QCOMPARE(SolveLinearSystem(a, x), product);
  for (int i = 0; i < solution.size(); ++i) QVERIFY2(std::fabs(x[i] - solution[i]) < 1e-12, qPrintable(QString::number(x[i])));
}

void TestNormalizeSolvers::linearSingularLeavesSolution_data() {
  QTest::addColumn<QList<QList<double>>>("rows");
  // These are three singular systems: a first column of zeros, equal coefficients with different
  // right-hand sides, and all zeros.
  QTest::newRow("first column zero") << QList<QList<double>>{{0, 1, 2, 1}, {0, 3, 1, 2}, {0, 2, 2, 3}};
  QTest::newRow("equal rows") << QList<QList<double>>{{1, 2, 3}, {1, 2, 4}};
  QTest::newRow("all zero") << QList<QList<double>>{{0, 0, 0}, {0, 0, 0}};
}

void TestNormalizeSolvers::linearSingularLeavesSolution() {
  QFETCH(QList<QList<double>>, rows);
  AugmentedMatrix a = Matrix(rows);
  // x is prefilled with 7.5 so the test can tell that the solver wrote nothing into it when it
  // returns 0.
  std::vector<double> x(rows.size(), 7.5);
  QCOMPARE(SolveLinearSystem(a, x), 0.0);
  QCOMPARE(x, std::vector<double>(rows.size(), 7.5));
}

void TestNormalizeSolvers::linearPivotChoice_data() {
  // Each ratio is the first-column entry over the row's largest coefficient, with the right-hand
  // side left out. In the tie row, 2/2 and 3/3 are both 1. Counting the right-hand side would give
  // 2/5 and 3/7, and no tie.
  QTest::addColumn<QList<QList<double>>>("rows");
  QTest::addColumn<double>("pivot");  // A(1, 1) after the solve
  // Rows 2 and 3 both have the ratio 1: the earlier one becomes the pivot row.
  QTest::newRow("tie") << QList<QList<double>>{{1, 4, 0, 5}, {2, 2, 1, 5}, {3, 1, 3, 7}} << 2.0;
  // The ratio to the row's own largest element decides, not the size.
  QTest::newRow("scaled") << QList<QList<double>>{{2, 100, 102}, {1, 1, 2}} << 1.0;
  // The current row already has the largest ratio: no exchange.
  QTest::newRow("keep") << QList<QList<double>>{{5, 1, 6}, {4, 2, 6}} << 5.0;
}

void TestNormalizeSolvers::linearPivotChoice() {
  QFETCH(QList<QList<double>>, rows);
  QFETCH(double, pivot);
  AugmentedMatrix a = Matrix(rows);
  std::vector<double> x(rows.size(), 0.0);
  // A zero return would mark a singular system; each fixture here is regular.
  QVERIFY(SolveLinearSystem(a, x) != 0);
  // a(1, 1) is read after the solve, so the pivot stays in a. In the keep row, 4/4 equals 5/5, so
  // an equal ratio also keeps the current row.
  QCOMPARE(a(1, 1), pivot);
  for (double v : x) QVERIFY(std::fabs(v - 1) < 1e-12);  // every fixture solves to all ones
}

// ---- minimizer ----

void TestNormalizeSolvers::jacobianOrientation() {
  // residual k = (k + 1) x(k)^2 + x(0) x(1): central differences are exact for quadratics.
  const ResidualFunction f = [](const LmVector& x, LmVector& r) {
    double c = 0;
    for (int k = 0; k < LmSize; ++k) {
      r[k] = (k + 1) * x[k] * x[k] + x[0] * x[1];
      c += r[k] * r[k];
    }
    // Every residual function here writes the residuals into r and returns half the sum of their
    // squares.
    return c / 2;
  };
  const LmVector x = {0.5, -1, 2, 0, 1, 3, -2, 0.25, 1.5};
  // The expected d is the derivative of residual k by parameter i, so j holds the parameter in its
  // first index and the residual in its second. For i = 1 and k = 0, d is 0 + x(0) = 0.5.
  const LmMatrix j = NumericalJacobian(x, f);
  for (int i = 0; i < LmSize; ++i) {
    for (int k = 0; k < LmSize; ++k) {
      double d = i == k ? 2 * (k + 1) * x[k] : 0;
      if (i == 0) d += x[1];
      if (i == 1) d += x[0];
      QVERIFY2(std::fabs(j[i][k] - d) < 1e-9, qPrintable(QString("J(%1,%2)").arg(i).arg(k)));
    }
  }
}

void TestNormalizeSolvers::minimizerStartAtMinimum() {
  const LmVector x0 = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  // The residuals x − x0 vanish at x0, so the cost and gradient there are zero. Started at x0, the
  // minimizer must return it unchanged, record no iteration and report the gradient as small.
  const ResidualFunction f = [&](const LmVector& x, LmVector& r) {
    double c = 0;
    for (int k = 0; k < LmSize; ++k) {
      r[k] = x[k] - x0[k];
      c += r[k] * r[k];
    }
    return c / 2;
  };
  LmReport report;
  QCOMPARE(LevenbergMarquardt(x0, 1e-8, 1e-8, 10, 300, 0.75, f, &report), x0);
  QVERIFY(report.iterations.empty());
  QVERIFY(report.gradientSmall);
}

void TestNormalizeSolvers::minimizerRejections() {
  // A bowl whose first two trial points are made worse: the first rejection
  // doubles mu, the second multiplies it by 4.
  int calls = 0;
  const ResidualFunction f = [&](const LmVector& x, LmVector& r) {
    ++calls;
    // calls counts every evaluation. Spoiling calls 20 and 21 assumes one evaluation at the start
    // and 18 for the central-difference Jacobian, two per parameter. That makes the first two
    // trial points the ones worsened by 100 in each residual.
    const bool spoil = calls == 1 + 18 + 1 || calls == 1 + 18 + 2;
    double c = 0;
    for (int k = 0; k < LmSize; ++k) {
      r[k] = x[k] - 1 + (spoil ? 100 : 0);
      c += r[k] * r[k];
    }
    return c / 2;
  };
  LmReport report;
  const LmVector x = LevenbergMarquardt(LmVector{}, 1e-8, 1e-8, 10, 300, 0.75, f, &report);
  QVERIFY(report.iterations.size() >= 4);
  QVERIFY(!report.iterations[0].accepted);
  QVERIFY(!report.iterations[1].accepted);
  QVERIFY(report.iterations[2].accepted);
  // Each iteration records the mu it tried: startMu, then 2·startMu after the first rejection,
  // then 2·4 = 8 times startMu after the second.
  QCOMPARE(report.iterations[0].mu, report.startMu);
  QCOMPARE(report.iterations[1].mu, 2 * report.startMu);
  QCOMPARE(report.iterations[2].mu, 8 * report.startMu);
  // Unspoiled, the bowl's minimum is x = 1 in every parameter.
  for (double v : x) QVERIFY(std::fabs(v - 1) < 1e-3);
}

void TestNormalizeSolvers::minimizerConverges() {
  // Nine coupled nonlinear residuals with the solution x(k) = k / 10.
  const ResidualFunction f = [](const LmVector& x, LmVector& r) {
    double c = 0;
    for (int k = 0; k < LmSize; ++k) {
      // n is the next index, wrapping from the last back to 0, so each residual couples to its
      // neighbour. At x(k) = k / 10 both brackets vanish for every k.
      const double t = k / 10.0, n = (k + 1) % LmSize;
      r[k] = (x[k] - t) + 0.3 * (x[n] - n / 10.0) + 0.5 * (x[k] * x[k] - t * t);
      c += r[k] * r[k];
    }
    return c / 2;
  };
  LmReport report;
  // The tolerances are tighter than in the other tests. The result must lie within 1e-6 of k / 10,
  // with fewer than 300 iterations recorded.
  const LmVector x = LevenbergMarquardt(LmVector{}, 1e-12, 1e-12, 1, 300, 1, f, &report);
  for (int k = 0; k < LmSize; ++k) QVERIFY2(std::fabs(x[k] - k / 10.0) < 1e-6, qPrintable(QString::number(x[k])));
  QVERIFY(report.iterations.size() < 300);
}

// ---- accelerometer ----

void TestNormalizeSolvers::expectedDirections() {
  // Zero angles give the straight-up direction (0, 0, 1).
  const Vec3 flat = ExpectedDirection(0, 0, 0);
  QCOMPARE(flat, (Vec3{0, 0, 1}));
  // 1.570796 lies just below π/2, so the z part is cos(1.570796), about 3.27e-7, and the direction
  // turns onto the y axis.
  const Vec3 side = ExpectedDirection(1.570796, 0, 0);
  QCOMPARE(side[2], std::cos(1.570796));
  QVERIFY(side[2] > 3e-7 && side[2] < 3.5e-7);
  QVERIFY(std::fabs(side[1] - 1) < 1e-12);
  // Rows of R are orthonormal for any angles.
  const Mat3 r = RotationMatrix(0.3, -1.1, 2.0);
  // Row i dotted with row j must give 1 when i = j and 0 otherwise.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double dot = 0;
      for (int k = 0; k < 3; ++k) dot += r[i][k] * r[j][k];
      QVERIFY(std::fabs(dot - (i == j ? 1 : 0)) < 1e-12);
    }
}

void TestNormalizeSolvers::degreesFactor() {
  LmVector x = AccStart;
  // angles[0] must equal 1.570796 times 57.2958, about 90.000013, so the start parameters give
  // 1.570796 for that angle, only scaled. The range check holds the result between 90.00000 and
  // 90.00002.
  const AccCoefficients c = AccCoefFromParameters(x);
  QCOMPARE(c.angles[0], 1.570796 * 57.2958);
  QVERIFY(c.angles[0] > 90.00000 && c.angles[0] < 90.00002);
}

void TestNormalizeSolvers::accelRecoversTruth() {
  // Noise-free means: the fit ends on its step tolerance close to the truth.
  const MeterTruth truth;
  AccelPositions pos{};
  const AccelData data = ExactAccelData(truth, pos);
  LmReport report;
  LmVector x;
  const AccCoefficients c = AccelCal(data, pos, &report, &x);
  // The fit must run at least one iteration and stop because its step became too small.
  QVERIFY(!report.iterations.empty() && report.iterations.back().stepTooSmall);
  // The first six parameters must land within 1e-4 of the truth, and the last three within the
  // looser 5e-3.
  for (int i = 0; i < 6; ++i) QVERIFY2(std::fabs(x[i] - truth.accel[i]) < 1e-4, qPrintable(QString::number(i)));
  for (int i = 6; i < 9; ++i) QVERIFY2(std::fabs(x[i] - truth.accel[i]) < 5e-3, qPrintable(QString::number(i)));
  // The tilt axes turn the raw readings of each position into its expected direction.
  for (int p = 0; p < 3; ++p) {
    const Vec3 m = ModelAccelMean(truth, p);
    const Vec3 g = ExpectedDirection(truth.positions[p][0], truth.positions[p][1], truth.positions[p][2]);
    // Row a applied to the mean, less a[3], must give the x part of the expected direction, and
    // row b the y part, within 1e-4 at each position.
    QVERIFY(std::fabs(c.a[0] * m[0] + c.a[1] * m[1] + c.a[2] * m[2] - c.a[3] - g[0]) < 1e-4);
    QVERIFY(std::fabs(c.b[0] * m[0] + c.b[1] * m[1] + c.b[2] * m[2] - c.b[3] - g[1]) < 1e-4);
  }
  const AccCoefficients t = TruthAccCoef(truth);
  // The fit's reported angles must lie within 0.01 of those the truth gives.
  for (int i = 0; i < 3; ++i) QVERIFY(std::fabs(c.angles[i] - t.angles[i]) < 0.01);
}

void TestNormalizeSolvers::accelUnderdetermined() {
  // Three positions with the same direction: the fit still ends, without a fault.
  MeterTruth truth;
  truth.positions = {{{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}};
  AccelPositions pos{};
  const AccelData data = ExactAccelData(truth, pos);
  LmReport report;
  AccelCal(data, pos, &report);
  // Only a bound is checked: the fit records no more than AccKmax iterations.
  QVERIFY(report.iterations.size() <= size_t(AccKmax));
}

// ---- electrical cell ----

void TestNormalizeSolvers::cell2MRecoversTruth() {
  TempProgramFolder folder;
  // The noise-free pass runs first, then a pass with the truth's own cell noise left as it is.
  for (bool noisy : {false, true}) {
    MeterTruth truth;
    if (!noisy) truth.cellNoise = 0;
    Elec2MData a{};
    Elec5kData b{};
    ModelCellSets(truth, a, b);
    ElParms p{};
    QVERIFY(ElParm2M(a, p));
    const ElParms t = Truth2M(truth);
    // The golden section ends with a bracket of a few tens of microvolts.
    QVERIFY2(std::fabs(p[0] - t[0]) < 1.5, qPrintable(QString::number(p[0])));
    // p[0] is checked in absolute terms, within 1.5. p[1] and p[2] must be within 0.1 % of the
    // truth, and p[3] within 0.5 %.
    QVERIFY2(std::fabs(p[1] / t[1] - 1) < 1e-3, qPrintable(QString::number(p[1])));
    QVERIFY2(std::fabs(p[2] / t[2] - 1) < 1e-3, qPrintable(QString::number(p[2])));
    QVERIFY2(std::fabs(p[3] / t[3] - 1) < 5e-3, qPrintable(QString::number(p[3])));
    // Every combination of every run found the cell.
    const ElPoint y = TruthCellAdmittance(truth);
    // ElSolutions holds the table of the latest ElParm2M call. In every row, column 2 must be
    // within 2 % of y1 and column 3 within 10 % of y2.
    for (const ElSolutionRow& row : ElSolutions()) {
      QVERIFY(std::fabs(row[2] / y.y1 - 1) < 0.02);
      QVERIFY(std::fabs(row[3] / y.y2 - 1) < 0.1);
    }
  }
  // Neither pass may write to the error log in the temporary program folder.
  QVERIFY(folder.errorLog().isEmpty());
}

void TestNormalizeSolvers::cell5kRecoversTruth() {
  for (bool noisy : {false, true}) {
    MeterTruth truth;
    if (!noisy) truth.cellNoise = 0;
    Elec2MData a{};
    Elec5kData b{};
    ModelCellSets(truth, a, b);
    ElParms p{};
    QVERIFY(ElParm5k(b, p));
    const ElParms t = Truth5k(truth);
    QVERIFY2(std::fabs(p[0] - t[0]) < 1, qPrintable(QString::number(p[0])));
    QVERIFY2(std::fabs(p[1] / t[1] - 1) < 1e-4, qPrintable(QString::number(p[1])));
    // p[2] and p[3] are compared with the same constants in both passes, so noise in the readings
    // does not reach them.
    QCOMPARE(p[2], 101.218627730655);
    QCOMPARE(p[3], 10010.13211836);
  }
}

void TestNormalizeSolvers::cellIdenticalRuns() {
  MeterTruth truth;
  Elec2MData a{};
  Elec5kData b{};
  ModelCellSets(truth, a, b);
  for (auto& row : a)
    for (int r = 1; r < ElRuns; ++r) row[r] = row[0];
  ElParms p{};
  QVERIFY(ElParm2M(a, p));
  const ElSolutionTable& table = ElSolutions();
  double vo = 0, k = 0, y1 = 0, y2 = 0;
  for (int c = 0; c < 5; ++c) {
    for (int r = 1; r < ElRuns; ++r)
      for (int col = 2; col < 11; ++col) QCOMPARE(table[5 * r + c][col], table[c][col]);
    QCOMPARE(table[5 + c][0], 1.0);  // run number
    // These sum columns 4, 5, 2 and 3 over run 0's five combinations.
    vo += table[c][4], k += table[c][5], y1 += table[c][2], y2 += table[c][3];
  }
  // p[0] is the mean of column 4 mapped through (v − 1.25)·65535/2.5, so a mean of 1.25 gives 0
  // and 2.5 gives 32767.5. p[1] is the mean of column 5, and p[3] is the reciprocal of the mean of
  // column 3, 5 / y2.
  QVERIFY(std::fabs(p[0] - (vo / 5 - 1.25) * 65535 / 2.5) < 1e-9);
  QVERIFY(std::fabs(p[1] - k / 5) < 1e-12);
  QVERIFY(std::fabs(p[3] - 5 / y2) < 1e-6);
}

void TestNormalizeSolvers::cellNoSolutionAnywhere() {
  // Ratios that no cell admittance produces: the circles never meet near the
  // start offsets, every row stays zero, and the means fail (n = 0) leaving
  // the previous parameters.
  TempProgramFolder folder;
  const double rho[8] = {0.2, 0.02, 0.19, 0.05, 0.05, 0.03, 0.04, 0.03};
  Elec2MData a{};
  for (int r = 0; r < ElRuns; ++r)
    for (int i = 0; i < 8; ++i) {
      // Rows 8 to 15 hold 2.8 in every run, and rows 0 to 7 hold 1.3 + 1.5ρ, so ρ = 0.2 gives 1.6.
      a[i + 8][r] = 2.8;
      a[i][r] = 1.3 + rho[i] * 1.5;
    }
  // p is prefilled so the test can see the failure leave it untouched.
  ElParms p = {1, 2, 3, 4};
  QVERIFY(!ElParm2M(a, p));
  for (const ElSolutionRow& row : ElSolutions()) QCOMPARE(row, ElSolutionRow{});
  QCOMPARE(p, (ElParms{1, 2, 3, 4}));
  // The log must hold exactly four copies of the same overflow line.
  QCOMPARE(folder.errorLog(), QStringList(4, "Err 6, Overflow, elparm2()"));
}

void TestNormalizeSolvers::cell5kNegativeDiscriminant() {
  TempProgramFolder folder;
  MeterTruth truth;
  Elec2MData a{};
  Elec5kData b{};
  ModelCellSets(truth, a, b);
  // Run 2 with readings no offset can balance (the quadratic has no real root).
  b[0][2] = 1.0, b[3][2] = -1.0, b[1][2] = 0.0, b[2][2] = 0.0;
  // Only the failure and the logged error are checked here, not p.
  ElParms p = {1, 2, 3, 4};
  QVERIFY(!ElParm5k(b, p));
  QVERIFY(folder.errorLog().contains("Err 5, Invalid procedure call or argument, elparm2()"));
}

// Runs the tests under a core application without a GUI.
QTEST_GUILESS_MAIN(TestNormalizeSolvers)
#include "test_normalize_solvers.moc"
