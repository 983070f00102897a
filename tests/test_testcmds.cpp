// The Test Cmds console's commands against the simulated meter: the requests
// each one sends and the text it shows, the questions of the deletes, the
// channel loop and the prototype report.
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "ErrHdlr.h"
#include "SimBackend.h"
#include "Sinks.h"
#include "TestCommands.h"
#include "TestSupport.h"
#include "USBcmds.h"
#include "ZelHID.h"

namespace {
// Every line the console shows ends with CR LF, so tests split on this.
const QString kCrLf = QStringLiteral("\r\n");

// Members are built in declaration order, and sim needs meterFolder's path, so meterFolder must
// stay declared before sim.
struct Fixture {
  TempProgramFolder program;
  QTemporaryDir meterFolder;
  SimBackend& sim = UseSimulatedMeter(meterFolder.path());
  ScriptedPrompter prompter;

  Fixture() {
    prompter.allowErrorMessages();
    // Recording is restarted after FindDevice, so the reports counted by requests() begin with the
    // command under test and leave out the device search.
    FindDevice();
    sim.meter().setRecordReports(false);
    sim.meter().setRecordReports(true);
    // Emptied so that Shown() holds only the text of the command under test.
    TestResponseWindow().clear();
  }
  ~Fixture() { CloseDevice(); }
  // The output reports written, as "code param param ..." in hex, first `bytes` bytes after the ID.
  QStringList requests(int bytes) const {
    QStringList list;
    // mid(1, bytes) skips the report ID byte, and toHex(' ') with toUpper gives the form the rows
    // use. For example, four bytes appear as "16 01 02 05".
    for (const QByteArray& report : sim.meter().receivedReports())
      list << QString::fromLatin1(report.mid(1, bytes).toHex(' ').toUpper());
    return list;
  }
};

QString Shown() { return TestResponseWindow().text(); }
// Escapes regular-expression characters, such as the parentheses in the switch status text, so a
// row's literal text matches only itself.
QString Exact(const QString& text) { return QRegularExpression::escape(text); }
}  // namespace

class TestTestCmds : public QObject {
  Q_OBJECT
 private slots:
  void commands_data();
  void commands();
  void productNamesStopAfterLostMeter();
  void bulkDeleteStopsAtFirstFailure();
  void cellDataLoop_data();
  void cellDataLoop();
  void cellDataLoopKeepsItsCap();
  void prototypeReport_data();
  void prototypeReport();
  void protoReportName_data();
  void protoReportName();
};

