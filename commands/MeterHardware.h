#pragma once
// Facts of the meter's hardware that both the simulated meter and the
// normalization rely on: the cell board's ADC scale, the 2 MHz reference
// network, the 5 kHz reference ratios and fixed cell, the accelerometer's
// rotation convention, and the circuit constants written into a
// normalization file. Facts only: how the normalization fits them and how
// the simulated meter produces readings stay apart, so the simulated meter
// remains an independent check of the fits.
#include <array>
#include <cmath>

// The cell board's ADC: count n reads n x 2.5 / 65535 + 1.25 volts.
constexpr double CellCountsToVolts(double counts) { return counts * 2.5 / 65535 + 1.25; }
constexpr double CellVoltsToCounts(double volts) { return (volts - 1.25) * 65535 / 2.5; }

// The 2 MHz reference network: the admittances of the eight configurations,
// in siemens, and the conductance the cell's gain is expressed against.
struct RefAdmittance {
  double susceptance;
  double conductance;
};
inline constexpr std::array<RefAdmittance, 8> Reference2M = {{
    {-1.0169552352E-05, -0.00010001846484},
    {-7.5724547169E-06, -0.0011000063199},
    {-0.0012634228299, -0.00010001846484},
    {-0.0012608257323, -0.0011000063199},
    {-8.95795622624E-06, -0.001755637776904},
    {-6.360858590964E-06, -0.002755625631935},
    {-0.001262211233813, -0.001755637776904},
    {-0.001259614136177, -0.002755625631935},
}};
inline constexpr double ReferenceConductance2M = 0.0001;

// The 5 kHz network: the reference ratios of channels 16/17 and 20/21, and
// the cell's fixed capacitance (picofarads) and resistance (ohms).
inline constexpr double Ratio5kRef0 = 0.500188877003;
inline constexpr double Ratio5kRef1 = 0.060771838367;
inline constexpr double Cell5kCapacitancePF = 101.218627730655;
inline constexpr double Cell5kResistanceOhm = 10010.13211836;

// The circuit around the cell, as the normalization file states it: the
// resistances in parallel with the cell (ohms) and the capacitances added to
// it (picofarads) for each frequency and configuration.
inline constexpr double Ru0Parallel2M = 54156990;
inline constexpr double Ru1Parallel2M = 999.99368;
inline constexpr double Ru0Parallel5k = 8.665043E12;
inline constexpr double Ru3Parallel5k = 771.750304;
inline constexpr double Cu0Added = 0.809267;  // both frequencies
inline constexpr double Cu1Added2M = 0.602597;
inline constexpr double Cu3Added5k = 21736.88;

// The accelerometer's rotation R(a, b, c) (angles in radians), [row][column];
// row 2 is the direction gravity is expected in for a device position.
inline std::array<std::array<double, 3>, 3> MeterRotation(double a, double b, double c) {
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b), cc = std::cos(c),
               sc = std::sin(c);
  return {{{cb * cc, -cb * sc, sb},
           {sa * sb * cc + ca * sc, -sa * sb * sc + ca * cc, -sa * cb},
           {-ca * sb * cc + sa * sc, ca * sb * sc + sa * cc, ca * cb}}};
}
