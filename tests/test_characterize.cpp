// Characterization against the simulated meter: the setup file, the four
// collections and their data files, the serial number rules, sending the
// normalization file, and the whole sequence from collection to the meter.
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <cmath>

#include "CharCreateNorm.h"
#include "CharacterizeFixture.h"
#include "CharWorkflow.h"
#include "SimPhysics.h"

namespace {
// Exercises the characterization functions against a simulated meter, using a fixture whose
// scripted prompter answers each message and input in the order they were queued. Each test queues
// the prompts it expects and calls a collection, serial number or normalization function. It then
// checks the return value, that every queued prompt was used, the files left in the temporary data
// folder, the lines shown in the data list and the error log. Data-driven slots pair a _data
// method that builds rows with a method that fetches the columns by name. The last test chains all
// four collections, creates and sends the normalization file, and compares the meter's copy with
// the simulator's model constants.
const QString kSerial = QStringLiteral("00012");
// Report codes passed to reports() to count the meter exchanges of each measurement.
// measurementReports adds all four, so a result of 0 shows that no measurement was taken at all.
constexpr quint8 kCellAdc = 0x1A, kAccelerometer = 0x1B, kLoadCell = 0x1C, kAnalog = 0x48;

// The characterization fixture with the prompts of an operator who does every step.
struct Fixture : CharFixture {
  // Gives the data file of one kind for serial 00012 in the fixture's data folder. For example,
  // "Ecell" gives a path ending "/Ecell_SN00012.txt", as collectionWritesItsFile checks.
  QString path(const char* kind) const { return CharFilePath(data.path(), QLatin1String(kind), kSerial); }
  int measurementReports() const {
    return reports(kCellAdc) + reports(kAccelerometer) + reports(kLoadCell) + reports(kAnalog);
  }
  // Matches whole lines of the data list, not prefixes, so the caller must pass the full expected
  // text.
  bool dataShows(const QString& line) const { return DataList().lines().contains(line); }
  // True once any data file was closed. The incomplete-collection tests require this to stay
  // false, which shows the file was never finished.
  bool dataShowsClose() const {
    for (const QString& l : DataList().lines())
      if (l.startsWith("Close: ")) return true;
    return false;
  }
  // Answers the prompts of a collection as an operator who does every step.
  void answerAll(const QString& kind) {
    // "Ecell" matches no branch and queues nothing, because the electrical cell collection asks no
    // questions.
    if (kind == "Lcell") {
      prompter.expectMessage("Ensure that Grain Cell is Empty with No Weights", MsgAnswer::Ok);
      prompter.expectMessage("Add  500gm Mass to Grain Cell", MsgAnswer::Ok);
    } else if (kind == "Accel") {
      prompter.expectMessage("Lay the Meter Flat on its Back", MsgAnswer::Ok);
      prompter.expectMessage("Stand the Meter Upright on its Base", MsgAnswer::Ok);
      prompter.expectMessage("Lay the Meter on its Side", MsgAnswer::Ok);
    } else if (kind == "Temp") {
      prompter.expectInput("Measure the Temperature of the Grain in the Cell and Enter Value Below.", "22.0");
    }
  }
  // Any kind other than the three named falls through to the temperature collection. The serial is
  // typed as "12" and is padded to 00012 by the functions themselves.
  bool collect(const QString& kind) {
    if (kind == "Ecell") return CollectElectricalCell(data.path(), "12");
    if (kind == "Lcell") return CollectLoadCell(data.path(), "12");
    if (kind == "Accel") return CollectAccelerometer(data.path(), "12");
    return CollectTemperature(data.path(), "12");
  }
};

// Splits on CRLF, so a file that ends with CRLF yields a trailing empty element; the "lines"
// column counts that element.
QStringList Lines(const QByteArray& file) { return QString::fromLatin1(file).split("\r\n"); }

// Returns the number after the first "key = " line. When the key is absent it returns NaN, which
// makes a QCOMPARE fail and also makes every fabs(...) < limit check false.
double NormValue(const QString& text, const QString& key) {
  for (const QString& line : text.split("\r\n"))
    if (line.startsWith(key + " = ")) return line.mid(key.size() + 3).toDouble();
  return std::nan("");
}
}  // namespace

