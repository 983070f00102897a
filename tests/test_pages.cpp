// The File Transfer and Test Cmds pages in the main window, offscreen, against
// the simulated meter with scripted questions: what a click does, what the
// window shows while a long action runs, and the page rules.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "GuiWidgets.h"
#include "SimBackend.h"
#include "Sinks.h"
#include "TestSupport.h"
#include "USBcmds.h"
#include "ZelHID.h"
#include "CustomerPage.h"
#include "frmMain.h"

namespace {
// The main window on the simulated meter, started with the given page shown.
struct Fixture {
  TempProgramFolder program;
  QTemporaryDir meterFolder;
  QTemporaryDir folder;
  // sim reads meterFolder's path, so meterFolder must be declared above it, because members are
  // built in declaration order.
  SimBackend& sim = UseSimulatedMeter(meterFolder.path());
  ScriptedPrompter prompter;
  frmMain w;

  // Settings.ini, in CRLF lines, names the page to show and sets CharPath to the temporary program
  // folder; Form_Load then starts the window from it.
  explicit Fixture(int page) {
    // The page chosen by the settings file is usable though its tab is switched off.
    WriteAll(program.file("Settings.ini"),
             "TabSelect=" + QByteArray::number(page) + "\r\nCharPath=" + program.path().toLatin1() + "\r\n");
    w.Form_Load();
    // Both text windows are cleared after loading, so each test sees only what its own actions
    // wrote.
    FileViewWindow().clear();
    TestResponseWindow().clear();
  }
  // The destructor body runs before any member is destroyed, so the device closes while the window
  // and the simulated meter still exist.
  ~Fixture() { CloseDevice(); }
  template <class T = QWidget>
  T* control(const QString& name) const {
    T* found = w.findChild<T*>(name);
    // A missing control aborts the run with its name instead of returning null.
    if (!found) qFatal("no control %s", qPrintable(name));
    return found;
  }
  QPushButton* button(const QString& name) const { return control<QPushButton>(name); }
  QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
  // Counts the reports the simulated meter received whose first byte is reportId; empty reports
  // are skipped.
  int uploads(quint8 reportId) const {
    int count = 0;
    for (const QByteArray& report : sim.meter().receivedReports())
      if (!report.isEmpty() && quint8(report[0]) == reportId) ++count;
    return count;
  }
};

}  // namespace

class TestPages : public QObject {
  Q_OBJECT
 private slots:
  void copyDeviceFromWindow();
  void cancelStopsCopyBetweenFiles();
  void sendFolderFromWindow();
  void sendFile_data();
  void sendFile();
  void readButtonShowsTextWithoutPadding();
  void fileViewEditKeepsOtherCharacters();
  void savingPageTextKeepsCustomerEdits();
  void testCmdPanels_data();
  void testCmdPanels();
  void executeReadsPanels();
  void channelLoopHalts();
  void errorCodeEntry_data();
  void errorCodeEntry();
};

void TestPages::copyDeviceFromWindow() {
  Fixture f(1);
  // Slot 1 of language 0 is emptied first, so its file must be absent from the copy.
  QVERIFY(DeleteProductFile(1, 0));
  // The scripted answers are used in order: the folder, Yes to the confirmation, then Ok to the
  // report.
  f.prompter.expectFolder(f.folder.path());
  f.prompter.expectMessage(f.folder.path() + " Folder Selected, Proceed to Transfer Device Contents to Folder?", MsgAnswer::Yes);
  f.prompter.expectMessage(" Device Contents Sent to " + f.folder.path(), MsgAnswer::Ok);
  QList<int> progress;
  bool locked = true;
  // Runs whenever the window processes events during the copy. It records the progress and checks
  // that the bar shows with maximum 253, that the File menu, tab bar, copy button and language
  // list are disabled, and that Cancel shows.
  f.prompter.onProcessEvents([&f, &progress, &locked] {
    progress << f.w.sbProgress->value();
    locked = locked && f.w.sbProgress->isVisible() && f.w.sbProgress->maximum() == 253 &&
             !f.w.mnuFile->menuAction()->isEnabled() && !f.w.SSTab->tabBar()->isEnabled() &&
             !f.button("cbFTButton_7")->isEnabled() && !f.control("cboLangIdx")->isEnabled() &&
             f.button("cbFTCancel")->isVisible();
    // The user edits the File View and clicks the Customer tab meanwhile:
    // the page stays, and the copy saves what the meter sent all the same.
    FileViewWindow().setText(QStringLiteral("edited"));
    QTest::mouseClick(f.w.SSTab->tabBar(), Qt::LeftButton, {}, f.w.SSTab->tabBar()->tabRect(0).center());
    locked = locked && f.w.SSTab->currentIndex() == 1;
  });

  f.button("cbFTButton_7")->click();
  QVERIFY(f.prompter.allUsed());
  QVERIFY(locked);
  // The bar starts at 0 and ends at 252, one below its maximum.
  QCOMPARE(progress.first(), 0);
  QCOMPARE(progress.last(), 252);
  QVERIFY(!QFile::exists(f.path("Product_L0_P1.txt")));
  // Saved files hold the meter's text as UTF-16LE with a byte-order mark, not the edited File
  // View.
  QCOMPARE(ReadAll(f.path("Product_L0_P2.txt")), Utf16LeWithMark(f.sim.meter().productFile(0, 2)));
  QCOMPARE(ReadAll(f.path("User.txt")), Utf16LeWithMark(f.sim.meter().userFile()));
  // After the copy, every locked control is back, and the chosen folder becomes the data path.
  QVERIFY(!f.w.sbProgress->isVisible());
  QVERIFY(f.w.mnuFile->menuAction()->isEnabled());
  QVERIFY(f.w.SSTab->tabBar()->isEnabled());
  QVERIFY(f.button("cbFTButton_7")->isEnabled());
  QVERIFY(!f.button("cbFTCancel")->isVisible());
  QCOMPARE(f.w.dataPath(), f.folder.path());
}