void TestTestCmds::commands_data() {
  QTest::addColumn<int>("number");
  QTest::addColumn<int>("prod");
  QTest::addColumn<int>("lang");
  QTest::addColumn<int>("eds");
  QTest::addColumn<int>("ckSum");
  QTest::addColumn<QString>("errCode");
  QTest::addColumn<bool>("errHalt");
  QTest::addColumn<int>("menuText");
  QTest::addColumn<QStringList>("messages");  // answered Yes or OK, in order
  QTest::addColumn<QString>("firstRequest");  // empty: nothing is sent
  QTest::addColumn<int>("requests");
  QTest::addColumn<QString>("shown");  // a pattern of the whole text

  const QStringList none;
  // Returns a pointer so each row can chain with *row(...) <<. Rows with an empty firstRequest
  // expect zero requests. In the halt row, errCode 5 with errHalt set is sent as 0x85, which is 5
  // plus 128, and is shown as 133. Values such as 128 or "1e2" are refused with a message before
  // anything is sent.
  const auto row = [](const char* name) { return &QTest::newRow(name); };
  *row("get key file") << 0 << 0 << 0 << 2 << -1 << "" << false << -1 << none << "07" << 1
                       << Exact("K\r\nAMSN=Q52817-3000-10472\r\nModel=Tessik GM-2\r\n<EOF>\r\n");
  *row("get product name") << 2 << 0 << 0 << 2 << -1 << "" << false << -1 << none << "12 00 00" << 1 << Exact("Wheat");
  *row("delete product") << 4 << 3 << 1 << 2 << -1 << "" << false << -1
                         << QStringList{"Proceed with Delete?", "Product P3_L1 Deleted"} << "20 03 01" << 1 << Exact("");
  *row("get language description") << 8 << 0 << 0 << 2 << -1 << "" << false << -1 << none << "14 00" << 1 << Exact("LangIdx0: English\r\n");
  *row("delete language") << 10 << 0 << 11 << 2 << -1 << "" << false << -1
                          << QStringList{"Proceed with Delete?", "LangIdx11 Deleted"} << "21 0B" << 1 << Exact("");
  *row("get selected indices") << 12 << 0 << 0 << 2 << -1 << "" << false << -1 << none << "16 00 00 00" << 1
                               << Exact("LangIdx=0\r\nProdIdx=0\r\nCkSum=Pass\r\n");
  *row("set indices") << 13 << 5 << 2 << 2 << -1 << "" << false << -1 << none << "16 01 02 05" << 1
                      << Exact("LangIdx=2\r\nProdIdx=5\r\nCkSum=Pass\r\n");
  *row("accelerometer") << 16 << 0 << 0 << 2 << -1 << "" << false << -1 << none << "1B 01" << 4 << "PosXYZ, -?\\d+, -?\\d+, -?\\d+, \\d\\.\\d{5}";
  *row("normalized temperatures") << 18 << 0 << 0 << 2 << -1 << "" << false << -1 << none << "1D 00" << 4
                                  << "Tc: \\d+\\.\\d\r\nTu: \\d+\\.\\d\r\nTe: \\d+\\.\\d\r\nTf: \\d+\\.\\d";
  *row("software info") << 19 << 0 << 0 << 2 << -1 << "" << false << -1 << none << "40 00" << 9
                        << Exact("Boot S/W: Tessik Boot 00.91 2023-06-02\r\nMain S/W: Tessik Main 01.05 2024-03-18\r\n"
                           "USB S/W: Tessik USB 01.02 2023-11-27\r\n");
  *row("boot block checksum") << 20 << 0 << 0 << 2 << 0 << "" << false << -1 << none << "41 01" << 1 << Exact("Boot CkSum: 0xE0");
  *row("main checksum") << 20 << 0 << 0 << 2 << 1 << "" << false << -1 << none << "41 00" << 1 << Exact("Main CkSum: 0xF3");
  *row("checksum of neither") << 20 << 0 << 0 << 2 << -1 << "" << false << -1 << none << "" << 0 << Exact("");
  *row("test nvm") << 21 << 0 << 0 << 2 << -1 << "" << false << -1 << none << "42" << 1 << Exact("NVM Test Pass");
  *row("vpp enable") << 22 << 0 << 0 << 0 << -1 << "" << false << -1 << none << "46 01" << 1 << Exact("Vpp Enabled");
  *row("backlight disable") << 23 << 0 << 0 << 1 << -1 << "" << false << -1 << none << "43 00" << 1 << Exact("BackLight Off");
  *row("factory test status") << 24 << 0 << 0 << 2 << -1 << "" << false << -1 << none << "44 02" << 1 << Exact("Factory Test Disabled");
  *row("lcd test enable") << 25 << 0 << 0 << 0 << -1 << "" << false << -1 << none << "47 01" << 1 << Exact("LCD Test Enabled");
  *row("switch status") << 26 << 0 << 0 << 2 << -1 << "" << false << -1 << none << "45" << 1
                        << Exact("Home( Open ) Up( Open ) Enter( Open ) Down( Open ) ");
  *row("analog values") << 27 << 0 << 0 << 2 << -1 << "" << false << -1 << none << "48 00" << 5
                        << "CellTemp = \\d+\\.\\d\r\nBattery Voltage = \\d+\\.\\d\r\nVpp Gen Voltage = \\d+\\.\\d\r\nCBA Revision Level = 3\r\nUnitTemp = \\d+\\.\\d";
  *row("ping") << 28 << 0 << 0 << 2 << -1 << "" << false << -1 << none << "01" << 1 << Exact("Device Pinged");
  *row("halt error code") << 30 << 0 << 0 << 2 << -1 << "5" << true << -1 << none << "49 01 85" << 1
                          << Exact("133, Type: Halt\r\n000, Type: SysOK\r\n000, Type: SysOK\r\n000, Type: SysOK\r\n000, Type: SysOK\r\n");
  *row("empty error code") << 30 << 0 << 0 << 2 << -1 << "" << false << -1 << none << "49 01 00" << 1
                           << Exact("000, Type: SysOK\r\n000, Type: SysOK\r\n000, Type: SysOK\r\n000, Type: SysOK\r\n000, Type: SysOK\r\n");
  *row("error code above 127") << 30 << 0 << 0 << 2 << -1 << "128" << false << -1
                               << QStringList{"Error Code must be a number from 0 to 127"} << "" << 0 << Exact("");
  *row("error code not a number") << 30 << 0 << 0 << 2 << -1 << "1e2" << false << -1
                                  << QStringList{"Error Code must be a number from 0 to 127"} << "" << 0 << Exact("");
  *row("max products") << 32 << 0 << 0 << 2 << -1 << "" << false << -1 << none << "50" << 1 << Exact("Max Products = 20");
  *row("max languages") << 33 << 0 << 0 << 2 << -1 << "" << false << -1 << none << "50" << 1 << Exact("Max Languages = 12");
  *row("unknown command") << 34 << 0 << 0 << 2 << -1 << "" << false << -1 << none << "F0" << 1 << Exact("StatusReport = 0xFF");
  *row("display description") << 35 << 0 << 0 << 2 << -1 << "" << false << 0 << none << "15 02 00 03 0A" << 1 << Exact("MenuText Displayed");
  *row("display MTA12") << 35 << 0 << 0 << 2 << -1 << "" << false << 12 << none << "15 0E 00 03 FF" << 1 << Exact("MenuText Displayed");
  *row("display MTB01") << 35 << 0 << 0 << 2 << -1 << "" << false << 13 << none << "15 0F 01 03 0A" << 1 << Exact("MenuText Displayed");
  *row("display MTD04") << 35 << 0 << 0 << 2 << -1 << "" << false << 22 << none << "15 18 00 03 02" << 1 << Exact("MenuText Displayed");
  *row("display MTL02") << 35 << 0 << 0 << 2 << -1 << "" << false << 31 << none << "15 21 00 03 FF" << 1 << Exact("MenuText Displayed");
  *row("display MTP01") << 35 << 0 << 0 << 2 << -1 << "" << false << 40 << none << "15 2A 00 03 FF" << 1 << Exact("MenuText Displayed");
  *row("display nothing selected") << 35 << 0 << 0 << 2 << -1 << "" << false << -1 << none << "" << 0 << Exact("Error Index Out-of-Range");
  *row("empty cell measurement") << 36 << 0 << 0 << 2 << -1 << "" << false << -1 << none << "4A 01" << 3 << Exact("Empty Cell Measurement Complete");
  *row("no command selected") << -1 << 0 << 0 << 2 << -1 << "" << false << -1 << none << "" << 0 << Exact("Unknown Command");
}

