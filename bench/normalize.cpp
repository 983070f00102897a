// Normalization timing: a complete data set from the forward model turned into
// a normalization file, and the two calibration fits alone.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "Timing.h"
#include "CharCreateNorm.h"
#include "ErrHdlr.h"
#include "ForwardModel.h"
#include "Normalize.h"
#include "ProgramFolder.h"
#include "Prompts.h"

namespace {
// A unit of 1e3 gives milliseconds for both best and median.
Figures Time(int runs, const std::function<void()>& body) { return TimeCalls(runs, 1e3, body); }

void Print(const char* what, int runs, const Figures& f) {
  std::printf("%-44s runs %4d   best %9.3f ms   median %9.3f ms\n", what, runs, f.best, f.median);
}

// The old copy is removed first, because QFile::copy will not overwrite an existing file.
void Copy(const QString& from, const QString& to) {
  QFile::remove(to);
  if (!QFile::copy(from, to)) qFatal("cannot copy %s", qPrintable(from));
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir program, data;
  SetProgramFolder(program.path());
  const QString shipped = QCoreApplication::applicationDirPath();
  // Both files go into the program folder that was set just before.
  Copy(shipped + "/NormConst.txt", program.filePath("NormConst.txt"));
  Copy(shipped + "/NormLims.txt", program.filePath("NormLims.txt"));

  const MeterTruth truth;
  // Serial "00012" and this folder must match what CreateNormalizationFile is given below.
  WriteModelFiles(truth, data.path(), "00012");

  // The whole creation: four files read and reduced, limits checked, file written.
  bool ok = true;
  // The call comes before && ok, so all 50 runs still execute. A single failure leaves ok false.
  const Figures whole = Time(50, [&] { ok = CreateNormalizationFile(data.path(), "00012") && ok; });
  if (!ok) {
    std::fprintf(stderr, "normalization failed\n");
    return 1;
  }

  // The accelerometer fit alone, from the means of the model.
  AccelData accel{};
  AccelPositions pos{};
  for (int p = 0; p < 3; ++p) {
    const Vec3 m = ModelAccelMean(truth, p);
    for (int k = 0; k < 30; ++k)
      for (int o = 0; o < 3; ++o) accel[o + 1][30 * p + k] = m[o];
    // The model holds positions as [position][angle], while AccelPositions is [angle][position].
    for (int i = 0; i < 3; ++i) pos[i][p] = truth.positions[p][i];
  }
  LmReport report;
  // One fit runs untimed with a report, to get the iteration and evaluation counts printed later.
  AccelCal(accel, pos, &report);
  const Figures accelFit = Time(200, [&] { AccelCal(accel, pos); });

  // The two cell fits alone.
  Elec2MData a{};
  Elec5kData b{};
  // Count 2h fills row h and count 2h+1 fills row h+8. So h = 0 takes counts 0 and 1 into rows 0
  // and 8.
  for (int r = 0; r < ElRuns; ++r) {
    const auto c = ModelCellCounts(truth, r);
    for (int h = 0; h < 8; ++h) {
      a[h][r] = CellCountToVolts(c[2 * h]);
      a[h + 8][r] = CellCountToVolts(c[2 * h + 1]);
    }
    // Counts 16, 20, 17 and 21 fill the four rows of the 5 kHz data, in that order.
    b[0][r] = CellCountToVolts(c[16]);
    b[1][r] = CellCountToVolts(c[20]);
    b[2][r] = CellCountToVolts(c[17]);
    b[3][r] = CellCountToVolts(c[21]);
  }
  ElParms p2{}, p5{};
  const Figures cellFit = Time(200, [&] {
    ElParm2M(a, p2);
    ElParm5k(b, p5);
  });

  std::printf("Normalization of a complete data set (serial 00012, forward model)\n");
  Print("create normalization file (whole sequence)", 50, whole);
  Print("accelerometer fit (Levenberg-Marquardt)", 200, accelFit);
  std::printf("  %zu iterations, %d residual evaluations per fit\n", report.iterations.size(), report.evaluations);
  Print("electrical cell fits (2 MHz and 5 kHz)", 200, cellFit);
  return 0;
}
