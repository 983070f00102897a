// Normalization: the four data files, the normalization file, the limit
// checks, the creation sequence and the normalize command, against a forward
// model of a meter with known constants.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdio>

#include "CharCreateNorm.h"
#include "ErrHdlr.h"
#include "ForwardModel.h"
#include "NormalizeOperation.h"
#include "Normalize.h"
#include "TestSupport.h"

namespace {
// The five-digit serial every model file is written under; the creation tests pass "12", which is
// padded to this value, as the padSerial rows show.
const QString kSerial = "00012";
// The sentence that ends each refusal; its two leading blanks separate it from a message such as
// "Accel_SN00012.txt Not Found." that it is appended to.
const QString kUnable = "  Unable to Create Normalization File.";
using ChannelCounts = QList<QPair<int, int>>;  // channel, count

// Adjacent string literals join the compile-time data folder macro and "/", so the result is that
// folder's path followed by the name.
QString ShippedData(const QString& name) { return QStringLiteral(TESSIK_NORM_DATA_DIR "/") + name; }

// Copies a shipped data file byte for byte into a test folder, so a test works on its own copy of
// the shipped constants or limits.
void CopyShipped(const QString& folder, const QString& name) {
  WriteAll(folder + "/" + name, ReadAll(ShippedData(name)));
}

// Latin-1 is the encoding the normalization files are read in here; the texts these tests write
// are plain ASCII.
void WriteText(const QString& path, const QString& text) { WriteAll(path, text.toLatin1()); }

// The value of "key = value" in a normalization file text.
QString NormValue(const QString& text, const QString& key) {
  // Only CRLF separates lines, and the key must be followed by exactly " = ", so a constant copied
  // as "Key=a" is not found. For "Ldk = 2.001E+04" and key "Ldk", mid(3 + 3) gives "2.001E+04";
  // the first match wins.
  for (const QString& line : text.split("\r\n"))
    if (line.startsWith(key + " = ")) return line.mid(key.size() + 3);
  // An absent key gives an empty string, which callers compare against an expected text.
  return {};
}

// An absent key converts to 0, so a missing constant fails the following tolerance check instead
// of stopping the test.
double Near(const QString& text, const QString& key) { return NormValue(text, key).toDouble(); }

// Inclusive: a difference exactly equal to the tolerance passes.
bool Within(double value, double truth, double tolerance) { return std::fabs(value - truth) <= tolerance; }

// A standard limits file, with room to change one line.
QString LimitsText(const QString& replaceKey = {}, const QString& byLine = {}) {
  QString text;
  // Order matters: Ldk is the fourth line and EVo5k the tenth, which parseLimits reads back as
  // slots 3 and 9 and checkLimit checks as slot 3.
  const QStringList lines = {"Theta, 80.0, 100.0", "Rho, -10.0, 10.0",  "Psi, -10.0, 10.0",  "Ldk, 15000, 25000",
                             "TBias, -5.0, 5.0",   "TuBias, -15.0, 5.0", "Ek2M, 0.5, 1.5",    "EVo2M, 500, 2500",
                             "Ek5k, 0.5, 1.5",     "EVo5k, 300, 2500"};
  for (const QString& l : lines) {
    // The match is case-sensitive, so LimitsText("Ldk", "ldk, ...") writes a lower-case key in
    // place of the real one.
    if (!replaceKey.isEmpty() && l.startsWith(replaceKey + ",")) {
      if (!byLine.isEmpty()) text += byLine + "\r\n";
    } else {
      text += l + "\r\n";
    }
  }
  return text;
}

// Reads back everything written through a FILE*: the flush pushes buffered output to the file and
// the rewind returns to its start, otherwise the read sees nothing. Reads 4096 bytes at a time
// until fread returns 0.
QByteArray ReadFileFromStart(FILE* f) {
  std::fflush(f);
  std::rewind(f);
  QByteArray out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, qsizetype(n));
  return out;
}
}  // namespace

// QtTest calls init before each test function, so every test begins from reset error handling and
// normalization state; results are read and written through NormResultsNow, which tests share.
class TestNormalize : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    ResetErrorHandling();
    ResetNormalization();
  }

  // The four data-file routines, the cell magnitude check and their faults.
  void pipelineRecoversTruth();
  void loadCellEitherOrder();
  void loadCellTwoEmptyBlocks();
  void temperatureLines_data();
  void temperatureLines();
  void cellCountVolts();
  void dataFaults_data();
  void dataFaults();
  void missingFiles();
  void magnitudeCheck_data();
  void magnitudeCheck();
  void magnitudeFailureStopsCellNormalization();

  // Writing the normalization file from the current results and the constants file.
  void normFileBytes();
  void normFileReplacesExisting();
  void normFileConstantWithout8BitCode();
  void normFileUnwritable();

  // Reading the limits file and checking values against it.
  void parseLimits_data();
  void parseLimits();
  void parseLimitsWithoutName();
  void checkLimit_data();
  void checkLimit();
  void checkNormLimitsTexts();
  void shippedLimitsAcceptHealthyMeter();

  // Serial padding and the whole creation sequence with its prompts.
  void padSerial_data();
  void padSerial();
  void createSequence_data();
  void createSequence();
  void createRefusesPathInSerial();

  // The command-line entry point: usage errors, output and exit codes.
  void commandUsage_data();
  void commandUsage();
  void commandWritesFileMatchingTruth();
  void commandWarnings();
  void commandInvalidData();
  void commandMissingData();
};

// ---- the four routines ----

