// The command layer against the simulated meter: request bytes, presets,
// time-outs, decoding, result texts and the logged errors of every command.
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "CommandCatalog.h"
#include "ErrHdlr.h"
#include "ReportDescriptor.h"
#include "SimBackend.h"
#include "Sinks.h"
#include "TestSupport.h"
#include "USBcmds.h"
#include "ZelHID.h"

using ByteRows = QList<QByteArray>;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// Each int keeps its low byte only, so Bytes({1, 0x02, 19, 11}) is the four bytes 01 02 13 0B;
// used for both requests and answers.
QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  for (int v : values) out.append(char(quint8(v)));
  return out;
}

// Text as 16-bit characters, low byte first (the value of a "$" tag).
QByteArray Wide(const QString& text) {
  // For example "é" (U+00E9) becomes the two bytes E9 00, and CR becomes 0D 00.
  QByteArray out;
  for (QChar c : text) {
    out.append(char(c.unicode() & 0xFF));
    out.append(char(c.unicode() >> 8));
  }
  return out;
}

// An answer: report ID 1, then `text` as 8-bit characters from byte `start`,
// then `wide` as 16-bit characters.
QByteArray TextAnswer(int start, const QString& text, const QString& wide = QString()) {
  // `start` zero bytes with byte 0 set to report ID 1, so the text begins at byte `start`:
  // TextAnswer(3, "No Data") is 01 00 00 followed by "No Data".
  QByteArray out(start, '\0');
  out[0] = 1;
  return out + text.toLatin1() + Wide(wide);
}

// Logged errors read "Err <code>, <message>, <where>"; these build the expected lines for the
// three messages the tests use most.
QString DNC(const QString& where) { return QStringLiteral("Err 8, Device Not Connected, ") + where; }
QString Illegal(const QString& where) { return QStringLiteral("Err 8, Illegal Response from Device, ") + where; }
QString Overflow(const QString& where) { return QStringLiteral("Err 6, Overflow, ") + where; }

// Runs an operation by its catalogue name, as tessik-cli does.
QString RunByName(const QString& name, const QStringList& args) {
  // An unknown name gives a marker text, so the result comparison fails instead of the test
  // crashing on a null operation.
  const CatalogOperation* operation = FindCatalogOperation(name);
  if (!operation) {
    qWarning("no operation %s", qPrintable(name));
    return QStringLiteral("<unknown operation>");
  }
  QList<CatalogValue> values;
  // ConvertCatalogArgs fills `values` and returns an empty text on success, or a usage text that
  // becomes the compared result when the arguments are refused.
  const QString usage = ConvertCatalogArgs(*operation, args, values);
  if (!usage.isEmpty()) return QStringLiteral("<usage: ") + usage + QLatin1Char('>');
  return operation->run(values);
}

// The simulated meter with a report descriptor of another length, for
// meters that declare short reports.
class ShortReportBackend : public SimBackend {
 public:
  ShortReportBackend(std::shared_ptr<SimMeter> meter, int length) : SimBackend(std::move(meter)), length_(length) {}
  QByteArray reportDescriptor() override {
    // The base call still runs, but its descriptor is replaced by one declaring `length_`-byte
    // reports; FindDevice sizes InReportBfr from it, as shortReports checks.
    SimBackend::reportDescriptor();
    return SimMeter::ReportDescriptor(length_);
  }

 private:
  int length_;
};

}  // namespace

// Per-test state is set in init() and cleanup(); only the meter folder lives for the whole run.
class TestUsbCmds : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();

  void byteDecoders();
  void errCodeText_data();
  void errCodeText();

  void exchange_data();
  void exchange();
  void slotsAndParameters_data();
  void slotsAndParameters();
  void polling_data();
  void polling();
  void answerFields_data();
  void answerFields();

  void timeOut_data();
  void timeOut();
  void afterTimeOutNothingIsSent();
  void failedStartLogsOnce_data();
  void failedStartLogsOnce();
  void notConnected_data();
  void notConnected();
  void unpluggedMeterFailsTheWrite();

  void langIdxProdIdxByReference();
  void keyFile_data();
  void keyFile();
  void serialNumber_data();
  void serialNumber();

  void sendFile_data();
  void sendFile();
  void sendConstKeyFile_data();
  void sendConstKeyFile();

  void meterThatStaysBusy_data();
  void meterThatStaysBusy();
  void illegalAnswers_data();
  void illegalAnswers();
  void faultMatrix_data();
  void faultMatrix();
  void garbageAnswers();
  void shortReports_data();
  void shortReports();

 private:
  // Scripts the answers, runs the operation and checks the requests sent,
  // the result, the logged errors and (when given) the debug lines.
  void runScripted(const QString& op, const QStringList& args, const ByteRows& answers, const ByteRows& requests,
                   const QString& result, const QStringList& errors, const QStringList& debug = {});
  static void addScriptColumns();
  SimMeter& meter() { return backend_->meter(); }
  // Reports received from position `before` onward, i.e. only those of the exchange under test.
  ByteRows sentSince(int before) const { return backend_->meter().receivedReports().mid(before); }

  // Recreated for each test in init() and dropped in cleanup(), so every test starts with an empty
  // error log.
  std::unique_ptr<TempProgramFolder> folder_;
  std::unique_ptr<QTemporaryDir> meterDir_;
  // Points at the backend that UseSimulatedMeter or SetHidBackend installs; not owned here, and
  // set back to nullptr in cleanup().
  SimBackend* backend_ = nullptr;
};

// One meter folder for all tests: seeding it is the slow part.
void TestUsbCmds::initTestCase() { meterDir_ = std::make_unique<QTemporaryDir>(); }

void TestUsbCmds::init() {
  // Error handling, output sinks and the remembered meter identity are reset before each test, so
  // AMSN and model values from one test do not reach the next.
  ResetErrorHandling();
  ResetSinks();
  ResetMeterIdentity();
  folder_ = std::make_unique<TempProgramFolder>();
  backend_ = &UseSimulatedMeter(meterDir_->path());
  meter().resetState();  // the folder is shared: no test sees another's meter state
  FindDevice();
  QVERIFY(DeviceConnected);
  // Cleared after FindDevice, so the debug lines compared are only those of the test itself.
  DebugList().clear();
}

void TestUsbCmds::cleanup() {
  CloseDevice();
  backend_ = nullptr;
  folder_.reset();
}

void TestUsbCmds::addScriptColumns() {
  QTest::addColumn<QString>("op");
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<ByteRows>("answers");   // scripted answers, in order (empty entry: no answer)
  QTest::addColumn<ByteRows>("requests");  // the reports expected, each zero after the given bytes
  QTest::addColumn<QString>("result");
  QTest::addColumn<QStringList>("errors");
  QTest::addColumn<QStringList>("debug");  // expected debug lines; empty: not checked
}

void TestUsbCmds::runScripted(const QString& op, const QStringList& args, const ByteRows& answers,
                              const ByteRows& requests, const QString& result, const QStringList& errors,
                              const QStringList& debug) {
  // Answers are queued before the run; `before` marks the reports already received, so only the
  // ones this run sent are checked.
  for (const QByteArray& answer : answers) meter().queueAnswer(answer);
  const int before = int(meter().receivedReports().size());
  QCOMPARE(RunByName(op, args), result);
  const ByteRows sent = sentSince(before);
  QCOMPARE(sent.size(), requests.size());
  for (qsizetype i = 0; i < sent.size(); ++i) {
    // Every request is a full-length report: it starts with the expected bytes and is zero after
    // them; for Bytes({1, 0x02, 19, 11}) that is 4 bytes, then ReportLength - 4 zeros. Hex with
    // spaces makes a mismatch readable.
    QCOMPARE(int(sent[i].size()), SimMeter::ReportLength);
    QCOMPARE(sent[i].left(requests[i].size()).toHex(' '), requests[i].toHex(' '));
    QCOMPARE(sent[i].mid(requests[i].size()).count('\0'), SimMeter::ReportLength - requests[i].size());
  }
  QCOMPARE(folder_->errorLog(), errors);
  // Debug lines are compared only when a row gives some.
  if (!debug.isEmpty()) QCOMPARE(DebugList().lines(), debug);
}

void TestUsbCmds::byteDecoders() {
  // The first argument is the high byte: FF FE is 0xFFFE, which Bytes2Int reads as signed (-2) and
  // Bytes2Long as unsigned (65534); 80 00 gives -32768 and 32768.
  QCOMPARE(Bytes2Int(0xFF, 0xFE), qint16(-2));
  QCOMPARE(Bytes2Long(0xFF, 0xFE), 65534);
  QCOMPARE(Bytes2Int(0x7F, 0xFF), qint16(32767));
  QCOMPARE(Bytes2Int(0x80, 0x00), qint16(-32768));
  QCOMPARE(Bytes2Long(0x80, 0x00), 32768);
  QCOMPARE(Bytes2Int(0x12, 0x34), qint16(0x1234));
}

void TestUsbCmds::errCodeText_data() {
  QTest::addColumn<int>("code");
  QTest::addColumn<QString>("text");
  // The bands shown here: 0 is SysOK, 1 to 126 Info, 127 InfoAck, 128 to 254 Halt and 255 HaltAck,
  // always with three digits.
  QTest::newRow("0") << 0 << "000, Type: SysOK";
  QTest::newRow("1") << 1 << "001, Type: Info";
  QTest::newRow("7") << 7 << "007, Type: Info";
  QTest::newRow("126") << 126 << "126, Type: Info";
  QTest::newRow("127") << 127 << "127, Type: InfoAck";
  QTest::newRow("128") << 128 << "128, Type: Halt";
  QTest::newRow("130") << 130 << "130, Type: Halt";
  QTest::newRow("254") << 254 << "254, Type: Halt";
  QTest::newRow("255") << 255 << "255, Type: HaltAck";
}

