// The main window driven offscreen: start-up, connection and keep-alive, the
// page and enabling rules, the message windows, settings, Save As and Open.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QMap>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>

#include "CharacterizePage.h"
#include "CustomerPage.h"
#include "ErrHdlr.h"
#include "FileTransferPage.h"
#include "GuiWidgets.h"
#include "SimBackend.h"
#include "Sinks.h"
#include "TestCmdsPage.h"
#include "TestSupport.h"
#include "USBcmds.h"
#include "ZelHID.h"
#include "frmMain.h"
#include "frmZelHID.h"

namespace {
// A program folder, a simulated meter in its own folder and a scripted prompter.
struct Fixture {
  TempProgramFolder program;
  QTemporaryDir meterFolder;
  SimBackend& sim = UseSimulatedMeter(meterFolder.path());
  ScriptedPrompter prompter;

  // A settings file selecting the Customer page with existing folders, so
  // start-up asks nothing.
  Fixture() { writeSettings("TabSelect=0\r\nCharPath=" + program.path().toLatin1() + "\r\n"); }
  ~Fixture() { CloseDevice(); }
  void writeSettings(const QByteArray& text) { WriteAll(program.file("Settings.ini"), text); }
  QByteArray settings() const { return ReadAll(program.file("Settings.ini")); }
  // Output reports that carried the given command code.
  int reportsWithCommand(quint8 command) const {
    int count = 0;
    for (const QByteArray& report : sim.meter().receivedReports())
      if (report.size() > 1 && quint8(report[1]) == command) ++count;
    return count;
  }
};

constexpr quint8 kPing = 0x01;

// The controls' own state, whether or not their page is enabled.
bool AllEnabled(const QList<QWidget*>& widgets, bool enabled) {
  for (QWidget* w : widgets)
    if (w->testAttribute(Qt::WA_ForceDisabled) == enabled) return false;
  return true;
}

// A control of the window found by its design name, as a screen reader or a
// script finds it; a missing control ends the test.
template <class T = QWidget>
T* Find(QWidget& w, const QString& name) {
  T* control = w.findChild<T*>(name);
  if (!control) qFatal("no control %s", qPrintable(name));
  return control;
}

QList<QWidget*> DeviceButtons(frmMain& w) {
  QList<QWidget*> list;
  for (int i = 0; i < 8; ++i) list << Find(w, ArrayName("cbFTButton", i)) << Find(w, ArrayName("cbCharButton", i));
  for (const char* name :
       {"cboProdIdx", "cboLangIdx", "lblProdIdx", "lblLangIdx", "cbTestCmdExecute", "cbTCPwrDwn", "cboTestCmd"})
    list << Find(w, name);
  return list;
}

QStringList Items(const QListWidget* list) {
  QStringList items;
  for (int i = 0; i < list->count(); ++i) items << list->item(i)->text();
  return items;
}
}  // namespace

class TestMainWindow : public QObject {
  Q_OBJECT
 private slots:
  void init() {
    ResetErrorHandling();
    ResetSinks();
    ResetMeterIdentity();
  }

  void startUpWithMeter();
  void startUpWithoutMeterRetryThenCancel();
  void startUpWithMeterClosedToUser();
  void meterVersionCheck_data();
  void meterVersionCheck();
  void pageRulesAndEnabling();
  void disconnectAndReconnect();
  void keepAlivePingsOnlyWhenIdle();
  void settingsSelectCharacterizePage();
  void settingsFirstRun();
  void maximisedWindowStoresNormalPosition();
  void abandonChangesNoKeepsWindowOpen();
  void debugListLimitInWindow();
  void saveAsChangesExtensionToTxt();
  void characterizePageSavesTextAndPlotAndOpensDataFiles();
  void openKeyFileOnCustomerPage();
  void diagnosticsWindowsShowEveryExchange();
  void enlargedWindowGrowsTextAreas();
};