void TestNormalize::pipelineRecoversTruth() {
  // Writes the four model files for the default truth and runs each routine in turn, checking
  // after each one that no fault was raised, then compares every result with the model's known
  // constants.
  TempProgramFolder program;
  QTemporaryDir data;
  const MeterTruth truth;
  WriteModelFiles(truth, data.path(), kSerial);
  QVERIFY(NormAccelerometer(CharFilePath(data.path(), "Accel", kSerial)));
  QVERIFY(!NormDataFaulted());
  QVERIFY(NormLoadCell(CharFilePath(data.path(), "Lcell", kSerial)));
  QVERIFY(!NormDataFaulted());
  // NormElecricalCell reports by code, not by bool: these tests expect 1 on success, 2 for a
  // missing file and 0 when the magnitude check fails.
  QCOMPARE(NormElecricalCell(CharFilePath(data.path(), "Ecell", kSerial)), qint16(1));
  QVERIFY(!NormDataFaulted());
  QVERIFY(NormTemperature(CharFilePath(data.path(), "Temp", kSerial)));
  QVERIFY(!NormDataFaulted());
  QVERIFY(program.errorLog().isEmpty());

  const NormResults& n = NormResultsNow();
  // Accelerometer: +-3 counts of noise on readings of about 1000 counts per g.
  const AccCoefficients t = TruthAccCoef(truth);
  for (int i = 0; i < 3; ++i) QVERIFY2(Within(n.accCoef.angles[i], t.angles[i], 0.06), qPrintable(QString::number(i)));
  for (int p = 0; p < 3; ++p) {
    // For each of the three positions, the fitted rows a and b applied to the model's mean
    // reading, less their offsets a[3] and b[3], must give the expected gravity components within
    // 1.5e-3.
    const Vec3 m = ModelAccelMean(truth, p);
    const Vec3 g = ExpectedDirection(truth.positions[p][0], truth.positions[p][1], truth.positions[p][2]);
    const auto& a = n.accCoef.a;
    const auto& b = n.accCoef.b;
    QVERIFY(Within(a[0] * m[0] + a[1] * m[1] + a[2] * m[2] - a[3], g[0], 1.5e-3));
    QVERIFY(Within(b[0] * m[0] + b[1] * m[1] + b[2] * m[2] - b[3], g[1], 1.5e-3));
  }
  // Ldk is compared as a ratio, within 0.2 per cent, instead of by absolute difference.
  QVERIFY2(Within(n.ldk / truth.ldk, 1, 2e-3), qPrintable(QString::number(n.ldk)));
  QVERIFY(Within(n.ldEcw, truth.ldEcw, 1e-4));
  const ElParms t2 = Truth2M(truth), t5 = Truth5k(truth);
  // The first element is held to an absolute tolerance, the others to relative ones.
  QVERIFY(Within(n.el2M[0], t2[0], 2));
  QVERIFY(Within(n.el2M[1] / t2[1], 1, 1e-3));
  QVERIFY(Within(n.el2M[2] / t2[2], 1, 1e-3));
  QVERIFY(Within(n.el2M[3] / t2[3], 1, 5e-3));
  QVERIFY(Within(n.el5k[0], t5[0], 1));
  QVERIFY(Within(n.el5k[1] / t5[1], 1, 1e-4));
  // Temperature biases match the three-line row of temperatureLines exactly: 25.0 - 24.3 = 0.7 and
  // 25.0 - 30.1 = -5.1.
  QVERIFY(Within(n.tBias, 0.7, 1e-9));
  QVERIFY(Within(n.tuBias, -5.1, 1e-9));
}

// Swapping the order of the two blocks must give bit-identical results; the results are reset
// between runs so the second run cannot pass on values left from the first.
void TestNormalize::loadCellEitherOrder() {
  TempProgramFolder program;
  QTemporaryDir data;
  MeterTruth truth;
  const QString path = data.filePath("Lcell.txt");
  WriteText(path, ModelLoadCellFile(truth));
  QVERIFY(NormLoadCell(path));
  const double ldk = NormResultsNow().ldk, ecw = NormResultsNow().ldEcw;
  NormResultsNow() = NormResults{};
  truth.loadedBlockFirst = true;
  WriteText(path, ModelLoadCellFile(truth));
  // Confirms that the rewritten file really starts with the other block, so the second run tests
  // the reversed order.
  QVERIFY(ModelLoadCellFile(truth).startsWith("500, LoadCellOut"));
  QVERIFY(NormLoadCell(path));
  QVERIFY(!NormDataFaulted());
  QCOMPARE(NormResultsNow().ldk, ldk);
  QCOMPARE(NormResultsNow().ldEcw, ecw);
}

void TestNormalize::loadCellTwoEmptyBlocks() {
  // Both blocks collected with a mass of 0 (no masses set up): no gain can be
  // formed, the previous values stay and the fault is reported once.
  TempProgramFolder program;
  QTemporaryDir data;
  MeterTruth truth;
  truth.mass = 0;
  const QString path = data.filePath("Lcell.txt");
  WriteText(path, ModelLoadCellFile(truth));
  // A preset value shows whether the routine left the previous gain in place.
  NormResultsNow().ldk = 123;
  QVERIFY(NormLoadCell(path));
  QVERIFY(NormDataFaulted());
  QCOMPARE(NormResultsNow().ldk, 123.0);
  // Exactly one log line, so the fault is reported once and not once per sample.
  QCOMPARE(program.errorLog(), QStringList{"Err 8, MassIdx Out of Bounds, NormLoadCell()"});
}

// The rows show tBias = second value minus first and tuBias = second minus third, whatever the
// labels: for "a, 20 / b, 21 / c, 19.5", 21 - 20 = 1.0 and 21 - 19.5 = 1.5.
void TestNormalize::temperatureLines_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<double>("tBias");
  QTest::addColumn<double>("tuBias");
  QTest::addColumn<QStringList>("log");
  QTest::newRow("three lines") << "Tcell, 24.3\r\nTamb, 25.0\r\nTunit, 30.1\r\n" << 0.7 << -5.1 << QStringList();
  QTest::newRow("last without line end") << "Tcell, 24.3\r\nTamb, 25.0\r\nTunit, 30.1" << 0.7 << -5.1 << QStringList();
  // Without a third line tuBias becomes 0.0, not the preset 99, and nothing is logged.
  QTest::newRow("two lines") << "Tcell, 24.3\r\nTamb, 25.0\r\n" << 0.7 << 0.0 << QStringList();
  QTest::newRow("labels not compared") << "a, 20\r\nb, 21\r\nc, 19.5\r\n" << 1.0 << 1.5 << QStringList();
  // With a single line both values keep the preset 99 and the missing ambient temperature is
  // logged.
  QTest::newRow("one line") << "Tcell, 24.3\r\n" << 99.0 << 99.0
                            << QStringList{"Err 8, Ambient Temperature Not Found, NormTemperature()"};
  // An unreadable middle value counts as 0: 0 - 24.3 = -24.3 and 0 - 30.1 = -30.1, and a type
  // mismatch is logged.
  QTest::newRow("not a number") << "Tcell, 24.3\r\nTamb, warm\r\nTunit, 30.1\r\n" << -24.3 << -30.1
                                << QStringList{"Err 13, Type mismatch, NormTemperature()"};
}

void TestNormalize::temperatureLines() {
  QFETCH(QString, text);
  QFETCH(double, tBias);
  QFETCH(double, tuBias);
  QFETCH(QStringList, log);
  TempProgramFolder program;
  QTemporaryDir data;
  WriteText(data.filePath("Temp.txt"), text);
  // Both presets are 99 so each row shows which values were replaced.
  NormResultsNow().tBias = 99;
  NormResultsNow().tuBias = 99;
  // The routine returns true even when the data faulted; the fault shows only through
  // NormDataFaulted and the log.
  QVERIFY(NormTemperature(data.filePath("Temp.txt")));
  QVERIFY(Within(NormResultsNow().tBias, tBias, 1e-9));
  QVERIFY(Within(NormResultsNow().tuBias, tuBias, 1e-9));
  QCOMPARE(program.errorLog(), log);
  // The fault flag is expected to be set exactly when something was logged.
  QCOMPARE(NormDataFaulted(), !log.isEmpty());
}

