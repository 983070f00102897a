// The simulated meter: its files, answers, polling, faults and physical model.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "ErrHdlr.h"
#include "Sinks.h"
#include "SimBackend.h"
#include "SimMeter.h"
#include "SimPhysics.h"
#include "SimSeed.h"
#include "SimText.h"
#include "ZelHID.h"

namespace {
// An output report of the meter's length: report ID 1 and the given bytes.
QByteArray Request(std::initializer_list<int> bytes) {
  QByteArray report(SimMeter::ReportLength, '\0');
  report[0] = 1;
  int i = 1;
  for (int b : bytes) report[i++] = char(b);
  return report;
}

// An upload report: report ID, then text from `start` as the host writes it.
QByteArray Upload(int id, int start, const QString& text) {
  QByteArray report(SimMeter::ReportLength, '\0');
  report[0] = char(id);
  if (!PutReportText(report, start, text)) return {};
  return report;
}

quint8 Byte(const QByteArray& a, int i) { return quint8(a.at(i)); }
int Long(const QByteArray& a, int i) { return Byte(a, i) << 8 | Byte(a, i + 1); }
int Int(const QByteArray& a, int i) { return qint16(quint16(Long(a, i))); }

const QString kProduct = QStringLiteral(
    "P\r\nPrdIdx=12\r\nLngIdx=2\r\n$Name=Blé dur – hiver\r\nIssue=Z9\r\nK1=1234\r\nK2=0009\r\nK3=0000\r\n"
    "K4=0000\r\nK5=0000\r\nK6=0000\r\nK7=0000\r\nK8=0000\r\nK9=0000\r\nTWBias=0.0\r\nMBias=-1.5\r\n"
    "JmpMax=12\r\nJmpMin=12\r\n<EOF>\r\n");
}  // namespace

class TestSimMeter : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    ResetErrorHandling();
    ResetSinks();
  }

  void seedsARealisticSet();
  void filesPersistAcrossRestarts();
  void languageDeleteTakesItsProducts();
  void emptySlotAnswersNoData();
  void uploadRoundTripThroughTransport();
  void largestLanguageFitsTheReport();
  void rejectedUploadIsLoggedNotStored();
  void keyUploadKeepsTheModel();
  void busyPolling_data();
  void busyPolling();
  void faults_data();
  void faults();
  void faultCounts();
  void oversizedFileOnlyHitsFileAnswers();
  void queuedAnswers();
  void informationCommands();
  void loadCellLinearInMass();
  void cellChannelsPassMagnitudeCheck();
  void accelerometerFollowsAttitude();
  void temperaturesFollowAmbient();
};

void TestSimMeter::seedsARealisticSet() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  int languages = 0, products = 0;
  for (int l = 0; l < 12; ++l) {
    const QString lang = meter.languageFile(l);
    if (lang.isEmpty()) continue;
    ++languages;
    QVERIFY(lang.startsWith(QLatin1String("L\r\nLngIdx=") + QString::number(l) + QLatin1String("\r\n$Desc=")));
    QVERIFY(lang.count(QLatin1String("\r\n$MT")) >= 40);
    QVERIFY(lang.endsWith(QLatin1String("<EOF>\r\n")));
    for (int p = 0; p < 20; ++p) {
      const QString prod = meter.productFile(l, p);
      if (prod.isEmpty()) continue;
      ++products;
      QStringList k;
      for (const QString& line : prod.split(QLatin1String("\r\n")))
        if (line.startsWith(QLatin1Char('K')) && line.at(2) == QLatin1Char('=')) k << line.mid(3);
      QCOMPARE(k.size(), 9);
      QCOMPARE(ConstantsCheckSum(k), QStringLiteral("55"));
      QVERIFY(prod.contains(QStringLiteral("PrdIdx=%1\r\nLngIdx=%2\r\n").arg(p).arg(l)));
    }
  }
  QVERIFY(languages >= 5);
  QVERIFY(products >= 40);
  QVERIFY(meter.languageFile(2).contains(QStringLiteral("Français")));
  QVERIFY(meter.productFile(0, 0).contains(QLatin1String("$Name=Wheat\r\n")));
  QVERIFY(meter.userFile().startsWith(QLatin1String("U\r\n")));
  QVERIFY(meter.normalizationFile().startsWith(QLatin1String("N\r\nAccAa = ")));
  QVERIFY(meter.keyFile().startsWith(QLatin1String("K\r\nAMSN=Q52817-3000-")));
  QVERIFY(meter.keyFile().contains(QLatin1String("\r\nModel=")));
}

