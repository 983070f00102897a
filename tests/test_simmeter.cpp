// The simulated meter: its files, answers, polling, faults and physical model.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

#include "ErrHdlr.h"
#include "MeterProtocol.h"
#include "Sinks.h"
#include "SimBackend.h"
#include "SimMeter.h"
#include "SimPhysics.h"
#include "SimSeed.h"
#include "SimText.h"
#include "TestSupport.h"
#include "USBcmds.h"
#include "ZelHID.h"

namespace {
// An output report of the meter's length: report ID 1 and the given bytes.
QByteArray Request(std::initializer_list<int> bytes) {
  // Every report has the meter's full ReportLength and is zero-filled; byte 0 is report ID 1 for a
  // command, and the command code and its arguments follow from byte 1.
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
  // If PutReportText refuses the text, an empty QByteArray is returned instead of a partly filled
  // report.
  if (!PutReportText(report, start, text)) return {};
  return report;
}

void WriteText(const QString& path, const QByteArray& text) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(text);
}

quint8 Byte(const QByteArray& a, int i) { return quint8(a.at(i)); }
// Long reads two bytes big-endian as unsigned; Int reinterprets the same 16 bits as signed, so
// bytes 0xFF 0xCE give 65486 from Long and -50 from Int.
int Long(const QByteArray& a, int i) { return Byte(a, i) << 8 | Byte(a, i + 1); }
int Int(const QByteArray& a, int i) { return qint16(quint16(Long(a, i))); }

// A complete product file as the meter stores it: type letter, slot indices, a name with non-ASCII
// characters, nine constants and <EOF>. It is uploaded to language 2, product 12, and
// filesPersistAcrossRestarts expects its constants to pass the checksum.
const QString kProduct = QStringLiteral(
    "P\r\nPrdIdx=12\r\nLngIdx=2\r\n$Name=Blé dur – hiver\r\nIssue=Z9\r\nK1=1234\r\nK2=0009\r\nK3=0000\r\n"
    "K4=0000\r\nK5=0000\r\nK6=0000\r\nK7=0000\r\nK8=0000\r\nK9=0000\r\nTWBias=0.0\r\nMBias=-1.5\r\n"
    "JmpMax=12\r\nJmpMin=12\r\n<EOF>\r\n");
}  // namespace

class TestSimMeter : public QObject {
  Q_OBJECT
 private slots:
  // Each test makes its own QTemporaryDir for the meter's folder; only the shared error handling
  // and sinks need resetting here.
  void init() {
    ResetErrorHandling();
    ResetSinks();
  }

  void seedsARealisticSet();
  void filesPersistAcrossRestarts();
  void languageDeleteLeavesItsProducts();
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
  void scriptedFaults_data();
  void scriptedFaults();
  void unplugAfterExchanges();
  void settings_data();
  void settings();
  void statePersistsBetweenPrograms();
  void loadingTheCellMeasuresIt();
  void informationCommands();
  void loadCellLinearInMass();
  void cellChannelsPassMagnitudeCheck();
  void accelerometerFollowsAttitude();
  void temperaturesFollowAmbient();
};

// Walks 12 language slots and 20 product slots per language, treating empty text as an empty slot.
// Every seeded product needs exactly nine K lines and a constants checksum of "55", and there must
// be at least 5 languages and 40 products in all.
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

// The inner block ends the first meter's life, so the second meter, opened on the same folder, has
// to find the upload, the delete and the selection in the folder's files.
void TestSimMeter::filesPersistAcrossRestarts() {
  QTemporaryDir dir;
  {
    SimMeter meter(dir.path());
    QVERIFY(meter.handle(Upload(UploadProduct, 3, kProduct)).isEmpty());  // uploads are not answered
    meter.handle(Request({CmdDeleteProductFile, 0, 0}));                       // delete Wheat
    meter.handle(Request({CmdAccessLangIdxProdIdx, 1, 2, 12}));                  // select language 2, product 12
  }
  SimMeter meter(dir.path());
  QCOMPARE(meter.productFile(2, 12), kProduct);
  // The deleted slot stays empty: seeding does not refill slots in a folder that already holds
  // files.
  QVERIFY(meter.productFile(0, 0).isEmpty());  // not seeded again
  QVERIFY(!meter.productFile(0, 1).isEmpty());
  QCOMPARE(meter.currentLanguage(), 2);
  QCOMPARE(meter.currentProduct(), 12);
  // Access with first argument 0 only reads the selection: byte 2 is the language, byte 3 the
  // product, and byte 4 the checksum result for that product's constants.
  const QByteArray answer = meter.handle(Request({CmdAccessLangIdxProdIdx, 0, 0, 0}));
  QCOMPARE(Byte(answer, 2), quint8(2));
  QCOMPARE(Byte(answer, 3), quint8(12));
  QCOMPARE(Byte(answer, 4), quint8(1));  // its constants pass the checksum
}