void TestMainWindow::startUpWithMeter() {
  Fixture f;
  frmMain w;
  w.Form_Load();
  QVERIFY(f.prompter.asked().isEmpty());
  QVERIFY(w.isVisible());
  QCOMPARE(w.windowTitle(), QStringLiteral("voze Tessik PC Application"));
  QVERIFY(DeviceConnected);
  w.UpdateConnectionStatus();
  QCOMPARE(w.sbPanel[0]->text(), QStringLiteral("Connected"));
  // A screen reader reads the panel's text beside its name.
  QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(w.sbPanel[0]);
  QCOMPARE(panel->text(QAccessible::Name), QStringLiteral("Connection"));
  QCOMPARE(panel->text(QAccessible::Description), QStringLiteral("Connected"));
  QVERIFY(AllEnabled(DeviceButtons(w), true));
  // Only the Customer page can be chosen, by a click or through the
  // accessibility interface; the Show submenu is hidden.
  QVERIFY(w.SSTab->isTabEnabled(0));
  QVERIFY(w.SSTab->widget(0)->isEnabled());
  for (int page = 1; page <= 3; ++page) {
    QVERIFY(!w.SSTab->isTabEnabled(page));
    QVERIFY(!w.SSTab->widget(page)->isEnabled());
  }
  QVERIFY(!w.mnuToolsShow->menuAction()->isVisible());
  QVERIFY(!w.mnuToolsSep->isVisible());
  QVERIFY(!Find<QPushButton>(w, ArrayName("cbUserLang", 0))->isVisibleTo(&w));
  // Index lists and the catalogue are filled.
  QCOMPARE(Find<QComboBox>(w, "cboProdIdx")->count(), 20);
  QCOMPARE(Find<QComboBox>(w, "cboTCLangIdx")->count(), 12);
  QCOMPARE(Find<QComboBox>(w, "cboTestCmd")->count(), 38);
  QCOMPARE(Find<QComboBox>(w, "cboTestCmd")->currentText(), QStringLiteral("Select Command"));
  // The timer resolution closes the start-up trace.
  const QStringList debug = DebugList().lines();
  QCOMPARE(debug.mid(debug.size() - 2),
           QStringList({"MinTmrResolution= 1", "MaxTmrResolution= 2147483647"}));
  QVERIFY(debug.contains("EnableButtons"));
  QVERIFY(debug.contains("SSTab_Click"));
  // The Customer lists are refilled from the meter by the deferred refresh.
  QVERIFY(w.tmrUserListRefresh->isActive());
  w.tmrUserListRefresh_Timer();
  QVERIFY(!w.tmrUserListRefresh->isActive());
  QCOMPARE(Find<QComboBox>(w, "cboUserLangList")->count(), 12);
  QCOMPARE(Find<QComboBox>(w, "cboUserProdList")->count(), 20);
  QCOMPARE(Find<QComboBox>(w, "cboUserJmpMax")->count(), 21);
  QVERIFY(Find<QComboBox>(w, "cboUserLangList")->isEnabled());
  QVERIFY(f.program.errorLog().isEmpty());
}

void TestMainWindow::startUpWithoutMeterRetryThenCancel() {
  Fixture f;
  f.sim.meter().setPluggedIn(false);
  f.prompter.expectMessage("     Did not Detect mini Tessik.\r\n\r\nPlease Attach mini Tessik to USB Cable,\r\n"
                           " and Ensure mini Tessik is Powered On.\r\n",
                           MsgAnswer::Retry);
  f.prompter.expectMessage("Did not Detect mini Tessik.", MsgAnswer::Cancel);
  frmMain w;
  w.Form_Load();
  QVERIFY(f.prompter.allUsed());
  QCOMPARE(f.prompter.asked().first().icon, MsgIcon::Information);
  QCOMPARE(f.prompter.asked().first().buttons, MsgButtons::RetryCancel);
  QVERIFY(w.isVisible());
  QVERIFY(!DeviceConnected);
  w.UpdateConnectionStatus();
  QCOMPARE(w.sbPanel[0]->text(), QStringLiteral("Not Connected"));
  QVERIFY(AllEnabled(DeviceButtons(w), false));
  QVERIFY(!w.mnuFileOpen->isEnabled());
  QVERIFY(!w.tmrUserListRefresh->isActive());  // nothing to refresh without a meter
}