void TestSimMeter::filesPersistAcrossRestarts() {
  QTemporaryDir dir;
  {
    SimMeter meter(dir.path());
    QVERIFY(meter.handle(Upload(2, 3, kProduct)).isEmpty());  // uploads are not answered
    meter.handle(Request({0x20, 0, 0}));                       // delete Wheat
    meter.handle(Request({0x16, 1, 2, 12}));                  // select language 2, product 12
  }
  SimMeter meter(dir.path());
  QCOMPARE(meter.productFile(2, 12), kProduct);
  QVERIFY(meter.productFile(0, 0).isEmpty());  // not seeded again
  QVERIFY(!meter.productFile(0, 1).isEmpty());
  QCOMPARE(meter.currentLanguage(), 2);
  QCOMPARE(meter.currentProduct(), 12);
  const QByteArray answer = meter.handle(Request({0x16, 0, 0, 0}));
  QCOMPARE(Byte(answer, 2), quint8(2));
  QCOMPARE(Byte(answer, 3), quint8(12));
  QCOMPARE(Byte(answer, 4), quint8(1));  // its constants pass the checksum
}

void TestSimMeter::languageDeleteTakesItsProducts() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  QVERIFY(!meter.productFile(1, 3).isEmpty());
  QCOMPARE(Byte(meter.handle(Request({0x21, 1})), 2), quint8(1));
  QVERIFY(meter.languageFile(1).isEmpty());
  for (int p = 0; p < 20; ++p) QVERIFY(meter.productFile(1, p).isEmpty());
  QVERIFY(!meter.languageFile(0).isEmpty());
  QCOMPARE(Byte(meter.handle(Request({0x21, 1})), 2), quint8(0));  // nothing left to delete
}

void TestSimMeter::emptySlotAnswersNoData() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  QVERIFY(ReportText(meter.handle(Request({0x02, 19, 11})), 3).startsWith(QLatin1String("No Data\0", 8)));
  QVERIFY(ReportText(meter.handle(Request({0x05, 11})), 2).startsWith(QLatin1String("No Data\0", 8)));
  // A name or description of an empty slot is an empty value.
  QVERIFY(ReportText(meter.handle(Request({0x12, 19, 11})), 4).startsWith(QLatin1String("$Name=\r\n\0", 9)));
  QVERIFY(ReportText(meter.handle(Request({0x14, 11})), 3).startsWith(QLatin1String("$Desc=\r\n\0", 9)));
  QVERIFY(ReportText(meter.handle(Request({0x12, 2, 0})), 4).startsWith(QLatin1String("$Name=Corn\r\n")));
}

void TestSimMeter::uploadRoundTripThroughTransport() {
  QTemporaryDir dir;
  UseSimulatedMeter(dir.path());
  FindDevice();
  QVERIFY(DeviceConnected);

  ClearReport(0);
  PutOutByte(0, 2);
  qint16 position = 3;
  CopyStr2OutReport(kProduct, position);
  WriteReport();

  ClearReport(0);
  PutOutByte(0, 1);
  PutOutByte(1, 0x02);
  PutOutByte(2, 12);
  PutOutByte(3, 2);
  WriteReport();
  ClearReport(1);
  ReadReport(3000);
  QVERIFY(DeviceConnected);
  const QString text = CopyInReport2Str(3);
  QCOMPARE(text.left(kProduct.size()), kProduct);
  QVERIFY(text.mid(kProduct.size()).count(QChar(0)) == text.size() - kProduct.size());  // padding only
  CloseDevice();
}

void TestSimMeter::largestLanguageFitsTheReport() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  int largest = 0;
  for (int l = 0; l < 12; ++l) largest = qMax(largest, ReportTextSize(meter.languageFile(l)));
  QVERIFY2(largest <= MaxLanguageTextBytes && largest > MaxLanguageTextBytes - 200, qPrintable(QString::number(largest)));
  // The whole file comes back in one report.
  for (int l = 0; l < 12; ++l) {
    const QString text = CutAtEndOfFile(ReportText(meter.handle(Request({0x05, l})), 2));
    QCOMPARE(text, meter.languageFile(l).isEmpty() ? QStringLiteral("No Data") : meter.languageFile(l));
  }
}

