// The "Simulated Meter" window and its Tools menu entry.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "ErrHdlr.h"
#include "HidapiBackend.h"
#include "SimBackend.h"
#include "TestSupport.h"
#include "ZelHID.h"
#include "frmMain.h"
#include "frmSimMeter.h"

class TestSimWindow : public QObject {
  Q_OBJECT
 private slots:
  // Runs before each test function, so every test starts with error messages switched off.
  void init() { ShowErrorMessages = false; }
  // Drops the HID backend after each test, so the next test starts with none installed and must
  // choose its own.
  void cleanup() { SetHidBackend(nullptr); }
  void menuOnlyWithTheSimulatedMeter();
  void settingsAndFaults();
};

void TestSimWindow::menuOnlyWithTheSimulatedMeter() {
  // With the hidapi backend installed, the Tools entry must stay hidden. The block destroys this
  // window before the simulated-meter window is built.
  TempProgramFolder program;
  SetHidBackend(std::make_unique<HidapiBackend>());
  {
    frmMain w;
    QVERIFY(!w.findChild<QAction*>("mnuToolsSimMeter")->isVisible());
  }
  QTemporaryDir dir;
  // Switching to the simulated meter is what makes the entry visible in the next frmMain.
  UseSimulatedMeter(dir.path());
  frmMain w;
  QAction* entry = w.findChild<QAction*>("mnuToolsSimMeter");
  QVERIFY(entry->isVisible());
  QCOMPARE(entry->text(), QStringLiteral("Simulated Meter..."));
  // Triggering twice must reuse the one frmSimMeter child rather than add a second, and that
  // window must be shown.
  entry->trigger();
  entry->trigger();  // the same window again
  QCOMPARE(w.findChildren<frmSimMeter*>().size(), 1);
  QVERIFY(w.findChild<frmSimMeter*>()->isVisible());
  QCOMPARE(w.findChild<frmSimMeter*>()->windowTitle(), QStringLiteral("Simulated Meter"));
}

void TestSimWindow::settingsAndFaults() {
  QTemporaryDir dir;
  SimMeter& meter = UseSimulatedMeter(dir.path()).meter();
  ScriptedPrompter prompter;
  frmSimMeter window(meter);
  auto field = [&](const char* name) { return window.findChild<QLineEdit*>(name); };
  auto click = [&](const char* name) { window.findChild<QPushButton*>(name)->click(); };

  // A meter in a fresh folder reports mass 0.
  QCOMPARE(field("txtSim_mass")->text(), QStringLiteral("0"));
  field("txtSim_mass")->setText("390");
  field("txtSim_busy_polls")->setText("0");
  // Apply writes every field to the meter at once, so mass and busy-polls both appear in its
  // settings afterwards.
  click("cmdSimApply");
  QVERIFY(meter.settings().contains("mass=390"));
  QVERIFY(meter.settings().contains("busy-polls=0"));
  QVERIFY2(field("txtSim_values")->text().contains(",390,"), "the cell was measured when loaded");

  // Another program's change shows after Reload.
  QCOMPARE(SimMeter(dir.path()).applySettings({"ambient=30"}), QString());
  click("cmdSimReload");
  QCOMPARE(field("txtSim_ambient")->text(), QStringLiteral("30"));

  // A refused value is reported and changes nothing.
  prompter.expectMessage("Not applied: invalid value for attitude: 7", MsgAnswer::Ok);
  field("txtSim_attitude")->setText("7");
  field("txtSim_mass")->setText("10");
  click("cmdSimApply");
  QVERIFY(prompter.allUsed());
  QVERIFY(meter.settings().contains("mass=390"));
  QCOMPARE(field("txtSim_attitude")->text(), QStringLiteral("0"));

  click("cmdSimUnplug");
  QVERIFY(!meter.pluggedIn());
  click("cmdSimClearFault");
  QVERIFY(meter.pluggedIn());
  click("cmdSimStopAnswering");
  QVERIFY(meter.settings().contains("fault=no-answer"));
  // While the no-answer fault is set, a two-byte request gets an empty reply. After Clear Fault
  // the same request is answered again.
  QVERIFY(meter.handle(QByteArray("\x01\x01", 2)).isEmpty());
  click("cmdSimClearFault");
  QVERIFY(!meter.handle(QByteArray("\x01\x01", 2)).isEmpty());

  // The fault from the combo box and the spin box count are both stored, as fault= and after=
  // settings.
  window.findChild<QComboBox*>("cboSimFault")->setCurrentText("short-answer");
  window.findChild<QSpinBox*>("txtSimFaultAfter")->setValue(1);
  click("cmdSimFault");
  QVERIFY(meter.settings().contains("fault=short-answer"));
  QVERIFY(meter.settings().contains("after=1"));
}

QTEST_MAIN(TestSimWindow)
#include "test_simwindow.moc"