void TestSimMeter::languageDeleteLeavesItsProducts() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  const QString product = meter.productFile(1, 3);
  QVERIFY(!product.isEmpty());
  // Answer byte 2 is 1 when a language file was deleted and 0 when the slot was already empty.
  QCOMPARE(Byte(meter.handle(Request({CmdDeleteLanguageFile, 1})), 2), quint8(1));
  QVERIFY(meter.languageFile(1).isEmpty());
  QCOMPARE(meter.productFile(1, 3), product);  // the host deletes the products itself
  QVERIFY(!meter.languageFile(0).isEmpty());
  QCOMPARE(Byte(meter.handle(Request({CmdDeleteLanguageFile, 1})), 2), quint8(0));  // nothing left to delete
}

// Product requests take the product index first, then the language: {19, 11} is product 19 of
// language 11, an empty slot. File requests for an empty slot answer "No Data" followed by a NUL.
void TestSimMeter::emptySlotAnswersNoData() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  QVERIFY(ReportText(meter.handle(Request({CmdGetProductFile, 19, 11})), 3).startsWith(QLatin1String("No Data\0", 8)));
  QVERIFY(ReportText(meter.handle(Request({CmdGetLanguageFile, 11})), 2).startsWith(QLatin1String("No Data\0", 8)));
  // A name or description of an empty slot is an empty value.
  QVERIFY(ReportText(meter.handle(Request({CmdGetProductName, 19, 11})), 4).startsWith(QLatin1String("$Name=\r\n\0", 9)));
  QVERIFY(ReportText(meter.handle(Request({CmdGetLanguageDescription, 11})), 3).startsWith(QLatin1String("$Desc=\r\n\0", 9)));
  // Product 2 of language 0 is a seeded slot, so its name is filled in.
  QVERIFY(ReportText(meter.handle(Request({CmdGetProductName, 2, 0})), 4).startsWith(QLatin1String("$Name=Corn\r\n")));
}

// Goes through the program's transport functions and the simulated backend instead of calling
// handle: an upload with report ID 2 and the text from byte 3, then a product-file command for
// product 12, language 2, whose answer text also starts at byte 3.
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
  PutOutByte(1, CmdGetProductFile);
  PutOutByte(2, 12);
  PutOutByte(3, 2);
  WriteReport();
  ClearReport(1);
  ReadReport(3000);
  QVERIFY(DeviceConnected);
  const QString text = CopyInReport2Str(3);
  QCOMPARE(text.left(kProduct.size()), kProduct);
  // Everything after the file text must be NUL padding and nothing else.
  QVERIFY(text.mid(kProduct.size()).count(QChar(0)) == text.size() - kProduct.size());  // padding only
  CloseDevice();
}

void TestSimMeter::largestLanguageFitsTheReport() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  int largest = 0;
  for (int l = 0; l < 12; ++l) largest = qMax(largest, ReportTextSize(meter.languageFile(l)));
  // The largest seeded language must come within 200 bytes of MaxLanguageTextBytes, so the limit
  // is tested near its edge, and each file must still come back whole in one answer.
  QVERIFY2(largest <= MaxLanguageTextBytes && largest > MaxLanguageTextBytes - 200, qPrintable(QString::number(largest)));
  // The whole file comes back in one report.
  for (int l = 0; l < 12; ++l) {
    const QString text = CutAtEndOfFile(ReportText(meter.handle(Request({CmdGetLanguageFile, l})), 2));
    QCOMPARE(text, meter.languageFile(l).isEmpty() ? QStringLiteral("No Data") : meter.languageFile(l));
  }
}

// Three bad uploads are tried: a wrong type letter, product index 20 (slots run 0 to 19), and a
// non-numeric LngIdx. Each one logs an error code (21, 21, 22) and leaves the stored files
// unchanged.
void TestSimMeter::rejectedUploadIsLoggedNotStored() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  const QString before = meter.productFile(2, 0);
  meter.handle(Upload(UploadProduct, 3, QStringLiteral("L\r\nLngIdx=2\r\n<EOF>\r\n")));          // wrong type letter
  meter.handle(Upload(UploadProduct, 3, QStringLiteral("P\r\nPrdIdx=20\r\nLngIdx=2\r\n<EOF>\r\n")));  // no such slot
  meter.handle(Upload(UploadLanguage, 2, QStringLiteral("L\r\nLngIdx=x\r\n<EOF>\r\n")));
  QCOMPARE(meter.productFile(2, 0), before);
  QCOMPARE(meter.errorCodes(), (QList<quint8>{21, 21, 22}));
  // In the error-log answer, byte 3 holds 21, byte 5 holds 22 and byte 6 is 0 where the list ends.
  const QByteArray answer = meter.handle(Request({CmdAccessErrCode, 0, 0}));
  QCOMPARE(Byte(answer, 3), quint8(21));
  QCOMPARE(Byte(answer, 5), quint8(22));
  QCOMPARE(Byte(answer, 6), quint8(0));
}

// A key upload with report ID 7, carrying raw 8-bit text and no <EOF>, is accepted. The stored key
// keeps the earlier Model line, which the upload lacks, and ends with <EOF>.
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
  const QString key = ReportText(meter.handle(Request({CmdGetKeyFile})), 1);
  QVERIFY(key.startsWith(QStringLiteral("K\r\nAMSN=Q52817-3000-12345\r\nModel=") + model + QStringLiteral("\r\n<EOF>\r\n")));
}

