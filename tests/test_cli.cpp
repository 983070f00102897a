// tessik-cli as a script uses it: the built program run against a simulated
// meter in a temporary folder.
#include <QDir>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>

#include "TestSupport.h"
#include "Version.h"

namespace {

// Runs the built tessik-cli program as a child process against a simulated meter kept in a
// temporary folder, and checks its standard output, standard error, exit code and error log. Every
// test gets a fresh program folder from init, while the simulated meter's folder lasts for the
// whole run. Settings made with sim-set therefore carry from one process to the next, and each
// test that sets a fault clears it again. The exit codes checked are 0 for success, 1 when an
// operation fails or logs an error, and 2 when the command line is refused before any operation
// runs.
struct Run {
  int exitCode = -1;
  QString out;
  QString err;
};

// Writes the text as UTF-16LE with a byte order mark and returns the path, so the call can sit
// inline in an argument list.
QString Utf16File(const QString& path, const QString& text) {
  WriteAll(path, Utf16LeWithMark(text));
  return path;
}

// The error lines printed on standard error, in order.
QStringList ErrorLines(const QString& err) {
  QStringList lines;
  // Output is split on '\n' alone, and only lines that begin with "Err " are kept.
  for (const QString& line : err.split(QLatin1Char('\n')))
    if (line.startsWith(QStringLiteral("Err "))) lines << line;
  return lines;
}

}  // namespace

class TestCli : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void init();
  void cleanup();
  void productRoundTrip();
  void copyDeviceAndSendFolderRoundTrip();
  void exitCodes_data();
  void exitCodes();
  void checkProduct_data();
  void checkProduct();
  void keyFileRoundTrip();
  void realMeterOnly();
  void trace();
  void help();
  void version();
  void lostMeterFailsTheRun_data();
  void lostMeterFailsTheRun();
  void simulatedMeterFromScripts();
  void unusableFolders();
  void characterize_data();
  void characterize();

 private:
  // Adds --simulated-meter=<meter folder> when simulated is true, then always adds
  // --program-folder, before the test's own arguments.
  Run cli(const QStringList& args, bool simulated = true);
  // Runs tessik-cli with exactly these arguments.
  Run run(const QStringList& all);

  // Created once per test object, so the simulated meter's files and settings persist across every
  // call and every test.
  QTemporaryDir meterDir_;
  // Replaced in init and dropped in cleanup, so each test starts with an empty program folder and
  // error log.
  std::unique_ptr<TempProgramFolder> folder_;
};

void TestCli::initTestCase() {
  QVERIFY(meterDir_.isValid());
  QVERIFY2(QFile::exists(QStringLiteral(TESSIK_CLI_PATH)), TESSIK_CLI_PATH);
}

// A new program folder for each test, so the error log that tests compare contains only that
// test's entries.
void TestCli::init() { folder_ = std::make_unique<TempProgramFolder>(); }
void TestCli::cleanup() { folder_.reset(); }

Run TestCli::cli(const QStringList& args, bool simulated) {
  QStringList all;
  if (simulated) all << QStringLiteral("--simulated-meter=") + meterDir_.path();
  all << QStringLiteral("--program-folder") << folder_->path() << args;
  return run(all);
}

// On a timeout of 60 seconds or a crash, it returns exit code -1 with empty output, so the
// caller's comparisons fail.
Run TestCli::run(const QStringList& all) {
  QProcess process;
  process.start(QStringLiteral(TESSIK_CLI_PATH), all);
  // Closing standard input means any prompt the program reads finds the input already ended.
  process.closeWriteChannel();  // nobody at the terminal
  Run run;
  if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
    qWarning("tessik-cli did not finish normally: %s", qPrintable(all.join(' ')));
    return run;
  }
  run.exitCode = process.exitCode();
  run.out = QString::fromUtf8(process.readAllStandardOutput());
  run.err = QString::fromUtf8(process.readAllStandardError());
  return run;
}

