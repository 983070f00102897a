/*
 * Reduces the four characterization data files to normalization constants kept in one shared
 * NormResults. Each Norm routine reads its file through DataReader and runs every parse or
 * calculation as a separate ResumeTrap step, so a failing step is logged and skipped, and the
 * fault flag records whether any step failed. NormFileText formats the current results around the
 * constants text. CreateNormFile writes that text and confirms the result by reading the file
 * back. ResetNormalization clears the results, the fault flag, the limits and the fits.
 */
#include "Normalize.h"

#include <QFile>
#include <cmath>

#include "Accel_Cal.h"
#include "CheckedMath.h"
#include "Electrical_Cal.h"
#include "ErrHdlr.h"
#include "FileComIO.h"
#include "Latin1.h"
#include "MeterHardware.h"
#include "NumberFormat.h"
#include "ProgramFolder.h"

using checked::Checked;
using checked::Div;

namespace {
const QString kCrLf = QStringLiteral("\r\n");

NormResults g_results;
bool g_faulted = false;

// Reads the lines of a data file one at a time.
class DataReader {
 public:
  // The reader keeps a reference to text, which must outlive it; every caller keeps that text as a
  // local in the same function.
  explicit DataReader(const QString& text) : text_(text) {}
  bool ended() const { return ended_; }
  bool more() const { return MoreLines(text_, pos_); }
  // The next line; a data file that ends early raises "Input past end of file".
  QString line() {
    if (!more()) {
      // ended_ lets the reading loops stop after the first past-end fault instead of raising one
      // fault for each remaining line.
      ended_ = true;
      RaiseRunTimeError(ErrInputPastEndOfFile);
    }
    return NextLine(text_, pos_);
  }
  // The next line, skipping one empty line before it.
  QString blockLine() {
    QString l = line();
    // Blocks are separated by one blank line, as the data files have after each block.
    if (l.isEmpty()) l = line();
    return l;
  }

 private:
  const QString& text_;
  int pos_ = 1;
  bool ended_ = false;
};

// The comma-separated fields of a line (a fresh list for every line).
QStringList Fields(const QString& line) {
  QStringList list;
  SplitFields(line, QStringLiteral(","), list);
  return list;
}

// Field n (from 1) as a 64-bit float.
double Field(const QStringList& fields, int n) {
  // n counts from 1, and a missing field raises instead of reading past the list.
  if (n < 1 || n > fields.size()) RaiseRunTimeError(ErrSubscriptOutOfRange);
  return NumberFromText(fields[n - 1]);
}

qint32 ToLong(double v) {
  const double r = std::nearbyint(v);  // to nearest, halves to even
  // Written as a negated range test so that NaN also raises an overflow.
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) RaiseRunTimeError(ErrOverflow);
  return qint32(r);
}
}  // namespace

NormResults& NormResultsNow() { return g_results; }

void ResetNormalization() {
  g_results = NormResults{};
  g_faulted = false;
  ResetNormLimits();
  ResetAccelCal();
  ResetElectricalCal();
}

bool NormDataFaulted() { return g_faulted; }

double CellCountToVolts(double count) { return Checked(CellCountsToVolts(count)); }

bool NormAccelerometer(const QString& path) {
  // Each routine clears the flag, so the flag only ever describes the routine that ran last.
  g_faulted = false;
  QString text;
  if (!OpenFile(path, text)) return false;
  ResumeTrap step(QStringLiteral("NormAccelerometer()"));
  DataReader reader(text);
  AccelData data{};
  AccelPositions pos{};
  for (int p = 0; p < AccPositions && !reader.ended(); ++p) {
    step([&] {
      const QStringList f = Fields(reader.blockLine());
      // All three angles are parsed before any is stored, so a bad header line changes nothing.
      const double a = Field(f, 1), b = Field(f, 2), c = Field(f, 3);
      // pos is indexed [axis][position].
      pos[0][p] = a, pos[1][p] = b, pos[2][p] = c;
    });
    for (int k = 0; k < AccSamplesPerPosition && !reader.ended(); ++k) {
      step([&] {
        const QStringList f = Fields(reader.line());
        std::array<double, 4> v;
        // The fields are sample number, x, y and z, and all four are parsed before any are stored.
        for (int j = 0; j < 4; ++j) v[j] = Field(f, j + 1);
        for (int j = 0; j < 4; ++j) data[j][AccSamplesPerPosition * p + k] = v[j];
      });
    }
  }
  step([&] { g_results.accCoef = AccelCal(data, pos); });
  g_faulted = step.anyFailed();
  return true;
}