void TestUsbCmds::errCodeText() {
  QFETCH(int, code);
  QFETCH(QString, text);
  QCOMPARE(ErrCodeText(quint8(code)), text);
}

// One exchange per row: request bytes and decoding of every command.
void TestUsbCmds::exchange_data() {
  addScriptColumns();
  const auto row = [](const char* name, const QString& op, const QStringList& args, const QByteArray& answer,
                      const QByteArray& request, const QString& result, const QStringList& errors = {},
                      const QStringList& debug = {}) {
    QTest::newRow(name) << op << args << ByteRows{answer} << ByteRows{request} << result << errors << debug;
  };
  // Product answers run 8-bit up to "$Name=", then the name in 16-bit characters up to its CR LF,
  // then 8-bit again; the expected result joins all three parts.
  const QString product = "P\r\nPrdIdx=19\r\nLngIdx=11\r\n$Name=";
  const QString productEnd = "Issue=A1\r\n<EOF>\r\n";
  const QString wheat = QString::fromUtf8("Weiz\u00e9n \u03a9\r\n");

  // An answer of the report ID alone is enough for a ping, whose result is empty.
  row("ping", "PingDevice", {}, Bytes({1}), Bytes({1, 0x01}), "");
  row("product file", "GetProductFile", {"19", "11"}, TextAnswer(3, product, wheat) + productEnd.toLatin1(),
      Bytes({1, 0x02, 19, 11}), product + wheat + productEnd);
  row("user file", "GetUserFile", {}, TextAnswer(1, "U\r\nUser=Anna\r\n<EOF>\r\n"), Bytes({1, 0x03}),
      "U\r\nUser=Anna\r\n<EOF>\r\n");
  // Language file text starts at byte 2, one byte earlier than a product file's.
  row("language file", "GetLanguageFile", {"2"}, TextAnswer(2, "L\r\nLngIdx=2\r\n$Desc=", "Fran\u00e7ais\r\n"),
      Bytes({1, 0x05, 2}), "L\r\nLngIdx=2\r\n$Desc=Fran\u00e7ais\r\n");
  row("normalization file", "GetNormalizationFile", {}, TextAnswer(1, "N\r\nC1=1.5\r\n<EOF>\r\n"), Bytes({1, 0x06}),
      "N\r\nC1=1.5\r\n<EOF>\r\n");
  // An empty slot's "No Data" is returned as it is, not as an error.
  row("empty slot", "GetProductFile", {"0", "0"}, TextAnswer(3, "No Data"), Bytes({1, 0x02, 0, 0}), "No Data");
  // The name starts at byte 4; the result is the text between "$Name=" and the CR LF, so a name of
  // only "\r\n" gives "".
  row("product name", "GetProductName", {"3", "0"}, TextAnswer(4, "$Name=", wheat), Bytes({1, 0x12, 3, 0}),
      QString::fromUtf8("Weiz\u00e9n \u03a9"));
  row("empty product name", "GetProductName", {"4", "1"}, TextAnswer(4, "$Name=", "\r\n"), Bytes({1, 0x12, 4, 1}), "");
  // Only the text up to the first CR LF is kept, dropping "rest".
  row("language description", "GetLanguageDescription", {"1"}, TextAnswer(3, "$Desc=", "Deutsch\r\nrest"),
      Bytes({1, 0x14, 1}), "Deutsch");
  // A delete answer of the report ID alone yields "True".
  row("delete product", "DeleteProductFile", {"3", "0"}, Bytes({1}), Bytes({1, 0x20, 3, 0}), "True");
  row("delete language", "DeleteLanguageFile", {"2"}, Bytes({1}), Bytes({1, 0x21, 2}), "True");

  // Byte 2 holds one bit per switch: bit 0 Home, bit 1 Up, bit 2 Enter, bit 3 Down, with a set bit
  // shown as Open. 5 = 0101 opens Home and Enter; 0xFA = 11111010 opens Up and Down.
  row("switches 5", "GetSwitchStatus", {}, Bytes({1, 0, 5}), Bytes({1, 0x45}),
      "Home( Open ) Up(Closed) Enter( Open ) Down(Closed) ");
  row("switches 0", "GetSwitchStatus", {}, Bytes({1, 0, 0}), Bytes({1, 0x45}),
      "Home(Closed) Up(Closed) Enter(Closed) Down(Closed) ");
  row("switches 0xFA", "GetSwitchStatus", {}, Bytes({1, 0, 0xFA}), Bytes({1, 0x45}),
      "Home(Closed) Up( Open ) Enter(Closed) Down( Open ) ");
  // The request carries the argument unchanged; the result comes from answer byte 2 (1 on, 0 off,
  // note the different spelling), and any other value logs Illegal Response with an empty result.
  row("backlight on", "ControlBacklight", {"2"}, Bytes({1, 0, 1}), Bytes({1, 0x43, 2}), "Backlight On");
  row("backlight off", "ControlBacklight", {"0"}, Bytes({1, 0, 0}), Bytes({1, 0x43, 0}), "BackLight Off");
  row("backlight illegal", "ControlBacklight", {"2"}, Bytes({1, 0, 7}), Bytes({1, 0x43, 2}), "",
      {Illegal("ControlBacklight()")});
  row("factory test on", "ControlFactoryTest", {"1"}, Bytes({1, 0, 1}), Bytes({1, 0x44, 1}), "Factory Test Enabled");
  // Argument 9 is sent as it is; the result depends only on answer byte 2.
  row("power down", "ControlFactoryTest", {"9"}, Bytes({1, 0, 0}), Bytes({1, 0x44, 9}), "Factory Test Disabled");
  row("vpp on", "ControlVppGenerator", {"1"}, Bytes({1, 0, 1}), Bytes({1, 0x46, 1}), "Vpp Enabled");
  row("vpp off", "ControlVppGenerator", {"0"}, Bytes({1, 0, 0}), Bytes({1, 0x46, 0}), "Vpp Disabled");
  row("vpp illegal", "ControlVppGenerator", {"2"}, Bytes({1, 0, 2}), Bytes({1, 0x46, 2}), "",
      {Illegal("ControlVppGenerator()")});
  row("lcd on", "ControlLCDTest", {"1"}, Bytes({1, 0, 1}), Bytes({1, 0x47, 1}), "LCD Test Enabled");
  row("lcd off", "ControlLCDTest", {"2"}, Bytes({1, 0, 0}), Bytes({1, 0x47, 2}), "LCD Test Disabled");
  // Byte 2 echoes the area (0 or 1) and byte 3 is shown as two hex digits; an area of 2 is
  // refused.
  row("checksum boot", "GetPgmCkSum", {"1"}, Bytes({1, 0, 1, 0x0A}), Bytes({1, 0x41, 1}), "0x0A");
  row("checksum main", "GetPgmCkSum", {"0"}, Bytes({1, 0, 0, 0xC3}), Bytes({1, 0x41, 0}), "0xC3");
  row("checksum illegal", "GetPgmCkSum", {"0"}, Bytes({1, 0, 2, 0xC3}), Bytes({1, 0x41, 0}), "",
      {Illegal("GetPgmCkSum()")});
  row("nvm fail", "TestNVM", {}, Bytes({1, 0, 0}), Bytes({1, 0x42}), "NVM Test Fail");
  row("nvm pass", "TestNVM", {}, Bytes({1, 0, 1}), Bytes({1, 0x42}), "NVM Test Pass");
  row("nvm illegal", "TestNVM", {}, Bytes({1, 0, 0x55}), Bytes({1, 0x42}), "", {Illegal("TestNVM()")});
  // Byte 2 names the reading and picks its decoding, as the "kind from answer" row shows with 256.
  // Scaling follows the rows: 0x1400 = 5120 gives 5.0, 0x3000 = 12288 gives 12.0, 0x00EB = 235
  // gives 23.5, signed 0xFFF6 = -10 gives -1.0, and a revision shows as an integer.
  row("analog battery", "GetAnalogValue", {"1"}, Bytes({1, 0, 1, 0x14, 0x00}), Bytes({1, 0x48, 1}), "5.0");
  row("analog cell temp", "GetAnalogValue", {"0"}, Bytes({1, 0, 0, 0x00, 0xEB}), Bytes({1, 0x48, 0}), "23.5");
  row("analog vpp", "GetAnalogValue", {"2"}, Bytes({1, 0, 2, 0x30, 0x00}), Bytes({1, 0x48, 2}), "12.0");
  row("analog revision", "GetAnalogValue", {"3"}, Bytes({1, 0, 3, 0x00, 0x07}), Bytes({1, 0x48, 3}), "7");
  row("analog unit temp", "GetAnalogValue", {"4"}, Bytes({1, 0, 4, 0xFF, 0xF6}), Bytes({1, 0x48, 4}), "-1.0");
  row("analog kind from answer", "GetAnalogValue", {"0"}, Bytes({1, 0, 3, 0x01, 0x00}), Bytes({1, 0x48, 0}), "256");
  row("analog illegal", "GetAnalogValue", {"1"}, Bytes({1, 0, 5, 0x14, 0x00}), Bytes({1, 0x48, 1}), "",
      {Illegal("GetAnalogValue()")});
  // Bytes 3 to 7 are each rendered as one line by ErrCodeText.
  row("error codes", "AccessErrCode", {"0", "0"}, Bytes({1, 0, 0, 0, 7, 127, 130, 255}), Bytes({1, 0x49, 0, 0}),
      "000, Type: SysOK\r\n007, Type: Info\r\n127, Type: InfoAck\r\n130, Type: Halt\r\n255, Type: HaltAck\r\n");
  // The answer has only its report ID, so all five bytes read as zero: five SysOK lines.
  row("error code action", "AccessErrCode", {"3", "200"}, Bytes({1}), Bytes({1, 0x49, 3, 200}),
      QString("000, Type: SysOK\r\n").repeated(5));
  // A read (action 0) sends zeros whatever indices are given. ProdIdx 25 shows as 0, byte 4 gives
  // Pass for 1, Fail for 0 and "Invalid Response" for 2; LangIdx 12 in the third row likewise
  // shows as 0.
  row("read indices", "AccessLangIdxProdIdx", {"0", "5", "6"}, Bytes({1, 0, 3, 25, 1}), Bytes({1, 0x16, 0, 0, 0}),
      "LangIdx=3\r\nProdIdx=0\r\nCkSum=Pass\r\n");
  row("set indices", "AccessLangIdxProdIdx", {"1", "4", "5"}, Bytes({1, 0, 4, 5, 0}), Bytes({1, 0x16, 1, 4, 5}),
      "LangIdx=4\r\nProdIdx=5\r\nCkSum=Fail\r\n");
  row("indices out of range", "AccessLangIdxProdIdx", {"0", "0", "0"}, Bytes({1, 0, 12, 19, 2}),
      Bytes({1, 0x16, 0, 0, 0}), "LangIdx=0\r\nProdIdx=19\r\nCkSum=Invalid Response\r\n");
  // One answer holds both limits, byte 2 products and byte 3 languages, so both commands send the
  // same request.
  row("max products", "GetMaxProducts", {}, Bytes({1, 0, 15, 8}), Bytes({1, 0x50}), "15");
  row("max languages", "GetMaxLanguages", {}, Bytes({1, 0, 15, 8}), Bytes({1, 0x50}), "8");
  // The request sends 0xF0 as the command byte; the result is answer byte 1 as a number.
  row("unknown command", "IssueUnknownCmd", {}, Bytes({1, 0xFF, 0xF0}), Bytes({1, 0xF0}), "255");
  // Here the status is in byte 1: 1 gives "True", 0 "False".
  row("display accepted", "SendText2Display", {"2", "0", "3", "10"}, Bytes({1, 1}), Bytes({1, 0x15, 2, 0, 3, 10}),
      "True");
  row("display refused", "SendText2Display", {"2", "0", "3", "10"}, Bytes({1, 0}), Bytes({1, 0x15, 2, 0, 3, 10}),
      "False");
  row("software version", "GetSoftwareInfo", {"1"}, TextAnswer(3, "01.05"), Bytes({1, 0x40, 1}), "01.05");
  row("software date", "GetSoftwareInfo", {"8"}, TextAnswer(3, "2023-11-27"), Bytes({1, 0x40, 8}), "2023-11-27");
  // Bytes 3 and 4 form a signed value in tenths, and each byte is also logged as a debug line;
  // byte 2 is not checked, as the row with 9 shows. 0x8000 = -32768 gives -3276.8.
  row("temperature", "GetNrmlTemp", {"0"}, Bytes({1, 0, 0, 0x00, 0xEB}), Bytes({1, 0x1D, 0}), "23.5", {},
      {"InReportBfr(3) = 0x00", "InReportBfr(4) = 0xEB"});
  row("temperature negative", "GetNrmlTemp", {"2"}, Bytes({1, 0, 9, 0xFF, 0xF6}), Bytes({1, 0x1D, 2}), "-1.0");
  row("temperature lowest", "GetNrmlTemp", {"1"}, Bytes({1, 0, 0, 0x80, 0x00}), Bytes({1, 0x1D, 1}), "-3276.8");
  // Kind 0 gives three signed values from bytes 3 to 8: 0x000C = 12, 0xFFFD = -3, 0x03FC = 1020.
  row("accelerometer xyz", "AccessAccelerometer", {"0"}, Bytes({1, 0, 2, 0, 12, 0xFF, 0xFD, 0x03, 0xFC}),
      Bytes({1, 0x1B, 0}), "12, -3, 1020", {},
      {"InReportBfr(3) = 0x00", "InReportBfr(4) = 0x0C", "InReportBfr(5) = 0xFF", "InReportBfr(6) = 0xFD",
       "InReportBfr(7) = 0x03", "InReportBfr(8) = 0xFC"});
  // Kind 3 adds a "PosXYZ" prefix and a fourth value from bytes 9 and 10: 0x0200 = 512 shows as
  // 0.50000.
  row("accelerometer with t", "AccessAccelerometer", {"3"},
      Bytes({1, 0, 3, 0, 12, 0xFF, 0xFD, 0x03, 0xFC, 0x02, 0x00}), Bytes({1, 0x1B, 3}),
      "PosXYZ, 12, -3, 1020, 0.50000");
  // Kind 1 yields an empty result with nothing logged.
  row("accelerometer unknown kind", "AccessAccelerometer", {"1"}, Bytes({1, 0, 1, 0, 12}), Bytes({1, 0x1B, 1}), "");
  // D1 to D4 are four-digit fields: 0x3039 = 12345 keeps only "2345" and signed 0xFFFB = -5 gives
  // "00-5". Mass 0x01F4 = 500. PosXYZ 0x0200 = 512 gives 0.500 and 0xFF00 = -256 gives -0.250.
  // Moisture 0x0099 = 153 gives 15.3, and TestWeight 0x02EE = 750 gives 75.0.
  row("measured values", "GetMeasValues", {},
      Bytes({1, 0, 0x30, 0x39, 0, 42, 0xFF, 0xFB, 0, 0, 0x01, 0xF4, 0x02, 0x00, 0x00, 0x99, 0x02, 0xEE}),
      Bytes({1, 0x30, 0}),
      "D1 = 2345\r\nD2 = 0042\r\nD3 = 00-5\r\nD4 = 0000\r\nMass = 500 gms\r\nPosXYZ = 0.500\r\n"
      "Moisture = 15.3\r\nTestWeight = 75.0");
  row("measured values negative", "GetMeasValues", {},
      Bytes({1, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFB, 0, 0}), Bytes({1, 0x30, 0}),
      "D1 = 0001\r\nD2 = 0002\r\nD3 = 0003\r\nD4 = 0004\r\nMass = -1 gms\r\nPosXYZ = -0.250\r\n"
      "Moisture = -0.5\r\nTestWeight = 0.0");
}

