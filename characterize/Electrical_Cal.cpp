/*
 * Fits the electrical cell models to five runs of voltages. For 2 MHz, ElParm2M runs ElSolve2M for
 * each run and combination, which searches the offset vo minimising ElError2M, keeps every row in
 * one file-wide table and averages the rows that found a point. For 5 kHz, ElParm5k solves a
 * quadratic for each run's offset and averages offsets and gains.
 */
#include "Electrical_Cal.h"

#include <cmath>

#include "ErrHdlr.h"
#include "CheckedMath.h"
#include "MeterHardware.h"

using checked::Checked;
using checked::Div;
using checked::Sqr;

const std::array<ElPoint, 8> ElReference = [] {
  std::array<ElPoint, 8> points{};
  for (size_t i = 0; i < points.size(); ++i) points[i] = {Reference2M[i].susceptance, Reference2M[i].conductance};
  return points;
}();

const std::array<ElCombination, 5> ElCombinations = {{
    {{0, 1, 2, 3}, 16},
    {{0, 1, 2, 6}, 72},
    {{0, 1, 2, 7}, 136},
    {{0, 1, 6, 7}, 196},
    {{0, 2, 6, 7}, 198},
}};

namespace {
constexpr double kNoIntersection = 10;
constexpr double kRefConductance = ReferenceConductance2M;
constexpr double kPreferredSusceptance = 0.00036;
constexpr double kSearchDown = 0.97;
constexpr double kSearchUp = 1.01;
constexpr const char* kTrace = "elparm2()";

ElSolutionTable g_table{};

double Norm(double d1, double d2) { return std::sqrt(d1 * d1 + d2 * d2); }

struct Circle {
  double c1, c2, radius;
};

// The Apollonius circle of the points p and q for the squared distance ratio t.
Circle Apollonius(const ElPoint& p, const ElPoint& q, double t) {
  const double d1 = p.y1 - q.y1, d2 = p.y2 - q.y2;
  Circle c;
  c.c1 = Div(p.y1 - t * q.y1, 1 - t);
  c.c2 = Div(p.y2 - t * q.y2, 1 - t);
  c.radius = Div(Sqr(t * (d1 * d1 + d2 * d2)), std::fabs(1 - t));
  return c;
}
}  // namespace

