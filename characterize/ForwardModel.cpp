/*
 * Builds the four characterization data files from a MeterTruth by running the measurement
 * forward: accelerometer means from rotation, gains and offsets, load-cell ratios from the test
 * mass, electrical-cell ADC counts from the cell admittance, and the temperature lines. Each
 * generator reseeds its own Noise from the truth's seed, so the same truth always gives the same
 * text. WriteModelFiles writes the four texts as Latin-1, and the Truth functions give the
 * parameter values that the normalization fits should recover.
 */
#include "ForwardModel.h"

#include <QFile>
#include <cmath>
#include <random>

#include "CharCreateNorm.h"
#include "NumberFormat.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// Uniform noise in [-peak, peak] from a fixed generator, the same on every platform.
class Noise {
 public:
  explicit Noise(unsigned seed) : gen_(seed) {}
  // gen_() returns 0..4294967295, so the quotient lies in [0, 1]; doubling it and subtracting 1
  // maps it to [-1, 1] before scaling by peak.
  double operator()(double peak) { return (double(gen_()) / 4294967295.0 * 2 - 1) * peak; }

 private:
  std::mt19937 gen_;
};

// Volts to a 16-bit count about a 1.25 V midpoint over a 2.5 V span, the inverse of
// CellCountToVolts: 2.75 V gives round(1.5 / 2.5 x 65535) = 39321.
double Count(double volts) { return std::round((volts - 1.25) / 2.5 * 65535); }

// Fifteen significant digits, so a whole count such as 39321 prints with no decimal point or
// exponent.
QString Num(double v) { return QString::number(v, 'g', 15); }

void WriteLatin1(const QString& path, const QString& text) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) qFatal("cannot write %s", qPrintable(path));
  f.write(text.toLatin1());
}
}  // namespace

Vec3 ModelAccelMean(const MeterTruth& t, int p) {
  const Vec3 g = ExpectedDirection(t.positions[p][0], t.positions[p][1], t.positions[p][2]);
  const Mat3 r = RotationMatrix(t.accel[0], t.accel[1], t.accel[2]);
  Vec3 raw;
  for (int o = 0; o < 3; ++o) {
    double body = 0;  // (R transposed g)(o)
    for (int k = 0; k < 3; ++k) body += r[k][o] * g[k];
    // accel[6..8] are offsets in units of 10 counts, and accel[3..5] are gains that divide the
    // 1000-count gravity component.
    raw[o] = 10 * t.accel[6 + o] + 1000 / t.accel[3 + o] * body;
  }
  return raw;
}

QString ModelAccelFile(const MeterTruth& t) {
  // Reseeding on every call makes the file text repeatable for a given truth.
  Noise noise(t.seed);
  QString text;
  for (int p = 0; p < 3; ++p) {
    text += Num(t.positions[p][0]) + ", " + Num(t.positions[p][1]) + ", " + Num(t.positions[p][2]) + ", " +
            QLatin1String(t.instructions[p]) + kCrLf;
    const Vec3 mean = ModelAccelMean(t, p);
    for (int k = 1; k <= 30; ++k) {
      text += QString::number(k);
      // Each of the 30 samples gets fresh noise and is rounded to a whole count.
      for (int o = 0; o < 3; ++o) text += ", " + QString::number(qint64(std::round(mean[o] + noise(t.accelNoise))));
      text += kCrLf;
    }
    text += kCrLf;
  }
  return text + kCrLf;
}

QString ModelLoadCellFile(const MeterTruth& t) {
  // Seed + 1 keeps this noise sequence different from the accelerometer file's.
  Noise noise(t.seed + 1);
  auto block = [&](double mass) {
    QString b = Num(mass) + ", LoadCellOut, LoadCellIn" + kCrLf;
    // With the defaults the empty ratio is 0.3 and the loaded one is 0.3 + 500 / 20000 = 0.325, so
    // the output is near 9000 and 9750 for an input of 30000.
    const double ratio = t.ldEcw + mass / t.ldk;
    for (int k = 1; k <= 30; ++k) {
      // The first samples settle from a step; the normalization skips them.
      const double settle = k <= 4 ? 0.02 * (5 - k) : 0;
      const double in = std::round(t.loadCellIn + noise(t.loadCellNoise));
      const double out = std::round((ratio + settle) * in + noise(t.loadCellNoise));
      b += QString::number(k) + ", " + Num(out) + ", " + Num(in) + kCrLf;
    }
    return b;
  };
  const QString empty = block(0), loaded = block(t.mass);
  // Either block order is allowed because NormLoadCell tells the blocks apart by their mass field,
  // not by their position.
  return (t.loadedBlockFirst ? loaded + kCrLf + empty : empty + kCrLf + loaded) + kCrLf;
}