bool NormLoadCell(const QString& path) {
  g_faulted = false;
  QString text;
  if (!OpenFile(path, text)) return false;
  ResumeTrap step(QStringLiteral("NormLoadCell()"));
  DataReader reader(text);
  // Rows 0..29 the empty block, 30..59 the loaded block: sample, output, input.
  std::array<std::array<double, 3>, 60> rows{};
  double mass = 0;
  int loadedBlocks = 0, emptyBlocks = 0;
  for (int block = 0; block < 2 && !reader.ended(); ++block) {
    int first = 0;
    step([&] {
      const double m = Field(Fields(reader.blockLine()), 1);
      // A positive mass marks the loaded block (rows 30..59) and any other value marks the empty
      // block, so the two blocks may come in either order.
      if (m > 0) {
        mass = m;
        first = 30;
        ++loadedBlocks;
      } else {
        first = 0;
        ++emptyBlocks;
      }
    });
    for (int k = 0; k < 30 && !reader.ended(); ++k) {
      step([&] {
        const QStringList f = Fields(reader.line());
        const double n = Field(f, 1), out = Field(f, 2), in = Field(f, 3);
        rows[first + k] = {n, out, in};
      });
    }
  }
  // One empty and one loaded block are needed; two of a kind would leave the
  // other block's rows empty.
  const bool complete = loadedBlocks == 1 && emptyBlocks == 1;
  step([&] {
    if (!complete) RaiseAppError(ErrMassIdxOutOfBounds);
  });
  if (complete) {
    double sum0 = 0, sum1 = 0;
    // k starts at 4 to skip the settling samples, which leaves 26 samples per block.
    for (int k = 4; k < 30; ++k) {
      step([&] { sum0 = Checked(sum0 + Div(rows[k][1], rows[k][2])); });
      step([&] { sum1 = Checked(sum1 + Div(rows[30 + k][1], rows[30 + k][2])); });
    }
    // This is mass over the difference of the mean ratios: with the model defaults, 500 / (0.325 -
    // 0.3) = 20000.
    step([&] { g_results.ldk = Div(mass * 26, sum1 - sum0); });
    // ldEcw is the mean empty ratio, which is 0.3 for the model.
    step([&] { g_results.ldEcw = sum0 / 26; });
  }
  g_faulted = step.anyFailed();
  return true;
}

qint16 NormElecricalCell(const QString& path) {
  g_faulted = false;
  QString text;
  if (!OpenFile(path, text)) return 2;
  ResumeTrap step(QStringLiteral("NormElecricalCell()"));
  DataReader reader(text);
  std::array<std::array<double, ElRuns>, 22> v{};
  CellAdcCounts adc{};
  for (int r = 0; r < ElRuns && !reader.ended(); ++r) {
    // The run header's text is not used; reading it only moves past it.
    step([&] { reader.blockLine(); });  // the run's header
    for (int c = 0; c < 22 && !reader.ended(); ++c) {
      step([&] {
        const double n = Field(Fields(reader.line()), 2);
        v[c][r] = CellCountToVolts(n);
        // Only run 0 feeds the magnitude check, as counts rounded to the nearest value.
        if (r == 0) adc[c] = ToLong(n);
      });
    }
  }
  // When a test fails, the routine returns 0 and the previous fit results stay untouched.
  if (!AllCellMagnitudeCheck(adc)) {
    g_faulted = step.anyFailed();
    return 0;
  }
  Elec2MData a{};
  Elec5kData b{};
  for (int r = 0; r < ElRuns; ++r) {
    for (int h = 0; h < 8; ++h) {
      // a[0..7] takes the even channels (the signal through the cell) and a[8..15] the odd
      // reference channels; b is ordered 16, 20, 17, 21.
      a[h][r] = v[2 * h][r];
      a[h + 8][r] = v[2 * h + 1][r];
    }
    b[0][r] = v[16][r];
    b[1][r] = v[20][r];
    b[2][r] = v[17][r];
    b[3][r] = v[21][r];
  }
  // Both fits run even when the 2 MHz fit fails, and either failure marks the data faulted.
  const bool fit2M = ElParm2M(a, g_results.el2M);
  const bool fit5k = ElParm5k(b, g_results.el5k);
  g_faulted = step.anyFailed() || !fit2M || !fit5k;
  return 1;
}

bool NormTemperature(const QString& path) {
  g_faulted = false;
  QString text;
  if (!OpenFile(path, text)) return false;
  ResumeTrap step(QStringLiteral("NormTemperature()"));
  DataReader reader(text);
  int lines = 0;
  for (int i = 0; i < 3 && reader.more(); ++i) {
    ++lines;
    // A line counts as present even when its number fails to parse.
    step([&] { g_results.temperature[i] = Field(Fields(reader.line()), 2); });
  }
  step([&] {
    // Without the ambient (second) line there is nothing to take the biases from.
    if (lines < 2) RaiseAppError(ErrAmbientTemperatureNotFound);
    g_results.tBias = Checked(g_results.temperature[1] - g_results.temperature[0]);
  });
  step([&] {
    if (lines < 2) return;
    // With only two lines, tuBias is set to 0 rather than keeping its previous value.
    g_results.tuBias = lines == 2 ? 0 : Checked(g_results.temperature[1] - g_results.temperature[2]);
  });
  g_faulted = step.anyFailed();
  return true;
}