void TestSimMeter::rejectedUploadIsLoggedNotStored() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  const QString before = meter.productFile(2, 0);
  meter.handle(Upload(2, 3, QStringLiteral("L\r\nLngIdx=2\r\n<EOF>\r\n")));          // wrong type letter
  meter.handle(Upload(2, 3, QStringLiteral("P\r\nPrdIdx=20\r\nLngIdx=2\r\n<EOF>\r\n")));  // no such slot
  meter.handle(Upload(5, 2, QStringLiteral("L\r\nLngIdx=x\r\n<EOF>\r\n")));
  QCOMPARE(meter.productFile(2, 0), before);
  QCOMPARE(meter.errorCodes(), (QList<quint8>{21, 21, 22}));
  const QByteArray answer = meter.handle(Request({0x49, 0, 0}));
  QCOMPARE(Byte(answer, 3), quint8(21));
  QCOMPARE(Byte(answer, 5), quint8(22));
  QCOMPARE(Byte(answer, 6), quint8(0));
}

void TestSimMeter::keyUploadKeepsTheModel() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  const QString model = meter.keyFile().section(QLatin1String("Model="), 1).section(QLatin1String("\r\n"), 0, 0);
  QVERIFY(!model.isEmpty());
  // The factory's key text: 8-bit characters, no "<EOF>".
  QByteArray report(SimMeter::ReportLength, '\0');
  report[0] = 7;
  const QByteArray text("K\r\nAMSN=Q52817-3000-12345\r\n");
  report.replace(1, text.size(), text);
  meter.handle(report);
  const QString key = ReportText(meter.handle(Request({0x07})), 1);
  QVERIFY(key.startsWith(QStringLiteral("K\r\nAMSN=Q52817-3000-12345\r\nModel=") + model + QStringLiteral("\r\n<EOF>\r\n")));
}

void TestSimMeter::busyPolling_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("startArg");
  QTest::addColumn<int>("pollArg");
  QTest::addColumn<int>("busy");
  QTest::addColumn<int>("done");
  QTest::addColumn<int>("polls");
  for (int polls : {0, 1, 4}) {
    const QByteArray n = QByteArray::number(polls);
    QTest::newRow("adc " + n) << 0x1A << 0 << 1 << 2 << 3 << polls;
    QTest::newRow("load cell " + n) << 0x1C << 0 << 1 << 2 << 3 << polls;
    QTest::newRow("meas seq " + n) << 0x4A << 2 << 0 << 3 << 4 << polls;
  }
}

void TestSimMeter::busyPolling() {
  QFETCH(int, code);
  QFETCH(int, startArg);
  QFETCH(int, pollArg);
  QFETCH(int, busy);
  QFETCH(int, done);
  QFETCH(int, polls);
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  meter.setBusyPolls(polls);
  meter.handle(Request({code, startArg, 5}));
  int busyAnswers = 0;
  quint8 status = 0;
  for (int i = 0; i < 20; ++i) {
    status = Byte(meter.handle(Request({code, pollArg, 5})), 2);
    if (status != busy) break;
    ++busyAnswers;
  }
  QCOMPARE(int(status), done);
  QCOMPARE(busyAnswers, polls);
}

void TestSimMeter::faults_data() {
  QTest::addColumn<int>("fault");
  QTest::newRow("no answer") << int(SimMeter::Fault::NoAnswer);
  QTest::newRow("unexpected status") << int(SimMeter::Fault::UnexpectedStatus);
  QTest::newRow("truncated") << int(SimMeter::Fault::TruncatedAnswer);
  QTest::newRow("garbage") << int(SimMeter::Fault::GarbageAnswer);
  QTest::newRow("oversized file") << int(SimMeter::Fault::OversizedFile);
}

