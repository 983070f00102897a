#pragma once
// Electrical cell calibration: the 2 MHz and 5 kHz cell models fitted to the
// regrouped cell voltages of five runs.
#include <array>

#include "MeterHardware.h"

inline constexpr int ElRuns = 5;
// A[h][r]: 2 MHz voltages; A[i] is even channel 2i, A[i + 8] odd channel 2i + 1.
using Elec2MData = std::array<std::array<double, ElRuns>, 16>;
// B[i][r]: 5 kHz voltages of channels 16, 20, 17, 21.
using Elec5kData = std::array<std::array<double, ElRuns>, 4>;
// A parameter set: 0 EVo (ADC counts), 1 Ek, 2 C (picofarads), 3 R (ohms).
using ElParms = std::array<double, 4>;

// The reference admittances of the 2 MHz network (siemens): susceptance, conductance.
struct ElPoint {
  double y1 = 0, y2 = 0;
};
extern const std::array<ElPoint, 8> ElReference;

// The configuration combinations (T0, T1, T2, T3) and their labels.
struct ElCombination {
  int t[4];
  int label;
};
extern const std::array<ElCombination, 5> ElCombinations;

// The 2 MHz error function of one run and combination at offset vo: the
// squared miss of the fourth configuration, or 10 when the two circles do not
// meet. y and k (optional) receive the cell point and the gain ((0, 0) and 0
// when there is none). Numeric faults are raised to the caller.
double ElError2M(const Elec2MData& a, int run, int combination, double vo, ElPoint* y = nullptr,
                 double* k = nullptr);

// One row of the 2 MHz solution table: run, combination, Y1, Y2, Vo, k, T0,
// T1, T2, T3, label; zeros when no solution was found.
using ElSolutionRow = std::array<double, 11>;
using ElSolutionTable = std::array<ElSolutionRow, 25>;  // row 5r + combination
const ElSolutionTable& ElSolutions();
void ResetElectricalCal();

// The offset search of one run and combination: the row it produces.
ElSolutionRow ElSolve2M(const Elec2MData& a, int run, int combination);

// The fits. Run-time faults are logged under "elparm2()" and the failing
// statement is skipped, so a value that could not be computed keeps its
// previous content in parms. Return false when a fault was logged.
bool ElParm2M(const Elec2MData& a, ElParms& parms);
bool ElParm5k(const Elec5kData& b, ElParms& parms);

// The fixed 5 kHz C and R.
inline constexpr double El5kC = Cell5kCapacitancePF;
inline constexpr double El5kR = Cell5kResistanceOhm;
// The 5 kHz reference ratios.
inline constexpr double El5kRef0 = Ratio5kRef0;
inline constexpr double El5kRef1 = Ratio5kRef1;
