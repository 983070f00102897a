#pragma once
// The simulated meter's sensors: a physical model with fixed, known constants
// (so a characterization of the simulated meter normalizes to them) and a
// little seeded noise so that repeated readings differ like real ones.

#include <QtGlobal>
#include <array>

#include "MeterHardware.h"

namespace SimModel {
// Electrical cell at 2 MHz: even channel 2i reads Vo + M * rho_i, odd channel
// 2i + 1 reads Vo + M, where rho_i = Gain * 1E-4 / |Y - K_i| for the eight
// reference admittances K_i and the cell's admittance Y = (susceptance, conductance).
inline constexpr double OffsetVolts2M = 1.30;   // EVo2M about 1311 counts
inline constexpr double Magnitude2M = 2.18;     // volts above the offset
inline constexpr double Gain2M = 1.2;           // Ek2M
inline constexpr double CellCapacitancePF = 28.65;
inline constexpr double CellResistanceOhm = 100000.0;

// Electrical cell at 5 kHz (channels 16, 20, 17, 21 carry m0, m1, m2, m3 volts
// above the offset, with m0 * m3 / Ratio5kRef0 = m1 * m2 / Ratio5kRef1).
inline constexpr double OffsetVolts5k = 1.295;  // EVo5k about 1179 counts
inline constexpr double Magnitude5k = 1.60;     // m2 (channel 17)
inline constexpr double Gain5k = 1.1;           // Ek5k = m0 / (m2 * Ratio5kRef0)
inline constexpr double Branch5k = 0.12;        // m1 (channel 20)

// Load cell: input (excitation) reading about 52000 counts; output reading =
// input * (EmptyRatio + grams / GramsPerRatio).
inline constexpr double LoadCellInput = 52000.0;
inline constexpr double LoadCellEmptyRatio = 0.15;    // LdECW
inline constexpr double LoadCellGramsPerRatio = 20000.0;  // Ldk

// Accelerometer: raw = 10 * offset + (1000 / gain) * R(a, b, c)^T * gravity,
// the inverse of the calibration model; angles in radians.
inline constexpr double AccelAngleA = 91.0 / 57.29577951308232;
inline constexpr double AccelAngleB = 1.0 / 57.29577951308232;
inline constexpr double AccelAngleC = -1.5 / 57.29577951308232;
inline constexpr std::array<double, 3> AccelGain = {0.980, 1.012, 0.995};
inline constexpr std::array<double, 3> AccelOffset = {1.2, -0.8, 2.5};  // units of 10 counts

// Temperatures: the cell sits a little below the ambient, the electronics above it.
inline constexpr double CellTempOffset = -0.4;  // TBias = +0.4
inline constexpr double UnitTempOffset = 3.2;   // TuBias = -3.2

// Other analog channels.
inline constexpr double BatteryVolts = 5.9;
inline constexpr double VppVolts = 12.0;
inline constexpr int CbaRevision = 3;

// Grain measurement: a 0.5 litre cell, moisture of the simulated sample.
inline constexpr double CellLitres = 0.5;
inline constexpr double SampleMoisture = 13.5;

// The attitude's angles (radians) whose expected gravity direction is row 2
// of R(angles): 0 upright, held in the hand (+y); the characterization
// positions 1 flat on its back (+z), 2 standing upright (+y), 3 on its side (+x).
std::array<double, 3> AttitudeAngles(int position);
}  // namespace SimModel

class SimPhysics {
 public:
  double mass = 0;         // grams on the load cell
  double ambient = 22.0;   // degrees Celsius
  int attitude = 0;

  // Channel 0..21 as an ADC count (0..65535).
  int cellAdc(int channel);
  // Load-cell output and input readings.
  void loadCell(int& output, int& input);
  // Raw accelerometer counts and the tilt value (1024 = upright).
  void accelerometer(int& x, int& y, int& z, int& tilt);
  // Temperatures in tenths of a degree.
  int cellTempTenths();
  int unitTempTenths();
  int ambientTenths();

  // Uniform noise in -amplitude..amplitude, from a fixed seed.
  int noise(int amplitude);

 private:
  quint32 seed_ = 0x7E551Cu;
};
