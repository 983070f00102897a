#include "SimMeter.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <cmath>

#include "LogFile.h"
#include "SimPhysics.h"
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
const QString kStateFileName = QStringLiteral("Selection.txt");  // current language and product

// Status bytes of the polling commands.
constexpr quint8 AdcBusy = 2, AdcDone = 3, AdcTimeOut = 4;
constexpr quint8 SeqBusy = 3, SeqDone = 4, SeqError = 5;
// Byte 2 of an answer that rejects its request (an unknown channel, area, setting).
constexpr quint8 Rejected = 0xFF;
// A status byte no command expects (the UnexpectedStatus fault).
constexpr quint8 UnexpectedStatusByte = 0xEE;
// Bytes that arrive of a truncated answer.
constexpr int TruncatedLength = 5;
// The meter's own error codes (AccessErrCode): an upload it could not store.
constexpr quint8 ErrUploadNoSlot = 21;    // no valid PrdIdx/LngIdx in the file
constexpr quint8 ErrUploadWrongType = 22; // the type letter does not match the report ID
constexpr int ErrLogSize = 5;

bool IsFileDownload(quint8 code) {
  return code == CmdGetProductFile || code == CmdGetUserFile || code == CmdGetLanguageFile ||
         code == CmdGetNormalizationFile || code == CmdGetKeyFile;
}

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
  quint32 garbageSeed = 0x6A5D39u;

  QString version = QStringLiteral("01.05");
  int busyPolls = 2;
  SimPhysics physics;

  // Polling commands: busy answers still to give (-1: nothing started).
  int adcChannel = -1;
  int adcBusyLeft = -1;
  int loadCellBusyLeft = -1;
  enum class Seq { Idle, Running, Done } seq = Seq::Idle;
  int seqWhich = 0;
  int seqBusyLeft = 0;
  qint16 measValues[8] = {};  // D1..D4, Mass, PosXYZ, Moisture, TestWeight

  int curLang = 0;
  int curProd = 0;
  QList<quint8> errLog;  // most recent first
  bool backlight = false, factoryTest = false, vpp = false, lcdTest = false, accelOn = false;
  quint8 keys = 0x0F;  // one bit per key, set = open (not pressed)
  QString displayed;
};

SimMeter::SimMeter(const QString& folder) : state_(new State), folder_(folder) {
  QDir().mkpath(folder_);
  const QDir dir(folder_);
  if (dir.entryList(QDir::Files).isEmpty()) seed();
  const QString selection = readFile(kStateFileName);
  state_->curLang = qMax(0, SlotNumber(TagValue(selection, QStringLiteral("LngIdx")), kLanguages));
  state_->curProd = qMax(0, SlotNumber(TagValue(selection, QStringLiteral("PrdIdx")), kProducts));
}

SimMeter::~SimMeter() { delete state_; }

void SimMeter::seed() {
  for (const SeedFile& f : SeedFiles()) {
    QString name;
    if (f.kind == QLatin1String("P")) name = ProductFileName(f.lang, f.prod);
    else if (f.kind == QLatin1String("L")) name = LanguageFileName(f.lang);
    else if (f.kind == QLatin1String("U")) name = kUserFileName;
    else if (f.kind == QLatin1String("N")) name = kNormFileName;
    else name = kKeyFileName;
    // A fresh folder has nothing to lose: plain writes, without the cost of a synced replace each.
    QFile file(QDir(folder_).filePath(name));
    if (file.open(QIODevice::WriteOnly)) file.write(f.text.toUtf8());
  }
}

QString SimMeter::readFile(const QString& name) const {
  QFile file(QDir(folder_).filePath(name));
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}

bool SimMeter::writeFile(const QString& name, const QString& text) {
  // Replaced whole or not at all, so an interrupted write never leaves half a file.
  return ReplaceFile(QDir(folder_).filePath(name), text.toUtf8()) == QFileDevice::NoError;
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
void SimMeter::setLoadCellMass(double grams) { state_->physics.mass = qMax(0.0, grams); }
void SimMeter::setAttitude(int position) { state_->physics.attitude = position; }
void SimMeter::setAmbientTemperature(double celsius) { state_->physics.ambient = celsius; }
void SimMeter::setKeysOpen(quint8 bits) { state_->keys = bits & 0x0F; }
QString SimMeter::displayedText() const { return state_->displayed; }
QList<quint8> SimMeter::errorCodes() const { return state_->errLog; }
int SimMeter::currentLanguage() const { return state_->curLang; }
int SimMeter::currentProduct() const { return state_->curProd; }

QByteArray SimMeter::handle(const QByteArray& outputReport) {
  if (recordReports_) received_.append(outputReport);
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
    return answer;
  }
  const quint8 code = outputReport.size() > 1 ? quint8(outputReport[1]) : 0;
  return applyFault(code, answer);
}

