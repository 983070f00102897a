// The limit checks of the Normalize module.
#include <QDateTime>
#include <cmath>
#include <limits>

#include "ErrHdlr.h"
#include "FileComIO.h"
#include "Latin1.h"
#include "Normalize.h"
#include "NumberFormat.h"
#include "ProgramFolder.h"
#include "Prompts.h"

// The order of these keys must match NormLimitValues, because slot s checks values[s].
const std::array<const char*, NormLimitCount> NormLimitKeys = {"Theta", "Rho",  "Psi",   "Ldk",  "TBias",
                                                              "TuBias", "Ek2M", "EVo2M", "Ek5k", "EVo5k"};

namespace {
std::array<NormLimitSlot, NormLimitCount> g_limits;
const QString kLimitsFile = QStringLiteral("NormLims.txt");

// Appends one line (and CR LF) to a log file in the program's folder.
void AppendLogLine(const QString& name, const QString& line) {
  AppendToFile(ProgramFilePath(name), ToLatin1Checked(line + QStringLiteral("\r\n")));
}

struct MagnitudeTest {
  bool (*fails)(const CellAdcCounts&);
  qint32 code;
};

// The tests run in this order and the first that holds raises its code, so the tests after it are
// not reached. For example, with a[1] = 40000, a channel 0 count above 32000 raises
// Err2MHzSw1Open.
const MagnitudeTest kMagnitudeTests[] = {
    {[](const CellAdcCounts& a) { return a[1] < 25000; }, Err2MHzAmplitudeTooLow},
    {[](const CellAdcCounts& a) { return double(a[0]) > 0.8 * double(a[1]); }, Err2MHzSw1Open},
    {[](const CellAdcCounts& a) { return double(a[2]) > 0.75 * double(a[0]); }, Err2MHzSw1Problem},
    {[](const CellAdcCounts& a) { return double(a[4]) > 0.75 * double(a[0]); }, Err2MHzSw2Problem},
    {[](const CellAdcCounts& a) { return double(a[8]) > 0.75 * double(a[0]); }, Err2MHzSw3Problem},
    {[](const CellAdcCounts& a) { return a[17] < 25000; }, Err5kHzAmplitudeTooLow},
    {[](const CellAdcCounts& a) { return double(a[16]) > 0.99 * double(a[17]); }, Err5kHzSw3Open},
    {[](const CellAdcCounts& a) { return double(a[20]) > 0.5 * double(a[16]); }, Err5kHzSw3Problem},
    {[](const CellAdcCounts& a) { return a[19] < 25000; }, Err5kHzLoadCellPowerTooLow},
    {[](const CellAdcCounts& a) { return a[18] < 4000 || a[18] > 15000; }, Err5kHzLoadCellOutputOutOfBounds},
};
}  // namespace

std::array<NormLimitSlot, NormLimitCount>& NormLimit() { return g_limits; }
void ResetNormLimits() { g_limits = {}; }

bool AllCellMagnitudeCheck(const CellAdcCounts& adc) {
  // The result is Trap's: false when a test raised its error.
  return Trap(QStringLiteral("AllCellMagnitudeCheck()"), [&] {
    for (const MagnitudeTest& test : kMagnitudeTests)
      if (test.fails(adc)) RaiseAppError(test.code);
  });
}

