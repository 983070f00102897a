/*
 * Holds the one characterization setup and checks setup text before that text may replace it.
 * ParseCharSetup reads each key with KeyValue and validates the masses and the position lines into
 * a local copy. It assigns that copy only when everything passes, so a failed read leaves the
 * previous setup in place. ReadCharSetup loads the file and reports a missing file through Trap,
 * or the first bad value in a message. PositionInstruction and PositionAngles read fields back out
 * of the stored position lines.
 */
#include "CharSetup.h"

#include <QFileInfo>
#include <charconv>
#include <cmath>

#include "Accel_Cal.h"
#include "ErrHdlr.h"
#include "FileComIO.h"
#include "NumberFormat.h"
#include "ProgramFolder.h"
#include "Prompts.h"

namespace {
CharSetupData g_setup;

constexpr double kTwoPi = 6.283185307179586;
// Three positions closer than this leave the accelerometer fit underdetermined.
constexpr double kMinSeparationDegrees = 30;

// The value of "Key = Value" for key (the last such line), or null text.
QString KeyValue(const QString& text, const QString& key) {
  QString value;
  for (int pos = 1; MoreLines(text, pos);) {
    const QString line = NextLine(text, pos);
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0 || TrimBlanks(line.left(eq)) != key) continue;
    value = TrimBlanks(line.mid(eq + 1));
    // A key that is present but has nothing after "=" gives empty text that is not null, so the
    // caller reports a bad value rather than "Not Found".
    if (value.isNull()) value = QStringLiteral("");
  }
  return value;
}

bool EightBit(const QString& text) {
  for (QChar c : text)
    if (c.unicode() > 255) return false;
  return true;
}
}  // namespace

double DecimalOrNaN(const QString& text) {
  try {
    // NumberFromText raises AppError for text it cannot read. That becomes NaN, which every range
    // check in ParseCharSetup refuses.
    return NumberFromText(text);
  } catch (const AppError&) {
    return std::nan("");
  }
}

CharSetupData& CharSetup() { return g_setup; }
void ResetCharSetup() { g_setup = CharSetupData{}; }

QString MassText(float grams) {
  char buffer[32];
  // Without a format, to_chars writes the shortest text that reads back as the same float, so 500
  // gives "500" and not "500.000000".
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, grams);
  return QString::fromLatin1(buffer, int(result.ptr - buffer));
}

QString ParseCharSetup(const QString& text, CharSetupData& setup) {
  CharSetupData read;
  for (int m = 0; m < 2; ++m) {
    const QString key = QStringLiteral("Mass") + QString::number(m);
    const QString value = KeyValue(text, key);
    if (value.isNull()) return key + QStringLiteral(" Not Found.");
    const double grams = DecimalOrNaN(value);
    // NaN is unequal to 0 and also fails grams > 0, so unreadable text is refused by these same
    // checks; 1e6 grams is the upper bound for Mass1.
    if (m == 0 && grams != 0) return key + QStringLiteral(" must be 0 (the empty cell).");
    if (m == 1 && !(grams > 0 && grams <= 1e6))
      return key + QStringLiteral(" must be the test mass in grams, greater than 0.");
    read.Mass[m] = float(grams);
  }
  std::array<Vec3, 3> direction;
  for (int p = 0; p < 3; ++p) {
    const QString key = QStringLiteral("BodyAxis") + QString::number(p);
    const QString value = KeyValue(text, key);
    if (value.isNull()) return key + QStringLiteral(" Not Found.");
    QStringList fields;
    SplitFields(value, QStringLiteral(","), fields);
    if (fields.size() != 4 || fields[3].isEmpty())
      return key + QStringLiteral(" must hold three angles in radians and the operator's instruction.");
    Vec3 angles;
    for (int i = 0; i < 3; ++i) {
      angles[i] = DecimalOrNaN(fields[i]);
      if (!std::isfinite(angles[i]))
        return key + QStringLiteral(" must hold three angles in radians and the operator's instruction.");
      // A right angle typed in degrees, 90, is beyond 2π (about 6.28) and is caught here.
      if (std::fabs(angles[i]) > kTwoPi)
        return key + QStringLiteral(" holds an angle beyond 2 pi: angles are in radians, not degrees.");
    }
    if (!EightBit(fields[3])) return key + QStringLiteral(" holds a character without an 8-bit code.");
    direction[p] = ExpectedDirection(angles[0], angles[1], angles[2]);
    read.BodyAxis[p] = value;
  }
  for (int p = 0; p < 3; ++p) {
    for (int q = p + 1; q < 3; ++q) {
      double dot = 0;
      for (int i = 0; i < 3; ++i) dot += direction[p][i] * direction[q][i];
      // Rounding can push the dot product just past ±1, where acos is undefined; the clamp keeps
      // the result a number.
      const double degrees = std::acos(qBound(-1.0, dot, 1.0)) * 180 / M_PI;
      if (degrees < kMinSeparationDegrees)
        return QStringLiteral("BodyAxis%1 and BodyAxis%2 are less than 30 degrees apart.").arg(p).arg(q);
    }
  }
  setup = read;
  return {};
}

bool ReadCharSetup(const QString& pathIn) {
  const QString path = pathIn.isEmpty() ? ProgramDataFilePath(CharSetupFileName()) : pathIn;
  QString text;
  if (!Trap(path, [&] {
        if (!FileExists(path) || !OpenFile(path, text)) RaiseAppError(ErrCharizeNotFound);
      }))
    return false;
  const QString problem = ParseCharSetup(text, g_setup);
  if (problem.isEmpty()) return true;
  // The message names the file and the problem, for example "Charize.txt: Mass1 Not Found.".
  MsgBox(QFileInfo(path).fileName() + QStringLiteral(": ") + problem,
         MsgIcon::Exclamation, MsgButtons::Ok);
  return false;
}

QString PositionInstruction(int p) {
  QStringList fields;
  if (p < 0 || p > 3 || SplitFields(g_setup.BodyAxis[p], QStringLiteral(","), fields) < 4)
    return QStringLiteral("No Instruction Text Found.");
  return fields[3];
}

std::array<double, 3> PositionAngles(int p) {
  std::array<double, 3> angles{};
  QStringList fields;
  // Fewer than three fields, or an index outside 0..3, gives all zeros; a single unreadable angle
  // becomes 0 on its own.
  if (p < 0 || p > 3 || SplitFields(g_setup.BodyAxis[p], QStringLiteral(","), fields) < 3) return angles;
  for (int i = 0; i < 3; ++i) {
    angles[i] = DecimalOrNaN(fields[i]);
    if (!std::isfinite(angles[i])) angles[i] = 0;
  }
  return angles;
}