class TestCharacterize : public QObject {
  Q_OBJECT
 private slots:
  void setupText_data();
  void setupText();
  void setupProblemStopsBeforeAnyPrompt_data();
  void setupProblemStopsBeforeAnyPrompt();
  void collectionWritesItsFile_data();
  void collectionWritesItsFile();
  void incompleteCollectionKeepsTheOldFile_data();
  void incompleteCollectionKeepsTheOldFile();
  void temperatureAveragesOnlyNumbers();
  void numbersWithAPointInAnyLocale();
  void pacedWaitEnds_data();
  void pacedWaitEnds();
  void grainTemperatureAskedAgain();
  void unwritableFolderShowsErrorWriting();
  void serialNumber_data();
  void serialNumber();
  void setAndGetSerialNumber();
  void sendNormalizationFile_data();
  void sendNormalizationFile();
  void endToEndRecoversTheSimulatedMeter();
};

// Each row holds setup text and the refusal it must produce; an empty problem means the text is
// accepted.
void TestCharacterize::setupText_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("problem");  // empty: accepted

  // The three positions that every row starts from: each is three angles in radians followed by
  // the operator's instruction.
  const QString axes = "BodyAxis0 = 0, 0, 0, Flat\r\nBodyAxis1 = 1.5707963, 0, 0, Upright\r\n"
                       "BodyAxis2 = 0, -1.5707963, 0, Side\r\n";
  QTest::newRow("shipped default") << QString::fromLatin1(ReadAll(ShippedCharFile("Charize.txt"))) << "";
  // Comment lines, unknown keys, leading blanks and missing or extra spaces around "=" are all
  // tolerated. A Mass1 of 12.5 is accepted as it stands.
  QTest::newRow("blanks, other keys and lines ignored")
      << "; setup\r\n  Mass0=0\r\nColour = red\r\nMass1 =  12.5 \r\n" + axes << "";
  QTest::newRow("Mass0 not 0") << "Mass0 = 5\r\nMass1 = 500\r\n" + axes << "Mass0 must be 0 (the empty cell).";
  QTest::newRow("Mass1 zero") << "Mass0 = 0\r\nMass1 = 0\r\n" + axes
                              << "Mass1 must be the test mass in grams, greater than 0.";
  QTest::newRow("Mass1 not a number") << "Mass0 = 0\r\nMass1 = 500g\r\n" + axes
                                      << "Mass1 must be the test mass in grams, greater than 0.";
  QTest::newRow("Mass1 missing") << "Mass0 = 0\r\n" + axes << "Mass1 Not Found.";
  QTest::newRow("position missing") << "Mass0 = 0\r\nMass1 = 500\r\nBodyAxis0 = 0, 0, 0, Flat\r\n"
                                       "BodyAxis1 = 1.5707963, 0, 0, Upright\r\n"
                                    << "BodyAxis2 Not Found.";
  // Removing ", Upright" leaves BodyAxis1 with its angles but no instruction.
  QTest::newRow("no instruction") << "Mass0 = 0\r\nMass1 = 500\r\n" + QString(axes).replace(", Upright", "")
                                  << "BodyAxis1 must hold three angles in radians and the operator's instruction.";
  // An angle of 90 is larger than 2 pi (about 6.283), so it is refused as degrees typed in place
  // of radians.
  QTest::newRow("degrees typed") << "Mass0 = 0\r\nMass1 = 500\r\n" + QString(axes).replace("1.5707963", "90")
                                 << "BodyAxis1 holds an angle beyond 2 pi: angles are in radians, not degrees.";
  // An angle of 0.3 rad is about 17.2 degrees away from BodyAxis0's 0, which is under the
  // 30-degree minimum separation.
  QTest::newRow("two positions 17 degrees apart")
      << "Mass0 = 0\r\nMass1 = 500\r\n" + QString(axes).replace("1.5707963, 0, 0", "0.3, 0, 0")
      << "BodyAxis0 and BodyAxis1 are less than 30 degrees apart.";
  // The arrow U+2192 lies outside the 8-bit range, so the instruction cannot be sent in 8-bit
  // codes.
  QTest::newRow("instruction beyond 8 bits")
      << "Mass0 = 0\r\nMass1 = 500\r\n" + QString(axes).replace("Side", QString::fromUtf8("Side \u2192"))
      << "BodyAxis2 holds a character without an 8-bit code.";
}