void TestPages::cancelStopsCopyBetweenFiles() {
  Fixture f(1);
  f.prompter.expectFolder(f.folder.path());
  f.prompter.expectMessage("Proceed to Transfer Device Contents to Folder?", MsgAnswer::Yes);
  f.prompter.expectMessage("Copy cancelled: 3 files saved", MsgAnswer::Ok);
  // The third event round clicks Cancel, and the folder must end with exactly three files.
  f.prompter.onProcessEvents([&f, calls = 0]() mutable {
    if (++calls == 3) f.button("cbFTCancel")->click();
  });
  f.button("cbFTButton_7")->click();
  QVERIFY(f.prompter.allUsed());
  QCOMPARE(QDir(f.folder.path()).entryList(QDir::Files).size(), 3);
}

void TestPages::sendFolderFromWindow() {
  Fixture f(1);
  const QString product = ProductFileText(0, 3, QStringLiteral("Oats"));
  // The folder holds a key file and one product file. The key is refused with a message, and only
  // the product is uploaded.
  WriteAll(f.path("Key.txt"), "K\r\nAMSN=Q52817-3000-00001\r\n");
  WriteAll(f.path("Product_L0_P3.txt"), Utf16LeWithMark(product));
  f.prompter.expectFolder(f.folder.path());
  f.prompter.expectMessage(f.folder.path() + " Folder Selected, Proceed to Transfer Folder Contents?", MsgAnswer::Yes);
  f.prompter.expectMessage("Key File Transfer to Device is not Allowed.", MsgAnswer::Ok);
  f.prompter.expectMessage(f.folder.path() + " Folder Contents Sent to Device.", MsgAnswer::Ok);
  f.button("cbFTButton_5")->click();
  QVERIFY(f.prompter.allUsed());
  // Exactly one report with id 2 and none with id 7 reach the meter. The product lands in slot 3
  // of language 0 and shows in the File View.
  QCOMPARE(f.uploads(2), 1);
  QCOMPARE(f.uploads(7), 0);
  QCOMPARE(f.sim.meter().productFile(0, 3), product);
  QCOMPARE(FileViewWindow().text(), product);
}

void TestPages::sendFile_data() {
  // Each row puts text in the File View and expects one message, that message's default button and
  // the number of uploads that follow.
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("message");
  QTest::addColumn<int>("defaultButton");
  QTest::addColumn<int>("uploads");
  QTest::newRow("an empty slot's answer")
      << "No Data\r\n" << "The File View holds the device's \"No Data\" answer for an empty slot; it is not sent." << 0 << 0;
  QTest::newRow("normalization file declined")
      << "N\r\nC1=1\r\n<EOF>\r\n" << "Send this Normalization File to the Device?  It replaces the device's characterization." << 1 << 0;
  QTest::newRow("product file") << ProductFileText(0, 4, "Oats") << "File Sent to Device" << 0 << 1;
}

void TestPages::sendFile() {
  QFETCH(QString, text);
  QFETCH(QString, message);
  QFETCH(int, defaultButton);
  QFETCH(int, uploads);
  Fixture f(1);
  FileViewShow(text, 1);
  // A row with default button 1 is answered No, and the others Ok.
  f.prompter.expectMessage(message, defaultButton == 1 ? MsgAnswer::No : MsgAnswer::Ok);
  f.button("cbFTButton_6")->click();
  QVERIFY(f.prompter.allUsed());
  QCOMPARE(f.prompter.asked().last().text, message);
  QCOMPARE(f.prompter.asked().last().defaultButton, defaultButton);
  // Uploads are counted over report ids 2, 3, 5 and 6 together.
  QCOMPARE(f.uploads(2) + f.uploads(3) + f.uploads(5) + f.uploads(6), uploads);
}