// Send a product, read it back unchanged, read its name, delete it, and get
// the meter's empty-slot answer.
void TestCli::productRoundTrip() {
  // The product name holds characters outside Latin-1, so the test also covers the UTF-16 file
  // round trip.
  const QString text = QString::fromUtf8(
      "P\r\nPrdIdx=7\r\nLngIdx=1\r\n$Name=Hafer \u00c4\u03a9\r\nIssue=B2\r\nK1=1234\r\nK2=0009\r\nK3=0000\r\n"
      "K4=0000\r\nK5=0000\r\nK6=0000\r\nK7=0000\r\nK8=0000\r\nK9=0000\r\nTWBias=0.0\r\nMBias=-1.5\r\n"
      "JmpMax=7\r\nJmpMin=7\r\n<EOF>\r\n");
  const QString file = Utf16File(folder_->file("Hafer.txt"), text);

  Run run = cli({"SendFileToDevice", file, "80"});
  QCOMPARE(run.err, QString());
  QCOMPARE(run.out, QStringLiteral("True\n"));
  QCOMPARE(run.exitCode, 0);

  run = cli({"GetProductFile", "7", "1"});
  // The product comes back exactly as it was sent, followed by one newline from the program.
  QCOMPARE(run.out, text + QLatin1Char('\n'));
  QCOMPARE(run.exitCode, 0);

  run = cli({"GetProductName", "7", "1"});
  QCOMPARE(run.out, QString::fromUtf8("Hafer \u00c4\u03a9\n"));
  QCOMPARE(run.exitCode, 0);

  run = cli({"DeleteProductFile", "7", "1"});
  QCOMPARE(run.out, QStringLiteral("True\n"));
  QCOMPARE(run.exitCode, 0);

  run = cli({"GetProductFile", "7", "1"});
  // A deleted slot prints "No Data" and still exits with 0.
  QCOMPARE(run.out, QStringLiteral("No Data\n"));
  QCOMPARE(run.exitCode, 0);
  QCOMPARE(folder_->errorLog(), QStringList());
}

// A backup taken with copy-device and restored with send-folder onto an
// emptied meter gives back the same files, byte for byte.
void TestCli::copyDeviceAndSendFolderRoundTrip() {
  QTemporaryDir backup;
  // The folder does not exist yet; copy-device must create it.
  const QString target = backup.filePath(QStringLiteral("copy"));  // created by copy-device
  const QDir meter(meterDir_.path());
  Run run = cli({"copy-device", target});
  QCOMPARE(run.exitCode, 0);
  QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  QCOMPARE(lines.takeLast(), QStringLiteral(" Device Contents Sent to ") + target);
  QMap<QString, QByteArray> stored;
  // The files that copy-device should have saved, taken straight from the simulated meter's
  // folder.
  for (const QString& name : meter.entryList({"Product_*.txt", "MenuText_*.txt", "User.txt"}, QDir::Files))
    stored.insert(name, ReadAll(meter.filePath(name)));
  // One output line per stored file, plus the summary line removed above.
  QCOMPARE(lines.size(), stored.size());
  QCOMPARE(lines.first(), QStringLiteral("Product_L0_P0.txt Saved"));

  // Empties the meter, so that everything after the send-folder call must come from the backup.
  for (const QString& name : stored.keys()) QVERIFY(QFile::remove(meter.filePath(name)));
  run = cli({"send-folder", target});
  QCOMPARE(run.err, QString());
  QCOMPARE(run.exitCode, 0);
  QCOMPARE(run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).last(), target + QStringLiteral(" Folder Contents Sent to Device."));
  for (const QString& name : stored.keys()) QCOMPARE(ReadAll(meter.filePath(name)), stored.value(name));

  // Without --overwrite every existing copy is kept and reported as not saved.
  run = cli({"copy-device", target});
  // Every file already exists, so none is saved and the run fails with exit code 1.
  QCOMPARE(run.exitCode, 1);
  lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  QCOMPARE(lines.first(), QStringLiteral("Product_L0_P0.txt Not Saved"));
  QCOMPARE(lines.last(), QStringLiteral("0 of %1 files saved, %1 failed").arg(stored.size()));
  QCOMPARE(cli({"copy-device", "--overwrite", target}).exitCode, 0);

  // A path that is a file is refused before the meter is read.
  WriteAll(backup.filePath(QStringLiteral("file")), "x");
  run = cli({"copy-device", backup.filePath(QStringLiteral("file"))});
  QCOMPARE(run.exitCode, 1);
  QCOMPARE(run.out, QString());
  QCOMPARE(run.err, QStringLiteral("tessik-cli copy-device: ") + backup.filePath(QStringLiteral("file")) + QStringLiteral(" is not a folder\n"));
}

