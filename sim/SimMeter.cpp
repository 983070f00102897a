#include "SimMeter.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <cmath>

#include "SimSeed.h"
#include "SimText.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kNoData = QStringLiteral("No Data");

constexpr int kLanguages = 12;
constexpr int kProducts = 20;

// Command codes of the meter.
enum Cmd : quint8 {
  CmdPing = 0x01,
  CmdGetProductFile = 0x02,
  CmdGetUserFile = 0x03,
  CmdGetLanguageFile = 0x05,
  CmdGetNormalizationFile = 0x06,
  CmdGetKeyFile = 0x07,
  CmdGetProductName = 0x12,
  CmdGetLanguageDescription = 0x14,
  CmdSendText2Display = 0x15,
  CmdAccessLangIdxProdIdx = 0x16,
  CmdGetCellADC = 0x1A,
  CmdAccessAccelerometer = 0x1B,
  CmdAccessLoadCell = 0x1C,
  CmdGetNrmlTemp = 0x1D,
  CmdDeleteProductFile = 0x20,
  CmdDeleteLanguageFile = 0x21,
  CmdGetMeasValues = 0x30,
  CmdGetSoftwareInfo = 0x40,
  CmdGetPgmCkSum = 0x41,
  CmdTestNVM = 0x42,
  CmdControlBacklight = 0x43,
  CmdControlFactoryTest = 0x44,
  CmdGetSwitchStatus = 0x45,
  CmdControlVppGenerator = 0x46,
  CmdControlLCDTest = 0x47,
  CmdGetAnalogValue = 0x48,
  CmdAccessErrCode = 0x49,
  CmdAccessMeasSeq = 0x4A,
  CmdGetMaxProdLang = 0x50,
};

// Upload report IDs.
enum UploadId : quint8 { UpProduct = 2, UpUser = 3, UpLanguage = 5, UpNormalization = 6, UpKey = 7 };

QString ProductFileName(int lang, int prod) { return QStringLiteral("Product_L%1_P%2.txt").arg(lang).arg(prod); }
QString LanguageFileName(int lang) { return QStringLiteral("MenuText_L%1.txt").arg(lang); }
const QString kUserFileName = QStringLiteral("User.txt");
const QString kNormFileName = QStringLiteral("Normalization.txt");
const QString kKeyFileName = QStringLiteral("Key.txt");

// The value of the first "Tag=value" line of text, trimmed; null when absent.
QString TagValue(const QString& text, const QString& tag) {
  for (const QString& line : text.split(kCrLf)) {
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq > 0 && line.left(eq).trimmed() == tag) return line.mid(eq + 1).trimmed();
  }
  return QString();
}

// A slot number as the host's product parser reads it: the leading decimal
// number, rounded half to even; -1 when there is none or it is out of range.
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
}  // namespace

struct SimMeter::State {
  // Scripted answers and faults.
  QList<QByteArray> queued;
  Fault fault = Fault::NoAnswer;
  int faultLeft = 0;  // -1: until cleared

  QString version = QStringLiteral("01.05");
  int busyPolls = 2;

  int curLang = 0;
  int curProd = 0;
};

SimMeter::SimMeter(const QString& folder) : state_(new State), folder_(folder) {
  QDir().mkpath(folder_);
  const QDir dir(folder_);
  if (dir.entryList(QDir::Files).isEmpty()) seed();
}

SimMeter::~SimMeter() { delete state_; }

void SimMeter::seed() {
  for (const SeedFile& f : SeedFiles()) {
    if (f.kind == QLatin1String("P")) writeFile(ProductFileName(f.lang, f.prod), f.text);
    else if (f.kind == QLatin1String("L")) writeFile(LanguageFileName(f.lang), f.text);
    else if (f.kind == QLatin1String("U")) writeFile(kUserFileName, f.text);
    else if (f.kind == QLatin1String("N")) writeFile(kNormFileName, f.text);
    else if (f.kind == QLatin1String("K")) writeFile(kKeyFileName, f.text);
  }
}