void TestTestCmds::commands() {
  QFETCH(int, number);
  QFETCH(int, prod);
  QFETCH(int, lang);
  QFETCH(int, eds);
  QFETCH(int, ckSum);
  QFETCH(QString, errCode);
  QFETCH(bool, errHalt);
  QFETCH(int, menuText);
  QFETCH(QStringList, messages);
  QFETCH(QString, firstRequest);
  QFETCH(int, requests);
  QFETCH(QString, shown);
  // A fresh Fixture per row gives each command its own program folder, meter folder, empty window
  // and empty report record.
  Fixture f;
  f.sim.meter().setBusyPolls(1);  // one busy answer before the measurement is done
  // Messages containing '?' are questions and get Yes; every other message gets OK. allUsed()
  // later checks that each expected box appeared.
  for (const QString& message : messages) f.prompter.expectMessage(message, message.contains(QLatin1Char('?')) ? MsgAnswer::Yes : MsgAnswer::Ok);
  TestCmdParams params;
  params.prod = qint16(prod);
  params.lang = qint16(lang);
  params.eds = eds;
  params.ckSum = ckSum;
  params.errCode = errCode;
  params.errHalt = errHalt;
  params.menuText = menuText;

  ExecuteTestCommand(number, params, {});
  QVERIFY(f.prompter.allUsed());
  // Compares only as many bytes as firstRequest spells out. "16 01 02 05" has 11 characters, and
  // (11 + 1) / 3 = 4 bytes. An empty pattern gives 0 bytes, and then only the count of reports is
  // checked.
  const QStringList sent = f.requests(int(firstRequest.size() + 1) / 3);
  QCOMPARE(sent.size(), requests);
  if (requests > 0) QCOMPARE(sent.first(), firstRequest);
  // anchoredPattern makes the row's pattern cover the whole window text. On failure, the actual
  // text is printed.
  QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(shown)).match(Shown()).hasMatch(), qPrintable(Shown()));
  // The delete row uses lang 1 and prod 3, and that product file must be empty afterwards.
  if (number == 4) QVERIFY(f.sim.meter().productFile(1, 3).isEmpty());
}