void TestSimMeter::busyPolling_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("startArg");
  QTest::addColumn<int>("pollArg");
  QTest::addColumn<int>("busy");
  QTest::addColumn<int>("done");
  QTest::addColumn<int>("polls");
  // Each of the three long-running commands is tried with 0, 1 and 4 busy polls, so nine rows in
  // all.
  for (int polls : {0, 1, 4}) {
    const QByteArray n = QByteArray::number(polls);
    QTest::newRow("adc " + n) << int(CmdGetCellADC) << int(AdcStart) << int(AdcPoll) << int(AdcBusy) << int(AdcDone)
                              << polls;
    QTest::newRow("load cell " + n) << int(CmdAccessLoadCell) << int(AdcStart) << int(AdcPoll) << int(AdcBusy)
                                    << int(AdcDone) << polls;
    QTest::newRow("meas seq " + n) << int(CmdAccessMeasSeq) << int(SeqStartFull) << int(SeqPoll) << int(SeqBusy)
                                   << int(SeqDone) << polls;
  }
}

// Sends one start request, then polls until the status is no longer busy; the final status must be
// done, reached after exactly the configured number of busy answers.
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
  // The cap of 20 polls stops a meter that stays busy from looping forever; with at most 4 busy
  // polls per row it is never reached.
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

// Takes a healthy answer, arms one fault, checks the spoiled answer for that fault's kind, and
// finally checks that the next exchange is healthy again, so injectFault with no count spoils a
// single exchange.
void TestSimMeter::faults() {
  QFETCH(int, fault);
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  const QByteArray healthy = meter.handle(Request({CmdGetProductFile, 0, 0}));
  meter.injectFault(SimMeter::Fault(fault));
  const QByteArray answer = meter.handle(Request({CmdGetProductFile, 0, 0}));
  switch (SimMeter::Fault(fault)) {
    case SimMeter::Fault::NoAnswer:
      QVERIFY(answer.isEmpty());
      break;
    case SimMeter::Fault::UnexpectedStatus:
      QCOMPARE(Byte(answer, 2), quint8(0xEE));
      // Only status byte 2 is replaced; everything from byte 3 on matches the healthy answer.
      QCOMPARE(answer.mid(3), healthy.mid(3));
      break;
    case SimMeter::Fault::TruncatedAnswer:
      QCOMPARE(answer, healthy.left(5));
      break;
    case SimMeter::Fault::GarbageAnswer:
      QCOMPARE(answer.size(), healthy.size());
      QVERIFY(answer != healthy);
      // The garbage has the healthy length, differs from it, and has fewer than 100 NUL bytes, so
      // it is not mostly zero padding.
      QVERIFY(answer.count('\0') < 100);
      break;
    case SimMeter::Fault::Unplugged:
    case SimMeter::Fault::StaysBusy:
      QFAIL("covered by scriptedFaults");
      break;
    // The report is filled with file text from start to end, with no NUL and no <EOF>, so the end
    // of the file can't be found.
    case SimMeter::Fault::OversizedFile: {
      QCOMPARE(answer.size(), qsizetype(SimMeter::ReportLength));
      const QString text = ReportText(answer, 3);
      QVERIFY(!text.contains(QLatin1String("<EOF>")));
      QVERIFY(text.startsWith(QLatin1String("P\r\nPrdIdx=0\r\n")));
      QVERIFY(!text.contains(QChar(0)));
      break;
    }
  }
  QCOMPARE(meter.handle(Request({CmdGetProductFile, 0, 0})), healthy);  // one exchange only
}

void TestSimMeter::faultCounts() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  // Count 2 leaves the next two command exchanges unanswered, and the upload before them does not
  // use up the count; a count of -1 lasts until clearFaults.
  meter.injectFault(SimMeter::Fault::NoAnswer, 2);
  QVERIFY(meter.handle(Upload(UploadUser, 1, QStringLiteral("U\r\n<EOF>\r\n"))).isEmpty());  // uploads do not count
  QVERIFY(meter.handle(Request({CmdPingDevice})).isEmpty());
  QVERIFY(meter.handle(Request({CmdPingDevice})).isEmpty());
  QVERIFY(!meter.handle(Request({CmdPingDevice})).isEmpty());
  meter.injectFault(SimMeter::Fault::NoAnswer, -1);
  for (int i = 0; i < 5; ++i) QVERIFY(meter.handle(Request({CmdPingDevice})).isEmpty());
  meter.clearFaults();
  QVERIFY(!meter.handle(Request({CmdPingDevice})).isEmpty());
}

// OversizedFile changes only answers that carry file text: the slot-count answer is normal, the
// first language read is spoiled, and the next one is whole again.
void TestSimMeter::oversizedFileOnlyHitsFileAnswers() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  meter.injectFault(SimMeter::Fault::OversizedFile);
  QCOMPARE(Byte(meter.handle(Request({CmdGetMaxProdLang})), 2), quint8(20));
  const QString text = ReportText(meter.handle(Request({CmdGetLanguageFile, 1})), 2);  // the largest language
  QVERIFY(!text.contains(QLatin1String("<EOF>")));
  QVERIFY(!text.contains(QChar(0)));
  QVERIFY(CutAtEndOfFile(ReportText(meter.handle(Request({CmdGetLanguageFile, 1})), 2)).endsWith(QLatin1String("<EOF>\r\n")));
}

