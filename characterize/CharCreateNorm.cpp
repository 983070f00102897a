/*
 * Creates a meter's normalization file from its characterization files by running fixed checks in
 * order: accelerometer, load cell, electrical cell, temperature, the constants file, the limits,
 * then the write. Each file step passes a path built from the folder, the kind word and the padded
 * serial to a normalization routine, then asks NormDataFaulted about the data just read. The first
 * failing step shows its message and returns false, so later files are never read. True comes only
 * after the file is written.
 */
#include "CharCreateNorm.h"

#include "FileComIO.h"
#include "Normalize.h"
#include "ProgramFolder.h"
#include "Prompts.h"

namespace {
const QString kNotFound = QStringLiteral(" Not Found.  Unable to Create Normalization File.");
const QString kInvalidData = QStringLiteral(" Contains Invalid Data.  Unable to Create Normalization File.");
const QString kCellProblems =
    QStringLiteral("Problems detected with Electrical Cell Measurements.  Unable to Create Normalization File.");

// A serial number becomes part of file names: no folder separators or
// characters that no file name may hold.
bool UsableInFileName(const QString& serial) {
  for (QChar c : serial)
    if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c)) return false;
  return serial != QLatin1String(".") && serial != QLatin1String("..");
}
}  // namespace

// Prefixing five zeros and keeping the last five gives "00012" for "12", "00000" for empty text,
// and "34567" for "1234567", whose leading characters are dropped.
QString PadSerialNumber(const QString& text) { return (QStringLiteral("00000") + text).right(5); }

QString CharFileName(const QString& kind, const QString& serial) {
  return kind + QStringLiteral("_SN") + serial + QStringLiteral(".txt");
}

QString CharFilePath(const QString& folder, const QString& kind, const QString& serial) {
  return folder + QLatin1Char('/') + CharFileName(kind, serial);
}

bool CreateNormalizationFile(const QString& charPath, const QString& serialNumber) {
  const QString serial = PadSerialNumber(serialNumber);
  if (!UsableInFileName(serial)) {
    MsgBox(QStringLiteral("Serial Number ") + serial + QStringLiteral(" Cannot Be Part of a File Name."),
           MsgIcon::Exclamation, MsgButtons::Ok);
    return false;
  }
  auto path = [&](const char* kind) { return CharFilePath(charPath, QLatin1String(kind), serial); };
  auto name = [&](const char* kind) { return CharFileName(QLatin1String(kind), serial); };

  // 1, 2: accelerometer and load cell.
  struct Step {
    const char* kind;
    bool (*run)(const QString&);
  };
  // A routine's false means its file was not found; a file that was found can still hold bad data,
  // which only NormDataFaulted shows afterwards.
  for (const Step& s : {Step{"Accel", NormAccelerometer}, Step{"Lcell", NormLoadCell}}) {
    if (!s.run(path(s.kind))) {
      MsgBox(name(s.kind) + kNotFound, MsgIcon::None, MsgButtons::Ok);
      return false;
    }
    if (NormDataFaulted()) {
      MsgBox(name(s.kind) + kInvalidData, MsgIcon::None, MsgButtons::Ok);
      return false;
    }
  }

  // 3: electrical cell.
  const qint16 cell = NormElecricalCell(path("Ecell"));
  // 2 means the Ecell file was not found; 0, or a faulted read with any other value, means the
  // measurements themselves are refused.
  if (cell == 2) {
    MsgBox(name("Ecell") + kNotFound, MsgIcon::None, MsgButtons::Ok);
    return false;
  }
  if (cell == 0 || NormDataFaulted()) {
    MsgBox(kCellProblems, MsgIcon::None, MsgButtons::Ok);
    return false;
  }

  // 4: temperatures.
  if (!NormTemperature(path("Temp"))) {
    MsgBox(name("Temp") + kNotFound, MsgIcon::None, MsgButtons::OkCancel);
    return false;
  }
  if (NormDataFaulted()) {
    MsgBox(name("Temp") + kInvalidData, MsgIcon::None, MsgButtons::Ok);
    return false;
  }

  // 5: the constants file.
  if (!FileExists(ProgramDataFilePath(QStringLiteral("NormConst.txt")))) {
    MsgBox(QStringLiteral("NormConst.txt") + kNotFound, MsgIcon::None, MsgButtons::OkCancel);
    return false;
  }

  // 6: the limits.
  const QString warnings = CheckNormLimits();
  // An empty warning text means every limit held; otherwise only a Yes goes on to the write.
  if (!warnings.isEmpty() &&
      MsgBox(warnings + QStringLiteral(" Create File Anyway?"), MsgIcon::None, MsgButtons::YesNo) != MsgAnswer::Yes)
    return false;

  // 7: the file.
  if (!CreateNormFile(path("Norm"))) {
    MsgBox(QStringLiteral("Error Writing ") + name("Norm"), MsgIcon::Exclamation, MsgButtons::Ok);
    return false;
  }
  MsgBox(name("Norm") + QStringLiteral(" Created."), MsgIcon::None, MsgButtons::OkCancel);
  return true;
}
