// The Characterize page offscreen: one action at a time, the plots, and the
// page's refusals, with scripted prompts and the simulated meter.
#include <QAbstractItemView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <utility>

#include "CharChart.h"
#include "CharCreateNorm.h"
#include "CharacterizeFixture.h"
#include "CharacterizePage.h"

namespace {
// Drives the Characterize page offscreen through its button handlers, with a scripted prompter and
// a simulated meter supplied by the shared characterization fixture. The fixture points the page
// at a temporary data folder and types a serial, then reaches the page's buttons, text boxes and
// charts by object name. Tests check that an action disables all controls while it runs and
// ignores a nested click. They also check that collections fill their charts and that changing the
// serial loads that serial's plots from files. Finally they check that refusals such as a
// cancelled mass, a declined limit warning or an unsafe serial leave no file behind.
struct Fixture : CharFixture {
  CharacterizePage page;

  // Every test starts with the page reading and writing in the fixture's temporary folder, with
  // serial 12 already typed in.
  Fixture() {
    page.setCharPath(data.path());
    serialBox()->setText("12");
  }
  // Buttons, boxes and charts are found by object name, so renaming them on the page breaks these
  // lookups.
  QPushButton* button(int i) { return page.findChild<QPushButton*>("cbCharButton_" + QString::number(i)); }
  QLineEdit* serialBox() { return page.findChild<QLineEdit*>("txtSN"); }
  QLineEdit* folderBox() { return page.findChild<QLineEdit*>("txtCharPath"); }
  CharChart* chart(int i) { return page.findChild<CharChart*>("chtCharPlot_" + QString::number(i)); }
  QString path(const char* kind) { return CharFilePath(data.path(), kind, "00012"); }
  // Counts the cell ADC reports, using the same code as kCellAdc in the characterization tests.
  int cellReadings() const { return reports(0x1A, 0); }
};
}  // namespace

class TestCharacterizePage : public QObject {
  Q_OBJECT
 private slots:
  void oneActionAtATime();
  void collectionFillsItsPlot();
  void folderShowsTheSerialsPlots();
  void cancelledMassLeavesNoFile();
  void limitWarningAnsweredNoWritesNothing();
  void refusedSerialTouchesNothing();
};

void TestCharacterizePage::oneActionAtATime() {
  Fixture f;
  bool allDisabled = true, clicked = false;
  // Runs while the action is under way: it records whether every button and the folder box were
  // disabled. std::exchange lets the nested click happen only on the first event.
  f.prompter.onEvents = [&] {
    for (int i = 0; i < CharacterizePage::ButtonCount; ++i) allDisabled = allDisabled && !f.button(i)->isEnabled();
    allDisabled = allDisabled && !f.folderBox()->isEnabled();
    if (!std::exchange(clicked, true)) f.page.cbCharButton_Click(1);  // a second click while the first runs
  };
  f.page.cbCharButton_Click(1);
  QVERIFY(allDisabled);
  // 110 readings is one full electrical cell collection (5 runs of 22), so the nested click
  // started no second collection.
  QCOMPARE(f.cellReadings(), 110);
  QVERIFY(QFileInfo::exists(f.path("Ecell")));
  for (int i = 0; i < CharacterizePage::ButtonCount; ++i) QVERIFY(f.button(i)->isEnabled());
  QVERIFY(f.folderBox()->isEnabled());
  // The connection rules still decide once the action is over.
  f.page.setDeviceControlsEnabled(false);
  QVERIFY(!f.button(1)->isEnabled());
}

void TestCharacterizePage::collectionFillsItsPlot() {
  Fixture f;
  f.prompter.expectMessage("Ensure that Grain Cell is Empty with No Weights", MsgAnswer::Ok);
  f.prompter.expectMessage("Add  500gm Mass to Grain Cell", MsgAnswer::Ok);
  // Button 2 runs the load cell collection, which plots into chart 1 and brings its tab to the
  // front.
  f.page.cbCharButton_Click(2);
  QVERIFY(f.prompter.allUsed());
  CharChart* chart = f.chart(1);
  QCOMPARE(f.page.findChild<QTabWidget*>("tabCharPlots")->currentWidget(), chart);
  QCOMPARE(chart->accessibleName(), "Load Cell Plot");
  QCOMPARE(chart->accessibleDescription(),
           "Load-cell output (counts) against Sample; series: 0 g, 500 g");
  QCOMPARE(chart->plot().series.size(), 2);
  // Each load cell block has 30 samples.
  QCOMPARE(chart->plot().series[1].points.size(), 30);
  // The simulated meter carried the mass while the second block was read.
  QVERIFY(chart->plot().series[1].points[10].y() > chart->plot().series[0].points[10].y() + 1000);
}