namespace {
// The meter is attached, but its node is closed to this user.
class ClosedMeterBackend : public HidBackend {
 public:
  QString callName(HidCall) const override { return QStringLiteral("call"); }
  QList<HidDeviceEntry> enumerate() override { return {{"/dev/hidraw7", MeterVendorId, MeterProductId, 0x100}}; }
  quintptr open(const QString&) override { return 0; }
  QByteArray reportDescriptor() override { return {}; }
  int write(const quint8*, int) override { return -1; }
  int read(quint8*, int, int) override { return -1; }
  void close() override {}
  int lastError() const override { return EACCES; }
};
}  // namespace

// Such a meter is not reported as missing: the question names the fix.
void TestMainWindow::startUpWithMeterClosedToUser() {
  Fixture f;
  SetHidBackend(std::make_unique<ClosedMeterBackend>());
  f.prompter.expectMessage("Permission denied: the mini Tessik is attached (/dev/hidraw7)", MsgAnswer::Retry);
  f.prompter.expectMessage("sudo adduser", MsgAnswer::Cancel);
  frmMain w;
  w.Form_Load();
  QVERIFY(f.prompter.allUsed());
  QCOMPARE(f.prompter.asked().first().buttons, MsgButtons::RetryCancel);
  QVERIFY(!DeviceConnected);
}

void TestMainWindow::meterVersionCheck_data() {
  QTest::addColumn<QString>("version");
  QTest::addColumn<bool>("accepted");
  QTest::newRow("00.81 refused") << "00.81" << false;
  QTest::newRow("00.82 accepted") << "00.82" << true;
  QTest::newRow("01.05 accepted") << "01.05" << true;
  QTest::newRow("empty refused") << "" << false;
  QTest::newRow("not a number refused") << "V1" << false;
}

void TestMainWindow::meterVersionCheck() {
  QFETCH(QString, version);
  QFETCH(bool, accepted);
  Fixture f;
  f.sim.meter().setSoftwareVersion(version);
  if (!accepted)
    f.prompter.expectMessage("voze Tessik software is Version " + version +
                                 ".\r\n00.82 or newer is required for this Application.",
                             MsgAnswer::Ok);
  frmMain w;
  w.Form_Load();
  QVERIFY(f.prompter.allUsed());
  QCOMPARE(DeviceConnected, accepted);
  if (!accepted) QCOMPARE(f.prompter.asked().first().icon, MsgIcon::Exclamation);
  w.UpdateConnectionStatus();
  QVERIFY(AllEnabled(DeviceButtons(w), accepted));
  QCOMPARE(w.sbPanel[0]->text(), accepted ? QStringLiteral("Connected") : QStringLiteral("Not Connected"));
}