QByteArray SimMeter::applyFault(quint8 code, QByteArray answer) {
  State& s = *state_;
  if (s.faultLeft == 0) return answer;
  // A file too large for the report can only happen to a file answer.
  if (s.fault == Fault::OversizedFile && !IsFileDownload(code)) return answer;
  if (s.faultLeft > 0) --s.faultLeft;
  switch (s.fault) {
    case Fault::NoAnswer:
      return {};
    case Fault::UnexpectedStatus:
      answer[2] = char(UnexpectedStatusByte);
      return answer;
    case Fault::TruncatedAnswer:
      return answer.left(TruncatedLength);
    case Fault::GarbageAnswer:
      for (char& byte : answer) {
        s.garbageSeed = s.garbageSeed * 1664525u + 1013904223u;
        byte = char(s.garbageSeed >> 24);
      }
      return answer;
    case Fault::OversizedFile: {
      // The text without its "<EOF>" line, then one long line up to the end.
      const int start = code == CmdGetProductFile ? 3 : code == CmdGetLanguageFile ? 2 : 1;
      QString text = ReportText(answer, start);
      text = CutAtEndOfFile(text);
      const qsizetype eof = text.lastIndexOf(QLatin1String("<EOF>"));
      if (eof >= 0) text.truncate(eof);
      const int used = qMax(0, ReportTextSize(text));
      answer = answer.left(start).leftJustified(ReportLength, '\0');
      PutReportText(answer, start, text);
      for (int i = start + used; i < ReportLength; ++i) answer[i] = 'X';
      return answer;
    }
  }
  return answer;
}

