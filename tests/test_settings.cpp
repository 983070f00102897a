// The settings file "Settings.ini".
#include <QTest>

#include "ErrHdlr.h"
#include "Sinks.h"
#include "FileIni.h"
#include "NumberFormat.h"
#include "ProgramFolder.h"
#include "TestSupport.h"

namespace {
// The window's side of the settings file, as plain values.
class FakeHost : public SettingsHost {
 public:
  // These defaults are what readsEachKey expects back when a row has no PosMainTop or PosMainLeft:
  // 1200 and 300 stay untouched.
  double top = 1200, left = 300;
  int page = 0;
  QString charPathValue, dataPathValue;
  // setSelectedPage copies the CharPath value in effect at that moment, so
  // pageIsSelectedAfterTheFoldersAreRead can tell whether CharPath was applied before the page was
  // chosen.
  QString charPathWhenPageSet;  // what the page rules of the selected page see
  // Records each restoreNormalState call in order; missingFileIsReportedAndWritten expects exactly
  // one "normal" entry.
  QStringList calls;
  bool maximised = false;

  double windowTop() const override { return top; }
  double windowLeft() const override { return left; }
  void setWindowTop(double twips) override { top = twips; }
  void setWindowLeft(double twips) override { left = twips; }
  int selectedPage() const override { return page; }
  // Pages outside 0..3 raise ErrInvalidArgument and leave page unchanged;
  // refusedValueIsLoggedAndKept relies on this to get its "Err 5" entry for TabSelect=7 while page
  // stays at 1.
  void setSelectedPage(int p) override {
    if (p < 0 || p > 3) RaiseRunTimeError(ErrInvalidArgument);
    page = p;
    charPathWhenPageSet = charPathValue;
  }
  // Clearing maximised lets writesExactlyFiveLines check that writing the settings puts the window
  // back to its normal state.
  void restoreNormalState() override {
    calls << QStringLiteral("normal");
    maximised = false;
  }
  QString charPath() const override { return charPathValue; }
  void setCharPath(const QString& path) override { charPathValue = path; }
  QString dataPath() const override { return dataPathValue; }
  void setDataPath(const QString& path) override { dataPathValue = path; }
};
}  // namespace

class TestSettings : public QObject {
  Q_OBJECT
 private slots:
  // init runs before every test function and every data row, so errors and prompts logged by one
  // case cannot show up in the next; ShowErrorMessages is set back to true each time.
  void init() {
    ResetErrorHandling();
    ResetSinks();
    ShowErrorMessages = true;
  }

  void missingFileIsReportedAndWritten();
  void readsEachKey_data();
  void readsEachKey();
  void refusedValueIsLoggedAndKept();
  void pageIsSelectedAfterTheFoldersAreRead();
  void writesExactlyFiveLines();
  void removedDuringRunKeepsThisRunsFolders();
  void leadingNumber_data();
  void leadingNumber();
};

// With no Settings.ini, a read shows one information message naming the created file, points both
// folders at the program's folder, restores the normal state once, and writes all five keys from
// the host's values as they are then.
void TestSettings::missingFileIsReportedAndWritten() {
  TempProgramFolder folder;
  ScriptedPrompter prompter;
  const QString path = folder.file("Settings.ini");
  prompter.expectMessage("Ini File Not Found.  " + path + " Created.", MsgAnswer::Ok);
  FakeHost host;
  // The preset "/somewhere" must not survive: a missing file resets CharPath to the program's
  // folder.
  host.charPathValue = "/somewhere";
  ReadWriteSettings(SettingsRead, host);
  QVERIFY(prompter.allUsed());
  QCOMPARE(prompter.asked().first().icon, MsgIcon::Information);
  QCOMPARE(host.charPathValue, folder.path());
  QCOMPARE(host.dataPathValue, folder.path());
  QCOMPARE(host.calls, QStringList{"normal"});
  // Keys are written in a fixed order with CRLF ends; whole values such as 1200 and 300 are
  // written with no decimal part.
  const QByteArray expected = "PosMainTop=1200\r\nPosMainLeft=300\r\nTabSelect=0\r\nCharPath=" +
                              folder.path().toLatin1() + "\r\nDataPath=" + folder.path().toLatin1() + "\r\n";
  QCOMPARE(ReadAll(path), expected);
  QVERIFY(folder.errorLog().isEmpty());
}