void TestCharacterizePage::folderShowsTheSerialsPlots() {
  Fixture f;
  const QString accel = "0, 0, 0, Flat\r\n1, 10, 20, 1000\r\n2, 12, 22, 1002\r\n\r\n"
                        "1.5707963, 0, 0, Upright\r\n1, 15, 990, 30\r\n\r\n";
  WriteAll(CharFilePath(f.data.path(), "Accel", "00077"), accel.toLatin1());
  WriteAll(CharFilePath(f.data.path(), "Temp", "00077"), "Tcell, 21.6\r\nTamb, 22.0\r\nTunit, 25.2\r\n");
  // Losing focus pads "77" to "00077" and loads the plots from that serial's files, which the test
  // wrote beforehand.
  f.serialBox()->setText("77");
  f.page.txtSN_LostFocus();
  QCOMPARE(f.serialBox()->text(), "00077");
  const CharPlot accelPlot = f.chart(2)->plot();
  // Samples of the second position are moved 30 along the axis: sample 1 appears at 31, even
  // though the first block holds only two samples.
  QCOMPARE(accelPlot.series[0].points, (QList<QPointF>{{1, 10}, {2, 12}, {31, 15}}));
  QCOMPARE(accelPlot.series[2].points, (QList<QPointF>{{1, 1000}, {2, 1002}, {31, 30}}));
  // Series 2 of the temperature chart is a flat line at the ambient value, from sample 0 to 10.
  QCOMPARE(f.chart(3)->plot().series[2].points, (QList<QPointF>{{0, 22.0}, {10, 22.0}}));
  // No Ecell file exists for 00077, so chart 0 stays empty and its description says so.
  QVERIFY(f.chart(0)->plot().isEmpty());
  QCOMPARE(f.chart(0)->accessibleDescription(), "No data collected yet.");
}

void TestCharacterizePage::cancelledMassLeavesNoFile() {
  Fixture f;
  f.prompter.expectMessage("Ensure that Grain Cell is Empty with No Weights", MsgAnswer::Ok);
  f.prompter.expectMessage("Add  500gm Mass to Grain Cell", MsgAnswer::Cancel);
  f.prompter.expectMessage("Data Collection Incomplete.  Lcell_SN00012.txt Not Written.", MsgAnswer::Ok);
  f.page.cbCharButton_Click(2);
  QVERIFY(f.prompter.allUsed());
  QVERIFY(!QFileInfo::exists(f.path("Lcell")));
  // What was collected is still shown.
  QCOMPARE(f.chart(1)->plot().series.size(), 1);
}

void TestCharacterizePage::limitWarningAnsweredNoWritesNothing() {
  Fixture f;
  f.sim.meter().setAmbientTemperature(22.0);
  // Runs all four collections through the page's buttons, so that the normalization file can be
  // created from their files.
  f.page.cbCharButton_Click(1);
  f.prompter.expectMessage("Ensure that Grain Cell is Empty", MsgAnswer::Ok);
  f.prompter.expectMessage("Add  500gm", MsgAnswer::Ok);
  f.page.cbCharButton_Click(2);
  f.prompter.expectMessage("Lay the Meter Flat on its Back", MsgAnswer::Ok);
  f.prompter.expectMessage("Stand the Meter Upright on its Base", MsgAnswer::Ok);
  f.prompter.expectMessage("Lay the Meter on its Side", MsgAnswer::Ok);
  f.page.cbCharButton_Click(3);
  f.prompter.expectInput("Measure the Temperature", "22.0");
  f.page.cbCharButton_Click(4);
  QVERIFY(f.prompter.allUsed());
  // A limit the simulated meter's load cell lies above.
  WriteAll(f.program.file("NormLims.txt"),
           ReadAll(ShippedCharFile("NormLims.txt")).replace("Ldk, 15000, 25000", "Ldk, 15000, 16000"));
  // Answering No to the warning must stop creation before the Norm file is written.
  f.prompter.expectMessage("Warning: Ldk=", MsgAnswer::No);
  f.page.cbCharButton_Click(6);
  QVERIFY(f.prompter.allUsed());
  QVERIFY(!QFileInfo::exists(f.path("Norm")));
  QVERIFY(f.prompter.messageTexts().last().endsWith(" Create File Anyway?"));
}

void TestCharacterizePage::refusedSerialTouchesNothing() {
  Fixture f;
  f.serialBox()->setText("../x");
  // The refusal shows the serial padded to five characters: "../x" becomes "0../x".
  f.prompter.expectMessage("Serial Number 0../x Refused: Use Letters and Digits Only.", MsgAnswer::Ok);
  f.page.cbCharButton_Click(1);
  QVERIFY(f.prompter.allUsed());
  QCOMPARE(f.cellReadings(), 0);
  // The serial is refused before any reading, so the data folder stays empty.
  QVERIFY(QDir(f.data.path()).isEmpty());
}

// The full GUI main, because the page contains widgets.
QTEST_MAIN(TestCharacterizePage)
#include "test_characterize_page.moc"
