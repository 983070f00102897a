// The simulated meter's files: its folder, the file commands and the uploads.
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <cmath>

#include "SimDevice.h"
#include "SimSeed.h"
#include "SimText.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kNoData = QStringLiteral("No Data");

// The meter's own error codes (AccessErrCode): an upload it could not store.
constexpr quint8 ErrUploadNoSlot = 21;     // no valid PrdIdx/LngIdx in the file
constexpr quint8 ErrUploadWrongType = 22;  // the type letter does not match the report ID

bool ProductSlot(int prod, int lang) { return prod < ProductSlots && lang < LanguageSlots; }

QString OrNoData(const QString& text) { return text.isEmpty() ? kNoData : text; }

void GetProductFile(SimDevice& d, const SimRequest& r, SimAnswer& a) {
  a.put(1, r.arg(2));
  a.put(2, r.arg(3));
  a.putText(ProductTextStart, OrNoData(ProductSlot(r.arg(2), r.arg(3)) ? d.productFile(r.arg(3), r.arg(2)) : QString()));
}

void GetLanguageFile(SimDevice& d, const SimRequest& r, SimAnswer& a) {
  a.put(1, r.arg(2));
  a.putText(LanguageTextStart, OrNoData(r.arg(2) < LanguageSlots ? d.languageFile(r.arg(2)) : QString()));
}

void GetUserFile(SimDevice& d, const SimRequest&, SimAnswer& a) { a.putText(FileTextStart, OrNoData(d.readFile(kUserFileName))); }
void GetNormalizationFile(SimDevice& d, const SimRequest&, SimAnswer& a) {
  a.putText(FileTextStart, OrNoData(d.readFile(kNormFileName)));
}
void GetKeyFile(SimDevice& d, const SimRequest&, SimAnswer& a) { a.putText(FileTextStart, OrNoData(d.readFile(kKeyFileName))); }

void GetProductName(SimDevice& d, const SimRequest& r, SimAnswer& a) {
  a.put(2, r.arg(2));
  a.put(3, r.arg(3));
  const QString text = ProductSlot(r.arg(2), r.arg(3)) ? d.productFile(r.arg(3), r.arg(2)) : QString();
  a.putText(ProductNameStart, QStringLiteral("$Name=") + TagValue(text, QStringLiteral("$Name")) + kCrLf);
}

void GetLanguageDescription(SimDevice& d, const SimRequest& r, SimAnswer& a) {
  a.put(2, r.arg(2));
  const QString text = r.arg(2) < LanguageSlots ? d.languageFile(r.arg(2)) : QString();
  a.putText(LanguageDescriptionStart, QStringLiteral("$Desc=") + TagValue(text, QStringLiteral("$Desc")) + kCrLf);
}

void DeleteProductFile(SimDevice& d, const SimRequest& r, SimAnswer& a) {
  bool deleted = false;
  if (ProductSlot(r.arg(2), r.arg(3))) {
    deleted = !d.productFile(r.arg(3), r.arg(2)).isEmpty();
    d.removeFile(ProductFileName(r.arg(3), r.arg(2)));
  }
  a.put(2, deleted ? 1 : 0);
}

// Only the language file: its products stay, as on the meter (the host
// deletes them itself when it means to).
void DeleteLanguageFile(SimDevice& d, const SimRequest& r, SimAnswer& a) {
  bool deleted = false;
  if (r.arg(2) < LanguageSlots) {
    deleted = !d.languageFile(r.arg(2)).isEmpty();
    d.removeFile(LanguageFileName(r.arg(2)));
  }
  a.put(2, deleted ? 1 : 0);
}

constexpr SimRoute kRoutes[] = {
    {CmdGetProductFile, GetProductFile},
    {CmdGetUserFile, GetUserFile},
    {CmdGetLanguageFile, GetLanguageFile},
    {CmdGetNormalizationFile, GetNormalizationFile},
    {CmdGetKeyFile, GetKeyFile},
    {CmdGetProductName, GetProductName},
    {CmdGetLanguageDescription, GetLanguageDescription},
    {CmdDeleteProductFile, DeleteProductFile},
    {CmdDeleteLanguageFile, DeleteLanguageFile},
};
}  // namespace

std::span<const SimRoute> FileRoutes() { return kRoutes; }

QString ProductFileName(int lang, int prod) { return QStringLiteral("Product_L%1_P%2.txt").arg(lang).arg(prod); }
QString LanguageFileName(int lang) { return QStringLiteral("MenuText_L%1.txt").arg(lang); }
const QString kUserFileName = QStringLiteral("User.txt");
const QString kNormFileName = QStringLiteral("Normalization.txt");
const QString kKeyFileName = QStringLiteral("Key.txt");

SimDevice::SimDevice(const QString& folder) : folder(folder) {
  QDir().mkpath(folder);
  if (QDir(folder).entryList(QDir::Files).isEmpty()) SeedMeterFiles(*this);
  loadStateIfChanged();
}