void TestUsbCmds::exchange() {
  QFETCH(QString, op);
  QFETCH(QStringList, args);
  QFETCH(ByteRows, answers);
  QFETCH(ByteRows, requests);
  QFETCH(QString, result);
  QFETCH(QStringList, errors);
  QFETCH(QStringList, debug);
  runScripted(op, args, answers, requests, result, errors, debug);
  QVERIFY(DeviceConnected);
}

// Slot limits (checked before anything is sent) and parameters outside
// 0..255: the overflow is logged and nothing is sent.
void TestUsbCmds::slotsAndParameters_data() {
  addScriptColumns();
  const auto row = [](const char* name, const QString& op, const QStringList& args, const ByteRows& answers,
                      const ByteRows& requests, const QString& result, const QStringList& errors) {
    // No row checks debug lines.
    QTest::newRow(name) << op << args << answers << requests << result << errors << QStringList();
  };
  // Slot bounds are 20 products and 12 languages; when both are out the product bound is logged,
  // and a negative value is logged as Overflow instead of a bound.
  const QString prdOut = "Err 8, PrdIdx Out of Bounds, ";
  const QString lngOut = "Err 8, LngIdx Out of Bounds, ";
  row("product 20", "GetProductFile", {"20", "0"}, {}, {}, "", {prdOut + "GetProductFile()"});
  row("product 20 language 12", "GetProductFile", {"20", "12"}, {}, {}, "", {prdOut + "GetProductFile()"});
  row("language 12", "GetProductFile", {"0", "12"}, {}, {}, "", {lngOut + "GetProductFile()"});
  row("negative product", "GetProductFile", {"-1", "0"}, {}, {}, "", {Overflow("GetProductFile()")});
  row("name product 20", "GetProductName", {"20", "0"}, {}, {}, "", {prdOut + "GetProductName()"});
  row("name negative language", "GetProductName", {"0", "-1"}, {}, {}, "", {Overflow("GetProductName()")});
  row("language file 12", "GetLanguageFile", {"12"}, {}, {}, "", {lngOut + "GetLanguageFile()"});
  row("language file -1", "GetLanguageFile", {"-1"}, {}, {}, "", {Overflow("GetLanguageFile()")});
  row("description 12", "GetLanguageDescription", {"12"}, {}, {}, "", {lngOut + "GetLanguageDescription()"});
  // A refused delete returns "False" rather than an empty text.
  row("delete product 20", "DeleteProductFile", {"20", "0"}, {}, {}, "False", {prdOut + "DeleteProductFile()"});
  row("delete language 12", "DeleteLanguageFile", {"12"}, {}, {}, "False", {lngOut + "DeleteLanguageFile()"});
  row("delete language -1", "DeleteLanguageFile", {"-1"}, {}, {}, "False", {Overflow("DeleteLanguageFile()")});
  row("software item 256", "GetSoftwareInfo", {"256"}, {}, {}, "", {Overflow("GetSoftwareInfo()")});
  // The highest legal slot, 19 and 11, is sent normally.
  row("highest slot", "GetProductFile", {"19", "11"}, {TextAnswer(3, "No Data")}, {Bytes({1, 0x02, 19, 11})},
      "No Data", {});

  row("backlight 256", "ControlBacklight", {"256"}, {}, {}, "", {Overflow("ControlBacklight()")});
  row("vpp -1", "ControlVppGenerator", {"-1"}, {}, {}, "", {Overflow("ControlVppGenerator()")});
  row("analog -1", "GetAnalogValue", {"-1"}, {}, {}, "", {Overflow("GetAnalogValue()")});
  row("error code action 1000", "AccessErrCode", {"1000", "5"}, {}, {}, "", {Overflow("AccessErrCode()")});
  row("accelerometer -5", "AccessAccelerometer", {"-5"}, {}, {}, "", {Overflow("AccessAccelerometer()")});
  row("temperature 999", "GetNrmlTemp", {"999"}, {}, {}, "", {Overflow("GetNrmlTemp()")});
  row("checksum area 256", "GetPgmCkSum", {"256"}, {}, {}, "", {Overflow("GetPgmCkSum()")});
  // Each argument outside 0..255 logs its own Overflow, so two bad indices log two lines.
  row("set indices 300 -2", "AccessLangIdxProdIdx", {"1", "300", "-2"}, {}, {}, "",
      {Overflow("AccessLangIdxProdIdx()"), Overflow("AccessLangIdxProdIdx()")});
  // Setting indices skips the slot check, so 12 and 20 go out unchanged; the answer reports 11 and
  // 19.
  row("set indices are not checked", "AccessLangIdxProdIdx", {"1", "12", "20"}, {Bytes({1, 0, 11, 19, 1})},
      {Bytes({1, 0x16, 1, 12, 20})}, "LangIdx=11\r\nProdIdx=19\r\nCkSum=Pass\r\n", {});
}