void TestCharacterize::setupText() {
  QFETCH(QString, text);
  QFETCH(QString, problem);
  CharSetupData setup;
  // A sentinel value: if a refused setup still copied fields into the struct, the -1 would be
  // overwritten.
  setup.Mass[1] = -1;
  QCOMPARE(ParseCharSetup(text, setup), problem);
  if (!problem.isEmpty()) {
    QCOMPARE(setup.Mass[1], -1.0f);  // nothing taken from a refused setup
    return;
  }
  QCOMPARE(setup.Mass[0], 0.0f);
  // Either the shipped default's 500 or the 12.5 from the tolerant row.
  QVERIFY(setup.Mass[1] == 500.0f || setup.Mass[1] == 12.5f);
  // The instruction text after the three angles stays part of the stored BodyAxis string.
  QVERIFY(setup.BodyAxis[2].startsWith("0, -1.5707963, 0, "));
}

void TestCharacterize::setupProblemStopsBeforeAnyPrompt_data() {
  QTest::addColumn<QString>("kind");
  // An empty "setup" means no Charize.txt exists; an empty "logged" means the error log is not
  // checked.
  QTest::addColumn<QByteArray>("setup");  // empty: no file
  QTest::addColumn<QString>("message");
  QTest::addColumn<QString>("logged");
  QTest::newRow("load cell, no setup") << "Lcell" << QByteArray() << "Charize.txt File Not Found"
                                       << "Err 8, Charize.txt File Not Found, ";
  QTest::newRow("accelerometer, no setup") << "Accel" << QByteArray() << "Charize.txt File Not Found"
                                           << "Err 8, Charize.txt File Not Found, ";
  QTest::newRow("accelerometer, position missing")
      << "Accel" << QByteArray("Mass0 = 0\r\nMass1 = 500\r\nBodyAxis0 = 0, 0, 0, Flat\r\n")
      << "Charize.txt: BodyAxis1 Not Found." << "";
}

// Each row must fail on its setup problem alone: exactly one prompt, no measurement report, and
// the earlier data file left untouched.
void TestCharacterize::setupProblemStopsBeforeAnyPrompt() {
  QFETCH(QString, kind);
  QFETCH(QByteArray, setup);
  QFETCH(QString, message);
  QFETCH(QString, logged);
  Fixture f;
  // The file is removed first so the "no setup" rows really run without one, whatever the fixture
  // put in place.
  QFile::remove(f.program.file("Charize.txt"));
  if (!setup.isEmpty()) WriteAll(f.program.file("Charize.txt"), setup);
  WriteAll(f.path(kind.toLatin1()), "OLD");
  f.prompter.expectMessage(message, MsgAnswer::Ok);
  QVERIFY(!f.collect(kind));
  QVERIFY(f.prompter.allUsed());
  QCOMPARE(f.prompter.asked().size(), 1);
  QCOMPARE(f.measurementReports(), 0);
  QCOMPARE(ReadAll(f.path(kind.toLatin1())), QByteArray("OLD"));
  // The logged entry is the expected prefix followed by the full path of the setup file.
  if (!logged.isEmpty()) QCOMPARE(f.program.errorLog(), QStringList{logged + f.program.file("Charize.txt")});
}

// Worked numbers: 110 electrical samples are 5 runs of 22 channel readings. Load cell has 2 blocks
// of 30 samples, and accelerometer 3 positions of 30. Temperature writes only its three head lines
// and no samples.
void TestCharacterize::collectionWritesItsFile_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<QStringList>("heads");  // lines that open the blocks, in order
  QTest::addColumn<int>("samples");        // sample lines in the file
  QTest::addColumn<int>("lines");          // lines in the file, the last (empty) one included
  QTest::newRow("electrical cell") << "Ecell"
                                   << QStringList{"Run1, ADC", "Run2, ADC", "Run3, ADC", "Run4, ADC", "Run5, ADC"}
                                   << 110 << 5 * 24 + 2;
  QTest::newRow("load cell") << "Lcell"
                             << QStringList{"0, LoadCellOut, LoadCellIn", "500, LoadCellOut, LoadCellIn"} << 60
                             << 2 * 31 + 3;
  QTest::newRow("accelerometer") << "Accel"
                                 << QStringList{"0, 0, 0, Lay the Meter Flat on its Back",
                                                "1.5707963, 0, 0, Stand the Meter Upright on its Base",
                                                "0, -1.5707963, 0, Lay the Meter on its Side"}
                                 << 90 << 3 * 32 + 2;
  QTest::newRow("temperature") << "Temp" << QStringList{"Tcell, 21.6", "Tamb, 22.0", "Tunit, 25.2"} << 0 << 4;
}