// Each row pairs file bytes with the host values expected after reading; a key the file lacks
// leaves the FakeHost default (1200, 300, page 0, empty folders).
void TestSettings::readsEachKey_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<double>("top");
  QTest::addColumn<double>("left");
  QTest::addColumn<int>("page");
  QTest::addColumn<QString>("charPath");  // "<prog>" for the program's folder
  QTest::addColumn<QString>("dataPath");
  QTest::newRow("all five") << QByteArray("PosMainTop=1500\r\nPosMainLeft=45\r\nTabSelect=3\r\nCharPath=/c\r\nDataPath=/d\r\n")
                            << 1500.0 << 45.0 << 3 << "/c" << "/d";
  QTest::newRow("only TabSelect=2") << QByteArray("TabSelect=2\r\n") << 1200.0 << 300.0 << 2 << "" << "";
  // An empty CharPath value falls back to the program's folder, written "<prog>" here and
  // substituted in readsEachKey because the temporary path is only known at run time.
  QTest::newRow("empty CharPath") << QByteArray("CharPath=\r\nDataPath=/d\r\n") << 1200.0 << 300.0 << 0 << "<prog>"
                                  << "/d";
  // Key matching is case-sensitive: lower-case keys are skipped and the defaults stay.
  QTest::newRow("lower-case key ignored") << QByteArray("posmaintop=99\r\ntabselect=2\r\n") << 1200.0 << 300.0 << 0
                                          << "" << "";
  // The key may sit anywhere in the line, and only the leading number after '=' counts, so "700
  // twips" gives 700.
  QTest::newRow("key anywhere in the line") << QByteArray("x PosMainTop=700 twips\r\n") << 700.0 << 300.0 << 0 << ""
                                            << "";
  // A value with no leading number reads as 0 and replaces 300; it does not keep the old value.
  QTest::newRow("no number is 0") << QByteArray("PosMainLeft=abc\r\n") << 1200.0 << 0.0 << 0 << "" << "";
  // The page is rounded to a whole number: 1.4 selects page 1.
  QTest::newRow("page rounded") << QByteArray("TabSelect=1.4\r\n") << 1200.0 << 300.0 << 1 << "" << "";
  // Bare LF line ends are read the same as CRLF.
  QTest::newRow("LF line ends") << QByteArray("PosMainTop=10\nTabSelect=1\n") << 10.0 << 300.0 << 1 << "" << "";
}

void TestSettings::readsEachKey() {
  QFETCH(QByteArray, file);
  TempProgramFolder folder;
  ScriptedPrompter prompter;
  WriteAll(folder.file("Settings.ini"), file);
  FakeHost host;
  ReadWriteSettings(SettingsRead, host);
  QFETCH(double, top);
  QFETCH(double, left);
  QFETCH(int, page);
  QFETCH(QString, charPath);
  QFETCH(QString, dataPath);
  charPath.replace("<prog>", folder.path());
  QCOMPARE(host.top, top);
  QCOMPARE(host.left, left);
  QCOMPARE(host.page, page);
  QCOMPARE(host.charPathValue, charPath);
  QCOMPARE(host.dataPathValue, dataPath);
  QVERIFY(folder.errorLog().isEmpty());
  // Compared byte for byte with what was written, so a read must never rewrite the file.
  QCOMPARE(ReadAll(folder.file("Settings.ini")), file);  // reading leaves the file alone
}