void TestTestCmds::productNamesStopAfterLostMeter() {
  Fixture f;
  f.sim.meter().queueAnswer(QByteArray());  // the first name gets no answer: the meter is closed
  ExecuteTestCommand(3, {}, {});
  // The name read stops at the first unanswered request, so only index 0's line appears, with an
  // empty name.
  QCOMPARE(Shown(), QStringLiteral("ProdIdx0: \r\n"));
}

void TestTestCmds::bulkDeleteStopsAtFirstFailure() {
  Fixture f;
  f.prompter.expectMessage(QStringLiteral("Proceed with Delete?"), MsgAnswer::Yes);
  // Two deletes are answered, the third is not (a time-out closes the meter).
  f.sim.meter().queueAnswer(QByteArray("\x01\x20", 2));
  f.sim.meter().queueAnswer(QByteArray("\x01\x20", 2));
  f.sim.meter().queueAnswer(QByteArray());
  TestCmdParams params;
  params.lang = 0;
  ExecuteTestCommand(5, params, {});
  QVERIFY(f.prompter.allUsed());
  QCOMPARE(f.prompter.asked().first().defaultButton, 1);  // No preselected
  QCOMPARE(f.prompter.asked().size(), 1);                 // no completion box
  // After the failure the window holds only the stop message, with no per-product lines.
  QCOMPARE(Shown(), QStringLiteral("Product P2_L0 Not Deleted, Delete Stopped"));
}

void TestTestCmds::cellDataLoop_data() {
  QTest::addColumn<QList<int>>("channels");
  QTest::addColumn<bool>("loop");
  QTest::addColumn<int>("haltAfter");  // events let run before Halt is pressed; 0: never
  QTest::addColumn<QStringList>("prefixes");
  QTest::newRow("one sweep without Loop") << QList<int>{3, 5} << false << 0 << QStringList{"ALL_CELL3, ", "ALL_CELL5, "};
  // haltAfter counts process-events calls. In the "halted at once" row, Halt is already pressed
  // during the first channel, yet that channel's line is still shown.
  QTest::newRow("halted in the second sweep")
      << QList<int>{3, 5} << true << 22 + 5 << QStringList{"ALL_CELL3, ", "ALL_CELL5, ", "ALL_CELL3, "};
  QTest::newRow("halted at once") << QList<int>{0, 21} << true << 1 << QStringList{"ALL_CELL0, "};
}

void TestTestCmds::cellDataLoop() {
  QFETCH(QList<int>, channels);
  QFETCH(bool, loop);
  QFETCH(int, haltAfter);
  QFETCH(QStringList, prefixes);
  Fixture f;
  // With no busy answers, each channel's measurement completes on its first poll.
  f.sim.meter().setBusyPolls(0);
  bool halted = false;
  // calls starts at 0 and is raised before the test, so a haltAfter of 0 never sets halted.
  f.prompter.onProcessEvents([&halted, haltAfter, calls = 0]() mutable {
    if (++calls == haltAfter) halted = true;
  });
  TestCmdParams params;
  params.channels = channels;
  TestCmdHooks hooks;
  // The loop reads Halt and the Loop box through these hooks instead of window controls.
  hooks.halted = [&halted] { return halted; };
  hooks.loopChecked = [loop] { return loop; };
  ExecuteTestCommand(TestCmdGetAllCellData, params, hooks);
  QStringList lines = Shown().split(kCrLf);
  // The text ends with CR LF, so the last piece of the split is always empty.
  QCOMPARE(lines.takeLast(), QString());
  QCOMPARE(lines.size(), prefixes.size());
  for (int i = 0; i < lines.size(); ++i) QVERIFY2(lines[i].startsWith(prefixes[i]), qPrintable(lines[i]));
}

void TestTestCmds::cellDataLoopKeepsItsCap() {
  Fixture f;
  f.sim.meter().setBusyPolls(0);
  // The meter is unplugged once the box holds more lines than the cap.
  f.prompter.onProcessEvents([&f, calls = 0]() mutable {
    // Loop is always checked and Halt is never pressed, so unplugging the meter is the only way
    // this loop ends.
    if (++calls == (CellDataLineCap + 10) * 22) f.sim.meter().setPluggedIn(false);
  });
  TestCmdParams params;
  // Reads every channel from 0 to CellChannelCount - 1 in each sweep.
  for (int channel = 0; channel < CellChannelCount; ++channel) params.channels << channel;
  TestCmdHooks hooks;
  hooks.loopChecked = [] { return true; };
  ExecuteTestCommand(TestCmdGetAllCellData, params, hooks);
  const QStringList lines = Shown().split(kCrLf, Qt::SkipEmptyParts);
  // The box must never exceed CellDataLineCap lines, yet still hold at least nine tenths of it.
  // For a cap of 100 that means 90 to 100 lines.
  QVERIFY(lines.size() <= CellDataLineCap);
  QVERIFY(lines.size() >= CellDataLineCap * 9 / 10);
  // Even after the meter is lost, the last kept line is a cell reading.
  QVERIFY2(lines.last().startsWith(QStringLiteral("ALL_CELL")), qPrintable(lines.last()));
}