void TestCharacterize::collectionWritesItsFile() {
  QFETCH(QString, kind);
  QFETCH(QStringList, heads);
  QFETCH(int, samples);
  QFETCH(int, lines);
  Fixture f;
  // Fixes the simulated ambient temperature so the temperature readings match the values in the
  // heads column.
  f.sim.meter().setAmbientTemperature(22.0);
  f.answerAll(kind);
  QVERIFY(f.collect(kind));
  QVERIFY(f.prompter.allUsed());
  const QString path = f.path(kind.toLatin1());
  QVERIFY(path.endsWith("/" + kind + "_SN00012.txt"));
  // The data list must begin with the file's Open line and end with its Close line, with no other
  // files in between.
  QCOMPARE(DataList().lines().first(), "Open: " + path);
  QCOMPARE(DataList().lines().last(), "Close: " + path);

  const QStringList file = Lines(ReadAll(path));
  QCOMPARE(file.size(), lines);
  QCOMPARE(file.last(), QString());
  QStringList found;
  // expectedNumber restarts at 1 at each head. Numbered lines must therefore run 1, 2, 3 within
  // each block; a line that breaks the sequence goes uncounted and makes the sample total fail.
  int sampleLines = 0, expectedNumber = 1;
  for (const QString& line : file) {
    if (heads.contains(line)) {
      found << line;
      expectedNumber = 1;
    } else if (kind == "Ecell" && line.startsWith("ALL_CELL")) {
      // Each reading echoes the channel asked for, in order.
      QCOMPARE(line.section(",", 0, 0), "ALL_CELL" + QString::number(sampleLines % 22));
      ++sampleLines;
    } else if (kind != "Ecell" && line.startsWith(QString::number(expectedNumber) + ", ")) {
      // Load cell sample lines hold a number and two values; accelerometer lines hold a number and
      // three values.
      QCOMPARE(line.count(","), kind == "Lcell" ? 2 : 3);
      ++expectedNumber;
      ++sampleLines;
    }
  }
  QCOMPARE(found, heads);
  QCOMPARE(sampleLines, samples);
}

void TestCharacterize::incompleteCollectionKeepsTheOldFile_data() {
  QTest::addColumn<QString>("kind");
  // unplugAfter -1 never matches, because the counter starts at 1.
  QTest::addColumn<int>("unplugAfter");  // samples before the meter goes; -1: stays
  QTest::addColumn<QString>("cancelAt");  // the prompt answered Cancel
  // Zero means the meter answers normally.
  QTest::addColumn<int>("badAnswer");     // 1: the first cell reading echoes another channel, 2: an illegal status
  QTest::newRow("cell: meter unplugged in run 2") << "Ecell" << 30 << "" << 0;
  QTest::newRow("cell: reading of another channel") << "Ecell" << -1 << "" << 1;
  QTest::newRow("cell: empty reading") << "Ecell" << -1 << "" << 2;
  QTest::newRow("load cell: mass prompt cancelled") << "Lcell" << -1 << "Add  500gm" << 0;
  QTest::newRow("load cell: meter unplugged") << "Lcell" << 10 << "" << 0;
  QTest::newRow("accelerometer: position 3 cancelled") << "Accel" << -1 << "Lay the Meter on its Side" << 0;
  QTest::newRow("accelerometer: meter unplugged") << "Accel" << 10 << "" << 0;
}