// The out column uses QString() for "not checked"; an empty "" is compared exactly. Rows with exit
// code 2 are command-line refusals that log nothing.
void TestCli::exitCodes_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("out");     // null: not checked
  QTest::addColumn<QStringList>("errors");  // the logged errors, each printed once
  QTest::addColumn<QString>("usage");   // part of the usage message
  QTest::newRow("max products") << QStringList{"GetMaxProducts"} << 0 << "20\n" << QStringList{} << "";
  QTest::newRow("indices") << QStringList{"AccessLangIdxProdIdx", "0", "0", "0"} << 0 << QString() << QStringList{}
                           << "";
  QTest::newRow("negative argument") << QStringList{"GetProductFile", "-1", "0"} << 1 << "\n"
                                     << QStringList{"Err 6, Overflow, GetProductFile()"} << "";
  QTest::newRow("slot out of bounds") << QStringList{"GetProductFile", "20", "0"} << 1 << "\n"
                                      << QStringList{"Err 8, PrdIdx Out of Bounds, GetProductFile()"} << "";
  QTest::newRow("refused upload") << QStringList{"SendFileToDevice", "KEYFILE", "86"} << 1 << "False\n"
                                  << QStringList{"Err 8, Key File can only be changed at Factory, SendFileToDevice()"}
                                  << "";
  QTest::newRow("unknown operation") << QStringList{"GetEverything"} << 2 << "" << QStringList{}
                                     << "unknown operation GetEverything";
  QTest::newRow("missing argument") << QStringList{"GetProductFile", "3"} << 2 << "" << QStringList{}
                                    << "GetProductFile PrdIdx LngIdx";
  QTest::newRow("extra argument") << QStringList{"GetSwitchStatus", "1"} << 2 << "" << QStringList{} << "GetSwitchStatus";
  QTest::newRow("not a number") << QStringList{"GetProductFile", "three", "0"} << 2 << "" << QStringList{}
                                << "\"three\" is not a number";
  QTest::newRow("byte out of range") << QStringList{"SendText2Display", "2", "0", "3", "256"} << 2 << ""
                                     << QStringList{} << "0..255";
  QTest::newRow("16 bits out of range") << QStringList{"GetLanguageFile", "40000"} << 2 << "" << QStringList{}
                                        << "-32768..32767";
  QTest::newRow("missing file") << QStringList{"SendFileToDevice", "no-such-file.txt", "86"} << 2 << ""
                                << QStringList{} << "no-such-file.txt";
  QTest::newRow("unknown option") << QStringList{"--fast", "GetSwitchStatus"} << 2 << "" << QStringList{}
                                  << "unknown option --fast";
  QTest::newRow("no operation") << QStringList{} << 2 << "" << QStringList{} << "no operation";
}

void TestCli::exitCodes() {
  QFETCH(QStringList, args);
  QFETCH(int, exitCode);
  QFETCH(QString, out);
  QFETCH(QStringList, errors);
  QFETCH(QString, usage);
  // KEYFILE stands for the path of a key file written as UTF-16 for this row.
  args.replaceInStrings(QStringLiteral("KEYFILE"), Utf16File(folder_->file("Key.txt"), "K\r\nAMSN=1-2-3\r\n"));
  const Run run = cli(args);
  QCOMPARE(run.exitCode, exitCode);
  if (!out.isNull()) QCOMPARE(run.out, out);
  QCOMPARE(ErrorLines(run.err), errors);
  // Every printed error line must also be in the log, once each and in the same order.
  QCOMPARE(folder_->errorLog(), errors);
  if (!usage.isEmpty()) QVERIFY2(run.err.contains(usage), qPrintable(run.err));
}