QString NormFileText(const QString& constantsText) {
  const NormResults& n = g_results;
  ResumeTrap step(QStringLiteral("CreateNormFile()"));
  QString t;
  // value is a callable, so any Div fault inside it happens within the step, and only that one
  // line is dropped.
  auto line = [&](const char* label, auto value, const char* pattern) {
    step([&] { t += QLatin1String(label) + Format(value(), QLatin1String(pattern)) + kCrLf; });
  };
  const char* sci = "0.000E+00";
  t += QStringLiteral("N") + kCrLf;
  line("AccAa = ", [&] { return n.accCoef.a[0]; }, sci);
  line("AccAb = ", [&] { return n.accCoef.a[1]; }, sci);
  line("AccAc = ", [&] { return n.accCoef.a[2]; }, sci);
  line("AccAd = ", [&] { return n.accCoef.a[3]; }, sci);
  line("AccBa = ", [&] { return n.accCoef.b[0]; }, sci);
  line("AccBb = ", [&] { return n.accCoef.b[1]; }, sci);
  line("AccBc = ", [&] { return n.accCoef.b[2]; }, sci);
  line("AccBd = ", [&] { return n.accCoef.b[3]; }, sci);
  line("Ldk = ", [&] { return n.ldk; }, sci);
  line("LdECW = ", [&] { return n.ldEcw; }, "0.00000");
  line("TBias = ", [&] { return n.tBias; }, "0.0");
  line("TuBias = ", [&] { return n.tuBias; }, "0.0");
  // This is the parallel resistance r x ref / (r + ref): 10000 ohms with 10000 ohms gives 5000.
  auto parallel = [](double r, double ref) { return Div(r * ref, r + ref); };
  line("Ru0_2M = ", [&] { return parallel(n.el2M[3], Ru0Parallel2M); }, "0.000");
  line("Cu0_2M = ", [&] { return n.el2M[2] + Cu0Added; }, "0.000");
  line("Ru1_2M = ", [&] { return parallel(n.el2M[3], Ru1Parallel2M); }, "0.000");
  line("Cu1_2M = ", [&] { return n.el2M[2] + Cu1Added2M; }, "0.000");
  line("Ru0_5k = ", [&] { return parallel(n.el5k[3], Ru0Parallel5k); }, "0.000");
  line("Cu0_5k = ", [&] { return n.el5k[2] + Cu0Added; }, "0.000");
  line("Ru3_5k = ", [&] { return parallel(n.el5k[3], Ru3Parallel5k); }, "0.000");
  line("Cu3_5k = ", [&] { return n.el5k[2] + Cu3Added5k; }, "0.000");
  line("Ek2M = ", [&] { return n.el2M[1]; }, "0.00000");
  line("Ek5k = ", [&] { return n.el5k[1]; }, "0.00000");

  // The constants: "key = value" lines copied as "key=value".
  for (int pos = 1; MoreLines(constantsText, pos);) {
    const QString l = NextLine(constantsText, pos);
    if (!l.contains(QLatin1Char('='))) continue;
    QStringList f;
    SplitFields(l, QStringLiteral("="), f);
    // QStringList::value gives an empty string for a missing field, so "key=" with nothing after
    // it still yields a line.
    t += f.value(0) + QLatin1Char('=') + f.value(1) + kCrLf;
  }

  // The EVo lines follow the constants and are formatted as whole counts.
  line("EVo2M = ", [&] { return n.el2M[0]; }, "0");
  line("EVo5k = ", [&] { return n.el5k[0]; }, "0");
  t += QStringLiteral("<EOF>");
  // This only ever sets the flag; CreateNormFile clears it beforehand.
  if (step.anyFailed()) g_faulted = true;
  return t;
}

bool CreateNormFile(const QString& path) {
  g_faulted = false;
  QString constants;
  OpenFile(ProgramDataFilePath(QStringLiteral("NormConst.txt")), constants);
  const QString text = NormFileText(constants);
  // At this point g_faulted reflects only the text build, because this function cleared it above.
  if (g_faulted) return false;  // a line could not be formed: no file with lines missing
  // A constant that has no 8-bit code would stop FileOut half-way; find it
  // before the previous file is touched.
  QByteArray expected;
  // The trailing CR LF matches the line end that FileOut adds after the text, so expected is
  // exactly the bytes that should land on disk.
  if (!Trap(QStringLiteral("CreateNormFile()"), [&] { expected = ToLatin1Checked(text + kCrLf); })) return false;
  FileOut(path, text, 0);
  // FileOut logs its own faults; the file counts as written only when it holds the text.
  QFile file(path);
  // Reading the file back catches a write that failed or stopped partway.
  return file.open(QIODevice::ReadOnly) && file.readAll() == expected;
}