void TestCharacterize::incompleteCollectionKeepsTheOldFile() {
  QFETCH(QString, kind);
  QFETCH(int, unplugAfter);
  QFETCH(QString, cancelAt);
  QFETCH(int, badAnswer);
  Fixture f;
  f.prompter.allowErrorMessages();  // the lost meter is logged
  const QString path = f.path(kind.toLatin1());
  WriteAll(path, "OLD");
  int samples = 0;
  // Each prompter event counts as one sample. When the count reaches unplugAfter, the simulated
  // meter is unplugged in the middle of the collection.
  f.prompter.onEvents = [&] {
    if (++samples == unplugAfter) f.sim.meter().setPluggedIn(false);
  };
  if (badAnswer == 1) {
    f.sim.meter().queueAnswer(QByteArray("\x01\x01\x02", 3));                  // start
    f.sim.meter().queueAnswer(QByteArray("\x01\x01\x03\x05\x12\x34", 6));      // done, channel 5
  } else if (badAnswer == 2) {
    // The fault covers two exchanges: the start and the first poll, as the trailing comment says.
    f.sim.meter().injectFault(SimMeter::Fault::UnexpectedStatus, 2);  // start and first poll
  }
  // The unplug rows queue only the first prompt, because the meter is gone before any later one
  // would be asked.
  if (kind == "Lcell") {
    f.prompter.expectMessage("Ensure that Grain Cell is Empty", MsgAnswer::Ok);
    if (unplugAfter < 0) f.prompter.expectMessage("Add  500gm Mass to Grain Cell", MsgAnswer::Cancel);
  } else if (kind == "Accel") {
    f.prompter.expectMessage("Lay the Meter Flat on its Back", MsgAnswer::Ok);
    if (unplugAfter < 0) {
      f.prompter.expectMessage("Stand the Meter Upright", MsgAnswer::Ok);
      f.prompter.expectMessage("Lay the Meter on its Side", MsgAnswer::Cancel);
    }
  }
  // Every row ends with the same refusal, which names the file that was kept.
  f.prompter.expectMessage("Data Collection Incomplete.  " + kind + "_SN00012.txt Not Written.", MsgAnswer::Ok);
  QVERIFY(!f.collect(kind));
  QVERIFY(f.prompter.allUsed());
  QCOMPARE(ReadAll(path), QByteArray("OLD"));
  QVERIFY(!f.dataShowsClose());
  QVERIFY(f.dataShows("Open: " + path));
  // The folder holds only the earlier file, so no partial or temporary file is left behind.
  QCOMPARE(QDir(f.data.path()).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
  if (kind == "Ecell" && unplugAfter > 0) {
    // Run 1 complete, run 2 cut short, each shown; no third run.
    QVERIFY(f.dataShows("Run2, ADC"));
    QVERIFY(!f.dataShows("Run3, ADC"));
  }
  // Two cell reports, the start and the shifted done answer: the collection stopped at the first
  // reading that echoed the wrong channel.
  if (badAnswer == 1) QCOMPARE(f.reports(kCellAdc), 2);  // nothing asked after the shifted reading
}

void TestCharacterize::temperatureAveragesOnlyNumbers() {
  Fixture f;
  f.prompter.allowErrorMessages();
  f.sim.meter().setAmbientTemperature(22.0);
  const QString path = f.path("Temp");
  WriteAll(path, "OLD");
  // The first unit reading fails: nine readings, not a tenth averaged in as 0.
  f.sim.meter().injectFault(SimMeter::Fault::UnexpectedStatus, 1);
  // The grain temperature is entered normally, so the failure comes only from the injected fault
  // on a unit reading.
  f.prompter.expectInput("Measure the Temperature", "22.0");
  f.prompter.expectMessage("Data Collection Incomplete.  Temp_SN00012.txt Not Written.", MsgAnswer::Ok);
  // The collection still reports failure, and Temp_SN00012.txt keeps "OLD". The averages are only
  // shown in the data list.
  QVERIFY(!f.collect("Temp"));
  QVERIFY(f.dataShows("Tunit, 25.2"));
  QVERIFY(f.dataShows("Tcell, 21.6"));
  QCOMPARE(ReadAll(path), QByteArray("OLD"));
}

// A German default locale uses a comma as the decimal separator. Prompts and data files must still
// use a point.
void TestCharacterize::numbersWithAPointInAnyLocale() {
  Fixture f;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  WriteAll(f.program.file("Charize.txt"),
           ReadAll(ShippedCharFile("Charize.txt")).replace("Mass1 = 500", "Mass1 = 0.1"));
  // The mass as the shortest text of its single-precision value, not 0.100000001.
  f.prompter.expectMessage("Ensure that Grain Cell is Empty", MsgAnswer::Ok);
  // The mass 0.1 is held in single precision, whose full decimal expansion is 0.100000001. The
  // prompt must show the shortest text that reads back as the same value.
  f.prompter.expectMessage("Add  0.1gm Mass to Grain Cell", MsgAnswer::Ok);
  QVERIFY(f.collect("Lcell"));
  f.prompter.expectInput("Measure the Temperature", "22.5");
  QVERIFY(f.collect("Temp"));
  // The C locale is restored before the file checks, so that a failing QVERIFY, which returns at
  // once, cannot leave later tests in the German locale.
  QLocale::setDefault(QLocale::c());
  QVERIFY(Lines(ReadAll(f.path("Lcell"))).contains("0.1, LoadCellOut, LoadCellIn"));
  QCOMPARE(Lines(ReadAll(f.path("Temp"))).value(1), "Tamb, 22.5");
}

// Three ways a paced wait between readings must end: the collection is cancelled, the meter is
// unplugged, or the pacing timer never delivers a tick.
void TestCharacterize::pacedWaitEnds_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("the window closes") << "cancel";
  QTest::newRow("the meter goes") << "unplug";
  QTest::newRow("the pacing timer never ticks") << "stalled";
}

