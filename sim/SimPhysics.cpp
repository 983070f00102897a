/*
 * Turns the state held in SimPhysics (grams on the load cell, ambient temperature, attitude) and
 * the fixed SimModel constants into the raw readings the simulated meter reports. Every reading
 * draws its noise from the one seed_ shared by all methods, so the values depend on the order of
 * the readings as well as on the state.
 */
#include "SimPhysics.h"

#include <QtMath>
#include <cmath>

namespace {
using Vec = std::array<double, 3>;
using Mat = std::array<Vec, 3>;

Vec Gravity(int position) {
  const auto angles = SimModel::AttitudeAngles(position);
  return MeterRotation(angles[0], angles[1], angles[2])[2];
}

int Counts(double volts) { return int(std::lround(CellVoltsToCounts(volts))); }
int Clamp16(int v) { return qBound(0, v, 65535); }
}  // namespace

std::array<double, 3> SimModel::AttitudeAngles(int position) {
  constexpr double quarter = 1.5707963267948966;
  switch (position) {
    case 1: return {0, 0, 0};          // flat on its back: gravity along +z
    case 3: return {0, -quarter, 0};   // on its side: gravity along +x
    // Position 0, position 2 and any other value share these angles.
    default: return {quarter, 0, 0};   // upright: gravity along +y
  }
}

int SimPhysics::noise(int amplitude) {
  // xorshift32: deterministic for a given sequence of readings.
  seed_ ^= seed_ << 13;
  seed_ ^= seed_ >> 17;
  seed_ ^= seed_ << 5;
  // The seed advances even when amplitude is zero or less. For amplitude 2 the modulus is 5, so
  // seed_ % 5 gives 0..4, and subtracting 2 gives -2..2.
  return amplitude <= 0 ? 0 : int(seed_ % quint32(2 * amplitude + 1)) - amplitude;
}

int SimPhysics::cellAdc(int channel) {
  using namespace SimModel;
  double volts = 0;
  if (channel >= 0 && channel < 16) {
    // Channels 2i and 2i + 1 share reference admittance i, so 0..15 cover all eight. y1 is the
    // cell's susceptance at 2 MHz, about 3.6e-4 S for 28.65 pF, and y2 its conductance, 1e-5 S.
    const int i = channel / 2;
    const double y1 = 2 * M_PI * 2.0e6 * CellCapacitancePF * 1e-12;
    const double y2 = 1.0 / CellResistanceOhm;
    const RefAdmittance& k = Reference2M[size_t(i)];
    const double rho = Gain2M * ReferenceConductance2M / std::hypot(y1 - k.susceptance, y2 - k.conductance);
    volts = OffsetVolts2M + Magnitude2M * (channel % 2 == 0 ? rho : 1.0);
  } else {
    const double m2 = Magnitude5k, m0 = Gain5k * Ratio5kRef0 * m2, m1 = Branch5k;
    const double m3 = m1 * m2 * Ratio5kRef0 / (Ratio5kRef1 * m0);
    const double ratio = LoadCellEmptyRatio + mass / LoadCellGramsPerRatio;
    switch (channel) {
      case 16: volts = OffsetVolts5k + m0; break;
      case 17: volts = OffsetVolts5k + m2; break;
      // Returned as counts directly. With no mass the ratio is 0.15, giving 5200 + 1500 = 6700
      // plus noise, and each 1000 g adds 0.05 to the ratio and 500 counts.
      case 18: return Clamp16(5200 + int(std::lround(ratio * 10000)) + noise(3));  // load-cell signal
      case 19: volts = 3.0; break;                                                 // load-cell power
      case 20: volts = OffsetVolts5k + m1; break;
      case 21: volts = OffsetVolts5k + m3; break;
      default: return -1;
    }
  }
  return Clamp16(Counts(volts) + noise(2));
}

void SimPhysics::loadCell(int& output, int& input) {
  using namespace SimModel;
  // Both readings use the same noisy excitation, so their quotient follows the mass. With no mass
  // the output is about 52000 * 0.15 = 7800.
  const double in = LoadCellInput + noise(3);
  input = Clamp16(int(std::lround(in)));
  output = Clamp16(int(std::lround(in * (LoadCellEmptyRatio + mass / LoadCellGramsPerRatio))) + noise(3));
}

void SimPhysics::accelerometer(int& x, int& y, int& z, int& tilt) {
  using namespace SimModel;
  const Mat r = MeterRotation(AccelAngleA, AccelAngleB, AccelAngleC);
  const Vec g = Gravity(attitude);
  int* out[3] = {&x, &y, &z};
  for (int o = 0; o < 3; ++o) {
    // (R^T g)(o) = sum over rows of R(row, o) * g(row)
    const double body = r[0][o] * g[0] + r[1][o] * g[1] + r[2][o] * g[2];
    *out[o] = int(std::lround(10 * AccelOffset[o] + 1000.0 / AccelGain[o] * body)) + noise(2);
  }
  const Vec up = Gravity(0);
  // Projects gravity onto the direction of position 0 and scales by 1024, so attitudes 0 and 2
  // give the same tilt.
  tilt = int(std::lround(1024 * (g[0] * up[0] + g[1] * up[1] + g[2] * up[2])));
}

int SimPhysics::cellTempTenths() { return int(std::lround((ambient + SimModel::CellTempOffset) * 10)) + noise(1); }
int SimPhysics::unitTempTenths() { return int(std::lround((ambient + SimModel::UnitTempOffset) * 10)) + noise(1); }
int SimPhysics::ambientTenths() { return int(std::lround(ambient * 10)) + noise(1); }