// The ends of the 16-bit count range map to 1.25 V and 3.75 V, a span of 2.5 V.
void TestNormalize::cellCountVolts() {
  QCOMPARE(CellCountToVolts(0), 1.25);
  QCOMPARE(CellCountToVolts(65535), 3.75);
}

// Each row changes the first occurrence of "from" in a model file to "to"; "END" truncates the
// file there instead.
void TestNormalize::dataFaults_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QString>("from");  // text replaced in the model file
  QTest::addColumn<QString>("to");
  QTest::addColumn<QStringList>("log");
  // Turns a sample number into "7x", which does not parse as a number.
  QTest::newRow("accel not a number") << "Accel" << "\r\n7, " << "\r\n7x, "
                                      << QStringList{"Err 13, Type mismatch, NormAccelerometer()"};
  QTest::newRow("accel truncated") << "Accel" << "Place Meter on its Back" << "END"
                                   << QStringList{"Err 62, Input past end of file, NormAccelerometer()"};
  // Inserts fields after sample 9 so that its input reading is 0, which the ratio then divides by.
  QTest::newRow("load cell zero input") << "Lcell" << "\r\n9, " << "\r\n9, 1, 0, "
                                        << QStringList{"Err 11, Division by zero, NormLoadCell()"};
  // A semicolon in place of the comma leaves the line with only one field, so the second field's
  // subscript is out of range.
  QTest::newRow("cell missing field") << "Ecell" << "ALL_CELL3, " << "ALL_CELL3; "
                                      << QStringList{"Err 9, Subscript out of range, NormElecricalCell()"};
}

void TestNormalize::dataFaults() {
  QFETCH(QString, kind);
  QFETCH(QString, from);
  QFETCH(QString, to);
  QFETCH(QStringList, log);
  TempProgramFolder program;
  QTemporaryDir data;
  const MeterTruth truth;
  // Any kind other than Accel or Lcell takes the electrical-cell model file.
  QString text = kind == "Accel" ? ModelAccelFile(truth) : kind == "Lcell" ? ModelLoadCellFile(truth) : ModelCellFile(truth);
  const qsizetype at = text.indexOf(from);
  QVERIFY(at >= 0);
  if (to == "END") {
    // Cuts at the end of the first line that ends at least 200 characters after the match; the + 2
    // keeps that line's CRLF.
    text.truncate(text.indexOf("\r\n", at + 200) + 2);  // the last position stops after a few samples
  } else {
    text.replace(at, from.size(), to);
  }
  const QString path = data.filePath("data.txt");
  WriteText(path, text);
  // Each routine still returns success; only the fault flag and the log show the bad data.
  if (kind == "Accel") QVERIFY(NormAccelerometer(path));
  if (kind == "Lcell") QVERIFY(NormLoadCell(path));
  if (kind == "Ecell") QCOMPARE(NormElecricalCell(path), qint16(1));
  QVERIFY(NormDataFaulted());
  QCOMPARE(program.errorLog(), log);
}

// A missing file makes each routine report failure (2 from the cell routine), and so does an empty
// temperature file; none of these is logged as an error.
void TestNormalize::missingFiles() {
  TempProgramFolder program;
  QTemporaryDir data;
  const QString none = data.filePath("none.txt");
  QVERIFY(!NormAccelerometer(none));
  QVERIFY(!NormLoadCell(none));
  QCOMPARE(NormElecricalCell(none), qint16(2));
  QVERIFY(!NormTemperature(none));
  WriteAll(data.filePath("empty.txt"), {});
  QVERIFY(!NormTemperature(data.filePath("empty.txt")));
  QVERIFY(program.errorLog().isEmpty());
}

// Each row overrides some channel counts of a healthy model meter; code is the error number
// expected in the log, and -1 means the check passes. Paired rows show which side of each limit
// passes, for instance 25000 passes and 24999 fails.
void TestNormalize::magnitudeCheck_data() {
  QTest::addColumn<ChannelCounts>("counts");
  QTest::addColumn<int>("code");  // -1: passes
  using C = ChannelCounts;
  QTest::newRow("healthy") << C{} << -1;
  QTest::newRow("2MHz amplitude at limit") << C{{1, 25000}} << -1;
  QTest::newRow("2MHz amplitude low") << C{{1, 24999}} << 19;
  QTest::newRow("SW1 open at limit") << C{{1, 40000}, {0, 32000}} << -1;
  QTest::newRow("SW1 open") << C{{1, 40000}, {0, 32001}} << 18;
  QTest::newRow("SW1 problem at limit") << C{{0, 10000}, {2, 7500}} << -1;
  QTest::newRow("SW1 problem") << C{{0, 10000}, {2, 7501}} << 20;
  QTest::newRow("SW2 problem") << C{{0, 10000}, {4, 7501}} << 21;
  QTest::newRow("SW3 problem") << C{{0, 10000}, {8, 7501}} << 22;
  QTest::newRow("5kHz amplitude at limit") << C{{17, 25000}} << -1;
  QTest::newRow("5kHz amplitude low") << C{{17, 24999}} << 24;
  QTest::newRow("5kHz SW3 open at limit") << C{{17, 40000}, {16, 39600}} << -1;
  QTest::newRow("5kHz SW3 open") << C{{17, 40000}, {16, 39601}} << 23;
  QTest::newRow("5kHz SW3 problem at limit") << C{{16, 20000}, {20, 10000}} << -1;
  QTest::newRow("5kHz SW3 problem") << C{{16, 20000}, {20, 10001}} << 25;
  QTest::newRow("load cell power at limit") << C{{19, 25000}} << -1;
  QTest::newRow("load cell power low") << C{{19, 24999}} << 26;
  // The load-cell output window is inclusive at both ends: 4000 and 15000 pass, 3999 and 15001
  // fail.
  QTest::newRow("load cell output 4000") << C{{18, 4000}} << -1;
  QTest::newRow("load cell output 3999") << C{{18, 3999}} << 27;
  QTest::newRow("load cell output 15000") << C{{18, 15000}} << -1;
  QTest::newRow("load cell output 15001") << C{{18, 15001}} << 27;
  // Channels 1 and 18 both fail, yet only code 19 is logged: the checks stop at the first failure.
  QTest::newRow("first failing test only") << C{{1, 100}, {18, 0}} << 19;
}