void TestCharacterize::pacedWaitEnds() {
  QFETCH(QString, how);
  Fixture f;
  f.prompter.allowErrorMessages();
  const QString path = f.path("Temp");
  WriteAll(path, "OLD");
  // SetPacingTimer hands this timer to the wait; no slot is connected to it, so no tick is ever
  // handled.
  QTimer stalled;  // started by the wait, but nobody listens to its ticks
  if (how == "stalled") SetPacingTimer(&stalled);
  // A zero-delay single shot runs only once an event loop turns, that is, after the wait has begun
  // following the first reading.
  QTimer::singleShot(0, [&] {
    if (how == "cancel") CancelCollection();
    if (how == "unplug") f.sim.meter().setPluggedIn(false);
  });
  f.prompter.expectInput("Measure the Temperature", "22.0");
  f.prompter.expectMessage("Data Collection Incomplete.  Temp_SN00012.txt Not Written.", MsgAnswer::Ok);
  QVERIFY(!f.collect("Temp"));
  QVERIFY(f.prompter.allUsed());
  // Exactly one analog reading: the wait ended before a second reading could be taken.
  QCOMPARE(f.reports(kAnalog), 1);  // one reading, then the wait ended
  QCOMPARE(ReadAll(path), QByteArray("OLD"));
  // The wait flag is cleared however the wait ended, so the next paced command does not start out
  // already waiting.
  QVERIFY(!CmdDelayWait);
}

void TestCharacterize::grainTemperatureAskedAgain() {
  Fixture f;
  const QString again = "Enter the Grain Temperature as a Number from -40.0 to 60.0 Celsius.";
  // Each entry is refused and asked again. "25,5" uses a comma, "abc" is not a number, and "61"
  // and "1e39" lie outside -40.0 to 60.0.
  for (const char* typed : {"1e39", "25,5", "abc", "61"}) {
    f.prompter.expectInput("Measure the Temperature", typed);
    f.prompter.expectMessage(again, MsgAnswer::Ok);
  }
  // An empty answer cancels the input, ending the collection before any reading and before
  // anything is added to the data list.
  f.prompter.expectInput("Measure the Temperature", "");  // cancel
  QVERIFY(!f.collect("Temp"));
  QVERIFY(f.prompter.allUsed());
  QCOMPARE(f.measurementReports(), 0);
  QVERIFY(DataList().lines().isEmpty());
}

void TestCharacterize::unwritableFolderShowsErrorWriting() {
  Fixture f;
  f.prompter.allowErrorMessages();
  // A folder no file can be written into, for any user: a path through a file.
  WriteAll(f.data.filePath("file"), "x");
  const QString folder = f.data.filePath("file/folder");
  f.prompter.expectMessage("Error Writing Ecell_SN00012.txt", MsgAnswer::Ok);
  QVERIFY(!CollectElectricalCell(folder, "12"));
  QVERIFY(f.prompter.allUsed());
  const QString path = CharFilePath(folder, "Ecell", kSerial);
  // The failure appears in the data list with the full path, and no Close line follows it.
  QCOMPARE(DataList().lines().last(), "Error Writing " + path);
  QVERIFY(!f.dataShowsClose());
  QCOMPARE(f.program.errorLog().size(), 1);
  // Exactly one log entry, and it ends with the same full path.
  QVERIFY(f.program.errorLog().first().endsWith(", " + path));
}