void TestSimMeter::queuedAnswers() {
  QTemporaryDir dir;
  // Queued answers replace the meter's own answers to commands, in order. The 3-byte entry is
  // padded with zeros to ReportLength, and the empty entry means no answer at all.
  UseSimulatedMeter(dir.path()).meter().queueAnswer(QByteArray("\x01\x07\x02", 3));
  // HidBackendInUse returns the backend that UseSimulatedMeter set up, so both handles reach the
  // same meter.
  SimBackend& backend = static_cast<SimBackend&>(HidBackendInUse());
  backend.meter().queueAnswer(QByteArray());
  FindDevice();
  ClearReport(0);
  PutOutByte(0, 3);  // an upload does not take a scripted answer
  WriteReport();
  ClearReport(0);
  PutOutByte(0, 1);
  PutOutByte(1, CmdPingDevice);
  WriteReport();
  ClearReport(1);
  ReadReport(1000);
  QCOMPARE(InReportBfr.size(), size_t(SimMeter::ReportLength));
  QCOMPARE(InByte(1), quint8(7));
  QCOMPARE(InByte(2), quint8(2));
  QCOMPARE(InByte(3), quint8(0));
  WriteReport();
  // With no answer the read times out: the device is marked disconnected and the timeout of 1000
  // is recorded.
  ReadReport(1000);  // the empty entry: no answer
  QVERIFY(!DeviceConnected);
  QCOMPARE(backend.lastTimedOutRead(), 1000);
  // All three written reports are recorded, the upload included, which is why the upload is first.
  QCOMPARE(backend.meter().receivedReports().size(), 3);
  QCOMPARE(quint8(backend.meter().receivedReports().at(0).at(0)), quint8(3));
}

// A fault armed by name shows after `after` more reports, counted across
// programs (each meter object here is one call of tessik-cli), and stays
// until fault=none.
void TestSimMeter::scriptedFaults_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QByteArray>("request");
  QTest::addColumn<int>("size");   // of the spoiled answer; -1: not checked
  QTest::addColumn<int>("status");  // its byte 2; -1: not checked
  QTest::addColumn<bool>("plugged");
  // busy-forever needs a polling command, an ADC poll, because only polls answer busy; every other
  // fault uses a product-file request.
  const QByteArray product = Request({CmdGetProductFile, 0, 0}), poll = Request({CmdGetCellADC, 1, 4});
  QTest::newRow("no-answer") << "no-answer" << product << 0 << -1 << true;
  QTest::newRow("unplugged") << "unplugged" << product << 0 << -1 << false;
  QTest::newRow("short-answer") << "short-answer" << product << 5 << -1 << true;
  QTest::newRow("garbled-answer") << "garbled-answer" << product << SimMeter::ReportLength << -1 << true;
  QTest::newRow("unexpected-status") << "unexpected-status" << product << SimMeter::ReportLength << 0xEE << true;
  QTest::newRow("busy-forever") << "busy-forever" << poll << SimMeter::ReportLength << 2 << true;
  QTest::newRow("oversized-file") << "oversized-file" << product << SimMeter::ReportLength << -1 << true;
}

// Each SimMeter here stands for one program run. Two runs are answered normally, then three runs
// in a row are spoiled, which shows the armed fault stays in the folder until fault=none clears it
// and the meter is plugged in again.
void TestSimMeter::scriptedFaults() {
  QFETCH(QString, name);
  QFETCH(QByteArray, request);
  QFETCH(int, size);
  QFETCH(int, status);
  QFETCH(bool, plugged);
  QTemporaryDir dir;
  // The healthy answer comes from a throwaway meter before any fault is set, and creating it also
  // seeds the folder.
  const QByteArray healthy = SimMeter(dir.path()).handle(request);
  QCOMPARE(SimMeter(dir.path()).applySettings({"fault=" + name, "after=2"}), QString());
  QVERIFY(SimMeter::faultNames().contains(name));
  for (int call = 0; call < 2; ++call) {
    SimMeter meter(dir.path());
    QVERIFY(meter.pluggedIn());
    QCOMPARE(meter.handle(request), healthy);
  }
  for (int call = 0; call < 3; ++call) {
    SimMeter meter(dir.path());
    QCOMPARE(meter.pluggedIn(), plugged);
    const QByteArray answer = meter.handle(request);
    QVERIFY(answer != healthy);
    if (size >= 0) QCOMPARE(int(answer.size()), size);
    if (status >= 0) QCOMPARE(int(Byte(answer, 2)), status);
  }
  SimMeter meter(dir.path());
  QVERIFY(meter.settings().contains("fault=" + name));
  QCOMPARE(meter.applySettings({"fault=none"}), QString());
  QVERIFY(meter.pluggedIn());
  QCOMPARE(SimMeter(dir.path()).handle(request), healthy);
}