void TestNormalize::magnitudeCheck() {
  QFETCH(ChannelCounts, counts);
  QFETCH(int, code);
  TempProgramFolder program;
  // Starts from the default model's healthy counts for all 22 channels, so only the overridden
  // channels can fail.
  const auto model = ModelCellCounts(MeterTruth{}, 0);
  CellAdcCounts adc{};
  for (int c = 0; c < 22; ++c) adc[c] = qint32(model[c]);
  for (const auto& [channel, count] : counts) adc[channel] = count;
  // The check returns true on a pass.
  QCOMPARE(AllCellMagnitudeCheck(adc), code < 0);
  if (code < 0) {
    QVERIFY(program.errorLog().isEmpty());
  } else {
    // The log line has the form "Err 8, <error text>, AllCellMagnitudeCheck()".
    QCOMPARE(program.errorLog(), QStringList{"Err 8, " + AppErrorText(code) + ", AllCellMagnitudeCheck()"});
  }
}

// A failing magnitude check must stop the cell routine before it changes any results: it returns 0
// and the preset el2M stays.
void TestNormalize::magnitudeFailureStopsCellNormalization() {
  TempProgramFolder program;
  QTemporaryDir data;
  QString text = ModelCellFile(MeterTruth{});
  const qsizetype at = text.indexOf("ALL_CELL1, ");
  // Replaces the value up to the line end, keeping the CRLF; 24999 is one count below the 25000
  // limit that magnitudeCheck shows.
  text.replace(at, text.indexOf("\r\n", at) - at, "ALL_CELL1, 24999");
  WriteText(data.filePath("Ecell.txt"), text);
  NormResultsNow().el2M = {1, 2, 3, 4};
  QCOMPARE(NormElecricalCell(data.filePath("Ecell.txt")), qint16(0));
  QCOMPARE(NormResultsNow().el2M, (ElParms{1, 2, 3, 4}));
  QCOMPARE(program.errorLog(), QStringList{"Err 8, 2MHz Oscillator Amplitude too Low, AllCellMagnitudeCheck()"});
}

// ---- the normalization file ----

void TestNormalize::normFileBytes() {
  // The constants file mixes well-formed and odd lines: lines with no equals sign or blank lines
  // are dropped, "Key = a = b" keeps only "a", blanks around key and value are trimmed, and a last
  // line without a line end is still copied.
  TempProgramFolder program;
  WriteText(program.file("NormConst.txt"),
            "TwSlope = 1.0000\r\nno equals sign\r\n\r\nKey = a = b\r\n  Spaced   =   7  \r\nEmpty =\r\nLast=9");
  NormResults& n = NormResultsNow();
  // Values chosen to show the rounding: coefficients print with four significant digits in
  // exponent form, so 1.0193365e-3 becomes "1.019E-03" and 0 becomes "0.000E+00".
  n.accCoef.a = {1.0193365e-3, 2.90898e-5, -2.0198654e-5, 0.03260661};
  n.accCoef.b = {9.9996e-6, 0, -1.0095795e-3, -0.02088037};
  // Ldk also prints in exponent form ("2.001E+04"), LdECW with five decimals and the biases with
  // one.
  n.ldk = 20013.548;
  n.ldEcw = 0.300009876;
  n.tBias = 0.7;
  n.tuBias = -5.05;
  // Ek2M and Ek5k come from element 1 with five decimals; EVo2M and EVo5k from element 0 rounded
  // to whole numbers, 1310.5 to 1311 and 786.4999 to 786.
  n.el2M = {1310.5, 0.9003104, 28.006301, 9988.802687};
  n.el5k = {786.4999, 1.04996712, 101.218627730655, 10010.13211836};
  const QString path = program.file("Norm_SN00012.txt");
  QVERIFY(CreateNormFile(path));
  // Fixed layout: "N" first, the computed values, then the copied constants, the two EVo lines and
  // "<EOF>", every line ending in CRLF.
  const QByteArray expected =
      "N\r\n"
      "AccAa = 1.019E-03\r\n"
      "AccAb = 2.909E-05\r\n"
      "AccAc = -2.020E-05\r\n"
      "AccAd = 3.261E-02\r\n"
      "AccBa = 1.000E-05\r\n"
      "AccBb = 0.000E+00\r\n"
      "AccBc = -1.010E-03\r\n"
      "AccBd = -2.088E-02\r\n"
      "Ldk = 2.001E+04\r\n"
      "LdECW = 0.30001\r\n"
      "TBias = 0.7\r\n"
      "TuBias = -5.1\r\n"
      "Ru0_2M = 9986.961\r\n"
      "Cu0_2M = 28.816\r\n"
      "Ru1_2M = 908.993\r\n"
      "Cu1_2M = 28.609\r\n"
      "Ru0_5k = 10010.132\r\n"
      "Cu0_5k = 102.028\r\n"
      "Ru3_5k = 716.510\r\n"
      "Cu3_5k = 21838.099\r\n"
      "Ek2M = 0.90031\r\n"
      "Ek5k = 1.04997\r\n"
      "TwSlope=1.0000\r\n"
      "Key=a\r\n"
      "Spaced=7\r\n"
      "Empty=\r\n"
      "Last=9\r\n"
      "EVo2M = 1311\r\n"
      "EVo5k = 786\r\n"
      "<EOF>\r\n";
  // A byte-for-byte comparison, so any change in order, spacing or rounding fails.
  QCOMPARE(ReadAll(path), expected);
  QVERIFY(program.errorLog().isEmpty());
}

// An older, longer file that is read-only for its owner is still replaced. With the results reset
// by init, every value prints as zero.
void TestNormalize::normFileReplacesExisting() {
  TempProgramFolder program;
  WriteText(program.file("NormConst.txt"), "A = 1\r\n");
  const QString path = program.file("Norm_SN00012.txt");
  WriteText(path, QString(5000, 'x'));
  QFile::setPermissions(path, QFile::ReadOwner);
  QVERIFY(CreateNormFile(path));
  const QByteArray bytes = ReadAll(path);
  // The old content is gone: the file starts with the new header and ends at "<EOF>" with no
  // trailing blank line.
  QVERIFY(bytes.startsWith("N\r\nAccAa = 0.000E+00\r\n"));
  QVERIFY(bytes.endsWith("A=1\r\nEVo2M = 0\r\nEVo5k = 0\r\n<EOF>\r\n"));
  QVERIFY(!bytes.endsWith("\r\n\r\n"));
}

void TestNormalize::normFileConstantWithout8BitCode() {
  // The previous file stays as it was.
  TempProgramFolder program;
  WriteAll(program.file("NormConst.txt"), QByteArray("\xFF\xFE" "A\0=\0\xAC\x20", 10));  // "A=" and the euro sign
  const QString path = program.file("Norm_SN00012.txt");
  WriteText(path, "old");
  // The function fails, leaves the old file untouched and logs error 93.
  QVERIFY(!CreateNormFile(path));
  QCOMPARE(ReadAll(path), QByteArray("old"));
  QCOMPARE(program.errorLog(), QStringList{"Err 93, Character has no 8-bit code, CreateNormFile()"});
}