void TestCli::checkProduct_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("out");
  QTest::addColumn<QString>("err");
  // The fields leave K9 as %1 and MBias as %2, so rows can change them. The input uses CRLF, while
  // the echoed output uses LF.
  const QString fields = QString::fromUtf8(
      "PrdIdx=3\nLngIdx=0\n$Name=Wh\u00e9at \u03a9\nIssue=A1\nK1=1234\nK2=0009\nK3=0000\nK4=0000\nK5=0000\n"
      "K6=0000\nK7=0000\nK8=0000\nK9=%1\nTWBias=0.0\nMBias=%2\nJmpMax=3\nJmpMin=3\n");
  const QString file = fields.arg("0000", "-1.5").replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  const QString ended = QStringLiteral("P\r\nFoo=1\r\n") + file + QStringLiteral("<EOF>\r\n");
  QTest::newRow("valid") << ended << 0
                         << "Ignoring Unknown Tag in File: Foo\n" + fields.arg("0000", "-1.5") + "CkSum=55\n" << "";
  // Changing K9 from 0000 to 0001 raises CkSum from 55 to 56, and the checksum error fails the run
  // with exit code 1.
  QTest::newRow("checksum") << QString(ended).replace("K9=0000", "K9=0001") << 1
                            << "Ignoring Unknown Tag in File: Foo\n" + fields.arg("0001", "-1.5") + "CkSum=56\n"
                            << "tessik-cli check-product: Product File Checksum Error.\nCalibration Constant Entry Invalid.\n";
  QTest::newRow("bias out of range") << QString(ended).replace("MBias=-1.5", "MBias=-6") << 1 << QString()
                                     << "tessik-cli check-product: Moisture Bias must be a number from -5.0 to 5.0.\n";
  QTest::newRow("truncated") << "P\r\n" + file << 1 << ""
                             << "tessik-cli check-product: The text ends before its <EOF> line.\n";
  QTest::newRow("index beyond 16 bits") << "P\r\nPrdIdx=99999\r\n<EOF>\r\n" << 1 << ""
                                        << "tessik-cli check-product: Line 2: PrdIdx value \"99999\" is outside -32768..32767.\n";
  // A code-0 character after the header is enough for the file to be refused as not text.
  QTest::newRow("code 0 in the file") << QStringLiteral("P\r\n") + QChar(0) << 1 << ""
                                      << "tessik-cli check-product: The file holds code-0 characters: it is not a text file.\n";
  QTest::newRow("language file") << "L\r\nLngIdx=0\r\n<EOF>\r\n" << 1 << ""
                                 << "tessik-cli check-product: not a product file\n";
}

void TestCli::checkProduct() {
  QFETCH(QString, text);
  QFETCH(int, exitCode);
  QFETCH(QString, out);
  QFETCH(QString, err);
  // check-product reads only the file, so the run does not need a simulated meter.
  const Run run = cli({"check-product", Utf16File(folder_->file("Product.txt"), text)}, false);
  QCOMPARE(run.exitCode, exitCode);
  if (!out.isNull()) QCOMPARE(run.out, out);
  QCOMPARE(run.err, err);
}

void TestCli::keyFileRoundTrip() {
  // Sending the key file prints nothing. The serial then appears at the end of the AMSN line when
  // the file is read back.
  Run run = cli({"SendConstKeyFile", "4711"});
  QCOMPARE(run.out, QString());
  QCOMPARE(run.exitCode, 0);
  run = cli({"GetKeyFile"});
  QVERIFY2(run.out.contains(QStringLiteral("AMSN=Q52817-3000-4711\r\n")), qPrintable(run.out));
  QCOMPARE(run.exitCode, 0);
}

// Without --simulated-meter only the real meter is looked for; there is none
// here, so the operation's own "Device Not Connected" path runs.
void TestCli::realMeterOnly() {
  const Run run = cli({"GetMaxProducts"}, false);
  QCOMPARE(run.out, QStringLiteral("20\n"));
  QCOMPARE(run.exitCode, 1);
  // The same error is printed and logged twice in this one run.
  const QStringList errors(2, QStringLiteral("Err 8, Device Not Connected, GetMaxProducts()"));
  QCOMPARE(ErrorLines(run.err), errors);
  QCOMPARE(folder_->errorLog(), errors);
}

void TestCli::trace() {
  const Run run = cli({"--trace", "GetMaxLanguages"});
  QCOMPARE(run.out, QStringLiteral("12\n"));
  QCOMPARE(run.exitCode, 0);
  // Trace lines go to standard error, so standard output keeps only the answer.
  for (const char* line : {"--- Find the HID Start ---\n", "  My Device Detected\n", " Report Cmd: 80\n",
                           "ReadFile completed successfully.\n"})
    QVERIFY2(run.err.contains(QLatin1String(line)), line);
}