void TestUsbCmds::slotsAndParameters() {
  QFETCH(QString, op);
  QFETCH(QStringList, args);
  QFETCH(ByteRows, answers);
  QFETCH(ByteRows, requests);
  QFETCH(QString, result);
  QFETCH(QStringList, errors);
  runScripted(op, args, answers, requests, result, errors);
  QVERIFY(DeviceConnected);
}

// The polling commands: start, then poll while busy.
void TestUsbCmds::polling_data() {
  addScriptColumns();
  // The start answer's content is not looked at, so the report ID alone serves.
  const QByteArray any = Bytes({1});
  // Byte 2 of the request is 0 to start and 1 to poll, and byte 3 is the channel; an ADC answer
  // byte 2 means busy for 2, done for 3 and time-out for 4.
  const QByteArray adcStart = Bytes({1, 0x1A, 0, 0});
  const QByteArray adcPoll = Bytes({1, 0x1A, 1, 0});
  const QByteArray adcBusy = Bytes({1, 0, 2});
  // One start and three polls; each busy answer logs "ADC is Busy". The done answer holds the
  // channel in byte 3 and an unsigned value: 0xFFFF = 65535.
  QTest::newRow("adc busy twice then done")
      << "GetCellADC" << QStringList{"0"} << ByteRows{any, adcBusy, adcBusy, Bytes({1, 0, 3, 0, 0xFF, 0xFF})}
      << ByteRows{adcStart, adcPoll, adcPoll, adcPoll} << "ALL_CELL0, 65535" << QStringList{}
      << QStringList{"ADC is Busy", "ADC is Busy"};
  QTest::newRow("adc channel 7") << "GetCellADC" << QStringList{"7"} << ByteRows{any, Bytes({1, 0, 3, 7, 0x12, 0x34})}
                                 << ByteRows{Bytes({1, 0x1A, 0, 7}), Bytes({1, 0x1A, 1, 7})} << "ALL_CELL7, 4660"
                                 << QStringList{} << QStringList{};
  QTest::newRow("adc time-out") << "GetCellADC" << QStringList{"0"} << ByteRows{any, adcBusy, Bytes({1, 0, 4})}
                                << ByteRows{adcStart, adcPoll, adcPoll} << ""
                                << QStringList{"Err 8, Cell Board ADC TimeOut, GetCellADC()"}
                                << QStringList{"ADC is Busy"};
  QTest::newRow("adc illegal") << "GetCellADC" << QStringList{"0"} << ByteRows{any, Bytes({1, 0, 9})}
                               << ByteRows{adcStart, adcPoll} << "" << QStringList{Illegal("GetCellADC()")}
                               << QStringList{};
  // The empty entry means no answer to the second poll, which logs Device Not Connected.
  QTest::newRow("adc connection lost while polling")
      << "GetCellADC" << QStringList{"0"} << ByteRows{any, adcBusy, QByteArray()}
      << ByteRows{adcStart, adcPoll, adcPoll} << "" << QStringList{DNC("GetCellADC()")}
      << QStringList{"ADC is Busy"};
  // The done answer holds two unsigned values: 0x0102 = 258 and 0xFF0A = 65290.
  QTest::newRow("load cell")
      << "AccessLoadCell" << QStringList{} << ByteRows{any, adcBusy, Bytes({1, 0, 3, 0x01, 0x02, 0xFF, 0x0A})}
      << ByteRows{Bytes({1, 0x1C, 0}), Bytes({1, 0x1C, 1}), Bytes({1, 0x1C, 1})} << "258, 65290" << QStringList{}
      << QStringList{"ADC is Busy", "InReportBfr(3) = 0x01", "InReportBfr(4) = 0x02", "InReportBfr(5) = 0xFF",
                     "InReportBfr(6) = 0x0A"};
  QTest::newRow("load cell time-out") << "AccessLoadCell" << QStringList{} << ByteRows{any, Bytes({1, 0, 4})}
                                      << ByteRows{Bytes({1, 0x1C, 0}), Bytes({1, 0x1C, 1})} << ""
                                      << QStringList{"Err 8, Cell Board ADC TimeOut, AccessLoadCell()"}
                                      << QStringList{};
  // Argument 1 starts with 1 and any other value, 7 or 2, with 2; polls send 0. Sequence answers
  // use 3 for busy, 4 for done and 5 for error, and the result names an empty cell only for
  // argument 1.
  QTest::newRow("empty cell sequence")
      << "AccessMeasSeq" << QStringList{"1"} << ByteRows{any, Bytes({1, 0, 3}), Bytes({1, 0, 4})}
      << ByteRows{Bytes({1, 0x4A, 1}), Bytes({1, 0x4A, 0}), Bytes({1, 0x4A, 0})} << "Empty Cell Measurement Complete"
      << QStringList{} << QStringList{"MeasSeq is Busy", "MeasSeq is Done"};
  QTest::newRow("full cell sequence") << "AccessMeasSeq" << QStringList{"7"} << ByteRows{any, Bytes({1, 0, 4})}
                                      << ByteRows{Bytes({1, 0x4A, 2}), Bytes({1, 0x4A, 0})}
                                      << "Full Cell Measurement Complete" << QStringList{}
                                      << QStringList{"MeasSeq is Done"};
  QTest::newRow("sequence error") << "AccessMeasSeq" << QStringList{"2"} << ByteRows{any, Bytes({1, 0, 5})}
                                  << ByteRows{Bytes({1, 0x4A, 2}), Bytes({1, 0x4A, 0})} << "Cell Measurement Error"
                                  << QStringList{"Err 8, Measurement Sequence Error, AccessMeasSeq()"}
                                  << QStringList{"MeasSeq Error"};
  // Not reported as complete when the meter never said so.
  QTest::newRow("sequence illegal") << "AccessMeasSeq" << QStringList{"1"} << ByteRows{any, Bytes({1, 0, 2})}
                                    << ByteRows{Bytes({1, 0x4A, 1}), Bytes({1, 0x4A, 0})} << ""
                                    << QStringList{Illegal("AccessMeasSeq()")} << QStringList{};
  QTest::newRow("sequence connection lost")
      << "AccessMeasSeq" << QStringList{"1"} << ByteRows{any, Bytes({1, 0, 3}), QByteArray()}
      << ByteRows{Bytes({1, 0x4A, 1}), Bytes({1, 0x4A, 0}), Bytes({1, 0x4A, 0})} << ""
      << QStringList{DNC("AccessMeasSeq()")} << QStringList{"MeasSeq is Busy"};
}

void TestUsbCmds::polling() {
  QFETCH(QString, op);
  QFETCH(QStringList, args);
  QFETCH(ByteRows, answers);
  QFETCH(ByteRows, requests);
  QFETCH(QString, result);
  QFETCH(QStringList, errors);
  QFETCH(QStringList, debug);
  runScripted(op, args, answers, requests, result, errors, debug);
  // When a row expects no debug lines, none may be written.
  if (debug.isEmpty()) QCOMPARE(DebugList().count(), 0);
}

// Truncated and malformed text answers of the field and file reads.
void TestUsbCmds::answerFields_data() {
  addScriptColumns();
  const auto row = [](const char* name, const QString& op, const QStringList& args, const QByteArray& answer,
                      const QByteArray& request, const QString& result, const QStringList& errors) {
    QTest::newRow(name) << op << args << ByteRows{answer} << ByteRows{request} << result << errors << QStringList();
  };
  // A value without its CR LF is kept up to the end of the text, and the missing line end logs Err
  // 5.
  const QString cut = "Err 5, Invalid procedure call or argument, ";
  // Without a CR LF the text after "=" is kept and the missing line end is logged.
  row("name cut short", "GetProductName", {"0", "0"}, TextAnswer(4, "$Name=", "Wh"), Bytes({1, 0x12, 0, 0}), "Wh",
      {cut + "GetProductName()"});
  // Without "=" the whole first line is the name, with nothing logged.
  row("name without equals", "GetProductName", {"0", "0"}, TextAnswer(4, "Wheat\r\n"), Bytes({1, 0x12, 0, 0}),
      "Wheat", {});
  // An answer of the report ID alone gives an empty name and logs Err 5.
  row("name all zero", "GetProductName", {"0", "0"}, Bytes({1}), Bytes({1, 0x12, 0, 0}), "",
      {cut + "GetProductName()"});
  row("description cut short", "GetLanguageDescription", {"0"}, TextAnswer(3, "$Desc=", "Engl"), Bytes({1, 0x14, 0}),
      "Engl", {cut + "GetLanguageDescription()"});
  // A file read keeps a cut text as it is and logs nothing.
  row("product file cut short", "GetProductFile", {"1", "0"}, TextAnswer(3, "P\r\nPrdIdx=1\r\n$Na"),
      Bytes({1, 0x02, 1, 0}), "P\r\nPrdIdx=1\r\n$Na", {});
  row("software text fills the report", "GetSoftwareInfo", {"1"}, TextAnswer(3, QString(4093, QLatin1Char('x'))),
      Bytes({1, 0x40, 1}), QString(4093, QLatin1Char('x')), {});
}