void TestTestCmds::prototypeReport_data() {
  QTest::addColumn<QString>("keyFault");
  QTest::addColumn<QString>("fileName");
  QTest::newRow("serial of the key file") << "" << "Proto_10472.txt";
  // A serial remembered from an earlier key read is not this meter's.
  QTest::newRow("key read fails") << "timeout" << "Proto_00000.txt";
  // The meter's key file is replaced with serial "1/2.3", and its '/' and '.' become '_' in the
  // name.
  QTest::newRow("characters a file name cannot take") << "odd serial" << "Proto_1_2_3.txt";
}

void TestTestCmds::prototypeReport() {
  QFETCH(QString, keyFault);
  QFETCH(QString, fileName);
  Fixture f;
  QTemporaryDir reports;
  // This first read stores the meter's real serial. The timeout row then checks that the report
  // does not fall back to it.
  GetKeyFile();  // remembers the meter's assembly number
  if (keyFault == QLatin1String("timeout")) f.sim.meter().queueAnswer(QByteArray());
  if (keyFault == QLatin1String("odd serial")) SendConstKeyFile(QStringLiteral("1/2.3"));
  const QString path = QDir(reports.path()).filePath(fileName);
  // The message must name the full path inside reportFolder.
  f.prompter.expectMessage(QStringLiteral("Prototype Data Saved to ") + path, MsgAnswer::Ok);
  TestCmdHooks hooks;
  hooks.reportFolder = reports.path();
  // Command 29 both saves the report file and shows the same text in the window.
  ExecuteTestCommand(29, {}, hooks);
  QVERIFY(f.prompter.allUsed());
  QVERIFY(QFile::exists(path));
  // Skips the file's first two bytes and reads the rest as UTF-16, two bytes per code unit. The
  // saved text must equal the window text exactly.
  QString saved = QString::fromUtf16(reinterpret_cast<const char16_t*>(ReadAll(path).constData() + 2), (ReadAll(path).size() - 2) / 2);
  QCOMPARE(saved, Shown());
  if (keyFault.isEmpty()) {
    QVERIFY(saved.startsWith(f.sim.meter().keyFile() + kCrLf + QStringLiteral("Boot S/W: ")));
    // In the report the USB line has two spaces before S/W, unlike the software info command's
    // text.
    QVERIFY(saved.contains(QStringLiteral("\r\nUSB  S/W: Tessik USB 01.02 2023-11-27\r\n\r\nBattery Voltage = 5.9\r\nCBA Revision Level = 3\r\n\r\n")));
    QVERIFY(saved.contains(QStringLiteral("LangIdx0: English\r\n\r\nLangIdx1: ")));
    // Without a key fault, the report starts with the key file and ends with the normalization
    // file.
    QVERIFY(saved.endsWith(f.sim.meter().normalizationFile()));
  }
}

void TestTestCmds::protoReportName_data() {
  QTest::addColumn<QString>("serial");
  QTest::addColumn<QString>("name");
  // The name keeps the serial's last five characters and pads short ones on the left with '0'.
  // "1234567" gives "34567" and "42" gives "00042". '.', '/', '\' and space become '_', while '-'
  // is kept.
  QTest::newRow("none") << "" << "Proto_00000.txt";
  QTest::newRow("short") << "42" << "Proto_00042.txt";
  QTest::newRow("long") << "1234567" << "Proto_34567.txt";
  QTest::newRow("path characters") << "../a\\b" << "Proto___a_b.txt";
  QTest::newRow("dash kept") << "A-1 b" << "Proto_A-1_b.txt";
}

void TestTestCmds::protoReportName() {
  QFETCH(QString, serial);
  QFETCH(QString, name);
  // ProtoReportName is checked alone, with no meter or fixture.
  QCOMPARE(ProtoReportName(serial), name);
}

QTEST_GUILESS_MAIN(TestTestCmds)
#include "test_testcmds.moc"