// A path inside a folder that does not exist makes creation fail; the last logged error ends with
// "FileOut()", the routine it comes from.
void TestNormalize::normFileUnwritable() {
  TempProgramFolder program;
  WriteText(program.file("NormConst.txt"), "A = 1\r\n");
  QVERIFY(!CreateNormFile(program.file("no such folder/Norm_SN00012.txt")));
  QVERIFY(!program.errorLog().isEmpty());
  QVERIFY(program.errorLog().last().endsWith("FileOut()"));
}

// ---- limits ----

void TestNormalize::parseLimits_data() {
  // The sentinel "none" means no file is written; code 0 means parsed, 3 a key missing or
  // unreadable, and 2 no usable file.
  QTest::addColumn<QByteArray>("file");  // "none": no file
  QTest::addColumn<int>("code");
  QTest::addColumn<QStringList>("log");
  QTest::newRow("complete") << LimitsText().toLatin1() << 0 << QStringList();
  // Keys are case-sensitive: a lower-case "ldk" counts as missing.
  QTest::newRow("key in lower case") << LimitsText("Ldk", "ldk, 15000, 25000").toLatin1() << 3 << QStringList();
  QTest::newRow("key missing") << LimitsText("EVo5k").toLatin1() << 3 << QStringList();
  // An unreadable minimum also gives 3, and a type mismatch is logged.
  QTest::newRow("minimum not a number") << LimitsText("Ldk", "Ldk, low, 25000").toLatin1() << 3
                                        << QStringList{"Err 13, Type mismatch, FileParseNormLims()"};
  // A line with four fields is ignored, so Ldk keeps 15000 and 25000; a later line with three
  // fields replaces the first one, as checked below.
  QTest::newRow("four fields ignored") << (LimitsText() + "Ldk, 1, 2, 3\r\n").toLatin1() << 0 << QStringList();
  QTest::newRow("later line replaces") << (LimitsText() + "Ldk, 1, 2\r\n").toLatin1() << 0 << QStringList();
  // chopped(2) removes the last CRLF, and the padded fields must be trimmed to parse.
  QTest::newRow("blanks trimmed, no last line end")
      << LimitsText("EVo5k", "  EVo5k ,  300 , 2500  ").chopped(2).toLatin1() << 0 << QStringList();
  QTest::newRow("no file") << QByteArray("none") << 2 << QStringList();
  // An empty file gives 2 and is deleted.
  QTest::newRow("empty file") << QByteArray() << 2 << QStringList();
}

void TestNormalize::parseLimits() {
  QFETCH(QByteArray, file);
  QFETCH(int, code);
  QFETCH(QStringList, log);
  TempProgramFolder program;
  const QString path = program.file("NormLims.txt");
  // An empty QByteArray still writes a zero-length file here, which is what the empty-file row
  // needs.
  if (file != "none") WriteAll(path, file);
  // The function takes a file name, which it resolves in the program folder.
  QCOMPARE(FileParseNormLims("NormLims.txt"), qint16(code));
  QCOMPARE(program.errorLog(), log);
  if (file.isEmpty()) QVERIFY(!QFile::exists(path));  // an empty file is deleted
  if (code == 0) {
    // Slots follow the file's line order, so slot 3 holds Ldk and slot 9 EVo5k; limits are stored
    // as floats.
    const NormLimitSlot& ldk = NormLimit()[3];
    QCOMPARE(ldk.name, QString("Ldk"));
    // The row tag picks which Ldk limits are expected.
    const bool replaced = QString(QTest::currentDataTag()) == "later line replaces";
    QCOMPARE(ldk.min, replaced ? 1.0f : 15000.0f);
    QCOMPARE(ldk.max, replaced ? 2.0f : 25000.0f);
    QCOMPARE(NormLimit()[9].name, QString("EVo5k"));
    QCOMPARE(NormLimit()[9].max, 2500.0f);
  }
}

// An empty name prompts "No File Specified" with an exclamation icon and returns 2.
void TestNormalize::parseLimitsWithoutName() {
  TempProgramFolder program;
  ScriptedPrompter prompts;
  prompts.expectMessage("No File Specified", MsgAnswer::Ok);
  QCOMPARE(FileParseNormLims(""), qint16(2));
  QVERIFY(prompts.allUsed());
  QCOMPARE(prompts.asked().first().icon, MsgIcon::Exclamation);
}

// Bounds are inclusive. Each check appends "name, min, max, value" with three decimals to the
// statistics file, and a value outside the limits gives a warning.
void TestNormalize::checkLimit_data() {
  QTest::addColumn<QString>("limits");
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("warning");
  QTest::addColumn<QString>("stat");
  QTest::newRow("inside") << "Ldk, 15000, 25000" << 20013.548 << "" << "Ldk, 15000.000, 25000.000, 20013.548";
  QTest::newRow("equal to max") << "Ldk, 15000, 25000" << 25000.0 << "" << "Ldk, 15000.000, 25000.000, 25000.000";
  QTest::newRow("equal to min") << "Ldk, 15000, 25000" << 15000.0 << "" << "Ldk, 15000.000, 25000.000, 15000.000";
  // 1.1 has no exact binary form; the row expects it to pass against a max of 1.1 held in a float
  // slot.
  QTest::newRow("equal as a 32-bit float") << "Ldk, 0.5, 1.1" << 1.1 << "" << "Ldk, 0.500, 1.100, 1.100";
  // Even 0.01 above the maximum warns, and the message shows both numbers with three decimals.
  QTest::newRow("above")
      << "Ldk, 15000, 25000" << 25000.01 << "Warning: Ldk=25000.010.  Above Maximum Limit of 25000.000"
      << "Ldk, 15000.000, 25000.000, 25000.010";
  QTest::newRow("below") << "Ldk, 0, 25000" << -0.5 << "Warning: Ldk=-0.500.  Below Minimum Limit of 0.000"
                         << "Ldk, 0.000, 25000.000, -0.500";
}

void TestNormalize::checkLimit() {
  QFETCH(QString, limits);
  QFETCH(double, value);
  QFETCH(QString, warning);
  QFETCH(QString, stat);
  TempProgramFolder program;
  WriteText(program.file("NormLims.txt"), LimitsText("Ldk", limits));
  QCOMPARE(FileParseNormLims("NormLims.txt"), qint16(0));
  // Slot 3 is Ldk; the warning text is returned, or an empty string inside the limits.
  QCOMPARE(CheckLimit(3, value), warning);
  // The statistics file in the program folder gets one line per check, whether or not it warns.
  QCOMPARE(ReadAll(program.file("NormStat.Txt")), (stat + "\r\n").toLatin1());
  const QByteArray warn = ReadAll(program.file("NormWarn.Txt"));
  if (warning.isEmpty()) {
    QVERIFY(warn.isEmpty());
  } else {
    // The warning file holds just the warning, then a stamp: four digits, three capital letters
    // and two digits, then a time as hh:mm:ss, then CRLF.
    const QRegularExpression line("^" + QRegularExpression::escape(warning) +
                                  ", \\d{4}[A-Z]{3}\\d{2}, \\d{2}:\\d{2}:\\d{2}\r\n$");
    QVERIFY2(line.match(QString::fromLatin1(warn)).hasMatch(), warn.constData());
  }
}