double ElError2M(const Elec2MData& a, int run, int combination, double vo, ElPoint* y, double* k) {
  if (y) *y = {};
  if (k) *k = 0;
  const ElCombination& comb = ElCombinations[combination];
  auto rho = [&](int i) { return Div(a[i][run] - vo, a[i + 8][run] - vo); };
  const ElPoint& k0 = ElReference[comb.t[0]];
  const ElPoint& k1 = ElReference[comb.t[1]];
  const ElPoint& k2 = ElReference[comb.t[2]];
  const ElPoint& k3 = ElReference[comb.t[3]];
  const double rho0 = rho(comb.t[0]), rho1 = rho(comb.t[1]), rho2 = rho(comb.t[2]), rho3 = rho(comb.t[3]);

  // t1 = (rho1/rho0)² keeps the points where |rho0| times the distance to k0 equals |rho1| times
  // the distance to k1; circle2 does the same for k1 and k2.
  const double t1 = Checked(std::pow(Div(rho1, rho0), 2));
  const Circle circle1 = Apollonius(k0, k1, t1);
  const double t2 = Checked(std::pow(Div(rho2, rho1), 2));
  const Circle circle2 = Apollonius(k1, k2, t2);

  const double l = Norm(circle2.c1 - circle1.c1, circle2.c2 - circle1.c2);
  const double r1sq = circle1.radius * circle1.radius, r2sq = circle2.radius * circle2.radius;
  // f is the distance from circle1's centre along the centre line to the common chord, and h2 the
  // squared half chord; concentric circles (l = 0) raise in Div.
  const double f = Div(r1sq - r2sq + l * l, 2 * l);
  const double h2 = r1sq - f * f;
  if (h2 < 0) return kNoIntersection;

  const double u1 = (circle2.c1 - circle1.c1) / l, u2 = (circle2.c2 - circle1.c2) / l;
  const double base1 = circle1.c1 + f * u1, base2 = circle1.c2 + f * u2;
  const double h = std::sqrt(h2);
  const ElPoint plus{base1 - h * u2, base2 + h * u1};
  const ElPoint minus{base1 + h * u2, base2 - h * u1};

  ElPoint cell;
  // Both points at positive conductance: differing susceptance signs pick the positive one, else
  // the one nearer 0.00036 S, so 0.0004 against 0.0002 picks plus.
  if (plus.y2 > 0 && minus.y2 > 0) {
    if ((plus.y1 > 0) != (minus.y1 > 0)) {
      cell = plus.y1 > 0 ? plus : minus;
    } else {
      const double dPlus = std::fabs(plus.y1 - kPreferredSusceptance);
      const double dMinus = std::fabs(minus.y1 - kPreferredSusceptance);
      cell = dPlus < dMinus ? plus : minus;
    }
  } else {
    cell = circle2.c1 > circle1.c1 ? plus : minus;
  }
  if (cell.y1 == 0 && cell.y2 == 0) return kNoIntersection;

  // rho of configuration 0, which is T0 of every combination.
  const double gain = Checked(Norm(cell.y1 - k0.y1, cell.y2 - k0.y2) * std::fabs(rho(0)) / kRefConductance);
  const double miss = Norm(k3.y1 - cell.y1, k3.y2 - cell.y2) - Div(gain * kRefConductance, std::fabs(rho3));
  if (y) *y = cell;
  if (k) *k = gain;
  return Checked(miss * miss);
}

const ElSolutionTable& ElSolutions() { return g_table; }
void ResetElectricalCal() { g_table = ElSolutionTable{}; }

ElSolutionRow ElSolve2M(const Elec2MData& a, int run, int combination) {
  auto e = [&](double vo) { return ElError2M(a, run, combination, vo); };
  const ElSolutionRow none{};

  // A first offset at which the circles meet.
  double vo = kSearchDown * a[7][run];
  double ev = e(vo);
  for (int tried = 1; ev == kNoIntersection && tried < 5; ++tried) {
    vo *= kSearchDown;
    ev = e(vo);
  }
  if (ev == kNoIntersection) return none;

  // Bracket the minimum: xa > xb > xc with eb at most ea and ec.
  double xa = vo, ea = ev;
  double xb = kSearchDown * xa, eb = e(xb);
  double xc = kSearchDown * xb, ec = e(xc);
  int steps = 0;
  // At most four moves: up by 1.01 when the middle is no lower than the top, else down by 0.97;
  // running out of moves, or the top losing its intersection, gives a zero row.
  while (!(eb <= ea && eb <= ec)) {
    if (++steps >= 5) return none;
    if (eb >= ea) {
      xb = xa;
      eb = ea;
      xa = kSearchUp * xa;
      ea = e(xa);
      if (ea == kNoIntersection) return none;
    } else {
      xb = xc;
      eb = ec;
      xc = kSearchDown * xc;
      ec = e(xc);
    }
  }

  // Golden section.
  double xHi = xa, xLo = xc, x1, x2;
  if (std::fabs(xb - xa) < std::fabs(xc - xb)) {
    x1 = xb;
    x2 = xb + 0.382 * (xc - xb);
  } else {
    x2 = xb;
    x1 = xb - 0.382 * (xb - xa);
  }
  double f1 = e(x1), f2 = e(x2);
  double n1 = x1, n2 = x2, nf1 = f1, nf2 = f2;
  // Each of the sixteen steps keeps about 0.618 of the interval; the answer is the lower of the
  // two probes held at the start of the last step, n2 on a tie.
  for (int it = 1; it <= 16; ++it) {
    n1 = x1, n2 = x2, nf1 = f1, nf2 = f2;
    if (f2 >= f1) {
      xLo = x2;
      x2 = x1;
      f2 = f1;
      x1 = 0.618 * x1 + 0.382 * xHi;
      f1 = e(x1);
    } else {
      xHi = x1;
      x1 = x2;
      f1 = f2;
      x2 = 0.382 * xLo + 0.618 * x2;
      f2 = e(x2);
    }
  }
  const double best = nf1 >= nf2 ? n2 : n1;
  ElPoint y;
  double k = 0;
  ElError2M(a, run, combination, best, &y, &k);
  const ElCombination& comb = ElCombinations[combination];
  return {double(run), double(combination), y.y1, y.y2, best, k, double(comb.t[0]), double(comb.t[1]),
          double(comb.t[2]), double(comb.t[3]), double(comb.label)};
}