void TestCli::help() {
  const Run run = cli({"--help"});
  QCOMPARE(run.exitCode, 0);
  for (const char* line : {"  GetProductFile PrdIdx LngIdx\n", "  AccessLangIdxProdIdx set LangIdx ProdIdx\n",
                           "  SendText2Display b1 b2 b3 b4\n", "  SendFileToDevice FILE type\n",
                           "  SendConstKeyFile serial\n", "  IssueUnknownCmd\n"})
    QVERIFY2(run.out.contains(QLatin1String(line)), line);
}

// The program's version, then the hidapi and Qt it runs with.
void TestCli::version() {
  const Run run = cli({"--version"});
  QCOMPARE(run.exitCode, 0);
  // The output ends with a newline, so splitting it yields three lines and a trailing empty
  // element.
  const QStringList lines = run.out.split('\n');
  QCOMPARE(lines.size(), 4);
  QCOMPARE(lines[0], QStringLiteral("tessik-cli " TESSIK_VERSION_TEXT));
  QVERIFY2(QRegularExpression("^hidapi \\d+\\.\\d+\\.\\d+$").match(lines[1]).hasMatch(), qPrintable(lines[1]));
  QCOMPARE(lines[2], QStringLiteral("Qt ") + qVersion());
  QCOMPARE(lines[3], QString());
}

// An operation after which the meter is gone fails the run, also where the
// operation itself logs nothing and prints "True".
void TestCli::lostMeterFailsTheRun_data() {
  QTest::addColumn<QStringList>("args");
  QTest::newRow("ping") << QStringList{"PingDevice"};
  QTest::newRow("delete product") << QStringList{"DeleteProductFile", "19", "11"};
  QTest::newRow("delete language") << QStringList{"DeleteLanguageFile", "11"};
}

void TestCli::lostMeterFailsTheRun() {
  QFETCH(QStringList, args);
  // The fault is stored in the simulated meter's folder, so it affects the next process.
  QCOMPARE(cli({"sim-set", "fault=no-answer"}).exitCode, 0);
  const Run run = cli(args);
  // The fault is cleared before the checks, so a failing row cannot leave the meter broken for the
  // next row.
  QCOMPARE(cli({"sim-set", "fault=none"}).exitCode, 0);
  QCOMPARE(run.exitCode, 1);
  // The same operation succeeds once the meter answers again, so the failure came from the lost
  // meter alone.
  QCOMPARE(cli(args).exitCode, 0);  // the same on a meter that answers
}

// sim-set and sim-show drive the simulated meter across calls.
void TestCli::simulatedMeterFromScripts() {
  Run result = cli({"sim-set", "mass=390"});
  QCOMPARE(result.err, QString());
  QCOMPARE(result.exitCode, 0);
  result = cli({"GetMeasValues"});
  QVERIFY2(result.out.contains("\r\nMass = 390 gms\r\n"), qPrintable(result.out));
  QVERIFY(result.out.endsWith("\r\nTestWeight = 78.0\n"));

  // Unplugged after one more exchange, counted from one call to the next.
  QCOMPARE(cli({"sim-set", "fault=unplugged", "after=1"}).exitCode, 0);
  QCOMPARE(cli({"GetMaxProducts"}).out, QStringLiteral("20\n"));
  result = cli({"GetSwitchStatus"});
  QCOMPARE(result.exitCode, 1);
  QCOMPARE(ErrorLines(result.err).value(0), QStringLiteral("Err 8, Device Not Connected, GetSwitchStatus()"));
  result = cli({"sim-show"});
  // The count of remaining exchanges has fallen to 0 and is kept between calls.
  QVERIFY(result.out.contains("\nfault=unplugged\nafter=0\n"));
  QVERIFY(result.out.contains("\nfault names: no-answer unplugged "));
  QCOMPARE(cli({"sim-set", "fault=none", "mass=0"}).exitCode, 0);
  QCOMPARE(cli({"GetSwitchStatus"}).exitCode, 0);

  result = cli({"sim-set", "colour=red"});
  QCOMPARE(result.exitCode, 2);
  QVERIFY(result.err.contains("tessik-cli: sim-set: unknown setting colour\n"));
  // Without --simulated-meter, sim-show is a command-line refusal with exit code 2.
  result = cli({"sim-show"}, false);
  QCOMPARE(result.exitCode, 2);
  QVERIFY(result.err.startsWith("tessik-cli: sim-show needs --simulated-meter\n"));
}