void TestSimMeter::faults() {
  QFETCH(int, fault);
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  const QByteArray healthy = meter.handle(Request({0x02, 0, 0}));
  meter.injectFault(SimMeter::Fault(fault));
  const QByteArray answer = meter.handle(Request({0x02, 0, 0}));
  switch (SimMeter::Fault(fault)) {
    case SimMeter::Fault::NoAnswer:
      QVERIFY(answer.isEmpty());
      break;
    case SimMeter::Fault::UnexpectedStatus:
      QCOMPARE(Byte(answer, 2), quint8(0xEE));
      QCOMPARE(answer.mid(3), healthy.mid(3));
      break;
    case SimMeter::Fault::TruncatedAnswer:
      QCOMPARE(answer, healthy.left(5));
      break;
    case SimMeter::Fault::GarbageAnswer:
      QCOMPARE(answer.size(), healthy.size());
      QVERIFY(answer != healthy);
      QVERIFY(answer.count('\0') < 100);
      break;
    case SimMeter::Fault::OversizedFile: {
      QCOMPARE(answer.size(), qsizetype(SimMeter::ReportLength));
      const QString text = ReportText(answer, 3);
      QVERIFY(!text.contains(QLatin1String("<EOF>")));
      QVERIFY(text.startsWith(QLatin1String("P\r\nPrdIdx=0\r\n")));
      QVERIFY(!text.contains(QChar(0)));
      break;
    }
  }
  QCOMPARE(meter.handle(Request({0x02, 0, 0})), healthy);  // one exchange only
}

void TestSimMeter::faultCounts() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  meter.injectFault(SimMeter::Fault::NoAnswer, 2);
  QVERIFY(meter.handle(Upload(3, 1, QStringLiteral("U\r\n<EOF>\r\n"))).isEmpty());  // uploads do not count
  QVERIFY(meter.handle(Request({0x01})).isEmpty());
  QVERIFY(meter.handle(Request({0x01})).isEmpty());
  QVERIFY(!meter.handle(Request({0x01})).isEmpty());
  meter.injectFault(SimMeter::Fault::NoAnswer, -1);
  for (int i = 0; i < 5; ++i) QVERIFY(meter.handle(Request({0x01})).isEmpty());
  meter.clearFaults();
  QVERIFY(!meter.handle(Request({0x01})).isEmpty());
}

void TestSimMeter::oversizedFileOnlyHitsFileAnswers() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  meter.injectFault(SimMeter::Fault::OversizedFile);
  QCOMPARE(Byte(meter.handle(Request({0x50})), 2), quint8(20));
  const QString text = ReportText(meter.handle(Request({0x05, 1})), 2);  // the largest language
  QVERIFY(!text.contains(QLatin1String("<EOF>")));
  QVERIFY(!text.contains(QChar(0)));
  QVERIFY(CutAtEndOfFile(ReportText(meter.handle(Request({0x05, 1})), 2)).endsWith(QLatin1String("<EOF>\r\n")));
}

void TestSimMeter::queuedAnswers() {
  QTemporaryDir dir;
  UseSimulatedMeter(dir.path()).meter().queueAnswer(QByteArray("\x01\x07\x02", 3));
  SimBackend& backend = static_cast<SimBackend&>(HidBackendInUse());
  backend.meter().queueAnswer(QByteArray());
  FindDevice();
  ClearReport(0);
  PutOutByte(0, 3);  // an upload does not take a scripted answer
  WriteReport();
  ClearReport(0);
  PutOutByte(0, 1);
  PutOutByte(1, 0x01);
  WriteReport();
  ClearReport(1);
  ReadReport(1000);
  QCOMPARE(InReportBfr.size(), size_t(SimMeter::ReportLength));
  QCOMPARE(InByte(1), quint8(7));
  QCOMPARE(InByte(2), quint8(2));
  QCOMPARE(InByte(3), quint8(0));
  WriteReport();
  ReadReport(1000);  // the empty entry: no answer
  QVERIFY(!DeviceConnected);
  QCOMPARE(backend.lastTimedOutRead(), 1000);
  QCOMPARE(backend.meter().receivedReports().size(), 3);
  QCOMPARE(quint8(backend.meter().receivedReports().at(0).at(0)), quint8(3));
}

