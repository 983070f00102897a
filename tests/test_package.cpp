// What the Debian package installs: the install tree of this build under the
// prefix /usr (as CPack builds it), and manual pages and a bash completion that
// name every option and operation the programs' --help names.
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include "Version.h"

namespace {
QString Run(const QString& program, const QStringList& args, const QStringList& environment = {}) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const QString& pair : environment) env.insert(pair.section('=', 0, 0), pair.section('=', 1));
  process.setProcessEnvironment(env);
  process.start(program, args);
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    qWarning().noquote() << program << args << "failed:" << process.readAllStandardError();
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The items of the sections of a --help text whose heading holds `heading`:
// the lines indented by two below it, up to the next heading.
QStringList HelpItems(const QString& help, const QString& heading) {
  QStringList items;
  bool inside = false;
  for (const QString& line : help.split('\n')) {
    if (!line.isEmpty() && !line.startsWith(' '))
      inside = line.contains(heading, Qt::CaseInsensitive) && line.endsWith(':');
    else if (inside && line.startsWith("  ") && !line.startsWith("   ")) items << line.trimmed();
  }
  return items;
}
}  // namespace

class TestPackage : public QObject {
  Q_OBJECT
 private slots:
  void initTestCase();
  void installs_data();
  void installs();
  void installsNoOtherPrograms();
  void pagesNameEverything_data();
  void pagesNameEverything();
  void oneVersion_data();
  void oneVersion();
  void validated_data();
  void validated();

 private:
  QTemporaryDir root_;
  QStringList files_;  // relative to root_
};

void TestPackage::initTestCase() {
  QVERIFY(root_.isValid());
  // The prefix the package installs to, under DESTDIR, as CPack runs it.
  Run(TESSIK_CMAKE, {"--install", TESSIK_BUILD_DIR, "--prefix", "/usr"}, {"DESTDIR=" + root_.path()});
  QDirIterator it(root_.path(), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) files_ << QDir(root_.path()).relativeFilePath(it.next());
  QVERIFY2(!files_.isEmpty(), "cmake --install installed nothing");
}

void TestPackage::installs_data() {
  QTest::addColumn<QString>("path");
  for (const char* path : {"usr/bin/tessik", "usr/bin/tessik-cli", "usr/lib/udev/rules.d/70-tessik.rules",
                           "usr/share/applications/tessik.desktop",
                           "usr/share/icons/hicolor/scalable/apps/tessik.svg",
                           "usr/share/metainfo/com.voze.tessik.metainfo.xml", "usr/share/man/man1/tessik.1.gz",
                           "usr/share/man/man1/tessik-cli.1.gz", "usr/share/bash-completion/completions/tessik-cli",
                           "usr/share/doc/tessik/copyright", "usr/share/doc/tessik/changelog.gz"})
    QTest::newRow(path) << QString(path);
  // Every data file the sources ship, whatever it is called.
  const QDir data(TESSIK_DATA_SOURCE_DIR);
  for (const QString& name : data.entryList({"*.txt"}, QDir::Files))
    QTest::newRow(qPrintable(name)) << "usr/share/tessik/" + name;
  QVERIFY(data.exists("NormConst.txt") && data.exists("NormLims.txt"));
}

void TestPackage::installs() {
  QFETCH(QString, path);
  QVERIFY2(files_.contains(path), qPrintable(path + " is not installed; installed:\n" + files_.join('\n')));
}

// The test programs, benchmarks and the uhid bridge stay in the build.
void TestPackage::installsNoOtherPrograms() {
  QStringList programs = files_.filter(QRegularExpression("^usr/bin/"));
  programs.sort();
  QCOMPARE(programs, QStringList({"usr/bin/tessik", "usr/bin/tessik-cli"}));
}

void TestPackage::pagesNameEverything_data() {
  QTest::addColumn<QString>("program");
  QTest::newRow("tessik") << "tessik";
  QTest::newRow("tessik-cli") << "tessik-cli";
}