// Rules shown by the rows: shorter input is padded with leading zeros to five characters, and
// longer input keeps its last five, so "AB123456" becomes "23456". Anything other than letters and
// digits is refused.
void TestCharacterize::serialNumber_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<QString>("serial");  // empty: refused
  QTest::newRow("short") << "12" << "00012";
  QTest::newRow("empty") << "" << "00000";
  QTest::newRow("longer: last five") << "AB123456" << "23456";
  QTest::newRow("dash") << "1-2" << "";
  QTest::newRow("slash") << "a/b" << "";
  QTest::newRow("blank") << "1 2" << "";
}

void TestCharacterize::serialNumber() {
  QFETCH(QString, typed);
  QFETCH(QString, serial);
  ScriptedPrompter prompter;
  // The refusal shows the padded text, so "1-2" appears as "001-2".
  if (serial.isEmpty())
    prompter.expectMessage("Serial Number " + PadSerialNumber(typed) + " Refused: Use Letters and Digits Only.",
                           MsgAnswer::Ok);
  // A sentinel: a refused serial must leave the output argument untouched.
  QString taken = "unchanged";
  QCOMPARE(TakeSerialNumber(typed, taken), !serial.isEmpty());
  QCOMPARE(taken, serial.isEmpty() ? QString("unchanged") : serial);
  QVERIFY(prompter.allUsed());
}

void TestCharacterize::setAndGetSerialNumber() {
  Fixture f;
  f.prompter.allowErrorMessages();
  f.prompter.expectMessage("Enter a Serial Number First.", MsgAnswer::Ok);
  // Blank input is refused with a message before anything is sent to the meter.
  QVERIFY(!SetSerialNumber("  "));
  f.prompter.expectMessage("Serial Number 00012 Set.", MsgAnswer::Ok);
  QVERIFY(SetSerialNumber("12"));
  // Setting the serial writes an AMSN line into the simulated meter's key file, ending with the
  // padded serial.
  QVERIFY(f.sim.meter().keyFile().contains("AMSN=Q52817-3000-00012\r\n"));
  QCOMPARE(ReadSerialNumber(), "00012");
  // A read that fails does not leave the previous meter's serial behind.
  f.sim.meter().injectFault(SimMeter::Fault::NoAnswer, 1);
  QCOMPARE(ReadSerialNumber(), QString());
  QVERIFY(f.prompter.allUsed());
}

void TestCharacterize::sendNormalizationFile_data() {
  QTest::addColumn<QString>("fileName");  // the file in the folder
  QTest::addColumn<bool>("garbledReadBack");
  QTest::addColumn<QString>("message");
  QTest::newRow("the serial's file") << "Norm_SN00012.txt" << false
                                     << "Normalization File Norm_SN00012.txt Sent to Device.";
  // A file named without a serial is not picked up. The error names the path expected for serial
  // 00012.
  QTest::newRow("only a stale file without serial") << "Norm_SN.txt" << false << "Error Opening <path>";
  QTest::newRow("read back differs") << "Norm_SN00012.txt" << true
                                     << "Norm_SN00012.txt Not Confirmed: the Normalization File Read Back from "
                                        "the Device Differs.";
}

void TestCharacterize::sendNormalizationFile() {
  QFETCH(QString, fileName);
  QFETCH(bool, garbledReadBack);
  QFETCH(QString, message);
  Fixture f;
  f.prompter.allowErrorMessages();
  const QByteArray norm = "N\r\nAccAa = 1.000E+00\r\nEVo5k = 1180\r\n<EOF>\r\n";
  WriteAll(f.data.filePath(fileName), norm);
  // Kept so the stale-file row can prove the meter's normalization file was not replaced.
  const QString before = f.sim.meter().normalizationFile();
  // The read-back returns an oversized file, so the comparison with the sent text fails and the
  // send is not confirmed.
  if (garbledReadBack) f.sim.meter().injectFault(SimMeter::Fault::OversizedFile, 1);
  f.prompter.expectMessage(QString(message).replace("<path>", f.path("Norm")), MsgAnswer::Ok);
  // Only the "Sent" row returns true.
  QCOMPARE(SendNormalizationFile(f.data.path(), "12"), message.contains("Sent"));
  QVERIFY(f.prompter.allUsed());
  if (fileName == "Norm_SN.txt") QCOMPARE(f.sim.meter().normalizationFile(), before);
  // chopped(2) drops the final CRLF, so the meter's copy only needs to begin with the sent text up
  // to and including "<EOF>".
  if (message.contains("Sent")) QVERIFY(f.sim.meter().normalizationFile().startsWith(QString::fromLatin1(norm).chopped(2)));
}