// Unplugged after two exchanges: both are answered, the third write fails.
void TestSimMeter::unplugAfterExchanges() {
  TempProgramFolder program;
  QTemporaryDir dir;
  SimBackend& backend = UseSimulatedMeter(dir.path());
  backend.meter().armFault(SimMeter::Fault::Unplugged, 2);
  FindDevice();
  QVERIFY(DeviceConnected);
  QCOMPARE(GetMaxProducts(), qint16(20));
  QCOMPARE(GetMaxLanguages(), qint16(12));
  QVERIFY(DeviceConnected);
  GetSwitchStatus();
  QVERIFY(!DeviceConnected);
  // The third exchange fails at its write, so the backend never reads its answer.
  QCOMPARE(backend.readCount(), 2);  // nothing read after the failed write
  FindDevice();
  QVERIFY(!DeviceConnected);  // not enumerated either
  // The Unplugged fault leaves the meter unplugged even for enumeration; only setPluggedIn(true)
  // lets FindDevice find it again.
  backend.meter().setPluggedIn(true);
  FindDevice();
  QVERIFY(DeviceConnected);
  CloseDevice();
}

// sim-set's settings: what each gives, and what is refused (all or nothing).
void TestSimMeter::settings_data() {
  QTest::addColumn<QStringList>("settings");
  QTest::addColumn<QString>("error");
  QTest::addColumn<QStringList>("shown");  // lines of settings() afterwards
  // Each row gives settings applied in one call, the expected error (empty on success), and lines
  // that a fresh meter's settings() must contain afterwards. For refused rows the lines are
  // defaults: "mass=5" together with a bad attitude still leaves mass=0, so nothing from a refused
  // batch is kept.
  QTest::newRow("mass") << QStringList{"mass=390"} << "" << QStringList{"mass=390"};
  QTest::newRow("attitude and ambient") << QStringList{"attitude=3", "ambient=-12.5"} << ""
                                        << QStringList{"attitude=3", "ambient=-12.5"};
  // Pressed keys are listed in a fixed order, home before enter, whatever order they were given
  // in.
  QTest::newRow("keys pressed") << QStringList{"pressed=enter,home"} << "" << QStringList{"pressed=home,enter"};
  QTest::newRow("no key pressed") << QStringList{"pressed=none"} << "" << QStringList{"pressed=none"};
  QTest::newRow("version") << QStringList{"version=00.81"} << "" << QStringList{"version=00.81"};
  QTest::newRow("error log") << QStringList{"errors=130,7"} << "" << QStringList{"errors=130,7"};
  QTest::newRow("switches") << QStringList{"backlight=1", "vpp=1"} << "" << QStringList{"backlight=1", "vpp=1"};
  QTest::newRow("values") << QStringList{"values=1,2,3,4,500,1024,135,-5"} << ""
                          << QStringList{"values=1,2,3,4,500,1024,135,-5"};
  QTest::newRow("selection") << QStringList{"language=11", "product=19"} << ""
                             << QStringList{"language=11", "product=19"};
  // When after or times is not given, the defaults are after=0 and times=ever.
  QTest::newRow("fault after") << QStringList{"fault=short-answer", "after=4"} << ""
                               << QStringList{"fault=short-answer", "after=4", "times=ever"};
  QTest::newRow("fault once") << QStringList{"fault=no-answer", "times=1"} << ""
                              << QStringList{"fault=no-answer", "after=0", "times=1"};
  QTest::newRow("not a setting") << QStringList{"mass"} << "not a KEY=VALUE setting: mass" << QStringList{"mass=0"};
  QTest::newRow("unknown key") << QStringList{"colour=red"} << "unknown setting colour" << QStringList{};
  QTest::newRow("negative mass") << QStringList{"mass=-1"} << "invalid value for mass: -1" << QStringList{"mass=0"};
  QTest::newRow("no such position") << QStringList{"mass=5", "attitude=4"} << "invalid value for attitude: 4"
                                    << QStringList{"mass=0", "attitude=0"};
  QTest::newRow("no such key") << QStringList{"pressed=menu"} << "invalid value for pressed: menu"
                               << QStringList{"pressed=none"};
  QTest::newRow("six errors") << QStringList{"errors=1,2,3,4,5,6"} << "invalid value for errors: 1,2,3,4,5,6"
                              << QStringList{"errors=none"};
  QTest::newRow("seven values") << QStringList{"values=1,2,3,4,5,6,7"} << "invalid value for values: 1,2,3,4,5,6,7"
                                << QStringList{};
  QTest::newRow("language slot") << QStringList{"language=12"} << "invalid value for language: 12" << QStringList{};
  QTest::newRow("unknown fault") << QStringList{"fault=melted"} << "invalid value for fault: melted"
                                 << QStringList{"fault=none"};
  QTest::newRow("switch") << QStringList{"backlight=on"} << "invalid value for backlight: on" << QStringList{};
}

void TestSimMeter::settings() {
  QFETCH(QStringList, settings);
  QFETCH(QString, error);
  QFETCH(QStringList, shown);
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  QCOMPARE(meter.applySettings(settings), error);
  // The check reads settings() from a new meter on the same folder, so what is tested is what was
  // saved.
  const QStringList after = SimMeter(dir.path()).settings();
  for (const QString& line : shown) QVERIFY2(after.contains(line), qPrintable(after.join(' ')));
}