// TabSelect=7 fails the host's range check (Err 5) and PosMainTop=1e999 overflows (Err 6); each
// failure is logged with the file path, leaves its host value alone, and does not stop the later
// keys. The Overflow entry comes first even though TabSelect is the file's first line, so the keys
// are applied in the code's own order, position before page, not in file order.
void TestSettings::refusedValueIsLoggedAndKept() {
  TempProgramFolder folder;
  ScriptedPrompter prompter;
  // The failing keys report errors, so the prompter is told to accept error messages.
  prompter.allowErrorMessages();
  const QString path = folder.file("Settings.ini");
  WriteAll(path, "TabSelect=7\r\nPosMainTop=1e999\r\nPosMainLeft=60\r\n");
  FakeHost host;
  host.page = 1;
  ReadWriteSettings(SettingsRead, host);
  QCOMPARE(host.page, 1);
  QCOMPARE(host.top, 1200.0);
  QCOMPARE(host.left, 60.0);  // the steps after a failing one still run
  QCOMPARE(folder.errorLog(), QStringList({"Err 6, Overflow, " + path,
                                           "Err 5, Invalid procedure call or argument, " + path}));
}

// CharPath has to be applied before the page is selected, so that the page's rules see
// "/factory/char" and not the empty default.
void TestSettings::pageIsSelectedAfterTheFoldersAreRead() {
  TempProgramFolder folder;
  ScriptedPrompter prompter;
  WriteAll(folder.file("Settings.ini"), "TabSelect=2\r\nCharPath=/factory/char\r\n");
  FakeHost host;
  ReadWriteSettings(SettingsRead, host);
  QCOMPARE(host.page, 2);
  QCOMPARE(host.charPathWhenPageSet, QStringLiteral("/factory/char"));
}

// Writing replaces the whole file: the unknown key and the old TabSelect=1 are gone. 1234.5 keeps
// its decimal and -15 keeps its sign.
void TestSettings::writesExactlyFiveLines() {
  TempProgramFolder folder;
  ScriptedPrompter prompter;
  const QString path = folder.file("Settings.ini");
  WriteAll(path, "Unknown=1\r\nTabSelect=1\r\n");
  FakeHost host;
  host.top = 1234.5;
  host.left = -15;
  host.page = 2;
  host.charPathValue = "/data/char";
  host.dataPathValue = "/data/files";
  // The host starts maximised so the test can check that writing restores the normal state.
  host.maximised = true;
  ReadWriteSettings(SettingsWrite, host);
  QVERIFY(!host.maximised);
  QCOMPARE(ReadAll(path), QByteArray("PosMainTop=1234.5\r\nPosMainLeft=-15\r\nTabSelect=2\r\n"
                                     "CharPath=/data/char\r\nDataPath=/data/files\r\n"));
}

// A write with the file missing shows the short "Ini File Not Found." message and still saves the
// host's current folders, not the program's folder as a read would.
void TestSettings::removedDuringRunKeepsThisRunsFolders() {
  TempProgramFolder folder;
  ScriptedPrompter prompter;
  const QString path = folder.file("Settings.ini");
  prompter.expectMessage("Ini File Not Found.", MsgAnswer::Ok);
  FakeHost host;
  host.charPathValue = "/chosen/this/run";
  host.dataPathValue = "/data";
  ReadWriteSettings(SettingsWrite, host);
  QVERIFY(prompter.allUsed());
  // contains is used because the position and page lines come before the two folder lines.
  QVERIFY(ReadAll(path).contains("CharPath=/chosen/this/run\r\nDataPath=/data\r\n"));
}

// LeadingNumber reads the longest numeric prefix (leading blanks, sign, decimals, exponent) and
// ignores the rest: "00.82abc" gives 0.82 and "1.5E3" gives 1500. Text that starts with a letter,
// or is empty, gives 0.
void TestSettings::leadingNumber_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<double>("value");
  QTest::newRow("integer") << "1200" << 1200.0;
  QTest::newRow("decimal with tail") << "00.82abc" << 0.82;
  QTest::newRow("leading blanks and sign") << "  -15" << -15.0;
  QTest::newRow("exponent") << "1.5E3" << 1500.0;
  QTest::newRow("none") << "V1.0" << 0.0;
  QTest::newRow("empty") << "" << 0.0;
}

void TestSettings::leadingNumber() {
  QFETCH(QString, text);
  QFETCH(double, value);
  QCOMPARE(LeadingNumber(text), value);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