// Without a limits file the function returns the open error; with a key missing it says so and
// checks nothing, so no statistics file appears.
void TestNormalize::checkNormLimitsTexts() {
  TempProgramFolder program;
  QCOMPARE(CheckNormLimits(), QString("Error Opening File NormLims.txt"));
  WriteText(program.file("NormLims.txt"), LimitsText("Ldk", "ldk, 15000, 25000"));
  QCOMPARE(CheckNormLimits(), QString("Limits Missing in File NormLims.txt"));
  QVERIFY(!QFile::exists(program.file("NormStat.Txt")));  // nothing checked

  // All values 0: Theta, Ldk and the gains and offsets are below their
  // limits; Rho, Psi and the biases are inside.
  WriteText(program.file("NormLims.txt"), LimitsText());
  // With every result at 0, six limits have a positive minimum (Theta, Ldk, Ek2M, EVo2M, Ek5k,
  // EVo5k) and warn, in file order; Rho, Psi and both biases include 0.
  const QString text = CheckNormLimits();
  QCOMPARE(text.count("\r\n"), 6);
  QVERIFY(text.startsWith("Warning: Theta=0.000.  Below Minimum Limit of 80.000\r\nWarning: Ldk=0.000."));
  QVERIFY(text.endsWith("Warning: EVo5k=0.000.  Below Minimum Limit of 300.000\r\n"));
  // A second run appends to both files: 10 statistics lines and 6 warnings per run give 20 and 12.
  CheckNormLimits();
  QCOMPARE(ReadAll(program.file("NormStat.Txt")).count("\r\n"), 20);  // ten lines per check
  QCOMPARE(ReadAll(program.file("NormWarn.Txt")).count("\r\n"), 12);
}

// Three model meters with different seeds must all pass the shipped limits with no warning text.
void TestNormalize::shippedLimitsAcceptHealthyMeter() {
  TempProgramFolder program;
  CopyShipped(program.path(), "NormLims.txt");
  QTemporaryDir data;
  for (unsigned seed : {1u, 2u, 3u}) {
    MeterTruth truth;
    truth.seed = seed;
    WriteModelFiles(truth, data.path(), kSerial);
    // The routines' own return values are ignored here; only the limit check's result is tested.
    NormAccelerometer(CharFilePath(data.path(), "Accel", kSerial));
    NormLoadCell(CharFilePath(data.path(), "Lcell", kSerial));
    NormElecricalCell(CharFilePath(data.path(), "Ecell", kSerial));
    NormTemperature(CharFilePath(data.path(), "Temp", kSerial));
    QCOMPARE(CheckNormLimits(), QString());
  }
}

// ---- the creation sequence ----

void TestNormalize::padSerial_data() {
  // Short serials are padded with leading zeros to five digits, and long ones keep their last
  // five: "1234567" gives "34567".
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("serial");
  QTest::newRow("empty") << "" << "00000";
  QTest::newRow("short") << "12" << "00012";
  QTest::newRow("five") << "54321" << "54321";
  QTest::newRow("long") << "1234567" << "34567";
}

void TestNormalize::padSerial() {
  QFETCH(QString, text);
  QFETCH(QString, serial);
  QCOMPARE(PadSerialNumber(text), serial);
  QCOMPARE(CharFileName("Ecell", PadSerialNumber(text)), "Ecell_SN" + serial + ".txt");
}

// Each row lists every message expected in order with its buttons; the last message gets the row's
// answer and earlier ones are answered Yes.
void TestNormalize::createSequence_data() {
  QTest::addColumn<QString>("setup");
  QTest::addColumn<QStringList>("messages");
  QTest::addColumn<QList<int>>("buttons");  // MsgButtons of each message
  QTest::addColumn<int>("answer");          // answer to the last message (MsgAnswer)
  QTest::addColumn<bool>("created");
  const int ok = int(MsgButtons::Ok), okCancel = int(MsgButtons::OkCancel), yesNo = int(MsgButtons::YesNo);
  // The "not found" tail shared by the missing-file rows.
  const QString nf = " Not Found." + kUnable;
  QTest::newRow("complete") << "" << QStringList{"Norm_SN00012.txt Created."} << QList<int>{okCancel}
                            << int(MsgAnswer::Ok) << true;
  // Missing data files are reported with Ok only, while missing temperature and constants files
  // get OkCancel.
  QTest::newRow("no accelerometer file") << "-Accel" << QStringList{"Accel_SN00012.txt" + nf} << QList<int>{ok}
                                         << int(MsgAnswer::Ok) << false;
  QTest::newRow("no load-cell file") << "-Lcell" << QStringList{"Lcell_SN00012.txt" + nf} << QList<int>{ok}
                                     << int(MsgAnswer::Ok) << false;
  QTest::newRow("no cell file") << "-Ecell" << QStringList{"Ecell_SN00012.txt" + nf} << QList<int>{ok}
                                << int(MsgAnswer::Ok) << false;
  QTest::newRow("cell magnitude") << "weak"
                                  << QStringList{"Problems detected with Electrical Cell Measurements." + kUnable}
                                  << QList<int>{ok} << int(MsgAnswer::Ok) << false;
  QTest::newRow("no temperature file") << "-Temp" << QStringList{"Temp_SN00012.txt" + nf} << QList<int>{okCancel}
                                       << int(MsgAnswer::Ok) << false;
  // Cancelling at a missing constants file gives no file.
  QTest::newRow("no constants file") << "-NormConst" << QStringList{"NormConst.txt" + nf} << QList<int>{okCancel}
                                     << int(MsgAnswer::Cancel) << false;
  QTest::newRow("invalid accelerometer data")
      << "bad" << QStringList{"Accel_SN00012.txt Contains Invalid Data." + kUnable} << QList<int>{ok}
      << int(MsgAnswer::Ok) << false;
  // The tight limits put Ldk's maximum at 20000, below the model's 20013.548, so a Yes/No question
  // follows the warning: No refuses, Yes continues to "Created."
  const QString warning = "Warning: Ldk=20013.548.  Above Maximum Limit of 20000.000\r\n Create File Anyway?";
  QTest::newRow("warnings, no") << "tight" << QStringList{warning} << QList<int>{yesNo} << int(MsgAnswer::No)
                                << false;
  QTest::newRow("warnings, yes") << "tight" << QStringList{warning, "Norm_SN00012.txt Created."}
                                 << QList<int>{yesNo, okCancel} << int(MsgAnswer::Ok) << true;
  // A missing limits file turns its open error into the same question.
  QTest::newRow("limits missing")
      << "-NormLims" << QStringList{"Error Opening File NormLims.txt Create File Anyway?"} << QList<int>{yesNo}
      << int(MsgAnswer::No) << false;
}