void TestUsbCmds::answerFields() {
  QFETCH(QString, op);
  QFETCH(QStringList, args);
  QFETCH(ByteRows, answers);
  QFETCH(ByteRows, requests);
  QFETCH(QString, result);
  QFETCH(QStringList, errors);
  runScripted(op, args, answers, requests, result, errors);
}

// A meter that does not answer: the command's own time-out, the preset left
// in byte 0, the meter closed, the logged errors and the default result.
void TestUsbCmds::timeOut_data() {
  QTest::addColumn<QString>("op");
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("timeout");
  QTest::addColumn<int>("preset");
  QTest::addColumn<QString>("result");
  QTest::addColumn<int>("notConnectedErrors");
  const auto row = [](const QString& op, const QStringList& args, int timeout, int preset, const QString& result,
                      int errors) {
    QTest::newRow(qPrintable(op)) << op << args << timeout << preset << result << errors;
  };
  // Ping and both deletes log nothing on a time-out, and a delete still returns "True". The limit
  // commands fall back to 20 and 12, and IssueUnknownCmd returns "0".
  row("PingDevice", {}, 1000, 0x20, "", 0);
  row("GetProductFile", {"0", "0"}, 3000, 0x02, "", 1);
  row("GetUserFile", {}, 1000, 0x03, "", 1);
  row("GetLanguageFile", {"0"}, 6000, 0x05, "", 1);
  row("GetNormalizationFile", {}, 3000, 0x06, "", 1);
  row("GetKeyFile", {}, 1000, 0x07, "", 1);
  row("GetProductName", {"0", "0"}, 2000, 0x10, "", 1);
  row("GetLanguageDescription", {"0"}, 1000, 0x10, "", 1);
  row("SendText2Display", {"1", "2", "3", "4"}, 1000, 0x20, "False", 1);
  row("AccessLangIdxProdIdx", {"0", "0", "0"}, 2000, 0x10, "", 1);
  row("GetCellADC", {"0"}, 2000, 0x10, "", 1);  // a start that failed is not polled
  row("AccessAccelerometer", {"0"}, 2000, 0x10, "", 1);
  row("AccessLoadCell", {}, 2000, 0x10, "", 1);
  row("GetNrmlTemp", {"0"}, 3000, 0x10, "", 1);
  row("DeleteProductFile", {"0", "0"}, 3000, 0x20, "True", 0);
  row("DeleteLanguageFile", {"0"}, 3000, 0x20, "True", 0);
  row("GetMeasValues", {}, 2000, 0x10, "", 1);
  row("GetSoftwareInfo", {"1"}, 3000, 0x10, "", 1);
  row("GetPgmCkSum", {"0"}, 2000, 0x10, "", 1);
  row("TestNVM", {}, 2000, 0x10, "", 1);
  row("ControlBacklight", {"2"}, 1000, 0x10, "", 1);
  row("ControlFactoryTest", {"2"}, 1000, 0x10, "", 1);
  row("GetSwitchStatus", {}, 1000, 0x10, "", 1);
  row("ControlVppGenerator", {"2"}, 1000, 0x10, "", 1);
  row("ControlLCDTest", {"2"}, 1000, 0x10, "", 1);
  row("GetAnalogValue", {"0"}, 3000, 0x10, "", 1);
  row("AccessErrCode", {"0", "0"}, 2000, 0x10, "", 1);
  row("AccessMeasSeq", {"1"}, 1000, 0x10, "", 1);
  row("GetMaxProducts", {}, 1000, 0x10, "20", 1);
  row("GetMaxLanguages", {}, 1000, 0x10, "12", 1);
  row("IssueUnknownCmd", {}, 1000, 0x10, "0", 1);
}

void TestUsbCmds::timeOut() {
  QFETCH(QString, op);
  QFETCH(QStringList, args);
  QFETCH(int, timeout);
  QFETCH(int, preset);
  QFETCH(QString, result);
  QFETCH(int, notConnectedErrors);
  // An empty queued answer means the meter stays silent for this read.
  meter().queueAnswer(QByteArray());
  QCOMPARE(RunByName(op, args), result);
  // Each command waits for its answer for its own time, in milliseconds, as the rows list.
  QCOMPARE(backend_->lastTimedOutRead(), timeout);
  QVERIFY(!DeviceConnected);
  // Byte 0 keeps the value the command placed there before reading, since no answer overwrote it.
  QCOMPARE(int(InReportBfr.at(0)), preset);
  QCOMPARE(folder_->errorLog(), QStringList(notConnectedErrors, DNC(op + "()")));
}

void TestUsbCmds::afterTimeOutNothingIsSent() {
  meter().queueAnswer(QByteArray());
  // The time-out closes the meter; the calls after it must neither write, read nor add HID trace
  // lines.
  QCOMPARE(GetSwitchStatus(), QString());
  const int writes = backend_->writeCount(), reads = backend_->readCount();
  const int trace = HidDiagList().count();
  QCOMPARE(GetKeyFile(), QString());
  QCOMPARE(GetMaxProducts(), qint16(20));
  QCOMPARE(backend_->writeCount(), writes);
  QCOMPARE(backend_->readCount(), reads);
  QCOMPARE(HidDiagList().count(), trace);
  // Each later call still logs Device Not Connected; GetMaxProducts logs it twice and returns its
  // default of 20.
  QCOMPARE(folder_->errorLog(),
           QStringList({DNC("GetSwitchStatus()"), DNC("GetKeyFile()"), DNC("GetMaxProducts()"), DNC("GetMaxProducts()")}));
}

// A polling command whose start exchange fails (its read times out or its
// write fails) logs "Device Not Connected" once and polls nothing.
void TestUsbCmds::failedStartLogsOnce_data() {
  QTest::addColumn<QString>("op");
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<bool>("writeFails");
  for (const bool writeFails : {false, true}) {
    const char* how = writeFails ? ", write fails" : ", time-out";
    QTest::newRow(qPrintable(QStringLiteral("GetCellADC") + how)) << "GetCellADC" << QStringList{"3"} << writeFails;
    QTest::newRow(qPrintable(QStringLiteral("AccessLoadCell") + how)) << "AccessLoadCell" << QStringList{} << writeFails;
    QTest::newRow(qPrintable(QStringLiteral("AccessMeasSeq") + how)) << "AccessMeasSeq" << QStringList{"2"} << writeFails;
  }
}

void TestUsbCmds::failedStartLogsOnce() {
  QFETCH(QString, op);
  QFETCH(QStringList, args);
  QFETCH(bool, writeFails);
  // Unplugged, the start's write fails; otherwise the empty answer makes its read time out. Both
  // ways give one write and one logged error.
  if (writeFails) meter().setPluggedIn(false);
  else meter().queueAnswer(QByteArray());
  const int writes = backend_->writeCount();
  QCOMPARE(RunByName(op, args), QString());
  QVERIFY(!DeviceConnected);
  QCOMPARE(backend_->writeCount() - writes, 1);  // the start only
  QCOMPARE(folder_->errorLog(), QStringList{DNC(op + "()")});
}

// Without a meter every test of the connection logs once; nothing is sent.
void TestUsbCmds::notConnected_data() {
  QTest::addColumn<QString>("op");
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("result");
  QTest::addColumn<int>("errors");
  // `errors` is how many Device Not Connected lines one call logs; a polling command logs 3 and
  // most others 1 or 2.
  const auto row = [](const QString& op, const QStringList& args, const QString& result, int errors) {
    QTest::newRow(qPrintable(op)) << op << args << result << errors;
  };
  row("PingDevice", {}, "", 1);
  row("GetProductFile", {"0", "0"}, "", 1);
  row("GetUserFile", {}, "", 1);
  row("GetLanguageFile", {"0"}, "", 1);
  row("GetNormalizationFile", {}, "", 1);
  row("GetKeyFile", {}, "", 1);
  row("GetProductName", {"0", "0"}, "", 1);
  row("GetLanguageDescription", {"0"}, "", 1);
  row("SendText2Display", {"1", "2", "3", "4"}, "False", 2);
  row("AccessLangIdxProdIdx", {"0", "0", "0"}, "", 2);
  row("GetCellADC", {"0"}, "", 3);
  row("AccessAccelerometer", {"0"}, "", 2);
  row("AccessLoadCell", {}, "", 3);
  row("GetNrmlTemp", {"0"}, "", 2);
  row("DeleteProductFile", {"0", "0"}, "False", 1);
  row("DeleteLanguageFile", {"0"}, "False", 1);
  row("GetMeasValues", {}, "", 2);
  row("GetSoftwareInfo", {"1"}, "", 1);
  row("GetPgmCkSum", {"0"}, "", 2);
  row("TestNVM", {}, "", 2);
  row("ControlBacklight", {"2"}, "", 2);
  row("ControlFactoryTest", {"2"}, "", 2);
  row("GetSwitchStatus", {}, "", 2);
  row("ControlVppGenerator", {"2"}, "", 2);
  row("ControlLCDTest", {"2"}, "", 2);
  row("GetAnalogValue", {"0"}, "", 2);
  row("AccessErrCode", {"0", "0"}, "", 2);
  row("AccessMeasSeq", {"2"}, "", 3);
  row("GetMaxProducts", {}, "20", 2);
  row("GetMaxLanguages", {}, "12", 2);
  row("IssueUnknownCmd", {}, "0", 2);
  row("SendConstKeyFile", {"12345"}, "", 1);
}