void TestCli::unusableFolders() {
  QTemporaryDir dir;
  const QString file = dir.filePath("file");
  WriteAll(file, "x");
  // A simulated meter's folder that is a file is refused before anything is done.
  Run refused = run({"--simulated-meter=" + file, "--program-folder", folder_->path(), "GetMaxProducts"});
  QCOMPARE(refused.exitCode, 1);
  QCOMPARE(refused.err, "tessik-cli: the simulated meter's folder " + file + " is not a folder\n");
  QCOMPARE(refused.out, QString());
  // The file posing as the meter's folder is left unchanged.
  QCOMPARE(ReadAll(file), QByteArray("x"));
  // A missing program folder is created, never replaced by another one.
  const QString fresh = dir.filePath("new/program");
  const Run created = run({"--program-folder", fresh, "GetMaxProducts"});
  // There is no meter here, so the operation fails, but the missing program folder has still been
  // created and holds the error log.
  QCOMPARE(created.exitCode, 1);  // no meter here
  QVERIFY(QFileInfo(fresh + "/Errors.Txt").isFile());
}

void TestCli::characterize_data() {
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<int>("exitCode");
  QTest::addColumn<QString>("said");          // a line of standard output
  // short.txt is added to every expected list before the comparison.
  QTest::addColumn<QStringList>("written");  // the files in the folder afterwards, beside the setup short.txt
  const QStringList all = {"Ecell_SN00012.txt", "Lcell_SN00012.txt", "Accel_SN00012.txt", "Temp_SN00012.txt",
                           "Norm_SN00012.txt"};
  QTest::newRow("the whole sequence") << QStringList{"--serial", "12", "--yes", "--grain-temperature", "22"} << 0
                                      << "Norm_SN00012.txt Created." << all;
  // The command line takes 1 to 5 digits; nothing is cut or collected otherwise.
  QTest::newRow("serial unsafe in a file name") << QStringList{"--serial", "../x", "--yes"} << 2 << "" << QStringList();
  QTest::newRow("serial of six digits") << QStringList{"--serial", "900012", "--yes"} << 2 << "" << QStringList();
  QTest::newRow("setup with a missing position")
      << QStringList{"--serial", "12", "--yes", "--setup", "<folder>/short.txt"} << 1
      << "short.txt: BodyAxis1 Not Found." << QStringList();
  // Without --yes and with standard input closed, the first question goes unanswered. Only the
  // electrical cell file, which asks nothing, is written.
  QTest::newRow("nobody empties the cell") << QStringList{"--serial", "12"} << 1
                                           << "Ensure that Grain Cell is Empty with No Weights"
                                           << QStringList{"Ecell_SN00012.txt"};
}

void TestCli::characterize() {
  QFETCH(QStringList, args);
  QFETCH(int, exitCode);
  QFETCH(QString, said);
  QFETCH(QStringList, written);
  // Copies the shipped setup, constants and limits into the program folder, for the runs that use
  // the default setup.
  for (const char* name : {"Charize.txt", "NormConst.txt", "NormLims.txt"})
    WriteAll(folder_->file(name), ReadAll(QStringLiteral(TESSIK_CHAR_DATA_DIR "/") + name));
  QTemporaryDir data;
  // A setup without BodyAxis1, read only by the row that passes it with --setup.
  WriteAll(data.filePath("short.txt"), "Mass0 = 0\r\nMass1 = 500\r\nBodyAxis0 = 0, 0, 0, Flat\r\n");
  args.replaceInStrings("<folder>", data.path());
  const Run run = cli(QStringList{"characterize", "--folder", data.path()} + args);
  QVERIFY2(run.out.split('\n').contains(said), qPrintable(run.out));
  QCOMPARE(run.exitCode, exitCode);
  written << "short.txt";
  written.sort();
  QCOMPARE(QDir(data.path()).entryList(QDir::Files, QDir::Name), written);
  // A successful run ends by closing the temperature file, the last of the four collections.
  if (exitCode == 0) QVERIFY(run.out.contains("Close: " + data.filePath("Temp_SN00012.txt") + "\n"));
}

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