void TestMainWindow::pageRulesAndEnabling() {
  Fixture f;
  frmMain w;
  w.Form_Load();
  struct Rule {
    int page;
    bool open, save;
  };
  // Customer without a file shown, File Transfer, Characterize, Test Cmds.
  for (const Rule& rule : {Rule{1, true, true}, Rule{3, false, true}, Rule{2, true, true}, Rule{0, true, false}}) {
    DebugList().clear();
    w.SSTab->setCurrentIndex(rule.page);
    QCOMPARE(w.ActiveTab(), rule.page);
    QCOMPARE(w.mnuFileOpen->isEnabled(), rule.open);
    QCOMPARE(w.mnuFileSave->isEnabled(), rule.save);
    QCOMPARE(w.mnuFileSaveAs->isEnabled(), rule.save);
    QCOMPARE(DebugList().lines().last(), QStringLiteral("SSTab_Click"));
  }
  // Back on the Customer page, a pending refresh is restarted.
  QVERIFY(DebugList().lines().contains("UserListUpdate"));

  // Enabling: Save stays as the page left it when enabling, the selectors
  // and Send File stay off without a file shown.
  w.SSTab->setCurrentIndex(1);
  w.EnableButtons(true);
  QVERIFY(w.mnuFileSave->isEnabled());
  QVERIFY(!Find<QComboBox>(w, "cboUserLangList")->isEnabled());
  QVERIFY(!Find<QPushButton>(w, "cbUserSendFile")->isEnabled());
  w.EnableButtons(false);
  QVERIFY(!w.mnuFileSave->isEnabled() && !w.mnuFileSaveAs->isEnabled() && !w.mnuFileOpen->isEnabled());
  QVERIFY(AllEnabled(DeviceButtons(w), false));
  QCOMPARE(DebugList().lines().last(), QStringLiteral("EnableButtons"));
  w.EnableButtons(true);
  QVERIFY(AllEnabled(DeviceButtons(w), true));
  QVERIFY(!w.mnuFileSave->isEnabled());
}

void TestMainWindow::disconnectAndReconnect() {
  Fixture f;
  frmMain w;
  w.Form_Load();
  w.mnuToolsDisconnect->trigger();
  QVERIFY(!DeviceConnected);
  w.UpdateConnectionStatus();
  QCOMPARE(w.sbPanel[0]->text(), QStringLiteral("Not Connected"));
  QVERIFY(AllEnabled(DeviceButtons(w), false));
  w.mnuToolsConnect->trigger();
  QVERIFY(DeviceConnected);
  w.UpdateConnectionStatus();
  QCOMPARE(w.sbPanel[0]->text(), QStringLiteral("Connected"));
  QVERIFY(AllEnabled(DeviceButtons(w), true));
  QVERIFY(f.prompter.asked().isEmpty());
}

void TestMainWindow::keepAlivePingsOnlyWhenIdle() {
  Fixture f;
  frmMain w;
  w.Form_Load();
  QCOMPARE(w.tmrPingDevice->interval(), 5000);
  QCOMPARE(w.tmrCkConnect->interval(), 200);
  w.tmrPingDevice_Timer();  // clears what start-up wrote
  const int before = f.reportsWithCommand(kPing);
  // A command every second for 20 seconds: no ping.
  for (int second = 1; second <= 20; ++second) {
    GetMaxProducts();
    if (second % 5 == 0) w.tmrPingDevice_Timer();
  }
  QCOMPARE(f.reportsWithCommand(kPing), before);
  // After the last command, the first ping comes at the second tick.
  GetMaxProducts();
  w.tmrPingDevice_Timer();
  QCOMPARE(f.reportsWithCommand(kPing), before);
  w.tmrPingDevice_Timer();
  QCOMPARE(f.reportsWithCommand(kPing), before + 1);
  w.tmrPingDevice_Timer();
  QCOMPARE(f.reportsWithCommand(kPing), before + 2);  // then one every tick while idle
  // No ping without a meter.
  CloseDevice();
  w.tmrPingDevice_Timer();
  QCOMPARE(f.reportsWithCommand(kPing), before + 2);
  QVERIFY(f.program.errorLog().isEmpty());
}

void TestMainWindow::settingsSelectCharacterizePage() {
  Fixture f;
  f.writeSettings("TabSelect=2\r\n");
  // The empty characterization folder does not exist: No takes the program's folder.
  f.prompter.expectMessage("Characterization Path Not Found, Choose New Path?", MsgAnswer::No);
  frmMain w;
  w.Form_Load();
  QVERIFY(f.prompter.allUsed());
  QCOMPARE(w.ActiveTab(), 2);
  QVERIFY(!w.SSTab->isTabEnabled(2));
  QVERIFY(w.SSTab->widget(2)->isEnabled());  // the page the settings chose stays usable
  QCOMPARE(w.charPath(), f.program.path());
  QCOMPARE(Find<QLineEdit>(w, "txtCharPath")->text(), f.program.path());
  QCOMPARE(w.dataPath(), QString());
  QVERIFY(w.mnuFileOpen->isEnabled());
}

