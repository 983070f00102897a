/*
 * Fits nine parameters (three angles, three gains, three offsets) to the mean accelerometer
 * readings of three positions. AccelCal first stores the means and the expected gravity directions
 * in a file-level state. It then runs Levenberg-Marquardt with AccelResiduals, which reads that
 * state, and converts the result into tilt coefficients.
 */
#include "Accel_Cal.h"

#include <cmath>

#include "CheckedMath.h"
#include "MeterHardware.h"

namespace {
// Shared state, because the residual callback receives only x.
AccelCalState g_state;
}

Mat3 RotationMatrix(double a, double b, double c) { return MeterRotation(a, b, c); }

Vec3 ExpectedDirection(double a, double b, double c) { return RotationMatrix(a, b, c)[2]; }

AccCoefficients AccCoefFromParameters(const LmVector& x) {
  const Mat3 r = RotationMatrix(x[0], x[1], x[2]);
  AccCoefficients coef;
  for (int i = 0; i < 3; ++i) coef.angles[i] = checked::Checked(x[i] * AccDegreesPerRadian);
  for (int o = 0; o < 3; ++o) {
    // Row 0 of R gives the a coefficients and row 1 the b ones, each scaled by gain x 0.001.
    coef.a[o] = checked::Checked(x[3 + o] * r[0][o] * 0.001);
    coef.b[o] = checked::Checked(x[3 + o] * r[1][o] * 0.001);
  }
  // The offset term is ten times the offsets x[6..8] weighted by the coefficients.
  coef.a[3] = checked::Checked(10 * (coef.a[0] * x[6] + coef.a[1] * x[7] + coef.a[2] * x[8]));
  coef.b[3] = checked::Checked(10 * (coef.b[0] * x[6] + coef.b[1] * x[7] + coef.b[2] * x[8]));
  return coef;
}

const AccelCalState& AccelCalWorking() { return g_state; }
void ResetAccelCal() { g_state = AccelCalState{}; }

double AccelResiduals(const LmVector& x, LmVector& residuals) {
  const Mat3 r = RotationMatrix(x[0], x[1], x[2]);
  double cost = 0;
  for (int p = 0; p < AccPositions; ++p) {
    for (int g = 0; g < 3; ++g) {
      double sum = 0;
      // Modelled gravity component g: the rotated sum over the axes of gain x 0.001 x (mean - 10 x
      // offset).
      for (int o = 0; o < 3; ++o) sum += r[g][o] * x[3 + o] * 0.001 * (g_state.mean[p][o] - 10 * x[6 + o]);
      const double res = checked::Checked(g_state.gdir[p][g] - sum);
      residuals[3 * p + g] = res;
      cost += res * res;
    }
  }
  return checked::Checked(0.5 * cost);
}

AccCoefficients AccelCal(const AccelData& data, const AccelPositions& pos, LmReport* report, LmVector* fitted) {
  for (int p = 0; p < AccPositions; ++p) {
    for (int j = 0; j < 3; ++j) {
      double sum = 0;
      // Row j+1 is used because row 0 holds the sample number.
      for (int s = AccSamplesPerPosition * p; s < AccSamplesPerPosition * (p + 1); ++s) sum += data[j + 1][s];
      g_state.mean[p][j] = checked::Checked(sum / AccSamplesPerPosition);
    }
    g_state.gdir[p] = ExpectedDirection(pos[0][p], pos[1][p], pos[2][p]);
  }
  // g_state must already hold this data's means, because AccelResiduals reads them.
  const LmVector x =
      LevenbergMarquardt(AccStart, AccEps1, AccEps2, AccTau, AccKmax, AccStepFactor, AccelResiduals, report);
  if (fitted) *fitted = x;
  return AccCoefFromParameters(x);
}
