#pragma once
// Normalization: the four characterization data files reduced to the meter's
// normalization constants, the normalization file, and the limit checks.
#include <QString>
#include <array>

#include "Accel_Cal.h"
#include "Electrical_Cal.h"

// The results of the four routines, kept until the producing routine runs
// again. A value that could not be computed keeps its previous content.
struct NormResults {
  AccCoefficients accCoef;  // angles (degrees), tilt axes A and B
  double ldk = 0;           // load-cell gain, grams per unit of output/input ratio
  double ldEcw = 0;         // mean output/input ratio of the empty cell
  ElParms el2M{};           // 2 MHz: EVo (counts), Ek, C (pF), R (ohms)
  ElParms el5k{};           // 5 kHz: the same layout
  std::array<double, 3> temperature{};  // cell, ambient (grain), unit
  double tBias = 0;   // ambient minus cell
  double tuBias = 0;  // ambient minus unit
};
NormResults& NormResultsNow();
// Forgets every result of the last normalization (results, fault mark, limits,
// the accelerometer and electrical cell fits), as at start-up.
void ResetNormalization();

// Each routine reads one data file. Faults inside (a field that is not a
// number, a missing field or line, a division by zero) are logged under the
// routine's trace name ("NormAccelerometer()", ...) and the failing statement
// is skipped, leaving the previous value of its target.
// True when the file could be opened.
bool NormAccelerometer(const QString& path);
bool NormLoadCell(const QString& path);
// 2: the file cannot be opened, 0: the magnitude check failed (no fit), 1: done.
qint16 NormElecricalCell(const QString& path);
bool NormTemperature(const QString& path);
// An electrical-cell ADC count as volts: count x 2.5 / 65535 + 1.25.
double CellCountToVolts(double count);

// True when the last of the four routines to run logged a fault: its results
// are incomplete and must not go into a normalization file.
bool NormDataFaulted();

// The text of the normalization file for the current results and the given
// "NormConst.txt" text, without the line end that FileOut adds after "<EOF>".
QString NormFileText(const QString& constantsText);
// Writes the normalization file (FileOut mode 0) with the constants file from
// the program's folder. Faults are logged under "CreateNormFile()". True only
// when the file on disk holds exactly the text that was built.
bool CreateNormFile(const QString& path);

// ---- Limit checks ----

inline constexpr int NormLimitCount = 10;
struct NormLimitSlot {
  bool found = false;
  float min = 0;
  float max = 0;
  QString name;
};
// The limit table, filled by FileParseNormLims.
std::array<NormLimitSlot, NormLimitCount>& NormLimit();
void ResetNormLimits();
// The keys of the slots: "Theta", "Rho", "Psi", "Ldk", "TBias", "TuBias",
// "Ek2M", "EVo2M", "Ek5k", "EVo5k".
extern const std::array<const char*, NormLimitCount> NormLimitKeys;

// ADC counts of channels 0..21 of the first electrical-cell run.
using CellAdcCounts = std::array<qint32, 22>;
// The oscillator and load-cell magnitude tests; the first failing test
// raises its application error, logged under "AllCellMagnitudeCheck()".
bool AllCellMagnitudeCheck(const CellAdcCounts& adc);

// Reads the limits file from the program's folder. 0: all ten limits read;
// 2: no file name, or the file is missing or empty; 3: at least one key
// missing. A line whose minimum or maximum is not a number is logged under
// "FileParseNormLims()" and its key counts as missing.
qint16 FileParseNormLims(const QString& name);
// Warning text for the current results (empty when all are within limits),
// "Limits Missing in File NormLims.txt" or "Error Opening File NormLims.txt".
QString CheckNormLimits();
// One warning line or empty text; appends to "NormWarn.Txt" and "NormStat.Txt".
QString CheckLimit(int slot, double value);
// The ten values checked, in slot order.
std::array<double, NormLimitCount> NormLimitValues(const NormResults& results);