QString SimDevice::readFile(const QString& name) const {
  QFile file(QDir(folder).filePath(name));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

bool SimDevice::writeFile(const QString& name, const QString& text) {
  // Replaced whole or not at all, so an interrupted write never leaves half a file.
  QSaveFile file(QDir(folder).filePath(name));
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(text.toUtf8());
  return file.commit();
}

void SimDevice::removeFile(const QString& name) { QFile::remove(QDir(folder).filePath(name)); }

QString SimDevice::productFile(int lang, int prod) const { return readFile(ProductFileName(lang, prod)); }
QString SimDevice::languageFile(int lang) const { return readFile(LanguageFileName(lang)); }

void SimDevice::logMeterError(quint8 code) {
  state.errorLog.prepend(code);
  while (state.errorLog.size() > SimErrorLogSize) state.errorLog.removeLast();
}

void SeedMeterFiles(SimDevice& device) {
  for (const SeedFile& f : SeedFiles()) {
    QString name;
    if (f.kind == QLatin1String("P")) name = ProductFileName(f.lang, f.prod);
    else if (f.kind == QLatin1String("L")) name = LanguageFileName(f.lang);
    else if (f.kind == QLatin1String("U")) name = kUserFileName;
    else if (f.kind == QLatin1String("N")) name = kNormFileName;
    else name = kKeyFileName;
    // A fresh folder has nothing to lose: plain writes, without the cost of a synced replace each.
    QFile file(QDir(device.folder).filePath(name));
    if (file.open(QIODevice::WriteOnly)) file.write(f.text.toUtf8());
  }
}

QString TagValue(const QString& text, const QString& tag) {
  for (const QString& line : text.split(kCrLf)) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq > 0 && line.left(eq).trimmed() == tag) return line.mid(eq + 1).trimmed();
  }
  return QString();
}

// The leading decimal number, rounded half to even; -1 when there is none or
// it is out of range.
int SlotNumber(const QString& value, int limit) {
  qsizetype end = 0;
  if (end < value.size() && (value[end] == QLatin1Char('-') || value[end] == QLatin1Char('+'))) ++end;
  while (end < value.size() && (value[end].isDigit() || value[end] == QLatin1Char('.'))) ++end;
  bool ok = false;
  const double v = value.left(end).toDouble(&ok);
  if (!ok) return -1;
  const double rounded = std::nearbyint(v);  // the default rounding is half to even
  return rounded >= 0 && rounded < limit ? int(rounded) : -1;
}

void HandleUpload(SimDevice& d, quint8 id, const QByteArray& report) {
  // The type letter each upload report carries and where its text starts.
  QChar letter;
  int start = FileTextStart;
  switch (id) {
    case UploadProduct: letter = QChar(FileTypeProduct); start = ProductTextStart; break;
    case UploadLanguage: letter = QChar(FileTypeLanguage); start = LanguageTextStart; break;
    case UploadUser: letter = QChar(FileTypeUser); break;
    case UploadNormalization: letter = QChar(FileTypeNormalization); break;
    case UploadKey: letter = QChar(FileTypeKey); break;
    default: return;  // not a report this meter knows
  }
  // The key file travels as 8-bit characters only.
  const QString text =
      CutAtEndOfFile(id == UploadKey ? QString::fromLatin1(report.mid(FileTextStart)) : ReportText(report, start));
  if (!text.startsWith(letter)) {
    d.logMeterError(ErrUploadWrongType);
    return;
  }
  switch (id) {
    case UploadProduct: {
      const int prod = SlotNumber(TagValue(text, QStringLiteral("PrdIdx")), ProductSlots);
      const int lang = SlotNumber(TagValue(text, QStringLiteral("LngIdx")), LanguageSlots);
      if (prod < 0 || lang < 0) d.logMeterError(ErrUploadNoSlot);
      else d.writeFile(ProductFileName(lang, prod), text);
      break;
    }
    case UploadLanguage: {
      const int lang = SlotNumber(TagValue(text, QStringLiteral("LngIdx")), LanguageSlots);
      if (lang < 0) d.logMeterError(ErrUploadNoSlot);
      else d.writeFile(LanguageFileName(lang), text);
      break;
    }
    case UploadUser: d.writeFile(kUserFileName, text); break;
    case UploadNormalization: d.writeFile(kNormFileName, text); break;
    case UploadKey: {
      // The factory writes the assembly number; the model stays the meter's own.
      QString model = TagValue(text, QStringLiteral("Model"));
      if (model.isEmpty()) model = TagValue(d.readFile(kKeyFileName), QStringLiteral("Model"));
      d.writeFile(kKeyFileName, KeyText(TagValue(text, QStringLiteral("AMSN")), model));
      break;
    }
    default: break;
  }
}