void TestPages::readButtonShowsTextWithoutPadding() {
  Fixture f(1);
  // Product index 2 and language index 1 select the meter's file for language 1, slot 2, which the
  // File View must show exactly.
  f.control<QComboBox>("cboProdIdx")->setCurrentIndex(2);
  f.control<QComboBox>("cboLangIdx")->setCurrentIndex(1);
  f.button("cbFTButton_2")->click();
  QCOMPARE(FileViewWindow().text(), f.sim.meter().productFile(1, 2));
  // Status panel 1 must end with a time in mS.
  QVERIFY(f.w.sbPanel[1]->text().endsWith(QStringLiteral(" mS")));
}

void TestPages::fileViewEditKeepsOtherCharacters() {
  Fixture f(1);
  // The text mixes an accented letter, a no-break space, a lone LF and CRLF lines.
  const QString text = QStringLiteral("P\r\n$Name=Bl\u00E9\u00A0dur\r\nlone\nline\r\n");
  FileViewShow(text, 1);
  auto* view = f.control<QPlainTextEdit>("utxtFileView");
  QTextCursor cursor(view->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QStringLiteral("x"));
  // Typing at the end changes nothing else in the text.
  QCOMPARE(FileViewWindow().text(), text + QStringLiteral("x"));
  cursor.movePosition(QTextCursor::Start);
  cursor.insertText(QStringLiteral("A\n"));
  // A newline typed in the view reads back as CRLF, while the lone LF already in the text stays
  // LF.
  QCOMPARE(FileViewWindow().text(), QStringLiteral("A\r\n") + text + QStringLiteral("x"));
}

void TestPages::savingPageTextKeepsCustomerEdits() {
  Fixture f(3);
  TestResponseShow(QStringLiteral("Max Products = 20"), 1);
  // The Customer page is marked unsaved before Save As runs on page 3.
  f.w.customerPage->SetNeedsSaved(true);
  f.prompter.expectSaveFile(f.path("response.txt"));
  f.w.mnuFileSaveAs->trigger();
  QVERIFY(f.prompter.allUsed());
  // Save As writes the Test Response text as UTF-16LE with a mark and leaves the Customer page's
  // flag set.
  QCOMPARE(ReadAll(f.path("response.txt")), Utf16LeWithMark(QStringLiteral("Max Products = 20")));
  QVERIFY(f.w.customerPage->NeedsSaved());
  f.w.customerPage->SetNeedsSaved(false);
}

void TestPages::testCmdPanels_data() {
  QTest::addColumn<int>("command");
  // shown names the index panels by fixed words and the group boxes by title, joined by single
  // spaces. selected names a button that must be checked, or is empty for none.
  QTest::addColumn<QString>("shown");  // the panels shown, in the order of the table
  QTest::addColumn<QString>("selected");
  QTest::newRow("get product file") << 1 << "ProdIdx LangIdx" << "";
  QTest::newRow("delete all products for a language") << 5 << "LangIdx" << "";
  QTest::newRow("vpp generator") << 22 << "Vpp Generator" << "optEDS_2";
  QTest::newRow("lcd test") << 25 << "LCD Test" << "optEDS_2";
  QTest::newRow("program checksum") << 20 << "CheckSum" << "optCkSum_1";
  QTest::newRow("cell data") << 15 << "Cell Data" << "";
  QTest::newRow("error code") << 30 << "Error Code" << "optErrCode_0";
  QTest::newRow("display") << 35 << "Display " << "";
  QTest::newRow("prototype data") << 29 << "" << "";
}

void TestPages::testCmdPanels() {
  QFETCH(int, command);
  QFETCH(QString, shown);
  QFETCH(QString, selected);
  Fixture f(3);
  auto* commands = f.control<QComboBox>("cboTestCmd");
  // Another command first, so that every panel starts from another state.
  f.control<QCheckBox>("chkLoop")->click();
  QVERIFY(f.button("cbHalt")->isVisibleTo(&f.w));
  commands->setCurrentIndex(23);
  // setCurrentIndex alone does not emit activated, so the signal is emitted by hand, as a user's
  // pick would emit it.
  emit commands->activated(23);
  f.control<QComboBox>("cboDispMenuText")->setCurrentIndex(5);
  commands->setCurrentIndex(command);
  emit commands->activated(command);
  QStringList visible;
  if (f.control("cboTCProdIdx")->isVisibleTo(&f.w) && f.control("lblTCProdIdx")->isVisibleTo(&f.w)) visible << "ProdIdx";
  if (f.control("cboTCLangIdx")->isVisibleTo(&f.w) && f.control("lblTCLangIdx")->isVisibleTo(&f.w)) visible << "LangIdx";
  for (const char* panel : {"fraEDS", "fraCkSum", "fraCellData", "fraErrCode", "fraText2Display"})
    if (f.control<QGroupBox>(panel)->isVisibleTo(&f.w)) visible << f.control<QGroupBox>(panel)->title();
  QCOMPARE(visible.join(QLatin1Char(' ')), shown);
  if (!selected.isEmpty()) QVERIFY(f.control<QAbstractButton>(selected)->isChecked());
  // Command 35 resets the display menu to Desc. Every choice must hide Halt and log
  // cboTestCmd_Click last.
  if (command == 35) QCOMPARE(f.control<QComboBox>("cboDispMenuText")->currentText(), QStringLiteral("Desc"));
  QVERIFY(!f.button("cbHalt")->isVisibleTo(&f.w));
  QCOMPARE(DebugList().lines().last(), QStringLiteral("cboTestCmd_Click"));
}