void TestMainWindow::settingsFirstRun() {
  Fixture f;
  QFile::remove(f.program.file("Settings.ini"));
  f.prompter.expectMessage("Ini File Not Found.", MsgAnswer::Ok);
  {
    frmMain w;
    w.Form_Load();
    QVERIFY(f.prompter.allUsed());
    QCOMPARE(w.charPath(), f.program.path());
    QCOMPARE(w.dataPath(), f.program.path());
    w.setDataPath("/data/copies");
    QVERIFY(w.close());
  }
  const QByteArray file = f.settings();
  QVERIFY(file.startsWith("PosMainTop="));
  QVERIFY(file.contains("\r\nTabSelect=0\r\nCharPath=" + f.program.path().toLatin1() + "\r\nDataPath=/data/copies\r\n"));
  QVERIFY(!DeviceConnected);  // shut-down closed the meter
}

void TestMainWindow::maximisedWindowStoresNormalPosition() {
  Fixture f;
  f.writeSettings("PosMainTop=1200\r\nPosMainLeft=1500\r\nTabSelect=0\r\nCharPath=" + f.program.path().toLatin1() +
                  "\r\n");
  frmMain w;
  w.Form_Load();
  QCOMPARE(w.windowTop(), PixelsToTwips(TwipsToPixels(1200)));
  w.showMaximized();
  QVERIFY(w.isMaximized());
  QVERIFY(w.close());
  const QByteArray file = f.settings();
  QVERIFY2(file.startsWith("PosMainTop=" + QByteArray::number(PixelsToTwips(TwipsToPixels(1200))) +
                           "\r\nPosMainLeft=" + QByteArray::number(PixelsToTwips(TwipsToPixels(1500))) + "\r\n"),
           file.constData());
}

void TestMainWindow::abandonChangesNoKeepsWindowOpen() {
  Fixture f;
  frmMain w;
  w.Form_Load();
  const QByteArray before = f.settings();
  w.customerPage->SetNeedsSaved(true);
  f.prompter.expectMessage("Abandon Changes?", MsgAnswer::No);
  QVERIFY(!w.close());
  QVERIFY(w.isVisible());
  QCOMPARE(f.prompter.asked().last().defaultButton, 1);  // No preselected
  QCOMPARE(f.settings(), before);
  QVERIFY(DeviceConnected);
  // "Yes" shuts down: the settings file is written afresh and the meter closed.
  f.writeSettings("TabSelect=0\r\n");
  f.prompter.expectMessage("Abandon Changes?", MsgAnswer::Yes);
  QVERIFY(w.close());
  QVERIFY(f.settings().startsWith("PosMainTop="));
  QVERIFY(!DeviceConnected);
}

void TestMainWindow::debugListLimitInWindow() {
  Fixture f;
  frmMain w;
  w.Form_Load();
  DebugList().clear();
  for (int i = 0; i < 502; ++i) MessageToDebug(QString::number(i));
  QCOMPARE(w.lstDebug->count(), 502);
  QCOMPARE(w.lstDebug->currentRow(), 501);
  // A line the user selected keeps the list from being emptied once.
  w.lstDebug->setCurrentRow(400);
  MessageToDebug("kept");
  QCOMPARE(w.lstDebug->count(), 503);
  MessageToDebug("next");
  QCOMPARE(Items(w.lstDebug), QStringList({"--- List Box Cleared ---", "next"}));
  // A click on the frame empties the list without the marker.
  QTest::mouseClick(w.FraDebug, Qt::LeftButton, {}, QPoint(2, 2));
  QCOMPARE(w.lstDebug->count(), 0);
  QCOMPARE(w.FraDebug->toolTip(), QStringLiteral("Click Frame to Clear Debug Window"));
}