void TestPackage::pagesNameEverything() {
  QFETCH(QString, program);
  const QString help = Run(root_.filePath("usr/bin/" + program), {"--help"}, {"QT_QPA_PLATFORM=offscreen"});
  QVERIFY(help.startsWith("usage: " + program + " "));
  const QString page = Run("gzip", {"-dc", root_.filePath("usr/share/man/man1/" + program + ".1.gz")});
  QVERIFY(page.startsWith(".TH "));

  QStringList options;  // every --option the help names in its option list
  for (const QString& item : HelpItems(help, "options:")) {
    for (const QRegularExpressionMatch& m : QRegularExpression("--[a-z][a-z-]*").globalMatch(item))
      options << m.captured();
  }
  QVERIFY(options.contains("--help") && options.contains("--version") && options.contains("--program-folder"));
  for (const QString& option : options) {
    const QString roff = "\\fB" + QString(option).replace('-', "\\-") + "\\fR";
    QVERIFY2(page.contains(roff), qPrintable(program + "(1) lacks " + option));
  }

  QStringList operations;  // the first word of every item under a heading that names operations
  for (const QString& item : HelpItems(help, "operations")) operations << item.section(' ', 0, 0);
  if (program != "tessik-cli") return;
  QVERIFY(operations.contains("GetProductName"));
  const QString completion = QString::fromUtf8([&] {
    QFile file(root_.filePath("usr/share/bash-completion/completions/tessik-cli"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }());
  const QRegularExpression wordList("compgen -W \"([^\"]*GetProductName[^\"]*)\"");
  const QStringList completed = wordList.match(completion).captured(1).split(' ');
  for (const QString& operation : operations) {
    const QString roff = ".TP\n\\fB" + QString(operation).replace('-', "\\-") + "\\fR";
    QVERIFY2(page.contains(roff), qPrintable(program + "(1) lacks the operation " + operation));
    QVERIFY2(completed.contains(operation), qPrintable("the completion lacks the operation " + operation));
  }
  for (const QString& option : options)
    QVERIFY2(completion.contains(option), qPrintable("the completion lacks " + option));
}

void TestPackage::oneVersion_data() {
  QTest::addColumn<QString>("program");
  QTest::newRow("tessik") << "tessik";
  QTest::newRow("tessik-cli") << "tessik-cli";
}

// The project's one version number everywhere the package shows one; beside
// it --version names the hidapi and Qt the program runs with.
void TestPackage::oneVersion() {
  QFETCH(QString, program);
  const QString version = TESSIK_VERSION_TEXT;
  const QStringList lines =
      Run(root_.filePath("usr/bin/" + program), {"--version"}, {"QT_QPA_PLATFORM=offscreen"}).split('\n');
  QCOMPARE(lines.size(), 4);
  QCOMPARE(lines[0], program + " " + version);
  QVERIFY2(QRegularExpression("^hidapi \\d+\\.\\d+\\.\\d+$").match(lines[1]).hasMatch(), qPrintable(lines[1]));
  QCOMPARE(lines[2], QStringLiteral("Qt ") + qVersion());
  const QString page = Run("gzip", {"-dc", root_.filePath("usr/share/man/man1/" + program + ".1.gz")});
  QVERIFY2(page.section('\n', 0, 0).contains("\"tessik " + version + "\""), qPrintable(page.section('\n', 0, 0)));
  const QString changelog = Run("gzip", {"-dc", root_.filePath("usr/share/doc/tessik/changelog.gz")});
  QVERIFY(changelog.startsWith("tessik (" + version + ") "));
  QFile metainfo(root_.filePath("usr/share/metainfo/com.voze.tessik.metainfo.xml"));
  QVERIFY(metainfo.open(QIODevice::ReadOnly));
  QVERIFY(metainfo.readAll().contains(("<release version=\"" + version + "\"").toUtf8()));
}

void TestPackage::validated_data() {
  QTest::addColumn<QString>("validator");
  QTest::addColumn<QStringList>("args");
  QTest::addColumn<QString>("file");
  QTest::newRow("desktop entry") << "desktop-file-validate" << QStringList{} << "usr/share/applications/tessik.desktop";
  QTest::newRow("metainfo") << "appstreamcli" << QStringList{"validate", "--no-net", "--pedantic"}
                            << "usr/share/metainfo/com.voze.tessik.metainfo.xml";
}

// The desktop entry and the metainfo pass the validators software centres use.
void TestPackage::validated() {
  QFETCH(QString, validator);
  QFETCH(QStringList, args);
  QFETCH(QString, file);
  QProcess process;
  process.start(validator, args << root_.filePath(file));
  QVERIFY2(process.waitForFinished(60000), qPrintable(validator + " did not run"));
  QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
           qPrintable(process.readAllStandardOutput() + process.readAllStandardError()));
}

QTEST_GUILESS_MAIN(TestPackage)
#include "test_package.moc"
