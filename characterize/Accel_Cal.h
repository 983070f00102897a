#pragma once
// Accelerometer calibration: a rotation, a gain and an offset per axis fitted
// to the readings of three known device positions, expressed as the linear
// coefficients of the two tilt axes.
#include <array>

#include "Levenberg_Marquardt.h"

inline constexpr int AccPositions = 3;
inline constexpr int AccSamplesPerPosition = 30;
inline constexpr int AccSamples = AccPositions * AccSamplesPerPosition;

// Data[j][s]: for sample s of position p (s = 30p + k), j = 0 the sample
// number, j = 1..3 the raw x, y, z counts.
using AccelData = std::array<std::array<double, AccSamples>, 4>;
// Pos[i][p]: the three angles (radians) of position p.
using AccelPositions = std::array<std::array<double, AccPositions>, 3>;
using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;  // [row][column]

struct AccCoefficients {
  Vec3 angles{};                  // a, b, c in degrees
  std::array<double, 4> a{};      // Aa, Ab, Ac, Ad
  std::array<double, 4> b{};      // Ba, Bb, Bc, Bd
};

// The rotation matrix R(a, b, c).
Mat3 RotationMatrix(double a, double b, double c);
// The expected gravity direction of a position: row 2 of R(angles).
Vec3 ExpectedDirection(double a, double b, double c);

// The coefficients from fitted parameters x: angles, gains, offsets (x 10 counts).
AccCoefficients AccCoefFromParameters(const LmVector& x);

// The working values kept for the residual function.
struct AccelCalState {
  std::array<Vec3, AccPositions> mean{};  // mean raw (x, y, z) per position
  std::array<Vec3, AccPositions> gdir{};  // expected gravity direction per position
};
const AccelCalState& AccelCalWorking();
void ResetAccelCal();

// The nine residuals at x for the current means and directions; returns the cost.
double AccelResiduals(const LmVector& x, LmVector& residuals);

// Runs the calibration and returns the coefficients. Numeric faults are raised
// to the caller. report (optional) receives the minimizer's account and
// fitted (optional) the fitted parameters.
AccCoefficients AccelCal(const AccelData& data, const AccelPositions& pos, LmReport* report = nullptr,
                         LmVector* fitted = nullptr);

// The start vector and settings of the fit.
inline constexpr LmVector AccStart = {1.570796, 0, 0, 1, 1, 1, 0, 0, 0};
inline constexpr double AccEps1 = 1E-8, AccEps2 = 1E-8, AccTau = 10, AccStepFactor = 0.75;
inline constexpr int AccKmax = 300;
inline constexpr double AccDegreesPerRadian = 57.2958;