ElPoint TruthCellAdmittance(const MeterTruth& t) {
  // Susceptance is omega C, with C in pF and omega = 2 pi x 2 MHz, and conductance is 1/R; the
  // defaults give about 3.52e-4 S and 1e-4 S.
  return {t.c2M * 1E-12 * 2 * 3.14159 * 2000000, 1 / t.r2M};
}

std::array<double, 22> ModelCellCounts(const MeterTruth& t, int run) {
  // Each run gets its own seed, so the five runs carry different noise.
  Noise noise(t.seed + 100 + unsigned(run));
  std::array<double, 22> counts{};
  const ElPoint y = TruthCellAdmittance(t);
  // The oscillator amplitude drifts a little from run to run; the ratios do not.
  const double drift = 1 + 0.002 * (run - 2);
  for (int i = 0; i < 8; ++i) {
    // Runs 0..4 scale the amplitude by 0.996 up to 1.004, and each channel pair adds another 0.02
    // V.
    const double amplitude = (1.45 + 0.02 * i) * drift;
    const ElPoint& ref = ElReference[i];
    const double rho = t.k2M * 0.0001 / std::hypot(y.y1 - ref.y1, y.y2 - ref.y2);
    // Odd channels carry the bare oscillator amplitude, and even channels carry that amplitude
    // scaled by rho.
    counts[2 * i + 1] = Count(t.vo2M + amplitude) + std::round(noise(t.cellNoise));
    counts[2 * i] = Count(t.vo2M + rho * amplitude) + std::round(noise(t.cellNoise));
  }
  const double amp17 = 1.5 * drift, amp21 = 1.4 * drift;
  counts[17] = Count(t.vo5k + amp17) + std::round(noise(t.cellNoise));
  counts[16] = Count(t.vo5k + t.k5k * El5kRef0 * amp17) + std::round(noise(t.cellNoise));
  counts[21] = Count(t.vo5k + amp21) + std::round(noise(t.cellNoise));
  counts[20] = Count(t.vo5k + t.k5k * El5kRef1 * amp21) + std::round(noise(t.cellNoise));
  // Channels 18 and 19 are already counts, so they bypass Count.
  counts[18] = std::round(t.cellLoadOut + noise(t.cellNoise));
  counts[19] = std::round(t.cellLoadPower + noise(t.cellNoise));
  return counts;
}

QString ModelCellFile(const MeterTruth& t) {
  QString text;
  for (int r = 0; r < 5; ++r) {
    text += "Run" + QString::number(r + 1) + ", ADC" + kCrLf;
    const auto counts = ModelCellCounts(t, r);
    for (int c = 0; c < 22; ++c) text += "ALL_CELL" + QString::number(c) + ", " + Num(counts[c]) + kCrLf;
    text += kCrLf;
  }
  return text + kCrLf;
}

QString ModelTemperatureFile(const MeterTruth& t) {
  const QString f = QStringLiteral("###0.0");
  QString text = "Tcell, " + Format(t.tCell, f) + kCrLf + "Tamb, " + Format(t.tAmbient, f);
  // In the two-line form the unit line is left out, and NormTemperature then sets tuBias to 0.
  if (!t.temperatureTwoLines) text += kCrLf + "Tunit, " + Format(t.tUnit, f);
  return text + kCrLf;
}

void WriteModelFiles(const MeterTruth& t, const QString& folder, const QString& serial) {
  WriteLatin1(CharFilePath(folder, "Accel", serial), ModelAccelFile(t));
  WriteLatin1(CharFilePath(folder, "Lcell", serial), ModelLoadCellFile(t));
  WriteLatin1(CharFilePath(folder, "Ecell", serial), ModelCellFile(t));
  WriteLatin1(CharFilePath(folder, "Temp", serial), ModelTemperatureFile(t));
}

AccCoefficients TruthAccCoef(const MeterTruth& t) { return AccCoefFromParameters(t.accel); }

// EVo in counts from the offset volts: (1.30 - 1.25) x 65535 / 2.5 = 1310.7 with the defaults.
ElParms Truth2M(const MeterTruth& t) { return {(t.vo2M - 1.25) * 65535 / 2.5, t.k2M, t.c2M, t.r2M}; }

ElParms Truth5k(const MeterTruth& t) { return {(t.vo5k - 1.25) * 65535 / 2.5, t.k5k, El5kC, El5kR}; }