// Runs the whole characterization as an operator would, then checks the coefficients recovered
// from the simulator's physical model.
void TestCharacterize::endToEndRecoversTheSimulatedMeter() {
  Fixture f;
  f.sim.meter().setAmbientTemperature(22.0);
  for (const QString kind : {"Ecell", "Lcell", "Accel", "Temp"}) {
    f.answerAll(kind);
    QVERIFY2(f.collect(kind), qPrintable(kind));
  }
  // No limit warning: "Create File Anyway?" would be an unexpected question.
  f.prompter.expectMessage("Norm_SN00012.txt Created.", MsgAnswer::Ok);
  QVERIFY(CreateNormalizationFile(f.data.path(), "12"));
  f.prompter.expectMessage("Normalization File Norm_SN00012.txt Sent to Device.", MsgAnswer::Ok);
  QVERIFY(SendNormalizationFile(f.data.path(), "12"));
  QVERIFY(f.prompter.allUsed());
  QVERIFY(f.program.errorLog().isEmpty());

  const QString onMeter = GetNormalizationFile();
  const QString written = QString::fromLatin1(ReadAll(f.path("Norm")));
  // indexOf plus 5, the length of "<EOF>", keeps each text up to and including its end marker.
  // Anything the meter adds after that is not compared.
  QCOMPARE(onMeter.left(onMeter.indexOf("<EOF>") + 5), written.left(written.indexOf("<EOF>") + 5));

  // The simulated meter's physical model, within its noise (a few counts on
  // readings of thousands) and the data files' rounding.
  using namespace SimModel;
  const NormResults& r = NormResultsNow();
  // 57.2958 degrees per radian converts the model's angles to degrees, matching within 0.2
  // degrees.
  QVERIFY2(std::fabs(r.accCoef.angles[0] - AccelAngleA * 57.2958) < 0.2, qPrintable(QString::number(r.accCoef.angles[0])));
  QVERIFY2(std::fabs(r.accCoef.angles[1] - AccelAngleB * 57.2958) < 0.2, qPrintable(QString::number(r.accCoef.angles[1])));
  QVERIFY2(std::fabs(r.accCoef.angles[2] - AccelAngleC * 57.2958) < 0.2, qPrintable(QString::number(r.accCoef.angles[2])));
  // A relative check: the recovered gain must lie within 0.5 percent of the model's grams per
  // ratio.
  QVERIFY2(std::fabs(NormValue(onMeter, "Ldk") / LoadCellGramsPerRatio - 1) < 0.005, qPrintable(QString::number(r.ldk)));
  QVERIFY2(std::fabs(NormValue(onMeter, "LdECW") - LoadCellEmptyRatio) < 0.0005, qPrintable(QString::number(r.ldEcw)));
  // The biases are compared exactly: each is the negated offset of the model.
  QCOMPARE(NormValue(onMeter, "TBias"), -CellTempOffset);
  QCOMPARE(NormValue(onMeter, "TuBias"), -UnitTempOffset);
  QVERIFY2(std::fabs(NormValue(onMeter, "Ek2M") - Gain2M) < 0.01, qPrintable(QString::number(r.el2M[1])));
  QVERIFY2(std::fabs(NormValue(onMeter, "Ek5k") - Gain5k) < 0.01, qPrintable(QString::number(r.el5k[1])));
  // Volts are converted to counts as (V - 1.25) * 65535 / 2.5, which is 26214 counts per volt. For
  // example, 1.30 V gives about 1311 counts, which must match within 5 counts.
  QVERIFY2(std::fabs(NormValue(onMeter, "EVo2M") - (OffsetVolts2M - 1.25) * 65535 / 2.5) < 5, qPrintable(QString::number(r.el2M[0])));
  QVERIFY2(std::fabs(NormValue(onMeter, "EVo5k") - (OffsetVolts5k - 1.25) * 65535 / 2.5) < 5, qPrintable(QString::number(r.el5k[0])));
  QVERIFY2(std::fabs(r.el2M[2] - CellCapacitancePF) < 0.3, qPrintable(QString::number(r.el2M[2])));
}

// Runs the tests without a GUI application, since no widget is created here.
QTEST_GUILESS_MAIN(TestCharacterize)
#include "test_characterize.moc"
