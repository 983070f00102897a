#pragma once
// A small forward model of a meter under characterization: known accelerometer
// rotation, gains and offsets, load-cell gain, electrical-cell offsets, gains
// and cell admittance, and temperatures, turned into the four
// characterization data files exactly as the collection writes them. Used by
// the tests (ground truth for the fits) and the benchmark.
#include <QString>
#include <array>

#include "Accel_Cal.h"
#include "Electrical_Cal.h"

struct MeterTruth {
  // Accelerometer: rotation a, b, c (radians), gains, offsets (units of 10 counts).
  LmVector accel = {1.55, 0.02, -0.03, 1.02, 0.97, 1.01, 3.2, -1.5, 2.1};
  // The three device positions: angles (radians) and the operator instruction.
  std::array<Vec3, 3> positions = {{{0, 0, 0}, {1.570796, 0, 0}, {0, 1.570796, 0}}};
  std::array<const char*, 3> instructions = {"Place Meter Flat on its Base", "Place Meter on its Left Side",
                                             "Place Meter on its Back"};
  double accelNoise = 3;  // counts, peak, per sample

  // Load cell: grams per unit of output/input ratio, empty-cell ratio, test mass.
  double ldk = 20000;
  double ldEcw = 0.3;
  double mass = 500;
  double loadCellIn = 30000;  // excitation reading
  double loadCellNoise = 2;   // counts, peak
  bool loadedBlockFirst = false;

  // Electrical cell, 2 MHz: ADC offset (volts), gain, cell capacitance (pF) and resistance (ohms).
  double vo2M = 1.30;
  double k2M = 0.9;
  double c2M = 28;
  double r2M = 10000;
  // 5 kHz: ADC offset (volts) and gain.
  double vo5k = 1.28;
  double k5k = 1.05;
  // Load-cell signals seen by the cell board (channels 18 and 19), counts.
  double cellLoadOut = 9000;
  double cellLoadPower = 40000;
  double cellNoise = 1;  // counts, peak

  // Temperatures (degrees Celsius): cell, ambient (grain), unit.
  double tCell = 24.3;
  double tAmbient = 25.0;
  double tUnit = 30.1;
  bool temperatureTwoLines = false;

  unsigned seed = 12;
};

// The data file texts as they lie on disk (the page's line end after each
// text included).
QString ModelAccelFile(const MeterTruth& truth);
QString ModelLoadCellFile(const MeterTruth& truth);
QString ModelCellFile(const MeterTruth& truth);
QString ModelTemperatureFile(const MeterTruth& truth);
// The electrical-cell ADC counts of one run (channels 0..21).
std::array<double, 22> ModelCellCounts(const MeterTruth& truth, int run);

// Writes the four files Accel_SN<serial>.txt, Lcell_..., Ecell_..., Temp_...
// into the folder.
void WriteModelFiles(const MeterTruth& truth, const QString& folder, const QString& serial);

// What the fits should find.
AccCoefficients TruthAccCoef(const MeterTruth& truth);
// The mean raw (x, y, z) counts of a position without noise.
Vec3 ModelAccelMean(const MeterTruth& truth, int position);
// 2 MHz: EVo (counts), Ek, C, R; 5 kHz: EVo (counts), Ek, and the fixed C, R.
ElParms Truth2M(const MeterTruth& truth);
ElParms Truth5k(const MeterTruth& truth);
// The cell admittance (susceptance, conductance) in siemens.
ElPoint TruthCellAdmittance(const MeterTruth& truth);