void TestNormalize::createSequence() {
  QFETCH(QString, setup);
  QFETCH(QStringList, messages);
  QFETCH(QList<int>, buttons);
  QFETCH(int, answer);
  QFETCH(bool, created);
  TempProgramFolder program;
  CopyShipped(program.path(), "NormConst.txt");
  CopyShipped(program.path(), "NormLims.txt");
  QTemporaryDir data;
  WriteModelFiles(MeterTruth{}, data.path(), kSerial);
  // "-X" removes a file: names beginning "Norm" are removed from the program folder, the others
  // are the data file of that kind.
  if (setup.startsWith('-')) {
    const QString kind = setup.mid(1);
    QFile::remove(kind.startsWith("Norm") ? program.file(kind + ".txt") : CharFilePath(data.path(), kind, kSerial));
  } else if (setup == "weak") {
    QString text = ModelCellFile(MeterTruth{});
    const qsizetype at = text.indexOf("ALL_CELL19, ");
    // Sets one electrical-cell channel far below its healthy value so the magnitude check fails.
    text.replace(at, text.indexOf("\r\n", at) - at, "ALL_CELL19, 100");
    WriteText(CharFilePath(data.path(), "Ecell", kSerial), text);
  } else if (setup == "bad") {
    // Inserts "?" into an accelerometer field, making it unreadable.
    WriteText(CharFilePath(data.path(), "Accel", kSerial), ModelAccelFile(MeterTruth{}).replace("\r\n5, ", "\r\n5, ?"));
  } else if (setup == "tight") {
    WriteText(program.file("NormLims.txt"), LimitsText("Ldk", "Ldk, 15000, 20000"));
  }

  ScriptedPrompter prompts;
  for (int i = 0; i < messages.size(); ++i)
    prompts.expectMessage(messages[i], i == messages.size() - 1 ? MsgAnswer(answer) : MsgAnswer::Yes);
  // "12" is padded to kSerial, so the file names checked below match.
  QCOMPARE(CreateNormalizationFile(data.path(), "12"), created);
  // An exact list comparison, so any extra or missing prompt fails the row.
  QCOMPARE(prompts.messageTexts(), messages);
  for (int i = 0; i < buttons.size(); ++i) QCOMPARE(int(prompts.asked()[i].buttons), buttons[i]);
  // The file exists exactly when creation is reported.
  QCOMPARE(QFile::exists(CharFilePath(data.path(), "Norm", kSerial)), created);
}

// A serial containing a path separator is refused with a message before anything is read or
// written.
void TestNormalize::createRefusesPathInSerial() {
  TempProgramFolder program;
  QTemporaryDir data;
  ScriptedPrompter prompts;
  prompts.expectMessage("Serial Number ../12 Cannot Be Part of a File Name.", MsgAnswer::Ok);
  QVERIFY(!CreateNormalizationFile(data.path(), "../12"));
  QVERIFY(prompts.allUsed());
}

// ---- the normalize command ----

void TestNormalize::commandUsage_data() {
  // Each row must end with exit code 2, nothing on standard output and the usage line on standard
  // error. A leading "normalize" word is accepted, as commandWritesFileMatchingTruth shows; six
  // digits, letters, an empty serial, repeated or unknown options and a missing program folder are
  // all refused.
  QTest::addColumn<QStringList>("args");
  QTest::newRow("nothing") << QStringList{};
  QTest::newRow("no serial") << QStringList{"--folder", "/tmp"};
  QTest::newRow("no folder") << QStringList{"normalize", "--serial", "12"};
  QTest::newRow("value missing") << QStringList{"--serial", "12", "--folder"};
  QTest::newRow("unknown option") << QStringList{"--folder", "/tmp", "--serial", "12", "--quick"};
  QTest::newRow("given twice") << QStringList{"--folder", "/tmp", "--serial", "12", "--serial", "13"};
  QTest::newRow("program folder missing") << QStringList{"--folder", "/tmp", "--serial", "1", "--program-folder", "/no/such"};
  QTest::newRow("separator in serial") << QStringList{"--folder", "/tmp", "--serial", "a/b"};
  QTest::newRow("six digits") << QStringList{"--folder", "/tmp", "--serial", "900012"};
  QTest::newRow("letter in serial") << QStringList{"--folder", "/tmp", "--serial", "12A"};
  QTest::newRow("empty serial") << QStringList{"--folder", "/tmp", "--serial", ""};
}

void TestNormalize::commandUsage() {
  QFETCH(QStringList, args);
  // Temporary files capture both streams so they can be read back with ReadFileFromStart.
  FILE* out = std::tmpfile();
  FILE* err = std::tmpfile();
  QCOMPARE(RunNormalizeCommand(args, out, err), 2);
  QVERIFY(ReadFileFromStart(out).isEmpty());
  QVERIFY(ReadFileFromStart(err).contains("usage: tessik-cli normalize --folder DIR --serial SERIAL"));
  std::fclose(out);
  std::fclose(err);
}