void TestSimMeter::informationCommands() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  QCOMPARE(ReportText(meter.handle(Request({0x40, 1})), 3).section(QChar(0), 0, 0), QStringLiteral("01.05"));
  meter.setSoftwareVersion(QStringLiteral("00.81"));
  QCOMPARE(ReportText(meter.handle(Request({0x40, 1})), 3).section(QChar(0), 0, 0), QStringLiteral("00.81"));
  for (int item = 0; item <= 8; ++item)
    QVERIFY(!ReportText(meter.handle(Request({0x40, item})), 3).section(QChar(0), 0, 0).isEmpty());

  const QByteArray unknown = meter.handle(Request({0xF0}));
  QCOMPARE(Byte(unknown, 1), quint8(0xFF));
  QCOMPARE(Byte(unknown, 2), quint8(0xF0));
  const QByteArray counts = meter.handle(Request({0x50}));
  QCOMPARE(Byte(counts, 2), quint8(20));
  QCOMPARE(Byte(counts, 3), quint8(12));

  // The switch family: enable, status, disable; an unknown setting is refused.
  QCOMPARE(Byte(meter.handle(Request({0x43, 1})), 2), quint8(1));
  QCOMPARE(Byte(meter.handle(Request({0x43, 2})), 2), quint8(1));
  QCOMPARE(Byte(meter.handle(Request({0x43, 0})), 2), quint8(0));
  QCOMPARE(Byte(meter.handle(Request({0x43, 7})), 2), quint8(0xFF));
  QCOMPARE(Int(meter.handle(Request({0x48, 2})), 3), 0);  // Vpp off
  meter.handle(Request({0x46, 1}));
  QVERIFY(std::abs(Int(meter.handle(Request({0x48, 2})), 3) / 1024.0 - 12.0) < 0.1);
  QCOMPARE(Byte(meter.handle(Request({0x48, 5})), 2), quint8(0xFF));

  meter.setKeysOpen(0x05);
  QCOMPARE(Byte(meter.handle(Request({0x45})), 2), quint8(0x05));
  QCOMPARE(Byte(meter.handle(Request({0x42})), 2), quint8(1));
  const QByteArray sum = meter.handle(Request({0x41, 1}));
  QCOMPARE(Byte(sum, 2), quint8(1));
  QCOMPARE(Byte(meter.handle(Request({0x41, 2})), 2), quint8(0xFF));

  // Menu text 2 of the current language (English) on the display.
  QCOMPARE(Byte(meter.handle(Request({0x15, 2, 0, 3, 10})), 1), quint8(1));
  QCOMPARE(meter.displayedText(), QStringLiteral("Fill Cell"));
  QCOMPARE(Byte(meter.handle(Request({0x15, 99, 0, 3, 10})), 1), quint8(0));

  meter.handle(Request({0x49, 1, 130}));
  meter.handle(Request({0x49, 1, 7}));
  const QByteArray log = meter.handle(Request({0x49, 0, 0}));
  QCOMPARE(Byte(log, 3), quint8(7));
  QCOMPARE(Byte(log, 4), quint8(130));
  meter.handle(Request({0x49, 2, 0}));
  QVERIFY(meter.errorCodes().isEmpty());
}

void TestSimMeter::loadCellLinearInMass() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  meter.setBusyPolls(0);
  // Mean output/input ratio of 30 readings, as the normalization takes it.
  const auto meanRatio = [&](double grams) {
    meter.setLoadCellMass(grams);
    double sum = 0;
    QList<int> outputs;
    for (int i = 0; i < 30; ++i) {
      meter.handle(Request({0x1C, 0}));
      const QByteArray a = meter.handle(Request({0x1C, 1}));
      outputs << Long(a, 3);
      sum += double(Long(a, 3)) / Long(a, 5);
    }
    std::sort(outputs.begin(), outputs.end());
    if (outputs.first() == outputs.last()) qWarning("no noise");
    return sum / 30;
  };
  const double r0 = meanRatio(0), r250 = meanRatio(250), r500 = meanRatio(500), r1000 = meanRatio(1000);
  QVERIFY(std::abs(r0 - 0.15) < 0.001);
  QVERIFY(std::abs(1000 / (r1000 - r0) - SimModel::LoadCellGramsPerRatio) < 200);  // grams per unit of ratio
  QVERIFY(std::abs((r1000 - r500) - 2 * (r500 - r250)) < 0.0002);
}