qint16 FileParseNormLims(const QString& name) {
  if (name.isEmpty()) {
    MsgBox(QStringLiteral("No File Specified"), MsgIcon::Exclamation, MsgButtons::Ok);
    // Code 2 covers an empty name as well as a missing or unreadable file.
    return 2;
  }
  const QString path = ProgramDataFilePath(name);
  QString text;
  if (!FileExists(path) || !OpenFile(path, text)) return 2;

  // Clearing found first means only keys present in this file count; keys from an earlier parse do
  // not.
  for (NormLimitSlot& slot : g_limits) slot.found = false;
  ResumeTrap step(QStringLiteral("FileParseNormLims()"));
  for (int pos = 1; MoreLines(text, pos);) {
    QStringList f;
    // Lines that do not have exactly three fields, such as comments or blank lines, are ignored.
    if (SplitFields(NextLine(text, pos), QStringLiteral(","), f) != 3) continue;
    for (int s = 0; s < NormLimitCount; ++s) {
      if (f[0] != QLatin1String(NormLimitKeys[s])) continue;
      NormLimitSlot& slot = g_limits[s];
      // The latest line of a key decides; one whose numbers cannot be read
      // leaves the key missing rather than checking against a stale limit.
      slot.found = false;
      step([&] {
        const float min = SingleFromText(f[1]);
        const float max = SingleFromText(f[2]);
        slot.min = min;
        slot.max = max;
        slot.name = f[0];
        slot.found = true;
      });
    }
  }
  for (const NormLimitSlot& slot : g_limits)
    if (!slot.found) return 3;
  return 0;
}

std::array<double, NormLimitCount> NormLimitValues(const NormResults& r) {
  // In slot order, Ek2M (el2M[1]) comes before EVo2M (el2M[0]), and the same holds for 5 kHz.
  return {r.accCoef.angles[0], r.accCoef.angles[1], r.accCoef.angles[2], r.ldk,     r.tBias,
          r.tuBias,            r.el2M[1],           r.el2M[0],           r.el5k[1], r.el5k[0]};
}

QString CheckNormLimits() {
  // The limits file is read again on every call, so edits take effect at the next check.
  const qint16 code = FileParseNormLims(kLimitsFile);
  if (code == 3) return QStringLiteral("Limits Missing in File ") + kLimitsFile;
  if (code != 0) return QStringLiteral("Error Opening File ") + kLimitsFile;
  const auto values = NormLimitValues(NormResultsNow());
  QString text;
  for (int s = 0; s < NormLimitCount; ++s) {
    const QString warning = CheckLimit(s, values[s]);
    if (!warning.isEmpty()) text += warning + QStringLiteral("\r\n");
  }
  return text;
}

QString CheckLimit(int slot, double value) {
  QString warning;
  Trap(QStringLiteral("CheckLimit()"), [&] {
    if (slot < 0 || slot >= NormLimitCount) RaiseRunTimeError(ErrSubscriptOutOfRange);
    const NormLimitSlot& limit = g_limits[slot];
    const QString minText = FormatSingle(limit.min, QStringLiteral("#0.000"));
    const QString maxText = FormatSingle(limit.max, QStringLiteral("#0.000"));
    const QString valueText = Format(value, QStringLiteral("#0.000"));
    // Converting a double outside float range to float is undefined in C++, so such values raise
    // an overflow first.
    if (std::fabs(value) > double(std::numeric_limits<float>::max())) RaiseRunTimeError(ErrOverflow);
    const float v = float(value);
    // The comparison is done at float precision, the same precision as the stored limits.
    if (v < limit.min) {
      warning = QStringLiteral("Warning: ") + limit.name + QLatin1Char('=') + valueText +
                QStringLiteral(".  Below Minimum Limit of ") + minText;
    } else if (v > limit.max) {
      warning = QStringLiteral("Warning: ") + limit.name + QLatin1Char('=') + valueText +
                QStringLiteral(".  Above Maximum Limit of ") + maxText;
    }
    if (!warning.isEmpty())
      AppendLogLine(QStringLiteral("NormWarn.Txt"),
                    warning + QStringLiteral(", ") + ErrorLogTimeStamp(QDateTime::currentDateTime()));
    // Every check is logged to NormStat, whether it is in range or not; only out-of-range values
    // also go to NormWarn.
    AppendLogLine(QStringLiteral("NormStat.Txt"),
                  limit.name + QStringLiteral(", ") + minText + QStringLiteral(", ") + maxText +
                      QStringLiteral(", ") + valueText);
  });
  return warning;
}