// The state lives in the meter's folder: another program (here another meter
// object on the same folder, alive at the same time) sees every change.
void TestSimMeter::statePersistsBetweenPrograms() {
  QTemporaryDir dir;
  SimMeter window(dir.path());
  SimMeter cli(dir.path());
  // cli exists before any of these changes, so it has to read them from the folder when each
  // request comes in, not just once when it was created.
  window.setSoftwareVersion(QStringLiteral("02.10"));
  window.setKeysOpen(0x06);
  window.setLoadCellMass(1000);
  window.setAttitude(1);
  window.setAmbientTemperature(30);
  window.handle(Request({CmdControlBacklight, 1}));        // backlight on
  window.handle(Request({CmdAccessErrCode, 1, 77}));    // an error code logged
  window.handle(Request({CmdAccessLangIdxProdIdx, 1, 2, 5}));  // language 2, product 5
  // With no busy polls, the full-cell measurement started below finishes on its first poll.
  window.setBusyPolls(0);
  window.handle(Request({CmdAccessMeasSeq, 2}));  // a full-cell measurement
  window.handle(Request({CmdAccessMeasSeq, 0}));

  QCOMPARE(ReportText(cli.handle(Request({CmdGetSoftwareInfo, 1})), 3).section(QChar(0), 0, 0), QStringLiteral("02.10"));
  QCOMPARE(Byte(cli.handle(Request({CmdGetSwitchStatus})), 2), quint8(0x06));
  QCOMPARE(Byte(cli.handle(Request({CmdControlBacklight, 2})), 2), quint8(1));
  QCOMPARE(Byte(cli.handle(Request({CmdAccessErrCode, 0, 0})), 3), quint8(77));
  const QByteArray selection = cli.handle(Request({CmdAccessLangIdxProdIdx, 0, 0, 0}));
  QCOMPARE(Byte(selection, 2), quint8(2));
  QCOMPARE(Byte(selection, 3), quint8(5));
  const QByteArray values = cli.handle(Request({CmdGetMeasValues, 0}));
  QCOMPARE(Int(values, 10), 1000);  // Mass
  QCOMPARE(Int(values, 16), 2000);  // TestWeight: 1000 g in half a litre, 200.0 kg/hl
  // Temperatures come in tenths of a degree: an ambient of 30 gives about 300 from sensor 2.
  QVERIFY(std::abs(Int(cli.handle(Request({CmdGetNrmlTemp, 2})), 3) - 300) <= 1);
  cli.handle(Request({CmdAccessLoadCell, 0}));
  const QByteArray load = cli.handle(Request({CmdAccessLoadCell, 1}));  // no busy answers: the setting was shared too
  QCOMPARE(Byte(load, 2), quint8(3));
  QVERIFY(std::abs(double(Long(load, 3)) / Long(load, 5) - 0.2) < 0.001);  // 0.15 + 1000 / 20000
  const QByteArray flat = cli.handle(Request({CmdAccessAccelerometer, 2}));
  window.setAttitude(0);
  const QByteArray upright = cli.handle(Request({CmdAccessAccelerometer, 2}));
  int moved = 0;  // about 1 g moves from one axis to another: some 1400 counts in all
  // Sums the change on all three axes, the signed values at bytes 3, 5 and 7.
  for (int i : {3, 5, 7}) moved += std::abs(Int(flat, i) - Int(upright, i));
  QVERIFY2(moved > 1000, qPrintable(QString::number(moved)));

  // A state file written by hand with a wrong line keeps the rest.
  WriteText(dir.filePath("State.txt"), "mass=250\nattitude=seven\n");
  SimMeter later(dir.path());
  QVERIFY(later.settings().contains("mass=250"));
  QVERIFY(later.settings().contains("attitude=0"));

  // A folder from before the state file keeps its selection.
  QTemporaryDir old;
  // A ping creates the folder's files; State.txt is then removed, so the selection can only come
  // from Selection.txt.
  SimMeter(old.path()).handle(Request({CmdPingDevice}));
  QFile::remove(QDir(old.path()).filePath("State.txt"));
  WriteText(QDir(old.path()).filePath("Selection.txt"), "LngIdx=2\r\nPrdIdx=12\r\n");
  SimMeter upgraded(old.path());
  QCOMPARE(upgraded.currentLanguage(), 2);
  QCOMPARE(upgraded.currentProduct(), 12);
}

// sim-set mass=... loads the cell, and the meter measures what it holds.
void TestSimMeter::loadingTheCellMeasuresIt() {
  QTemporaryDir dir;
  // Each step uses a new meter, so the mass reaches the measurement only through the folder.
  QCOMPARE(SimMeter(dir.path()).applySettings({"mass=390"}), QString());
  const QByteArray values = SimMeter(dir.path()).handle(Request({CmdGetMeasValues, 0}));
  QCOMPARE(Int(values, 10), 390);
  QCOMPARE(Int(values, 14), 135);  // moisture 13.5 %
  // Test weight scales with mass at 2 tenths per gram: 390 g gives 780 and, in
  // statePersistsBetweenPrograms, 1000 g gives 2000.
  QCOMPARE(Int(values, 16), 780);  // 78.0 kg/hl
  QCOMPARE(SimMeter(dir.path()).applySettings({"mass=0"}), QString());
  QCOMPARE(Int(SimMeter(dir.path()).handle(Request({CmdGetMeasValues, 0})), 10), 0);
}