void TestSimMeter::cellChannelsPassMagnitudeCheck() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  meter.setBusyPolls(0);
  int adc[22];
  for (int c = 0; c < 22; ++c) {
    meter.handle(Request({0x1A, 0, c}));
    const QByteArray a = meter.handle(Request({0x1A, 1, c}));
    QCOMPARE(Byte(a, 2), quint8(3));
    QCOMPARE(Byte(a, 3), quint8(c));
    adc[c] = Long(a, 4);
  }
  QVERIFY(adc[1] >= 25000);
  QVERIFY(adc[0] <= 0.8 * adc[1]);
  for (int c : {2, 4, 8}) QVERIFY(adc[c] <= 0.75 * adc[0]);
  QVERIFY(adc[17] >= 25000);
  QVERIFY(adc[16] <= 0.99 * adc[17]);
  QVERIFY(adc[20] <= 0.5 * adc[16]);
  QVERIFY(adc[19] >= 25000);
  QVERIFY(adc[18] >= 4000 && adc[18] <= 15000);
  // The 5 kHz set balances at the model's offset and gain.
  const auto v = [&](int c) { return SimModel::AdcVolts(adc[c]); };
  const double p = 0.500188877003, q = 0.060771838367;
  const double b = (v(20) + v(17)) / q - (v(16) + v(21)) / p, cc = v(16) * v(21) / p - v(20) * v(17) / q;
  const double a = 1 / p - 1 / q;
  const double vo = (std::sqrt(b * b - 4 * a * cc) - b) / (2 * a);
  QVERIFY(std::abs(vo - SimModel::OffsetVolts5k) < 0.002);
  QVERIFY(std::abs((v(16) - vo) / ((v(17) - vo) * p) - SimModel::Gain5k) < 0.005);
  // A channel the cell board does not have never completes.
  meter.handle(Request({0x1A, 0, 22}));
  QCOMPARE(Byte(meter.handle(Request({0x1A, 1, 22})), 2), quint8(4));
}

void TestSimMeter::accelerometerFollowsAttitude() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  QCOMPARE(Byte(meter.handle(Request({0x1B, 1})), 2), quint8(1));  // switched on: no reading
  QList<std::array<int, 3>> means;
  for (int position = 1; position <= 3; ++position) {
    meter.setAttitude(position);
    std::array<double, 3> sum{};
    for (int i = 0; i < 30; ++i) {
      const QByteArray a = meter.handle(Request({0x1B, 2}));
      QCOMPARE(Byte(a, 2), quint8(2));
      for (int j = 0; j < 3; ++j) sum[size_t(j)] += Int(a, 3 + 2 * j);
    }
    std::array<int, 3> mean{};
    for (int j = 0; j < 3; ++j) mean[size_t(j)] = int(std::lround(sum[size_t(j)] / 30));
    means << mean;
    // About 1 g: each axis reads roughly 1000 counts per g.
    const double g = std::sqrt(double(mean[0]) * mean[0] + double(mean[1]) * mean[1] + double(mean[2]) * mean[2]);
    QVERIFY2(g > 950 && g < 1060, qPrintable(QString::number(g)));
  }
  QVERIFY(means[0] != means[1] && means[1] != means[2]);
  // Kind 3 adds the tilt: 1024 when upright.
  meter.setAttitude(0);
  const QByteArray a = meter.handle(Request({0x1B, 3}));
  QCOMPARE(Byte(a, 2), quint8(3));
  QCOMPARE(Int(a, 9), 1024);
}

void TestSimMeter::temperaturesFollowAmbient() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  const auto reading = [&](QByteArray request, int at) { return Int(meter.handle(request), at); };
  meter.setAmbientTemperature(20.0);
  const int cell20 = reading(Request({0x1D, 0}), 3), unit20 = reading(Request({0x48, 4}), 3);
  meter.setAmbientTemperature(30.0);
  const int cell30 = reading(Request({0x1D, 0}), 3), unit30 = reading(Request({0x48, 4}), 3);
  QVERIFY(std::abs(cell20 - 196) <= 1);  // the cell 0.4 degrees below ambient
  QVERIFY(std::abs(unit20 - 232) <= 1);  // the electronics 3.2 degrees above
  QVERIFY(std::abs((cell30 - cell20) - 100) <= 2);
  QVERIFY(std::abs((unit30 - unit20) - 100) <= 2);
  QVERIFY(std::abs(reading(Request({0x48, 0}), 3) - 296) <= 1);
  meter.setAmbientTemperature(-5.0);
  QVERIFY(std::abs(reading(Request({0x1D, 2}), 3) + 50) <= 1);
}

QTEST_GUILESS_MAIN(TestSimMeter)
#include "test_simmeter.moc"