QString SimMeter::readFile(const QString& name) const {
  QFile file(QDir(folder_).filePath(name));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

bool SimMeter::writeFile(const QString& name, const QString& text) {
  QSaveFile file(QDir(folder_).filePath(name));
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(text.toUtf8());
  return file.commit();
}

void SimMeter::removeFile(const QString& name) { QFile::remove(QDir(folder_).filePath(name)); }

QString SimMeter::productFile(int lang, int prod) const { return readFile(ProductFileName(lang, prod)); }
QString SimMeter::languageFile(int lang) const { return readFile(LanguageFileName(lang)); }
QString SimMeter::userFile() const { return readFile(kUserFileName); }
QString SimMeter::normalizationFile() const { return readFile(kNormFileName); }
QString SimMeter::keyFile() const { return readFile(kKeyFileName); }

void SimMeter::injectFault(Fault fault, int exchanges) {
  state_->fault = fault;
  state_->faultLeft = exchanges;
}

void SimMeter::clearFaults() { state_->faultLeft = 0; }

void SimMeter::queueAnswer(const QByteArray& inputReport) { state_->queued.append(inputReport); }

void SimMeter::setSoftwareVersion(const QString& version) { state_->version = version; }
QString SimMeter::softwareVersion() const { return state_->version; }
void SimMeter::setBusyPolls(int polls) { state_->busyPolls = qMax(0, polls); }
void SimMeter::setLoadCellMass(double) {}
void SimMeter::setAttitude(int) {}
void SimMeter::setAmbientTemperature(double) {}

QByteArray SimMeter::handle(const QByteArray& outputReport) {
  received_.append(outputReport);
  if (outputReport.isEmpty()) return {};
  const quint8 id = quint8(outputReport[0]);
  if (id != 1) {
    upload(id, outputReport);
    return {};  // uploads are never answered
  }
  QByteArray answer = command(outputReport);
  if (!state_->queued.isEmpty()) {
    answer = state_->queued.takeFirst();
    if (!answer.isEmpty()) answer = answer.leftJustified(ReportLength, '\0', true);
  }
  return answer;
}

QByteArray SimMeter::command(const QByteArray& out) {
  const auto arg = [&](int i) { return i < out.size() ? quint8(out[i]) : quint8(0); };
  QByteArray a(ReportLength, '\0');
  a[0] = 1;
  a[1] = 1;
  const auto put = [&](int i, int v) { a[i] = char(quint8(v)); };
  const auto putText = [&](int position, const QString& text) {
    if (!PutReportText(a, position, text)) PutReportText(a, position, kNoData);
  };
  const quint8 code = arg(1);
  switch (code) {
    case CmdPing:
      break;
    case CmdGetProductFile: {
      put(1, arg(2));
      put(2, arg(3));
      const QString text = arg(2) < kProducts && arg(3) < kLanguages ? productFile(arg(3), arg(2)) : QString();
      putText(3, text.isEmpty() ? kNoData : text);
      break;
    }
    case CmdGetUserFile: {
      const QString text = userFile();
      putText(1, text.isEmpty() ? kNoData : text);
      break;
    }
    case CmdGetLanguageFile: {
      put(1, arg(2));
      const QString text = arg(2) < kLanguages ? languageFile(arg(2)) : QString();
      putText(2, text.isEmpty() ? kNoData : text);
      break;
    }
    case CmdGetNormalizationFile: {
      const QString text = normalizationFile();
      putText(1, text.isEmpty() ? kNoData : text);
      break;
    }
    case CmdGetKeyFile: {
      const QString text = keyFile();
      putText(1, text.isEmpty() ? kNoData : text);
      break;
    }
    case CmdGetProductName: {
      put(2, arg(2));
      put(3, arg(3));
      const QString text = arg(2) < kProducts && arg(3) < kLanguages ? productFile(arg(3), arg(2)) : QString();
      putText(4, QStringLiteral("$Name=") + TagValue(text, QStringLiteral("$Name")) + kCrLf);
      break;
    }
    case CmdGetLanguageDescription: {
      put(2, arg(2));
      const QString text = arg(2) < kLanguages ? languageFile(arg(2)) : QString();
      putText(3, QStringLiteral("$Desc=") + TagValue(text, QStringLiteral("$Desc")) + kCrLf);
      break;
    }
    case CmdDeleteProductFile:
    case CmdDeleteLanguageFile: {
      bool deleted = false;
      if (code == CmdDeleteProductFile && arg(2) < kProducts && arg(3) < kLanguages) {
        deleted = !productFile(arg(3), arg(2)).isEmpty();
        removeFile(ProductFileName(arg(3), arg(2)));
      } else if (code == CmdDeleteLanguageFile && arg(2) < kLanguages) {
        // A language takes its products with it.
        deleted = !languageFile(arg(2)).isEmpty();
        removeFile(LanguageFileName(arg(2)));
        for (int p = 0; p < kProducts; ++p) removeFile(ProductFileName(arg(2), p));
      }
      put(2, deleted ? 1 : 0);
      break;
    }
    case CmdGetSoftwareInfo: {
      put(2, arg(2));
      putText(3, softwareInfo(arg(2)));
      break;
    }
    case CmdGetMaxProdLang:
      put(2, kProducts);
      put(3, kLanguages);
      break;
    default:
      // Not a command of this meter: a negative acknowledge with the code echoed.
      put(1, 0xFF);
      put(2, code);
      break;
  }
  return a;
}

QString SimMeter::softwareInfo(int item) const {
  switch (item) {
    case 0: return QStringLiteral("Tessik Main");
    case 1: return state_->version;
    case 2: return QStringLiteral("2024-03-18");
    case 3: return QStringLiteral("Tessik Boot");
    case 4: return QStringLiteral("00.91");
    case 5: return QStringLiteral("2023-06-02");
    case 6: return QStringLiteral("Tessik USB");
    case 7: return QStringLiteral("01.02");
    case 8: return QStringLiteral("2023-11-27");
    default: return QStringLiteral("Invalid Item");
  }
}

void SimMeter::upload(quint8 id, const QByteArray& report) {
  switch (id) {
    case UpProduct: {
      const QString text = CutAtEndOfFile(ReportText(report, 3));
      const int prod = SlotNumber(TagValue(text, QStringLiteral("PrdIdx")), kProducts);
      const int lang = SlotNumber(TagValue(text, QStringLiteral("LngIdx")), kLanguages);
      if (text.startsWith(QLatin1Char('P')) && prod >= 0 && lang >= 0) writeFile(ProductFileName(lang, prod), text);
      break;
    }
    case UpLanguage: {
      const QString text = CutAtEndOfFile(ReportText(report, 2));
      const int lang = SlotNumber(TagValue(text, QStringLiteral("LngIdx")), kLanguages);
      if (text.startsWith(QLatin1Char('L')) && lang >= 0) writeFile(LanguageFileName(lang), text);
      break;
    }
    case UpUser: {
      const QString text = CutAtEndOfFile(ReportText(report, 1));
      if (text.startsWith(QLatin1Char('U'))) writeFile(kUserFileName, text);
      break;
    }
    case UpNormalization: {
      const QString text = CutAtEndOfFile(ReportText(report, 1));
      if (text.startsWith(QLatin1Char('N'))) writeFile(kNormFileName, text);
      break;
    }
    case UpKey: {
      const QString text = CutAtEndOfFile(QString::fromLatin1(report.mid(1)));
      if (text.startsWith(QLatin1Char('K'))) writeFile(kKeyFileName, text);
      break;
    }
    default:
      break;
  }
}