void TestUsbCmds::notConnected() {
  QFETCH(QString, op);
  QFETCH(QStringList, args);
  QFETCH(QString, result);
  QFETCH(int, errors);
  CloseDevice();
  const int writes = backend_->writeCount();
  QCOMPARE(RunByName(op, args), result);
  QCOMPARE(backend_->writeCount(), writes);
  QCOMPARE(folder_->errorLog(), QStringList(errors, DNC(op + "()")));

  // The same in a process that never found a meter: no report buffers yet.
  InputReportByteLength = OutputReportByteLength = 0;
  ClearReport(0);
  ClearReport(1);
  QCOMPARE(RunByName(op, args), result);
  QCOMPARE(backend_->writeCount(), writes);
  QCOMPARE(folder_->errorLog(), QStringList(2 * errors, DNC(op + "()")));
}

void TestUsbCmds::unpluggedMeterFailsTheWrite() {
  meter().setPluggedIn(false);
  QCOMPARE(GetSwitchStatus(), QString());
  QVERIFY(!DeviceConnected);
  // A file whose report could not be written is not reported as sent.
  FindDevice();
  QVERIFY(!DeviceConnected);
  meter().setPluggedIn(true);
  FindDevice();
  QVERIFY(DeviceConnected);
  meter().setPluggedIn(false);
  // Unplugged after opening, the upload's write fails, so the result is false and the device
  // closes.
  QCOMPARE(SendFileToDevice(QStringLiteral("U\r\n<EOF>\r\n"), FileTypeAny), false);
  QVERIFY(!DeviceConnected);
  QCOMPARE(folder_->errorLog(), QStringList({DNC("GetSwitchStatus()"), DNC("SendFileToDevice()")}));
}

void TestUsbCmds::langIdxProdIdxByReference() {
  qint16 lang = 7, prod = 9;
  meter().queueAnswer(Bytes({1, 0, 3, 25, 1}));
  // The answer updates both variables: LangIdx 3, and ProdIdx 25, which is out of range and
  // becomes 0.
  QCOMPARE(AccessLangIdxProdIdx(0, lang, prod), QStringLiteral("LangIdx=3\r\nProdIdx=0\r\nCkSum=Pass\r\n"));
  QCOMPARE(lang, qint16(3));
  QCOMPARE(prod, qint16(0));

  // Without an answer both stay as they were.
  lang = 7;
  prod = 9;
  meter().queueAnswer(QByteArray());
  QCOMPARE(AccessLangIdxProdIdx(1, lang, prod), QString());
  // The set request carried the caller's values 7 and 9, and on a time-out both keep them.
  QCOMPARE(meter().receivedReports().last().left(5), Bytes({1, 0x16, 1, 7, 9}));
  QCOMPARE(lang, qint16(7));
  QCOMPARE(prod, qint16(9));
}

void TestUsbCmds::keyFile_data() {
  QTest::addColumn<QByteArray>("answer");
  QTest::addColumn<QString>("shown");  // the result without its padding
  QTest::addColumn<QString>("amsn");
  QTest::addColumn<QString>("model");
  QTest::addColumn<QStringList>("errors");
  const QString key = "K\r\nAMSN = Q52817-3000-12345 \r\nModel=Tessik 2\r\n<EOF>\r\n";
  // Blanks around "=" and after the value are dropped, giving "Q52817-3000-12345".
  QTest::newRow("key") << TextAnswer(1, key) << key << "Q52817-3000-12345" << "Tessik 2" << QStringList{};
  const QString noModel = "K\r\nAMSN=Q1-2-3\r\n";
  QTest::newRow("no model") << TextAnswer(1, noModel) << noModel << "Q1-2-3" << "before" << QStringList{};
  // The line ends before its "=": no value can be cut.
  const QString broken = "K\r\nAMSN\r\n=Q1-2-3\r\nModel=X\r\n";
  // The value breaks off before its "=": Err 5 is logged and neither field changes, not even
  // Model, although a Model line follows.
  QTest::newRow("amsn without value") << TextAnswer(1, broken) << broken << "before" << "before"
                                      << QStringList{"Err 5, Invalid procedure call or argument, GetKeyFile()"};
  const QString cut = "K\r\nAMSN=Q1-2-3\r\nModel=Tes";
  // AMSN is taken, but the cut Model line logs Err 5 and leaves the old model.
  QTest::newRow("model cut short") << TextAnswer(1, cut) << cut << "Q1-2-3" << "before"
                                   << QStringList{"Err 5, Invalid procedure call or argument, GetKeyFile()"};
  // An answer of the report ID alone logs "File contains no Data" and changes nothing.
  QTest::newRow("empty") << Bytes({1}) << "" << "before" << "before"
                         << QStringList{"Err 8, File contains no Data, GetKeyFile()"};
}

void TestUsbCmds::keyFile() {
  QFETCH(QByteArray, answer);
  QFETCH(QString, shown);
  QFETCH(QString, amsn);
  QFETCH(QString, model);
  QFETCH(QStringList, errors);
  // Values remembered from an earlier key file.
  meter().queueAnswer(TextAnswer(1, "K\r\nAMSN=before\r\nModel=before\r\n"));
  GetKeyFile();
  QCOMPARE(AmsnText(), QStringLiteral("before"));
  DebugList().clear();

  meter().queueAnswer(answer);
  const QString text = GetKeyFile();
  QCOMPARE(QByteArray(meter().receivedReports().last().left(3)), Bytes({1, 0x07, 0}));
  QCOMPARE(WithoutReportPadding(text), shown);
  // The returned text covers every byte after the report ID, ReportLength - 1 of them, padding
  // included; WithoutReportPadding strips that padding for the comparison above.
  if (!shown.isEmpty()) QCOMPARE(int(text.size()), SimMeter::ReportLength - 1);  // the text runs to the report's end
  QCOMPARE(AmsnText(), amsn);
  QCOMPARE(ModelText(), model);
  QCOMPARE(folder_->errorLog(), errors);
  const QStringList debug = DebugList().lines();
  QVERIFY(debug.size() >= 2);
  QCOMPARE(debug[1], QStringLiteral("File Length = %1").arg(SimMeter::ReportLength - 1));
  // After the length line come the AMSN and Model lines, but only for rows without a logged error.
  if (errors.isEmpty()) QCOMPARE(debug.mid(2), QStringList({"AMSN = " + amsn, "Model = " + model}));
}

void TestUsbCmds::serialNumber_data() {
  QTest::addColumn<QString>("amsn");
  QTest::addColumn<QString>("serial");
  QTest::addColumn<QStringList>("pieces");
  // The serial number is the third dash-separated field, trimmed of blanks; with two fields, or an
  // empty third, it is empty. Each nonempty piece is logged, so the final dash adds no piece.
  QTest::newRow("three fields") << "Q52817-3000-12345" << "12345" << QStringList{"Q52817", "3000", "12345"};
  QTest::newRow("two fields") << "Q52817-3000" << "" << QStringList{"Q52817", "3000"};
  QTest::newRow("final dash") << "Q52817-3000-" << "" << QStringList{"Q52817", "3000"};
  QTest::newRow("blanks") << "Q52817 - 3000 - 77 - x" << "77" << QStringList{"Q52817", "3000", "77", "x"};
}

void TestUsbCmds::serialNumber() {
  QFETCH(QString, amsn);
  QFETCH(QString, serial);
  QFETCH(QStringList, pieces);
  meter().queueAnswer(TextAnswer(1, "K\r\nAMSN=" + amsn + "\r\n"));
  GetKeyFile();
  QCOMPARE(AmsnText(), amsn.trimmed());
  DebugList().clear();
  QCOMPARE(GetSerialNumber(), serial);
  QCOMPARE(DebugList().lines(), pieces);
}