void TestSimMeter::informationCommands() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  // A fresh folder reports version "01.05"; every info item from 0 to 8 answers non-empty text.
  QCOMPARE(ReportText(meter.handle(Request({CmdGetSoftwareInfo, 1})), 3).section(QChar(0), 0, 0), QStringLiteral("01.05"));
  meter.setSoftwareVersion(QStringLiteral("00.81"));
  QCOMPARE(ReportText(meter.handle(Request({CmdGetSoftwareInfo, 1})), 3).section(QChar(0), 0, 0), QStringLiteral("00.81"));
  for (int item = 0; item <= 8; ++item)
    QVERIFY(!ReportText(meter.handle(Request({CmdGetSoftwareInfo, item})), 3).section(QChar(0), 0, 0).isEmpty());

  const QByteArray unknown = meter.handle(Request({CmdUnknown}));
  // An unknown command answers 0xFF in byte 1 and echoes the command code in byte 2.
  QCOMPARE(Byte(unknown, 1), quint8(0xFF));
  QCOMPARE(Byte(unknown, 2), quint8(CmdUnknown));
  const QByteArray counts = meter.handle(Request({CmdGetMaxProdLang}));
  QCOMPARE(Byte(counts, 2), quint8(20));
  QCOMPARE(Byte(counts, 3), quint8(12));

  // The switch family: enable, status, disable; an unknown setting is refused.
  QCOMPARE(Byte(meter.handle(Request({CmdControlBacklight, 1})), 2), quint8(1));
  QCOMPARE(Byte(meter.handle(Request({CmdControlBacklight, 2})), 2), quint8(1));
  QCOMPARE(Byte(meter.handle(Request({CmdControlBacklight, 0})), 2), quint8(0));
  QCOMPARE(Byte(meter.handle(Request({CmdControlBacklight, 7})), 2), quint8(0xFF));
  QCOMPARE(Int(meter.handle(Request({CmdGetAnalogValue, 2})), 3), 0);  // Vpp off
  meter.handle(Request({CmdControlVppGenerator, 1}));
  // Analog values count 1024 per volt, so the Vpp generator at about 12 V reads about 12288;
  // channel 5 is refused.
  QVERIFY(std::abs(Int(meter.handle(Request({CmdGetAnalogValue, 2})), 3) / 1024.0 - 12.0) < 0.1);
  QCOMPARE(Byte(meter.handle(Request({CmdGetAnalogValue, 5})), 2), quint8(0xFF));

  meter.setKeysOpen(0x05);
  QCOMPARE(Byte(meter.handle(Request({CmdGetSwitchStatus})), 2), quint8(0x05));
  QCOMPARE(Byte(meter.handle(Request({CmdTestNVM})), 2), quint8(1));
  const QByteArray sum = meter.handle(Request({CmdGetPgmCkSum, 1}));
  QCOMPARE(Byte(sum, 2), quint8(1));
  QCOMPARE(Byte(meter.handle(Request({CmdGetPgmCkSum, 2})), 2), quint8(0xFF));

  // Menu text 2 of the current language (English) on the display.
  QCOMPARE(Byte(meter.handle(Request({CmdSendText2Display, 2, 0, 3, 10})), 1), quint8(1));
  QCOMPARE(meter.displayedText(), QStringLiteral("Fill Cell"));
  QCOMPARE(Byte(meter.handle(Request({CmdSendText2Display, 99, 0, 3, 10})), 1), quint8(0));

  meter.handle(Request({CmdAccessErrCode, 1, 130}));
  meter.handle(Request({CmdAccessErrCode, 1, 7}));
  const QByteArray log = meter.handle(Request({CmdAccessErrCode, 0, 0}));
  QCOMPARE(Byte(log, 3), quint8(7));
  QCOMPARE(Byte(log, 4), quint8(130));
  // Argument 2 clears the error log.
  meter.handle(Request({CmdAccessErrCode, 2, 0}));
  QVERIFY(meter.errorCodes().isEmpty());
}

void TestSimMeter::loadCellLinearInMass() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  meter.setBusyPolls(0);
  // Mean output/input ratio of 30 readings, as the normalization takes it.
  bool noisy = true;  // every set of readings varies like a real sensor's
  // Sets the mass, then makes 30 start-and-read pairs, averaging output over input (bytes 3 and
  // 5). It also records whether the 30 outputs varied at all.
  const auto meanRatio = [&](double grams) {
    meter.setLoadCellMass(grams);
    double sum = 0;
    QList<int> outputs;
    for (int i = 0; i < 30; ++i) {
      meter.handle(Request({CmdAccessLoadCell, 0}));
      const QByteArray a = meter.handle(Request({CmdAccessLoadCell, 1}));
      outputs << Long(a, 3);
      sum += double(Long(a, 3)) / Long(a, 5);
    }
    std::sort(outputs.begin(), outputs.end());
    noisy = noisy && outputs.first() != outputs.last();
    return sum / 30;
  };
  const double r0 = meanRatio(0), r250 = meanRatio(250), r500 = meanRatio(500), r1000 = meanRatio(1000);
  // At 0 g the ratio is 0.15. The two ratio steps must be linear: with 20000 g per unit, r250 =
  // 0.1625, r500 = 0.175 and r1000 = 0.2, so the step from 500 to 1000 (0.025) is twice the step
  // from 250 to 500 (0.0125).
  QVERIFY(std::abs(r0 - 0.15) < 0.001);
  QVERIFY(std::abs(1000 / (r1000 - r0) - SimModel::LoadCellGramsPerRatio) < 200);  // grams per unit of ratio
  QVERIFY(std::abs((r1000 - r500) - 2 * (r500 - r250)) < 0.0002);
  QVERIFY(noisy);
}