void TestNormalize::commandWritesFileMatchingTruth() {
  // The command gets its own program folder through --program-folder, separate from the temporary
  // program folder the other tests use.
  TempProgramFolder logs;
  QTemporaryDir program, data;
  CopyShipped(program.path(), "NormConst.txt");
  CopyShipped(program.path(), "NormLims.txt");
  const MeterTruth truth;
  WriteModelFiles(truth, data.path(), kSerial);
  FILE* out = std::tmpfile();
  // Exit code 0; real standard error is passed so any error text stays visible.
  QCOMPARE(RunNormalizeCommand({"normalize", "--folder", data.path(), "--serial", "12", "--program-folder",
                                program.path()},
                               out, stderr),
           0);
  // The prompt text reaches standard output as one line ending in LF.
  QCOMPARE(ReadFileFromStart(out), QByteArray("Norm_SN00012.txt Created.\n"));
  std::fclose(out);

  // The normalization file is written into the data folder under the padded serial.
  const QByteArray bytes = ReadAll(CharFilePath(data.path(), "Norm", kSerial));
  QVERIFY(bytes.startsWith("N\r\nAccAa = "));
  QVERIFY(bytes.endsWith("\r\n<EOF>\r\n"));
  const QString text = QString::fromLatin1(bytes);
  // The constants, as the program folder's file has them.
  for (const QString& line : QString::fromLatin1(ReadAll(ShippedData("NormConst.txt"))).split("\r\n", Qt::SkipEmptyParts))
    QVERIFY(text.contains("\r\n" + line.section('=', 0, 0).trimmed() + "=" + line.section('=', 1, 1).trimmed() + "\r\n"));
  // Each printed constant against the model's truth, within the fits' precision
  // and the four significant digits printed.
  const AccCoefficients t = TruthAccCoef(truth);
  // Names of the A and B coefficient rows; the first three of each are held to 2e-6, the offsets
  // below to 2e-3.
  const char* names[2][4] = {{"AccAa", "AccAb", "AccAc", "AccAd"}, {"AccBa", "AccBb", "AccBc", "AccBd"}};
  for (int k = 0; k < 3; ++k) {
    QVERIFY2(Within(Near(text, names[0][k]), t.a[k], 2e-6), names[0][k]);
    QVERIFY2(Within(Near(text, names[1][k]), t.b[k], 2e-6), names[1][k]);
  }
  QVERIFY(Within(Near(text, "AccAd"), t.a[3], 2e-3));
  QVERIFY(Within(Near(text, "AccBd"), t.b[3], 2e-3));
  QVERIFY(Within(Near(text, "Ldk") / truth.ldk, 1, 3e-3));
  QVERIFY(Within(Near(text, "LdECW"), truth.ldEcw, 2e-5));
  // The temperature biases print exactly as in normFileBytes.
  QCOMPARE(NormValue(text, "TBias"), QString("0.7"));
  QCOMPARE(NormValue(text, "TuBias"), QString("-5.1"));
  const ElParms t2 = Truth2M(truth), t5 = Truth5k(truth);
  QVERIFY(Within(Near(text, "Ek2M"), t2[1], 1e-3));
  QVERIFY(Within(Near(text, "EVo2M"), t2[0], 2));
  QVERIFY(Within(Near(text, "Ek5k"), t5[1], 1e-4));
  QVERIFY(Within(Near(text, "EVo5k"), t5[0], 1));
  // The C values are the truth plus a fixed addition per channel; the R values are the truth's
  // resistance combined with a fixed one as product over sum.
  QVERIFY(Within(Near(text, "Cu0_2M"), t2[2] + 0.809267, 0.05));
  QVERIFY(Within(Near(text, "Cu1_2M"), t2[2] + 0.602597, 0.05));
  QVERIFY(Within(Near(text, "Ru0_2M") / (t2[3] * 54156990 / (t2[3] + 54156990)), 1, 5e-3));
  QVERIFY(Within(Near(text, "Ru1_2M") / (t2[3] * 999.99368 / (t2[3] + 999.99368)), 1, 5e-4));
  // The 5 kHz C and R are fixed.
  QCOMPARE(NormValue(text, "Ru0_5k"), QString("10010.132"));
  QCOMPARE(NormValue(text, "Cu0_5k"), QString("102.028"));
  QCOMPARE(NormValue(text, "Ru3_5k"), QString("716.510"));
  QCOMPARE(NormValue(text, "Cu3_5k"), QString("21838.099"));
  // The limit check ran: ten statistics lines beside the program.
  QCOMPARE(ReadAll(program.filePath("NormStat.Txt")).count("\r\n"), 10);
}

// Tight Ldk limits: without --force the command exits 1, prints the warning and its question, and
// writes no file.
void TestNormalize::commandWarnings() {
  TempProgramFolder logs;
  QTemporaryDir program, data;
  CopyShipped(program.path(), "NormConst.txt");
  WriteText(program.filePath("NormLims.txt"), LimitsText("Ldk", "Ldk, 15000, 20000"));
  WriteModelFiles(MeterTruth{}, data.path(), kSerial);
  const QStringList args = {"--folder", data.path(), "--serial", "00012", "--program-folder", program.path()};
  FILE* out = std::tmpfile();
  QCOMPARE(RunNormalizeCommand(args, out, stderr), 1);
  // The CRLF in the warning text is printed as LF.
  QCOMPARE(ReadFileFromStart(out),
           QByteArray("Warning: Ldk=20013.548.  Above Maximum Limit of 20000.000\n Create File Anyway?\n"));
  std::fclose(out);
  QVERIFY(!QFile::exists(CharFilePath(data.path(), "Norm", kSerial)));

  out = std::tmpfile();
  // With --force the same run exits 0, prints the question and then "Created.", and the file
  // exists.
  QCOMPARE(RunNormalizeCommand(args + QStringList{"--force"}, out, stderr), 0);
  QVERIFY(ReadFileFromStart(out).endsWith("Create File Anyway?\nNorm_SN00012.txt Created.\n"));
  std::fclose(out);
  QVERIFY(QFile::exists(CharFilePath(data.path(), "Norm", kSerial)));
}

void TestNormalize::commandInvalidData() {
  // The logged fault is shown as the page shows it, then the refusal.
  TempProgramFolder logs;
  QTemporaryDir program, data;
  CopyShipped(program.path(), "NormConst.txt");
  CopyShipped(program.path(), "NormLims.txt");
  WriteModelFiles(MeterTruth{}, data.path(), kSerial);
  WriteText(CharFilePath(data.path(), "Lcell", kSerial), ModelLoadCellFile(MeterTruth{}).replace("\r\n7, ", "\r\n7, x"));
  FILE* out = std::tmpfile();
  // Exit code 1: each logged fault is printed before the refusal.
  QCOMPARE(RunNormalizeCommand({"--folder", data.path(), "--serial", "12", "--program-folder", program.path()}, out,
                               stderr),
           1);
  // Sample 7 of each block is unreadable and stays empty, so its ratio fails too.
  QCOMPARE(ReadFileFromStart(out), ("Err 13, Type mismatch, NormLoadCell()\nErr 13, Type mismatch, NormLoadCell()\n"
                                    "Err 6, Overflow, NormLoadCell()\nErr 6, Overflow, NormLoadCell()\n"
                                    "Lcell_SN00012.txt Contains Invalid Data." + kUnable + "\n").toLatin1());
  std::fclose(out);
  QVERIFY(!QFile::exists(CharFilePath(data.path(), "Norm", kSerial)));
}

// A missing temperature file gives exit 1 and the same "Not Found" text the page shows; options
// are also accepted in the "--name=value" form.
void TestNormalize::commandMissingData() {
  TempProgramFolder logs;
  QTemporaryDir program, data;
  CopyShipped(program.path(), "NormConst.txt");
  CopyShipped(program.path(), "NormLims.txt");
  WriteModelFiles(MeterTruth{}, data.path(), kSerial);
  QFile::remove(CharFilePath(data.path(), "Temp", kSerial));
  FILE* out = std::tmpfile();
  QCOMPARE(RunNormalizeCommand({"--folder=" + data.path(), "--serial=12", "--program-folder=" + program.path()}, out,
                               stderr),
           1);
  QCOMPARE(ReadFileFromStart(out), ("Temp_SN00012.txt Not Found." + kUnable + "\n").toLatin1());
  std::fclose(out);
}

// Runs the tests with a core application only, since nothing in this file needs a window.
QTEST_GUILESS_MAIN(TestNormalize)
#include "test_normalize.moc"