bool ElParm2M(const Elec2MData& a, ElParms& parms) {
  ResumeTrap step(QString::fromLatin1(kTrace));
  for (int r = 0; r < ElRuns; ++r) {
    for (int c = 0; c < 5; ++c) {
      ElSolutionRow& row = g_table[5 * r + c];
      row = {};
      step([&] { row = ElSolve2M(a, r, c); });
    }
  }
  double n = 0, sumVo = 0, sumK = 0, sumY1 = 0, sumY2 = 0;
  for (const ElSolutionRow& row : g_table) {
    // Only rows with a nonzero Y1 count; with none, n = 0 and all four parameter steps fault,
    // leaving parms as they were.
    if (row[2] == 0) continue;
    n += 1;
    sumY1 += row[2];
    sumY2 += row[3];
    sumVo += row[4];
    sumK += row[5];
  }
  step([&] { parms[0] = Checked(CellVoltsToCounts(Div(sumVo, n))); });
  step([&] { parms[1] = Div(sumK, n); });
  // C = B/ω in picofarads: a mean Y1 of 0.00036 S gives about 28.6 pF. parms[3] is 1 over the mean
  // conductance, so 0.0005 S gives 2000 ohms.
  step([&] { parms[2] = Checked(Div(sumY1, n) * 1E12 / (2 * 3.14159 * 2000000)); });
  step([&] { parms[3] = Div(n, sumY2); });
  return !step.anyFailed();
}

bool ElParm5k(const Elec5kData& b, ElParms& parms) {
  ResumeTrap step(QString::fromLatin1(kTrace));
  double offsetSum = 0, gainSum = 0, vo = 0;
  for (int r = 0; r < ElRuns; ++r) {
    const double b0 = b[0][r], b1 = b[1][r], b2 = b[2][r], b3 = b[3][r];
    const double bb = (b1 + b2) / El5kRef1 - (b0 + b3) / El5kRef0;
    const double cc = b0 * b3 / El5kRef0 - b1 * b2 / El5kRef1;
    const double aa = 1 / El5kRef0 - 1 / El5kRef1;
    // Takes the +√ root of aa·vo² + bb·vo + cc = 0, where (b0 - vo)(b3 - vo)/El5kRef0 equals (b1 -
    // vo)(b2 - vo)/El5kRef1; a negative discriminant raises in Sqr.
    step([&] { vo = Div(Sqr(bb * bb - 4 * aa * cc) - bb, 2 * aa); });
    // If the root faults, vo keeps the previous run's value (0 for the first), and both sums still
    // use it.
    step([&] { offsetSum = Checked(offsetSum + vo); });
    step([&] { gainSum = Checked(gainSum + Div(b0 - vo, (b2 - vo) * El5kRef0)); });
  }
  step([&] { parms[0] = Checked(CellVoltsToCounts(offsetSum / 5)); });
  step([&] { parms[1] = gainSum / 5; });
  step([&] { parms[2] = El5kC; });
  step([&] { parms[3] = El5kR; });
  return !step.anyFailed();
}