void TestUsbCmds::sendFile_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("expected");
  QTest::addColumn<bool>("result");
  QTest::addColumn<QByteArray>("report");  // the bytes written, zero after them; empty: nothing written
  QTest::addColumn<QStringList>("errors");
  const QString product = "P\r\nPrdIdx=3\r\n$Name=";
  const QByteArray productBytes = Bytes({2, 0, 0}) + product.toLatin1() + Wide(QString::fromUtf8("Wh\u00e9at\r\n")) + "<EOF>\r\n";
  const QString productText = product + QString::fromUtf8("Wh\u00e9at\r\n<EOF>\r\n");
  // The expected type 80 accepts product text, 86 accepts any type, and 76 refuses a product. The
  // product report puts ID 2 and two zero bytes before the text, writes the "$Name" value in
  // 16-bit characters, and writes "<EOF>" 8-bit.
  QTest::newRow("product") << productText << 80 << true << productBytes << QStringList{};
  QTest::newRow("product as any") << productText << 86 << true << productBytes << QStringList{};
  QTest::newRow("product as language") << productText << 76 << false << QByteArray()
                                       << QStringList{"Err 8, Unexpected File Type, SendFileToDevice()"};
  // Language uploads start with ID 5 and one zero byte, and the "$Desc" value is in 16-bit
  // characters.
  QTest::newRow("language") << "L\r\n$Desc=Ab\r\n" << 76 << true
                            << Bytes({5, 0}) + "L\r\n$Desc=" + Bytes({'A', 0, 'b', 0, 13, 0, 10, 0}) << QStringList{};
  // Normalization (ID 6) and user (ID 3) text follows its report ID directly, all 8-bit.
  QTest::newRow("normalization") << "N\r\nC=1\r\n" << 78 << true << Bytes({6}) + "N\r\nC=1\r\n" << QStringList{};
  QTest::newRow("user") << "U\r\nX=1\r\n" << 86 << true << Bytes({3}) + "U\r\nX=1\r\n" << QStringList{};
  QTest::newRow("user as product") << "U\r\nX=1\r\n" << 80 << false << QByteArray()
                                   << QStringList{"Err 8, Unexpected File Type, SendFileToDevice()"};
  // A key file is refused for any expected type and is never written.
  QTest::newRow("key") << "K\r\nAMSN=1\r\n" << 86 << false << QByteArray()
                       << QStringList{"Err 8, Key File can only be changed at Factory, SendFileToDevice()"};
  QTest::newRow("unknown type") << "W\r\n" << 86 << false << QByteArray()
                                << QStringList{"Err 8, Unknown File Type, SendFileToDevice()"};
  // The type letter is matched only in upper case.
  QTest::newRow("lower-case type") << "p\r\n" << 86 << false << QByteArray()
                                   << QStringList{"Err 8, Unknown File Type, SendFileToDevice()"};
  // An empty slot's answer starts with N: sent, it would replace the characterization.
  QTest::newRow("an empty slot's answer") << "No Data\r\n" << 86 << false << QByteArray()
                                          << QStringList{"Err 8, File contains no Data, SendFileToDevice()"};
  QTest::newRow("empty") << "" << 86 << false << QByteArray()
                         << QStringList{"Err 5, Invalid procedure call or argument, SendFileToDevice()"};
  // U+0100 has no 8-bit code, so the text is refused before anything is written.
  QTest::newRow("no 8-bit code") << QString::fromUtf8("U\r\nName=\u0100\r\n") << 86 << false << QByteArray()
                                 << QStringList{"Err 93, Character has no 8-bit code, SendFileToDevice()"};
  // "U\r\n" plus ReportLength characters is 3 characters longer than the report, so the text is
  // refused.
  QTest::newRow("too long") << "U\r\n" + QString(SimMeter::ReportLength, QLatin1Char('x')) << 86 << false
                            << QByteArray() << QStringList{"Err 9, Subscript out of range, SendFileToDevice()"};
  // The report ID, "U" and ReportLength - 2 characters fill exactly ReportLength bytes, which is
  // still accepted.
  QTest::newRow("fills the report exactly") << "U" + QString(SimMeter::ReportLength - 2, QLatin1Char('x')) << 86
                                            << true << Bytes({3}) + "U" + QByteArray(SimMeter::ReportLength - 2, 'x')
                                            << QStringList{};
}

void TestUsbCmds::sendFile() {
  QFETCH(QString, text);
  QFETCH(int, expected);
  QFETCH(bool, result);
  QFETCH(QByteArray, report);
  QFETCH(QStringList, errors);
  const int writes = backend_->writeCount();
  QCOMPARE(SendFileToDevice(text, expected), result);
  QCOMPARE(folder_->errorLog(), errors);
  if (report.isEmpty()) {
    QCOMPARE(backend_->writeCount(), writes);
    return;
  }
  QCOMPARE(backend_->writeCount(), writes + 1);
  QCOMPARE(backend_->readCount(), 0);  // an upload reads no answer
  const QByteArray sent = meter().receivedReports().last();
  QCOMPARE(sent.left(report.size()).toHex(' '), report.toHex(' '));
  QCOMPARE(sent.mid(report.size()).count('\0'), SimMeter::ReportLength - report.size());
  QVERIFY(DeviceConnected);
}

void TestUsbCmds::sendConstKeyFile_data() {
  QTest::addColumn<QString>("serial");
  QTest::addColumn<QByteArray>("report");
  QTest::addColumn<QStringList>("errors");
  // The report is ID 7 followed by a fixed key text with the serial appended and one CR LF.
  QTest::newRow("12345") << "12345" << Bytes({7}) + "K\r\nAMSN=Q52817-3000-12345\r\n" << QStringList{};
  // U+00E9 fits in 8 bits and is sent as the single byte E9; U+20AC has no 8-bit code and is
  // refused.
  QTest::newRow("latin-1") << QString::fromUtf8("\u00e912") << Bytes({7}) + "K\r\nAMSN=Q52817-3000-\xe9" "12\r\n"
                           << QStringList{};
  QTest::newRow("no 8-bit code") << QString::fromUtf8("12\u20ac") << QByteArray()
                                 << QStringList{"Err 93, Character has no 8-bit code, SendConstKeyFile()"};
  QTest::newRow("too long") << QString(SimMeter::ReportLength, QLatin1Char('9')) << QByteArray()
                            << QStringList{"Err 9, Subscript out of range, SendConstKeyFile()"};
  const QStringList refused{"Err 5, Invalid procedure call or argument, SendConstKeyFile()"};
  QTest::newRow("empty") << "" << QByteArray() << refused;
  // A CR or LF in the serial is refused, so the serial cannot add lines to the key text.
  QTest::newRow("line feed") << "12\nModel=X" << QByteArray() << refused;
  QTest::newRow("carriage return") << "12\rX" << QByteArray() << refused;
}

void TestUsbCmds::sendConstKeyFile() {
  QFETCH(QString, serial);
  QFETCH(QByteArray, report);
  QFETCH(QStringList, errors);
  const int writes = backend_->writeCount();
  SendConstKeyFile(serial);
  QCOMPARE(folder_->errorLog(), errors);
  if (report.isEmpty()) {
    QCOMPARE(backend_->writeCount(), writes);
    return;
  }
  const QByteArray sent = meter().receivedReports().last();
  QCOMPARE(sent.left(report.size()).toHex(' '), report.toHex(' '));
  QCOMPARE(sent.mid(report.size()).count('\0'), SimMeter::ReportLength - report.size());
}

// A meter that never stops answering "busy" holds the program for 30 s of
// busy answers, however many that are. The clock here moves `step` ms at
// each reading.
namespace {
qint64 g_clockNow = 0;
qint64 g_clockStep = 0;
// The clock moves only when the poll loop reads it, by `step` ms per reading, so waiting takes no
// real time.
qint64 SteppingClock() { return g_clockNow += g_clockStep; }
}  // namespace

void TestUsbCmds::meterThatStaysBusy_data() {
  QTest::addColumn<QString>("op");
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("step");
  QTest::addColumn<QByteArray>("busy");
  QTest::addColumn<int>("busyAnswers");
  QTest::addColumn<QByteArray>("last");  // the answer after the busy ones
  QTest::addColumn<int>("polls");
  QTest::addColumn<QString>("result");
  QTest::addColumn<QString>("error");
  const QByteArray adcBusy = Bytes({1, 0, 2}), seqBusy = Bytes({1, 0, 3});
  // With 1000 ms per reading, a meter that stays busy is given up after 30 polls, though 31 busy
  // answers are queued. With 29 busy answers the done answer arrives on poll 30 and counts; with
  // the clock stopped (step 0), 1000 busy answers plus the done one take 1001 polls.
  QTest::newRow("adc gives up after 30 s") << "GetCellADC" << QStringList{"1"} << 1000 << adcBusy << 30 << adcBusy
                                           << 30 << "" << "Err 8, Cell Board ADC TimeOut, GetCellADC()";
  QTest::newRow("load cell gives up after 30 s") << "AccessLoadCell" << QStringList{} << 1000 << adcBusy << 30
                                                 << adcBusy << 30 << ""
                                                 << "Err 8, Cell Board ADC TimeOut, AccessLoadCell()";
  QTest::newRow("sequence gives up after 30 s")
      << "AccessMeasSeq" << QStringList{"1"} << 1000 << seqBusy << 30 << seqBusy << 30 << "Cell Measurement Error"
      << "Err 8, Measurement Sequence Error, AccessMeasSeq()";
  QTest::newRow("adc: many quick busy answers") << "GetCellADC" << QStringList{"1"} << 0 << adcBusy << 1000
                                                << Bytes({1, 0, 3, 1, 0, 9}) << 1001 << "ALL_CELL1, 9" << "";
  QTest::newRow("sequence: 29 s of busy answers") << "AccessMeasSeq" << QStringList{"2"} << 1000 << seqBusy << 29
                                                  << Bytes({1, 0, 4}) << 30 << "Full Cell Measurement Complete" << "";
}

void TestUsbCmds::meterThatStaysBusy() {
  QFETCH(QString, op);
  QFETCH(QStringList, args);
  QFETCH(int, step);
  QFETCH(QByteArray, busy);
  QFETCH(int, busyAnswers);
  QFETCH(QByteArray, last);
  QFETCH(int, polls);
  QFETCH(QString, result);
  QFETCH(QString, error);
  g_clockStep = step;
  SetBusyPollClock(SteppingClock);
  meter().queueAnswer(Bytes({1}));  // the start
  for (int i = 0; i < busyAnswers; ++i) meter().queueAnswer(busy);
  meter().queueAnswer(last);
  const int before = int(meter().receivedReports().size());
  const QString got = RunByName(op, args);
  // The real clock is restored before any comparison, so a failing QCOMPARE cannot leave the
  // stepping clock in place.
  SetBusyPollClock(nullptr);
  QCOMPARE(got, result);
  // The start plus every poll each send one report.
  QCOMPARE(int(meter().receivedReports().size()) - before, 1 + polls);
  QCOMPARE(folder_->errorLog(), error.isEmpty() ? QStringList() : QStringList{error});
}

// An answer that is short or of another report: "Illegal Response from
// Device" once, the default result, the meter still open.
void TestUsbCmds::illegalAnswers_data() {
  QTest::addColumn<QString>("op");
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<bool>("truncated");  // else report ID 2
  QTest::addColumn<QString>("result");
  QTest::newRow("switches truncated") << "GetSwitchStatus" << QStringList{} << true << "";
  QTest::newRow("switches report 2") << "GetSwitchStatus" << QStringList{} << false << "";
  QTest::newRow("product file truncated") << "GetProductFile" << QStringList{"0", "0"} << true << "";
  QTest::newRow("max products report 2") << "GetMaxProducts" << QStringList{} << false << "20";
  QTest::newRow("ping truncated") << "PingDevice" << QStringList{} << true << "";
}