void TestMainWindow::saveAsChangesExtensionToTxt() {
  Fixture f;
  frmMain w;
  w.Form_Load();
  w.SSTab->setCurrentIndex(3);
  TestResponseShow("Main S/W: 01.05\r\n", 1);
  QTemporaryDir out;
  f.prompter.expectSaveFile(out.filePath("log.csv"));
  w.mnuFileSaveAs->trigger();
  QVERIFY(f.prompter.allUsed());
  QCOMPARE(f.prompter.asked().last().title, QStringLiteral("Save File As..."));
  QVERIFY(!QFile::exists(out.filePath("log.csv")));
  QCOMPARE(ReadAll(out.filePath("log.txt")),
           QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(u"Main S/W: 01.05\r\n"), 34));
  QCOMPARE(w.SaveFileName, out.filePath("log.txt"));
  // Save then offers appending to the same file (not the Customer page).
  f.prompter.expectMessage(" Already Exists.\r\nYes - Append Data to End Of File", MsgAnswer::Yes);
  w.mnuFileSave->trigger();
  QVERIFY(f.prompter.allUsed());
  QCOMPARE(ReadAll(out.filePath("log.txt")).size(), 2 + 68);
  // Cancelling the dialog, or keeping its "*.txt", saves nothing.
  for (const QString& answer : {QString(), out.filePath("*.txt"), QStringLiteral("*.txt")}) {
    f.prompter.expectSaveFile(answer);
    f.prompter.expectMessage("File Not Saved, No File Selected", MsgAnswer::Ok);
    w.mnuFileSaveAs->trigger();
    QVERIFY(f.prompter.allUsed());
    QCOMPARE(f.prompter.asked().at(f.prompter.asked().size() - 2).title, QStringLiteral("Save File As..."));
  }
  QVERIFY(!QFile::exists(out.filePath("*.txt")));
  TestResponseShow(QString(), 1);
}