void TestPages::executeReadsPanels() {
  Fixture f(3);
  auto* commands = f.control<QComboBox>("cboTestCmd");
  commands->setCurrentIndex(20);
  emit commands->activated(20);
  // Checksum option 0 with command 20 makes the simulated meter answer Boot CkSum: 0xE0.
  f.control<QAbstractButton>("optCkSum_0")->click();
  f.button("cbTestCmdExecute")->click();
  QCOMPARE(TestResponseWindow().text(), QStringLiteral("Boot CkSum: 0xE0"));
  commands->setCurrentIndex(2);
  emit commands->activated(2);
  f.control<QComboBox>("cboTCProdIdx")->setCurrentIndex(3);
  f.control<QComboBox>("cboTCLangIdx")->setCurrentIndex(1);
  f.button("cbTestCmdExecute")->click();
  // Command 2 shows the $Name= value of the meter's product file for language 1, slot 3.
  QCOMPARE(TestResponseWindow().text(), f.sim.meter().productFile(1, 3).section("$Name=", 1).section("\r\n", 0, 0));
}

void TestPages::channelLoopHalts() {
  Fixture f(3);
  f.sim.meter().setBusyPolls(0);
  auto* commands = f.control<QComboBox>("cboTestCmd");
  commands->setCurrentIndex(15);
  emit commands->activated(15);
  // Channel 4 is selected and Loop turned on before Execute.
  f.control<QListWidget>("lstCellDataCh")->item(4)->setSelected(true);
  f.control<QCheckBox>("chkLoop")->click();
  bool locked = true;
  f.prompter.onProcessEvents([&f, &locked, calls = 0]() mutable {
    // While the loop runs, the command list, Execute and power-down stay disabled, and Halt shows
    // enabled.
    locked = locked && !f.control("cboTestCmd")->isEnabled() && !f.button("cbTestCmdExecute")->isEnabled() &&
             !f.button("cbTCPwrDwn")->isEnabled() && f.button("cbHalt")->isVisibleTo(&f.w) && f.button("cbHalt")->isEnabled();
    if (++calls == 22 * 3 + 1) f.button("cbHalt")->click();  // early in the fourth sweep
  });
  f.button("cbTestCmdExecute")->click();
  QVERIFY(locked);
  const QStringList lines = TestResponseWindow().text().split("\r\n", Qt::SkipEmptyParts);
  // Halting during the fourth sweep leaves only three lines, all for channel 4, so the interrupted
  // sweep writes none.
  QCOMPARE(lines.size(), 3);
  for (const QString& line : lines) QVERIFY2(line.startsWith(QStringLiteral("ALL_CELL4, ")), qPrintable(line));
  QVERIFY(f.button("cbTestCmdExecute")->isEnabled());
  QVERIFY(commands->isEnabled());
}

void TestPages::errorCodeEntry_data() {
  // Typed text replaces 12. 200 is cut to 127, while 300 and 1a leave the previous 12, and an
  // empty field stays empty.
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("kept");
  QTest::newRow("within a byte of info codes") << "127" << "127";
  QTest::newRow("a halt code's number") << "200" << "127";
  QTest::newRow("beyond a byte") << "300" << "12";
  QTest::newRow("not a number") << "1a" << "12";
  QTest::newRow("empty") << "" << "";
}

void TestPages::errorCodeEntry() {
  QFETCH(QString, typed);
  QFETCH(QString, kept);
  Fixture f(3);
  auto* code = f.control<QLineEdit>("txtErrCode");
  code->setText(QStringLiteral("12"));
  code->setText(typed);
  QCOMPARE(code->text(), kept);
}

// Uses QTEST_MAIN rather than the GUI-less form, since the window needs a full application.
QTEST_MAIN(TestPages)
#include "test_pages.moc"