void TestUsbCmds::illegalAnswers() {
  QFETCH(QString, op);
  QFETCH(QStringList, args);
  QFETCH(bool, truncated);
  QFETCH(QString, result);
  // The fault truncates the answer; the other case answers with report ID 2 instead of 1.
  if (truncated)
    meter().injectFault(SimMeter::Fault::TruncatedAnswer);
  else
    meter().queueAnswer(Bytes({2, 0, 5, 5}));
  QCOMPARE(RunByName(op, args), result);
  // Either answer logs Illegal Response once, returns the default result (20 for GetMaxProducts)
  // and leaves the meter open.
  QCOMPARE(folder_->errorLog(), QStringList{Illegal(op + "()")});
  QVERIFY(DeviceConnected);
}

// Every operation of the catalogue against every fault of the meter. Nothing
// escapes; a fault that loses the meter leaves it closed, the others leave it
// open; only the documented errors are logged; and a run that would exit 0
// (nothing logged, meter still connected) shows the healthy meter's result.
void TestUsbCmds::faultMatrix_data() {
  QTest::addColumn<QString>("op");
  QTest::addColumn<QString>("fault");
  const QStringList faults = {"no-answer",     "unplugged before", "unplugged during", "unexpected-status",
                              "short-answer",  "garbled-answer",   "oversized-file",   "busy-forever"};
  for (const CatalogOperation& operation : CommandCatalog())
    for (const QString& fault : faults)
      QTest::newRow(qPrintable(operation.name + " " + fault)) << operation.name << fault;
}

void TestUsbCmds::faultMatrix() {
  QFETCH(QString, op);
  QFETCH(QString, fault);
  static qint64 now = 0;
  // The lambda captures nothing, so it can be passed where a plain function pointer like
  // SteppingClock is taken; the static `now` is reachable without a capture and keeps counting
  // across rows.
  SetBusyPollClock([] { return now += 1000; });  // a meter busy for ever gives up at once
  const CatalogOperation* operation = FindCatalogOperation(op);
  QVERIFY(operation);
  // Arguments that every operation accepts, a product text for the uploads.
  QStringList args;
  QList<CatalogValue> values;
  const QString product = folder_->file("product.txt");
  WriteAll(product, ProductFileText(1, 1, "Matrix").toLatin1());
  // Text arguments get "12345", file arguments the product file written above, a "type" argument
  // 86 (any file type) and all others 1.
  for (const CatalogArg& arg : operation->args)
    args << (arg.kind == CatalogArgKind::Text   ? "12345"
             : arg.kind == CatalogArgKind::File ? product
             : arg.name == "type"               ? "86"  // any file type
                                                : "1");
  QVERIFY(ConvertCatalogArgs(*operation, args, values).isEmpty());

  // The healthy meter's result; one that changes from run to run (readings
  // of the physical model) is not compared.
  const QString healthy = operation->run(values);
  const bool repeatable = operation->run(values) == healthy;
  QVERIFY2(folder_->errorLog().isEmpty(), qPrintable(folder_->errorLog().join('\n')));
  QVERIFY(DeviceConnected);

  SimMeter::Fault kind = SimMeter::Fault::NoAnswer;
  // The first word is the fault name, so "unplugged before" and "unplugged during" both give
  // "unplugged" for faultFromName.
  const QString name = fault.section(' ', 0, 0);
  QVERIFY(SimMeter::faultFromName(name, kind));
  // "before" unplugs and searches again, so the operation starts with no device; "during" arms the
  // unplug fault with 1; all other faults are injected with -1.
  if (fault == "unplugged before") {
    meter().setPluggedIn(false);
    FindDevice();
  } else if (fault == "unplugged during") {
    meter().armFault(kind, 1);
  } else {
    meter().injectFault(kind, -1);
  }
  const int writes = backend_->writeCount();
  QString result;
  try {
    result = operation->run(values);
  } catch (const std::exception& e) {
    // Any exception escaping an operation fails the row instead of aborting the run.
    QFAIL(e.what());
  }
  const bool exchanged = backend_->writeCount() > writes;
  const QStringList logged = folder_->errorLog();
  const QStringList known = {"Device Not Connected",  "Illegal Response from Device", "Cell Board ADC TimeOut",
                             "Measurement Sequence Error", "File contains no Data", "Invalid procedure call or argument"};
  // section(", ", 1, -2) keeps the middle of the line: "Err 8, Device Not Connected, GetKeyFile()"
  // gives "Device Not Connected".
  for (const QString& line : logged)
    QVERIFY2(known.contains(line.section(", ", 1, -2)), qPrintable(line));
  // Lost: the meter unplugged before, or silent while an answer was awaited.
  const bool awaitsAnswer = operation->name != "SendFileToDevice" && operation->name != "SendConstKeyFile";
  if (fault == "unplugged before" || (name == "no-answer" && exchanged && awaitsAnswer)) {
    QVERIFY(!DeviceConnected);
    // A lost meter must show itself: by a logged error, by an operation with no result, or by a
    // delete, which, as the time-out rows show, logs nothing then.
    QVERIFY(!logged.isEmpty() || !operation->hasResult || operation->name.startsWith("Delete"));
  }
  if (name != "no-answer" && name != "unplugged") QVERIFY(DeviceConnected);
  // These two change data bytes of the answer where a command has no status
  // there (a file's text, the key bits, an index): the host cannot tell them
  // from what the meter holds.
  const bool changesData = name == "unexpected-status" || name == "oversized-file";
  // A run that logged nothing and kept the meter must match the healthy result, except where that
  // result varies or the fault alters data bytes.
  if (logged.isEmpty() && DeviceConnected && repeatable && !changesData) QCOMPARE(result, healthy);
  // Faults and the plug are put back for the next row, and the stepping clock is removed.
  meter().clearFaults();
  meter().setPluggedIn(true);
  SetBusyPollClock(nullptr);
}

// Random answers of every length: any error from the table, never a crash.
void TestUsbCmds::garbageAnswers() {
  // A fixed seed makes every run send the same answers.
  QRandomGenerator random(20261212);
  const QStringList known = {"Illegal Response from Device", "Cell Board ADC TimeOut", "Measurement Sequence Error",
                             "File contains no Data", "Invalid procedure call or argument", "Device Not Connected"};
  for (int round = 0; round < 20; ++round) {
    for (const CatalogOperation& operation : CommandCatalog()) {
      QStringList args;
      bool runnable = true;
      for (const CatalogArg& arg : operation.args) {
        // Operations taking a file or text are skipped; the others get random numbers from 0 to 2.
        if (arg.kind == CatalogArgKind::File || arg.kind == CatalogArgKind::Text) runnable = false;
        args << QString::number(random.bounded(3));
      }
      if (!runnable) continue;
      for (int i = 0; i < 4; ++i) {
        // Lengths run from 1 to ReportLength bytes.
        QByteArray answer(random.bounded(1, SimMeter::ReportLength + 1), '\0');
        for (char& byte : answer) byte = char(random.generate() & 0xFF);
        // In odd rounds byte 2 is set to a value from 2 to 5, the range the polling commands use
        // for their status.
        if (round % 2) answer[2] = char(random.bounded(2, 6));  // near the status values
        meter().queueAnswer(answer);
      }
      RunByName(operation.name, args);
      // The meter is reopened after a lost connection, so the next operation exchanges data
      // instead of only logging Device Not Connected.
      if (!DeviceConnected) FindDevice();
    }
  }
  for (const QString& line : folder_->errorLog()) {
    const QString message = line.section(QStringLiteral(", "), 1, -2);
    QVERIFY2(known.contains(message), qPrintable(line));
  }
}

// A meter that declares short reports: answer bytes beyond the report are
// refused with "Subscript out of range", never read past the buffer.
void TestUsbCmds::shortReports_data() {
  QTest::addColumn<int>("length");
  QTest::newRow("3") << 3;
  QTest::newRow("6") << 6;
  QTest::newRow("12") << 12;
}

void TestUsbCmds::shortReports() {
  QFETCH(int, length);
  // A fresh SimMeter over the shared folder, behind a backend declaring `length`-byte reports;
  // backend_ must be pointed at it, since the backend from init() is replaced.
  SetHidBackend(std::make_unique<ShortReportBackend>(std::make_shared<SimMeter>(meterDir_->path()), length));
  backend_ = static_cast<SimBackend*>(&HidBackendInUse());
  FindDevice();
  QVERIFY(DeviceConnected);
  QCOMPARE(int(InReportBfr.size()), length);
  for (const CatalogOperation& operation : CommandCatalog()) {
    // Operations whose first argument is a file are skipped; text arguments get "1" and the others
    // "0".
    if (!operation.args.isEmpty() && operation.args[0].kind == CatalogArgKind::File) continue;
    QStringList args;
    for (const CatalogArg& arg : operation.args) args << (arg.kind == CatalogArgKind::Text ? "1" : "0");
    RunByName(operation.name, args);
    // Answers that do not fit the short report must never close the meter.
    QVERIFY2(DeviceConnected, qPrintable(operation.name));
  }
  // GetMeasValues reads up to byte 17: refused in any of these reports.
  const int logged = int(folder_->errorLog().size());
  // 18 bytes, so the last index read is 17, beyond a report of 3, 6 or 12 bytes.
  meter().queueAnswer(Bytes({1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  QCOMPARE(GetMeasValues(), QString());
  QCOMPARE(folder_->errorLog().mid(logged), QStringList{"Err 9, Subscript out of range, GetMeasValues()"});
}

QTEST_GUILESS_MAIN(TestUsbCmds)
#include "test_usbcmds.moc"