void TestSimMeter::cellChannelsPassMagnitudeCheck() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  meter.setBusyPolls(0);
  int adc[22];
  // Each channel from 0 to 21 gets a start and a read. Status 3 means complete, byte 3 echoes the
  // channel, and bytes 4 and 5 hold the counts; the bounds below are the magnitude checks every
  // channel must pass.
  for (int c = 0; c < 22; ++c) {
    meter.handle(Request({CmdGetCellADC, 0, c}));
    const QByteArray a = meter.handle(Request({CmdGetCellADC, 1, c}));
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
  const auto v = [&](int c) { return CellCountsToVolts(adc[c]); };
  const double p = 0.500188877003, q = 0.060771838367;
  // Solves a·vo² + b·vo + cc = 0 for the offset voltage vo from channels 16, 17, 20 and 21 with
  // the fixed constants p and q, taking the positive root, then works out the gain from channels
  // 16 and 17.
  const double b = (v(20) + v(17)) / q - (v(16) + v(21)) / p, cc = v(16) * v(21) / p - v(20) * v(17) / q;
  const double a = 1 / p - 1 / q;
  const double vo = (std::sqrt(b * b - 4 * a * cc) - b) / (2 * a);
  QVERIFY(std::abs(vo - SimModel::OffsetVolts5k) < 0.002);
  QVERIFY(std::abs((v(16) - vo) / ((v(17) - vo) * p) - SimModel::Gain5k) < 0.005);
  // A channel the cell board does not have never completes.
  meter.handle(Request({CmdGetCellADC, 0, 22}));
  QCOMPARE(Byte(meter.handle(Request({CmdGetCellADC, 1, 22})), 2), quint8(4));
}

void TestSimMeter::accelerometerFollowsAttitude() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  // Kind 1 switches the sensor on and answers status 1 with no reading; kind 2 readings give three
  // signed axes at bytes 3, 5 and 7.
  QCOMPARE(Byte(meter.handle(Request({CmdAccessAccelerometer, 1})), 2), quint8(1));  // switched on: no reading
  QList<std::array<int, 3>> means;
  for (int position = 1; position <= 3; ++position) {
    meter.setAttitude(position);
    std::array<double, 3> sum{};
    for (int i = 0; i < 30; ++i) {
      const QByteArray a = meter.handle(Request({CmdAccessAccelerometer, 2}));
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
  // Each attitude must give a different mean vector from the one before it.
  QVERIFY(means[0] != means[1] && means[1] != means[2]);
  // Kind 3 adds the tilt: 1024 when upright.
  meter.setAttitude(0);
  const QByteArray a = meter.handle(Request({CmdAccessAccelerometer, 3}));
  QCOMPARE(Byte(a, 2), quint8(3));
  // Kind 3 answers status 3 and adds the tilt at byte 9.
  QCOMPARE(Int(a, 9), 1024);
}

void TestSimMeter::temperaturesFollowAmbient() {
  QTemporaryDir dir;
  SimMeter meter(dir.path());
  const auto reading = [&](QByteArray request, int at) { return Int(meter.handle(request), at); };
  meter.setAmbientTemperature(20.0);
  // Readings are in tenths of a degree: at an ambient of 20 the cell reads about 196 and the
  // electronics about 232, and both rise by about 100 when the ambient goes up by 10 degrees.
  const int cell20 = reading(Request({CmdGetNrmlTemp, 0}), 3), unit20 = reading(Request({CmdGetAnalogValue, 4}), 3);
  meter.setAmbientTemperature(30.0);
  const int cell30 = reading(Request({CmdGetNrmlTemp, 0}), 3), unit30 = reading(Request({CmdGetAnalogValue, 4}), 3);
  QVERIFY(std::abs(cell20 - 196) <= 1);  // the cell 0.4 degrees below ambient
  QVERIFY(std::abs(unit20 - 232) <= 1);  // the electronics 3.2 degrees above
  QVERIFY(std::abs((cell30 - cell20) - 100) <= 2);
  QVERIFY(std::abs((unit30 - unit20) - 100) <= 2);
  QVERIFY(std::abs(reading(Request({CmdGetAnalogValue, 0}), 3) - 296) <= 1);
  meter.setAmbientTemperature(-5.0);
  // An ambient of -5 gives about -50, so values below zero come back signed.
  QVERIFY(std::abs(reading(Request({CmdGetNrmlTemp, 2}), 3) + 50) <= 1);
  // Sensor 3, the grain sample, is answered like the others.
  const QByteArray sample = meter.handle(Request({CmdGetNrmlTemp, 3}));
  QCOMPARE(Byte(sample, 2), quint8(3));
  QVERIFY(std::abs(Int(sample, 3) + 50) <= 1);
  // Sensor 4 does not exist and is refused with 0xFF.
  QCOMPARE(Byte(meter.handle(Request({CmdGetNrmlTemp, 4})), 2), quint8(0xFF));
}

QTEST_GUILESS_MAIN(TestSimMeter)
#include "test_simmeter.moc"