QByteArray SimMeter::command(const QByteArray& out) {
  State& s = *state_;
  const auto arg = [&](int i) { return i < out.size() ? quint8(out[i]) : quint8(0); };
  QByteArray a(ReportLength, '\0');
  a[0] = 1;  // input report ID
  a[1] = 1;  // acknowledge
  const auto put = [&](int i, int v) { a[i] = char(quint8(v)); };
  const auto put16 = [&](int i, int v) {  // signed 16-bit, high byte first
    const quint16 u = quint16(qint16(qBound(-32768, v, 32767)));
    put(i, u >> 8);
    put(i + 1, u & 0xFF);
  };
  const auto putText = [&](int position, const QString& text) {
    if (!PutReportText(a, position, text)) PutReportText(a, position, kNoData);
  };
  const auto switchAnswer = [&](bool& on) {
    switch (arg(2)) {
      case 0: on = false; put(2, 0); break;
      case 1: on = true; put(2, 1); break;
      case 2: put(2, on ? 1 : 0); break;
      default: put(2, Rejected); break;
    }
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
    case CmdGetUserFile:
    case CmdGetNormalizationFile:
    case CmdGetKeyFile: {
      const QString text = code == CmdGetUserFile ? userFile() : code == CmdGetKeyFile ? keyFile() : normalizationFile();
      putText(1, text.isEmpty() ? kNoData : text);
      break;
    }
    case CmdGetLanguageFile: {
      put(1, arg(2));
      const QString text = arg(2) < kLanguages ? languageFile(arg(2)) : QString();
      putText(2, text.isEmpty() ? kNoData : text);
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
    case CmdSendText2Display: {
      // Byte 2 numbers the menu text ("$MT" and three digits) of the current language.
      const QString tag = QStringLiteral("$MT%1").arg(arg(2), 3, 10, QLatin1Char('0'));
      const QString text = TagValue(languageFile(s.curLang), tag);
      put(1, text.isNull() ? 0 : 1);
      if (!text.isNull()) s.displayed = text;
      break;
    }
    case CmdAccessLangIdxProdIdx: {
      if (arg(2) == 1 && arg(3) < kLanguages && arg(4) < kProducts) {
        s.curLang = arg(3);
        s.curProd = arg(4);
        saveSelection();
      }
      put(2, s.curLang);
      put(3, s.curProd);
      const QString product = productFile(s.curLang, s.curProd);
      QStringList k;
      for (int i = 1; i <= 9; ++i) k << TagValue(product, QStringLiteral("K%1").arg(i));
      put(4, !product.isEmpty() && ConstantsCheckSum(k) == QLatin1String("55") ? 1 : 0);
      break;
    }
    case CmdGetCellADC: {
      const int channel = arg(3);
      put(3, channel);
      if (arg(2) == 0) {  // start a conversion
        s.adcChannel = channel;
        s.adcBusyLeft = s.busyPolls;
        put(2, AdcBusy);
      } else if (arg(2) != 1) {
        put(2, Rejected);
      } else if (s.adcChannel == channel && s.adcBusyLeft > 0) {
        --s.adcBusyLeft;
        put(2, AdcBusy);
      } else {
        s.adcChannel = s.adcBusyLeft = -1;
        const int value = s.physics.cellAdc(channel);
        if (value < 0) {
          put(2, AdcTimeOut);  // no such channel: the conversion never completes
        } else {
          put(2, AdcDone);
          put(4, value >> 8);
          put(5, value & 0xFF);
        }
      }
      break;
    }
    case CmdAccessAccelerometer: {
      const int mode = arg(2);
      if (mode == 0 || mode == 1) {
        s.accelOn = mode == 1;
        put(2, 1);
        put(3, mode);
      } else if (mode == 2 || mode == 3) {
        int x, y, z, tilt;
        s.physics.accelerometer(x, y, z, tilt);
        put(2, mode);
        put16(3, x);
        put16(5, y);
        put16(7, z);
        if (mode == 3) put16(9, tilt);
      } else {
        put(2, 0);
      }
      break;
    }
    case CmdAccessLoadCell: {
      if (arg(2) == 0) {
        s.loadCellBusyLeft = s.busyPolls;
        put(2, AdcBusy);
      } else if (arg(2) != 1) {
        put(2, Rejected);
      } else if (s.loadCellBusyLeft > 0) {
        --s.loadCellBusyLeft;
        put(2, AdcBusy);
      } else {
        s.loadCellBusyLeft = -1;
        int output, input;
        s.physics.loadCell(output, input);
        put(2, AdcDone);
        put(3, output >> 8);
        put(4, output & 0xFF);
        put(5, input >> 8);
        put(6, input & 0xFF);
      }
      break;
    }
    case CmdGetNrmlTemp: {
      // Sensor 0 the measuring cell, 1 the electronics, 2 the sample (ambient).
      const int sensor = arg(2);
      if (sensor > 2) {
        put(2, Rejected);
        break;
      }
      put(2, sensor);
      put16(3, sensor == 0 ? s.physics.cellTempTenths() : sensor == 1 ? s.physics.unitTempTenths()
                                                                       : s.physics.ambientTenths());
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
    case CmdGetMeasValues:
      for (int i = 0; i < 8; ++i) put16(2 + 2 * i, s.measValues[i]);
      break;
    case CmdGetSoftwareInfo:
      put(2, arg(2));
      putText(3, softwareInfo(arg(2)));
      break;
    case CmdGetPgmCkSum: {
      if (arg(2) > 1) {
        put(2, Rejected);
        break;
      }
      // An 8-bit checksum of the program image, here of its name and version.
      quint8 sum = 0;
      for (const QChar c : softwareInfo(arg(2) == 1 ? 3 : 0) + softwareInfo(arg(2) == 1 ? 4 : 1))
        sum = quint8(sum + c.unicode());
      put(2, arg(2));
      put(3, quint8(~sum));
      break;
    }
    case CmdTestNVM: {
      // The meter's memory is its folder: it passes while files can be written.
      const bool ok = writeFile(QStringLiteral("NvmTest.tmp"), QStringLiteral("NVM"));
      removeFile(QStringLiteral("NvmTest.tmp"));
      put(2, ok ? 1 : 0);
      break;
    }
    case CmdControlBacklight: switchAnswer(s.backlight); break;
    case CmdControlVppGenerator: switchAnswer(s.vpp); break;
    case CmdControlLCDTest: switchAnswer(s.lcdTest); break;
    case CmdControlFactoryTest:
      if (arg(2) == 9) {  // power down: every function off
        s.factoryTest = s.backlight = s.vpp = s.lcdTest = s.accelOn = false;
        put(2, 0);
      } else {
        switchAnswer(s.factoryTest);
      }
      break;
    case CmdGetSwitchStatus:
      put(2, s.keys);
      break;
    case CmdGetAnalogValue: {
      const int channel = arg(2);
      int value = 0;
      switch (channel) {
        case 0: value = s.physics.cellTempTenths(); break;
        case 1: value = int(std::lround(SimModel::BatteryVolts * 1024)) + s.physics.noise(8); break;
        case 2: value = s.vpp ? int(std::lround(SimModel::VppVolts * 1024)) + s.physics.noise(8) : 0; break;
        case 3: value = SimModel::CbaRevision; break;
        case 4: value = s.physics.unitTempTenths(); break;
        default: put(2, Rejected); return a;
      }
      put(2, channel);
      put16(3, value);
      break;
    }
    case CmdAccessErrCode: {
      // Action 0 reads the list, 1 adds a code, 2 clears the list.
      if (arg(2) == 1) {
        s.errLog.prepend(arg(3));
        while (s.errLog.size() > ErrLogSize) s.errLog.removeLast();
      } else if (arg(2) == 2) {
        s.errLog.clear();
      }
      put(2, arg(2));
      for (int i = 0; i < ErrLogSize; ++i) put(3 + i, s.errLog.value(i, 0));
      break;
    }
    case CmdAccessMeasSeq:
      measurementSequence(arg(2), a);
      break;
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

void SimMeter::measurementSequence(quint8 which, QByteArray& a) {
  State& s = *state_;
  a[3] = char(which);
  if (which == 1 || which == 2) {  // start: empty cell or full cell
    s.seq = State::Seq::Running;
    s.seqWhich = which;
    s.seqBusyLeft = s.busyPolls;
    a[2] = char(SeqBusy);
    return;
  }
  if (which != 0 || s.seq == State::Seq::Idle) {  // an unknown request, or a poll with nothing started
    a[2] = char(SeqError);
    return;
  }
  if (s.seq == State::Seq::Running && s.seqBusyLeft > 0) {
    --s.seqBusyLeft;
    a[2] = char(SeqBusy);
    return;
  }
  if (s.seq == State::Seq::Running) {
    s.seq = State::Seq::Done;
    SimPhysics& p = s.physics;
    const bool full = s.seqWhich == 2;
    int x, y, z, tilt;
    p.accelerometer(x, y, z, tilt);
    const double grams = full ? p.mass : 0.0;
    s.measValues[0] = qint16(p.cellAdc(0) / 10);
    s.measValues[1] = qint16(p.cellAdc(1) / 10);
    s.measValues[2] = qint16(p.cellAdc(16) / 10);
    s.measValues[3] = qint16(p.cellAdc(17) / 10);
    s.measValues[4] = qint16(std::lround(grams));
    s.measValues[5] = qint16(tilt);
    s.measValues[6] = qint16(full && grams > 0 ? std::lround(SimModel::SampleMoisture * 10) : 0);
    // Test weight in kg/hl: grams per litre / 10, in tenths.
    s.measValues[7] = qint16(std::lround(grams / SimModel::CellLitres));
  }
  a[2] = char(SeqDone);
}

void SimMeter::saveSelection() {
  writeFile(kStateFileName, QStringLiteral("LngIdx=%1\r\nPrdIdx=%2\r\n").arg(state_->curLang).arg(state_->curProd));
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

void SimMeter::logMeterError(quint8 code) {
  state_->errLog.prepend(code);
  while (state_->errLog.size() > ErrLogSize) state_->errLog.removeLast();
}

void SimMeter::upload(quint8 id, const QByteArray& report) {
  // The type letter each upload report carries and where its text starts.
  QChar letter;
  int start = 1;
  switch (id) {
    case UpProduct: letter = QLatin1Char('P'); start = 3; break;
    case UpLanguage: letter = QLatin1Char('L'); start = 2; break;
    case UpUser: letter = QLatin1Char('U'); break;
    case UpNormalization: letter = QLatin1Char('N'); break;
    case UpKey: letter = QLatin1Char('K'); break;
    default: return;  // not a report this meter knows
  }
  // The key file travels as 8-bit characters only.
  const QString text = CutAtEndOfFile(id == UpKey ? QString::fromLatin1(report.mid(1)) : ReportText(report, start));
  if (!text.startsWith(letter)) {
    logMeterError(ErrUploadWrongType);
    return;
  }
  switch (id) {
    case UpProduct: {
      const int prod = SlotNumber(TagValue(text, QStringLiteral("PrdIdx")), kProducts);
      const int lang = SlotNumber(TagValue(text, QStringLiteral("LngIdx")), kLanguages);
      if (prod < 0 || lang < 0) logMeterError(ErrUploadNoSlot);
      else writeFile(ProductFileName(lang, prod), text);
      break;
    }
    case UpLanguage: {
      const int lang = SlotNumber(TagValue(text, QStringLiteral("LngIdx")), kLanguages);
      if (lang < 0) logMeterError(ErrUploadNoSlot);
      else writeFile(LanguageFileName(lang), text);
      break;
    }
    case UpUser: writeFile(kUserFileName, text); break;
    case UpNormalization: writeFile(kNormFileName, text); break;
    case UpKey: {
      // The factory writes the assembly number; the model stays the meter's own.
      QString model = TagValue(text, QStringLiteral("Model"));
      if (model.isEmpty()) model = TagValue(keyFile(), QStringLiteral("Model"));
      writeFile(kKeyFileName, KeyText(TagValue(text, QStringLiteral("AMSN")), model));
      break;
    }
    default: break;
  }
}