void TestMainWindow::characterizePageSavesTextAndPlotAndOpensDataFiles() {
  Fixture f;
  frmMain w;
  w.Form_Load();
  w.SSTab->setCurrentIndex(2);
  QTemporaryDir dir;
  WriteAll(dir.filePath("Lcell_SN00012.txt"), "0, LoadCellOut, LoadCellIn\r\n1, 7800, 52000\r\n\r\n");
  DataList().clear();
  f.prompter.expectOpenFile(dir.filePath("Lcell_SN00012.txt"));
  w.mnuFileOpen_Click();
  QCOMPARE(DataList().lines(), (QStringList{"0, LoadCellOut, LoadCellIn", "1, 7800, 52000", ""}));
  QCOMPARE(Find(w, "chtCharPlot_1")->accessibleDescription(),
           "Load-cell output (counts) against Sample; series: 0 g");

  f.prompter.expectSaveFile(dir.filePath("page.csv"));
  w.mnuFileSaveAs_Click();
  QVERIFY(f.prompter.allUsed());
  const QString text = "0, LoadCellOut, LoadCellIn\r\n1, 7800, 52000\r\n\r\n";
  QCOMPARE(ReadAll(dir.filePath("page.txt")),
           QByteArray("\xff\xfe") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
  // The plot in view beside it, as a picture.
  QImage plot(dir.filePath("page.png"), "PNG");
  QVERIFY(!plot.isNull());
  QCOMPARE(plot.size(), Find(w, "chtCharPlot_1")->size());
}

void TestMainWindow::openKeyFileOnCustomerPage() {
  Fixture f;
  frmMain w;
  w.Form_Load();
  QTemporaryDir dir;
  WriteAll(dir.filePath("key.txt"), "K\r\nAMSN=1-2-00012\r\n");
  WriteAll(dir.filePath("empty.txt"), "");
  for (const QString& name : {QStringLiteral("key.txt"), QStringLiteral("empty.txt")}) {
    f.prompter.expectOpenFile(dir.filePath(name));
    f.prompter.expectMessage("Unsupport File Type Selected", MsgAnswer::Ok);
    w.mnuFileOpen->trigger();
    QVERIFY2(f.prompter.allUsed(), qPrintable(name));
    QCOMPARE(f.prompter.asked().last().icon, MsgIcon::Information);
  }
  // On the File Transfer page the file goes to the File View.
  w.SSTab->setCurrentIndex(1);
  f.prompter.expectOpenFile(dir.filePath("key.txt"));
  w.mnuFileOpen->trigger();
  QCOMPARE(FileViewWindow().text(), QStringLiteral("K\r\nAMSN=1-2-00012\r\n"));
  QCOMPARE(Find<QPlainTextEdit>(w, "utxtFileView")->toPlainText(), QStringLiteral("K\nAMSN=1-2-00012\n"));
  QCOMPARE(w.sbPanel[1]->text(), QStringLiteral("ANSI"));
  FileViewShow(QString(), 1);
}

void TestMainWindow::diagnosticsWindowsShowEveryExchange() {
  Fixture f;
  frmMain w;
  w.Form_Load();
  const int normalHeight = w.height();
  QCOMPARE(normalHeight, TwipsToPixels(7185));
  QCOMPARE(w.width(), TwipsToPixels(6600));
  QVERIFY(!w.FraDebug->isVisible());

  w.mnuToolsShowDebugMessages->trigger();
  QVERIFY(w.mnuToolsShowDebugMessages->isChecked());
  QVERIFY(w.FraDebug->isVisible());
  QCOMPARE(w.height(), TwipsToPixels(9085));
  QCOMPARE(Items(w.lstDebug), DebugList().lines());

  w.mnuToolsShowHIDDiags->trigger();
  QVERIFY(w.zelHID->isVisible());
  QCOMPARE(Items(w.zelHID->lstResults), HidDiagList().lines());
  // The connection's exchanges are there: the software version request (64).
  QVERIFY(HidDiagList().lines().contains(" Report Cmd: 64"));
  // A new exchange appears at once.
  w.tmrPingDevice_Timer();
  w.tmrPingDevice_Timer();
  QCOMPARE(Items(w.zelHID->lstResults), HidDiagList().lines());
  QCOMPARE(w.zelHID->lstResults->currentRow(), w.zelHID->lstResults->count() - 1);
  QVERIFY(HidDiagList().lines().contains(" Report Cmd: 1"));

  w.resize(w.width(), w.height() + 77);
  w.mnuToolsShowDebugMessages->trigger();
  QCOMPARE(w.height(), normalHeight);
  QVERIFY(!w.FraDebug->isVisible());
  w.mnuToolsShowHIDDiags->trigger();
  QVERIFY(!w.zelHID->isVisible());
}

void TestMainWindow::enlargedWindowGrowsTextAreas() {
  Fixture f;
  frmMain w;
  w.Form_Load();
  w.mnuToolsShowDebugMessages->trigger();
  const QSize design = w.size();
  const char* const areas[] = {"utxtFileView", "lstData", "utxtTestResponse", "fraUserEmpty"};
  QMap<QString, QSize> before;
  for (const char* name : areas) before[name] = Find(w, name)->size();
  w.resize(design + QSize(300, 200));
  QApplication::processEvents();
  for (int page = 0; page < 4; ++page) {
    w.SSTab->setCurrentIndex(page);  // a hidden page is laid out when shown
    QApplication::processEvents();
  }
  for (const char* name : areas) {
    const QSize now = Find(w, name)->size();
    QVERIFY2(now.width() > before[name].width() && now.height() > before[name].height(), name);
  }
  // The debug window stays below the pages, at its height.
  QWidget* debug = Find(w, "FraDebug");
  QVERIFY(debug->isVisible());
  QVERIFY(debug->geometry().top() >= w.SSTab->geometry().bottom());
}

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
