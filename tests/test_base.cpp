// Error log, message lists and the shared file routines.
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFileInfo>
#include <QTest>

#include "ErrHdlr.h"
#include "FileComIO.h"
#include "ProgramFolder.h"
#include "Sinks.h"
#include "TestSupport.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>

// Qt Test runs each private slot below as a test function, calls init before every one, and fills
// a test's rows from its "_data" slot when it has one.
class TestBase : public QObject {
  Q_OBJECT
 private slots:
  // Each test starts from reset error handling and reset sinks, not from whatever state the
  // previous test left behind.
  void init() {
    ResetErrorHandling();
    ResetSinks();
  }

  void errorTexts_data();
  void errorTexts();
  void logLineFormat();
  void logShowsMessageBox();
  void timeStampUpperCaseMonth();
  void trapStyles();
  void unwritableLogLeavesTheTrap();

  void messageListLimit();
  void messageListUserSelection();
  void hidDiagListLimit();
  void textWindowModes();

  void openFileEncodings_data();
  void openFileEncodings();
  void openFileMissingAndEmpty();
  void saveTextFileNewAndAppend();
  void saveTextFileQuestions();
  void appendToCutUnicodeFileRefused();
  void saveTextFileRefusesLink();
  void fileOutModes();
  void fileExistsDeletesEmpty();
  void specialFilesAreKept_data();
  void specialFilesAreKept();
  void openFileReadsAPipe_data();
  void openFileReadsAPipe();
  void openFileRefusesLargeFile();
  void replacedFileKeptOnShortWrite_data();
  void replacedFileKeptOnShortWrite();
  void logLineWholeOrNotAtAll();
  void fileTypeOf();
  void splitPathAndExtension_data();
  void splitPathAndExtension();
  void splitFields_data();
  void splitFields();
  void nextLineReadsEveryLine();

  void dataFileLookup_data();
  void dataFileLookup();
  void writtenFilesFolder_data();
  void writtenFilesFolder();
};

// Every message of the error table, word for word: the application codes
// (always logged as number 8) and the run-time errors (logged as their own number).
void TestBase::errorTexts_data() {
  // "application" picks RaiseAppError or RaiseRunTimeError, "code" is the value passed in, and
  // "number" and "text" are what the thrown AppError must report.
  QTest::addColumn<bool>("application");
  QTest::addColumn<int>("code");
  QTest::addColumn<int>("number");
  QTest::addColumn<QString>("text");
  QTest::newRow("app 0") << true << 0 << 8 << "Unknown File Type";
  QTest::newRow("app 1") << true << 1 << 8 << "Device Not Connected";
  QTest::newRow("app 2") << true << 2 << 8 << "No Command Line Parameters Found";
  QTest::newRow("app 3") << true << 3 << 8 << "Illegal Response from Device";
  QTest::newRow("app 4") << true << 4 << 8 << "Cell Board ADC TimeOut";
  QTest::newRow("app 5") << true << 5 << 8 << "File contains no Data";
  QTest::newRow("app 6") << true << 6 << 8 << "No Input File Specified";
  QTest::newRow("app 7") << true << 7 << 8 << "LngIdx Out of Bounds";
  QTest::newRow("app 8") << true << 8 << 8 << "PrdIdx Out of Bounds";
  QTest::newRow("app 9") << true << 9 << 8 << "MassIdx Out of Bounds";
  QTest::newRow("app 10") << true << 10 << 8 << "Path or Filename Not Found";
  QTest::newRow("app 11") << true << 11 << 8 << "Unknown Switch Command";
  QTest::newRow("app 12") << true << 12 << 8 << "Unexpected File Type";
  QTest::newRow("app 13") << true << 13 << 8 << "Charize.txt File Not Found";
  QTest::newRow("app 14") << true << 14 << 8 << "Ambient Temperature Not Found";
  QTest::newRow("app 15") << true << 15 << 8 << "Error Code Not Found";
  QTest::newRow("app 16") << true << 16 << 8 << "Measurement Sequence Error";
  QTest::newRow("app 17") << true << 17 << 8 << "Key File can only be changed at Factory";
  QTest::newRow("app 18") << true << 18 << 8 << "2MHz Oscillator SW1 Open";
  QTest::newRow("app 19") << true << 19 << 8 << "2MHz Oscillator Amplitude too Low";
  QTest::newRow("app 20") << true << 20 << 8 << "2MHz Oscillator SW1 Problem";
  QTest::newRow("app 21") << true << 21 << 8 << "2MHz Oscillator SW2 Problem";
  QTest::newRow("app 22") << true << 22 << 8 << "2MHz Oscillator SW3 Problem";
  QTest::newRow("app 23") << true << 23 << 8 << "5kHz Oscillator SW3 Open";
  QTest::newRow("app 24") << true << 24 << 8 << "5kHz Oscillator Amplitude too Low";
  QTest::newRow("app 25") << true << 25 << 8 << "5kHz Oscillator SW3 Problem";
  QTest::newRow("app 26") << true << 26 << 8 << "5kHz LoadCell Power too Low";
  QTest::newRow("app 27") << true << 27 << 8 << "5kHz LoadCell Output out of Bounds";
  QTest::newRow("app 28") << true << 28 << 8 << "Unknown User Defined Error";
  // A code outside the table, such as -1, must give the same text as code 28.
  QTest::newRow("app -1") << true << -1 << 8 << "Unknown User Defined Error";
  // Run-time errors keep their own code as the logged number: 5 raises number 5, not 8.
  QTest::newRow("run-time 5") << false << 5 << 5 << "Invalid procedure call or argument";
  QTest::newRow("run-time 6") << false << 6 << 6 << "Overflow";
  QTest::newRow("run-time 9") << false << 9 << 9 << "Subscript out of range";
  QTest::newRow("run-time 11") << false << 11 << 11 << "Division by zero";
  QTest::newRow("run-time 13") << false << 13 << 13 << "Type mismatch";
  QTest::newRow("run-time 52") << false << 52 << 52 << "Bad file name or number";
  QTest::newRow("run-time 53") << false << 53 << 53 << "File not found";
  QTest::newRow("run-time 57") << false << 57 << 57 << "Device I/O error";
  QTest::newRow("run-time 61") << false << 61 << 61 << "Disk full";
  QTest::newRow("run-time 62") << false << 62 << 62 << "Input past end of file";
  QTest::newRow("run-time 70") << false << 70 << 70 << "Permission denied";
  QTest::newRow("run-time 75") << false << 75 << 75 << "Path/File access error";
  QTest::newRow("run-time 76") << false << 76 << 76 << "Path not found";
  QTest::newRow("run-time 93") << false << 93 << 93 << "Character has no 8-bit code";
  QTest::newRow("run-time 1") << false << 1 << 1 << "Application-defined or object-defined error";
}

void TestBase::errorTexts() {
  QFETCH(bool, application);
  QFETCH(int, code);
  QFETCH(int, number);
  QFETCH(QString, text);
  try {
    // Both branches are void calls, so the conditional only picks which one runs. Either must
    // throw AppError; a normal return falls through to QFAIL.
    application ? RaiseAppError(code) : RaiseRunTimeError(code);
  } catch (const AppError& e) {
    QCOMPARE(e.number(), number);
    QCOMPARE(e.description(), text);
    // Returning here is the only way to skip the QFAIL below.
    return;
  }
  QFAIL("no error raised");
}

void TestBase::logLineFormat() {
  // Errors.Txt goes into this temporary folder for the test's scope, so the log starts empty.
  TempProgramFolder folder;
  // Trap runs the lambda, catches the error it raises and appends one line to the log. Two traps
  // give two lines.
  Trap("GetKeyFile()", [] { RaiseAppError(ErrDeviceNotConnected); });
  Trap("GetKeyFile()", [] { RaiseRunTimeError(ErrOverflow); });
  const QByteArray log = ReadAll(folder.file("Errors.Txt"));
  // Splitting on LF gives three parts: the two lines, each still ending in CR, and an empty part
  // after the final LF.
  const QList<QByteArray> lines = log.split('\n');
  QCOMPARE(lines.size(), 3);  // two lines, each ended by CR LF
  QVERIFY(lines[0].endsWith('\r'));
  // Each line must begin with a time stamp such as "2026DEC06, 18:46:42, ": four-digit year,
  // upper-case three-letter month, two-digit day and 24-hour time.
  const QRegularExpression stamp("^\\d{4}[A-Z]{3}\\d{2}, \\d{2}:\\d{2}:\\d{2}, ");
  QVERIFY(stamp.match(QString::fromLatin1(lines[0])).hasMatch());
  // errorLog drops the stamps. An application code logs as "Err 8", a run-time error as its own
  // number, and the place passed to Trap comes last.
  QCOMPARE(folder.errorLog(),
           QStringList({"Err 8, Device Not Connected, GetKeyFile()", "Err 6, Overflow, GetKeyFile()"}));
}

void TestBase::logShowsMessageBox() {
  TempProgramFolder folder;
  ScriptedPrompter prompts;
  // With ShowErrorMessages on, the trapped error is also shown in a message box. The
  // ScriptedPrompter must answer it, or it fails the test as unexpected.
  ShowErrorMessages = true;
  prompts.expectMessage("Err 8, LngIdx Out of Bounds, DeleteLanguageFile()", MsgAnswer::Ok);
  Trap("DeleteLanguageFile()", [] { RaiseAppError(ErrLngIdxOutOfBounds); });
  QVERIFY(prompts.allUsed());
  // The box must use the critical icon, offer only an OK button and carry the application's title.
  QCOMPARE(prompts.asked().first().icon, MsgIcon::Critical);
  QCOMPARE(prompts.asked().first().buttons, MsgButtons::Ok);
  QCOMPARE(prompts.asked().first().title, QString("voze Tessik PC Application"));
}

void TestBase::timeStampUpperCaseMonth() {
  // Single-digit parts are zero-padded, as the second row shows: January 2, 3:04:05 becomes
  // "2027JAN02, 03:04:05".
  QCOMPARE(ErrorLogTimeStamp(QDateTime(QDate(2026, 12, 6), QTime(18, 46, 42))), QString("2026DEC06, 18:46:42"));
  QCOMPARE(ErrorLogTimeStamp(QDateTime(QDate(2027, 1, 2), QTime(3, 4, 5))), QString("2027JAN02, 03:04:05"));
}

void TestBase::trapStyles() {
  TempProgramFolder folder;
  // Log and resume: the failing step is skipped, the next one runs.
  QStringList ran;
  // A ResumeTrap traps each call separately. A failing step is logged and abandoned, and later
  // steps still run.
  ResumeTrap step("Steps()");
  step([&] { ran << "1"; });
  // The raise leaves the lambda, so "not reached" is never appended.
  step([&] { RaiseAppError(ErrIllegalResponse); ran << "not reached"; });
  step([&] { ran << "3"; });
  QCOMPARE(ran, QStringList({"1", "3"}));
  // anyFailed still reports the failure after later steps have succeeded.
  QVERIFY(step.anyFailed());
  QCOMPARE(folder.errorLog(), QStringList({"Err 8, Illegal Response from Device, Steps()"}));
}

void TestBase::unwritableLogLeavesTheTrap() {
  // A log that cannot be written: the new error goes to the trap's caller.
  QTemporaryDir dir;
  SetProgramFolder(dir.path());
  // A folder named Errors.Txt blocks the log from being opened as a file.
  QDir(dir.path()).mkdir("Errors.Txt");  // a folder where the log should be
  bool caught = false;
  try {
    // Trap cannot log this error, so it throws the log's own failure (ErrPathFileAccess) to its
    // caller instead of the original error.
    Trap("PingDevice()", [] { RaiseAppError(ErrDeviceNotConnected); });
  } catch (const AppError& e) {
    caught = true;
    QCOMPARE(e.number(), int(ErrPathFileAccess));
  }
  // The program folder is cleared before the check, so the setting does not outlive the temporary
  // folder.
  SetProgramFolder(QString());
  QVERIFY(caught);
}

void TestBase::messageListLimit() {
  // Under SelectedIndexOver500 the selected index is tested before each add, and add selects the
  // new line. After 502 adds the selection is 501, which is over 500, so the 503rd add clears the
  // list.
  MessageList list(MessageList::LimitRule::SelectedIndexOver500);
  for (int i = 0; i < 502; ++i) list.add(QString::number(i));
  QCOMPARE(list.count(), 502);
  list.add("next");
  // A clear caused by the limit leaves the cleared marker as the first line. The new line follows
  // it at index 1.
  QCOMPARE(list.lines(), QStringList({MessageList::clearedMarker(), "next"}));
  QCOMPARE(list.selectedIndex(), 1);
  // A direct clear leaves no marker.
  list.clear();  // a frame click: no marker
  QCOMPARE(list.count(), 0);
}

void TestBase::messageListUserSelection() {
  MessageList list(MessageList::LimitRule::SelectedIndexOver500);
  for (int i = 0; i < 502; ++i) list.add(QString::number(i));
  // Selecting 500 lets the next add pass (500 is not over 500), even with 502 lines. That add
  // selects index 502, so the add after it clears.
  list.select(500);
  list.add("a");
  QCOMPARE(list.count(), 503);
  QCOMPARE(list.selectedIndex(), 502);
  list.add("b");
  QCOMPARE(list.lines(), QStringList({MessageList::clearedMarker(), "b"}));
}

void TestBase::hidDiagListLimit() {
  // CountOver500 ignores the selection (set here to -1). With 500 lines the next add passes; with
  // 501 lines the next add clears.
  MessageList list(MessageList::LimitRule::CountOver500);
  for (int i = 0; i < 500; ++i) list.add(QString::number(i));
  list.select(-1);
  list.add("501st");
  QCOMPARE(list.count(), 501);
  list.add("x");
  QCOMPARE(list.lines(), QStringList({MessageList::clearedMarker(), "x"}));
}

void TestBase::textWindowModes() {
  TextWindow w;
  // In mode 1 show replaces the window's text; in mode 0 it appends to it.
  w.show("a\r\n", 1);
  w.show("b\r\n", 0);
  QCOMPARE(w.text(), QString("a\r\nb\r\n"));
  w.show("c", 1);
  QCOMPARE(w.text(), QString("c"));
}

void TestBase::openFileEncodings_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("encoding");
  // Three bytes cannot be UTF-16, so the file is read as ANSI despite its FF FE mark. The mark
  // bytes become characters 255 and 254.
  QTest::newRow("odd length with LE mark is ANSI")
      << QByteArray("\xFF\xFE\x41", 3) << QString(QChar(255)) + QChar(254) + "A" << "ANSI";
  // A FE FF mark selects big-endian UTF-16. The mark is dropped and each following byte pair is
  // one character.
  QTest::newRow("big endian") << QByteArray("\xFE\xFF\x00\x41\x00\x42", 6) << "AB" << "UniCode BE";
  QTest::newRow("little endian") << QByteArray("\xFF\xFE\x41\x00\xAC\x20", 6) << QString("A") + QChar(0x20AC)
                                 << "UniCode LE";
  QTest::newRow("ansi high bytes") << QByteArray("\xE9\x0D\x0A", 3) << QString(QChar(0xE9)) + "\r\n" << "ANSI";
  QTest::newRow("ascii") << QByteArray("P\r\n") << "P\r\n" << "ANSI";
  // Without a mark, bytes that form valid UTF-8 are decoded as UTF-8.
  QTest::newRow("utf-8 as a Linux editor writes it") << QByteArray("h\xC3\xB6her \xE2\x82\xAC") << QString("h") + QChar(0xF6) + "her " + QChar(0x20AC) << "UTF-8";
  QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBF" "A\xC3\xA9") << QString("A") + QChar(0xE9) << "UTF-8";
  // Byte F6 followed by "h" is not valid UTF-8, so the file falls back to ANSI and each byte
  // becomes the character with the same code.
  QTest::newRow("ansi that is not utf-8") << QByteArray("h\xF6her") << QString("h") + QChar(0xF6) + "her" << "ANSI";
}

void TestBase::openFileEncodings() {
  QFETCH(QByteArray, bytes);
  QFETCH(QString, text);
  QFETCH(QString, encoding);
  QTemporaryDir dir;
  WriteAll(dir.filePath("f.txt"), bytes);
  QString read;
  QVERIFY(OpenFile(dir.filePath("f.txt"), read));
  QCOMPARE(read, text);
  // OpenFile also reports the encoding it chose in the third status bar panel (index 2).
  QCOMPARE(StatusBarPanels().text(2), encoding);
}

void TestBase::openFileMissingAndEmpty() {
  QTemporaryDir dir;
  QString text = "unchanged";
  // A missing file gives false and is not created.
  QVERIFY(!OpenFile(dir.filePath("missing.txt"), text));
  QVERIFY(!QFile::exists(dir.filePath("missing.txt")));
  WriteAll(dir.filePath("empty.txt"), {});
  // An empty file also gives false and is deleted. The text argument keeps its old value in both
  // cases.
  QVERIFY(!OpenFile(dir.filePath("empty.txt"), text));
  QVERIFY(!QFile::exists(dir.filePath("empty.txt")));
  QCOMPARE(text, QString("unchanged"));
}

void TestBase::saveTextFileNewAndAppend() {
  QTemporaryDir dir;
  ScriptedPrompter prompts;
  // A new file is written as UTF-16 LE with a mark, so "x" becomes FF FE then 78 00.
  QVERIFY(SaveTextFile(dir.filePath("new.txt"), "x", true));
  QCOMPARE(ReadAll(dir.filePath("new.txt")), QByteArray("\xFF\xFE\x78\x00", 4));

  WriteAll(dir.filePath("ansi.txt"), "A");
  // Yes appends. The existing ANSI "A" is rewritten as Unicode with "B" added after it: FF FE 41
  // 00 42 00.
  prompts.expectMessage(" Already Exists.\r\nYes - Append Data to End Of File\r\n No - OverWrite File with New Data?\r\n",
                        MsgAnswer::Yes);
  QVERIFY(SaveTextFile(dir.filePath("ansi.txt"), "B", true));
  QCOMPARE(ReadAll(dir.filePath("ansi.txt")), QByteArray("\xFF\xFE\x41\x00\x42\x00", 6));
  QCOMPARE(prompts.asked().last().buttons, MsgButtons::YesNoCancel);
  QCOMPARE(prompts.asked().last().icon, MsgIcon::Exclamation);

  // An empty name and a wildcard name are both refused with false, and no question is asked.
  QVERIFY(!SaveTextFile("", "x", true));
  QVERIFY(!SaveTextFile("*.txt", "x", true));
  QVERIFY(prompts.allUsed());
}

void TestBase::saveTextFileQuestions() {
  QTemporaryDir dir;
  ScriptedPrompter prompts;
  const QString path = dir.filePath("f.txt");
  WriteAll(path, "old");
  // Append allowed: No overwrites, Cancel keeps the file.
  prompts.expectMessage("Already Exists.", MsgAnswer::Cancel);
  // Cancel returns false and leaves the old bytes as they were.
  QVERIFY(!SaveTextFile(path, "new", true));
  QCOMPARE(ReadAll(path), QByteArray("old"));
  prompts.expectMessage("Already Exists.", MsgAnswer::No);
  // No overwrites the file: "n" replaces "old", so the file becomes FF FE 6E 00.
  QVERIFY(SaveTextFile(path, "n", true));
  QCOMPARE(ReadAll(path), QByteArray("\xFF\xFE\x6E\x00", 4));
  // Append not allowed: Yes/No with No preselected.
  prompts.expectMessage(path + " Already Exists.  Overwrite?", MsgAnswer::No);
  // With append not allowed, the question is Overwrite? with Yes and No. No returns false without
  // writing.
  QVERIFY(!SaveTextFile(path, "z", false));
  // Default button 1 is the second button, so No is preselected.
  QCOMPARE(prompts.asked().last().defaultButton, 1);
  QCOMPARE(prompts.asked().last().buttons, MsgButtons::YesNo);
  prompts.expectMessage("Overwrite?", MsgAnswer::Yes);
  QVERIFY(SaveTextFile(path, "z", false));
  QCOMPARE(ReadAll(path), QByteArray("\xFF\xFE\x7A\x00", 4));
  QVERIFY(prompts.allUsed());
}

void TestBase::appendToCutUnicodeFileRefused() {
  QTemporaryDir dir;
  ScriptedPrompter prompts;
  // Five bytes put an odd byte after the mark, so appended UTF-16 characters would fall out of
  // step with the byte pairs.
  const QByteArray cut("\xFF\xFE\x41\x00\x42", 5);  // UTF-16 LE cut inside its second character
  WriteAll(dir.filePath("cut.txt"), cut);
  prompts.expectMessage("Yes - Append Data to End Of File", MsgAnswer::Yes);
  // The append question is still asked and answered Yes. Only after that is the write refused.
  QCOMPARE(SaveTextFileOutcome(dir.filePath("cut.txt"), "C", true), SaveOutcome::NotWritten);
  QCOMPARE(ReadAll(dir.filePath("cut.txt")), cut);
}

void TestBase::saveTextFileRefusesLink() {
  TempProgramFolder folder;
  ScriptedPrompter prompts;
  // The refusal may show a critical error box, which is answered OK without scripting.
  prompts.allowErrorMessages();
  const QString target = folder.file("target.txt"), link = folder.file("link.txt");
  WriteAll(target, "old");
  QVERIFY(QFile::link(target, link));
  // Saving through a symbolic link is refused. The target keeps "old" and the link remains a link.
  QCOMPARE(SaveTextFileOutcome(link, "new", false), SaveOutcome::NotWritten);
  QCOMPARE(ReadAll(target), QByteArray("old"));
  QVERIFY(QFileInfo(link).isSymLink());
  // The refusal is logged as run-time error 75, with the link's path as the place.
  QCOMPARE(folder.errorLog(), QStringList{"Err 75, Path/File access error, " + link});
}

void TestBase::fileOutModes() {
  TempProgramFolder folder;
  const QString path = folder.file("data.txt");
  // Mode 0 writes one single-byte line ended by CR LF, replacing the file.
  FileOut(path, "a", 0);
  QCOMPARE(ReadAll(path), QByteArray("a\r\n"));
  // Mode 2 appends one single-byte line with CR LF.
  FileOut(path, "b", 2);
  QCOMPARE(ReadAll(path), QByteArray("a\r\nb\r\n"));
  // Mode 1 replaces the file with UTF-16 LE text after an FF FE mark, without CR LF: "c" becomes
  // FF FE 63 00.
  FileOut(path, "c", 1);
  QCOMPARE(ReadAll(path), QByteArray("\xFF\xFE\x63\x00", 4));
  // Mode 3 appends UTF-16 LE without a new mark or CR LF, adding 64 00 for "d".
  FileOut(path, "d", 3);
  QCOMPARE(ReadAll(path), QByteArray("\xFF\xFE\x63\x00\x64\x00", 6));
  // Empty text in mode 0 leaves an empty file that still exists, unlike FileExists, which deletes
  // empty files.
  FileOut(path, "", 0);
  QVERIFY(QFile::exists(path));
  QCOMPARE(ReadAll(path), QByteArray());
  // A character without an 8-bit code is refused; the file is kept as it was.
  FileOut(path, "keep", 0);
  // This character cannot be written in mode 2's single-byte form. Error 93 is logged with
  // FileOut() as the place, and "keep\r\n" stays.
  FileOut(path, QString(QChar(0x4E2D)), 2);
  QCOMPARE(ReadAll(path), QByteArray("keep\r\n"));
  QCOMPARE(folder.errorLog(), QStringList({"Err 93, Character has no 8-bit code, FileOut()"}));
}

void TestBase::fileExistsDeletesEmpty() {
  QTemporaryDir dir;
  WriteAll(dir.filePath("e.txt"), {});
  // FileExists treats an empty file as absent and deletes it.
  QVERIFY(!FileExists(dir.filePath("e.txt")));
  QVERIFY(!QFile::exists(dir.filePath("e.txt")));
  WriteAll(dir.filePath("f.txt"), "x");
  QVERIFY(FileExists(dir.filePath("f.txt")));
  QVERIFY(!FileExists(dir.filePath("none.txt")));
}

void TestBase::specialFilesAreKept_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<bool>("exists");  // what FileExists says
  QTest::newRow("link to an empty file") << "link-empty" << false;
  // A link to /dev/null counts as present, and a link to an empty file counts as absent. Either
  // way nothing may be deleted.
  QTest::newRow("link to a device") << "link-device" << true;
  QTest::newRow("pipe") << "pipe" << true;
}

void TestBase::specialFilesAreKept() {
  // Named as a file argument, none of them is deleted for reading 0 bytes.
  QFETCH(QString, kind);
  QFETCH(bool, exists);
  TempProgramFolder program;
  QTemporaryDir dir;
  const QString arg = dir.filePath("arg.txt");
  if (kind == "link-empty") {
    WriteAll(dir.filePath("empty.txt"), {});
    QVERIFY(QFile::link(dir.filePath("empty.txt"), arg));
  } else if (kind == "link-device") {
    QVERIFY(QFile::link("/dev/null", arg));
  } else {
    // A named pipe with owner-only read and write permission.
    QCOMPARE(::mkfifo(QFile::encodeName(arg).constData(), 0600), 0);
  }
  QCOMPARE(FileExists(arg), exists);
  // Opening a FIFO for reading blocks until some process opens it for writing.
  if (kind != "pipe") {  // a pipe without a writer would wait
    QString text = "unchanged";
    // Reading zero bytes through a link gives false and leaves the text unchanged.
    QVERIFY(!OpenFile(arg, text));
    QCOMPARE(text, QString("unchanged"));
  }
  // The argument must still be there: either as the link itself or as an existing file.
  QVERIFY(QFileInfo(arg).isSymLink() || QFileInfo::exists(arg));
  if (kind == "link-empty") QVERIFY(QFile::exists(dir.filePath("empty.txt")));
  // None of these cases may log an error.
  QVERIFY(program.errorLog().isEmpty());
}

void TestBase::openFileReadsAPipe_data() {
  QTest::addColumn<QByteArray>("sent");
  QTest::addColumn<bool>("read");
  QTest::addColumn<QStringList>("logged");
  QTest::newRow("a product file") << QByteArray("P\r\nPrdIdx=3\r\n") << true << QStringList{};
  QTest::newRow("nothing") << QByteArray() << false << QStringList{};
  // A pipe has no size to check beforehand. A 3 MB stream exceeds the 1 MB limit and logs error 7.
  QTest::newRow("more than 1 MB") << QByteArray(3 * 1024 * 1024, 'x') << false
                                  << QStringList{"Err 7, Out of memory, OpenFile()"};
}

void TestBase::openFileReadsAPipe() {
  QFETCH(QByteArray, sent);
  QFETCH(bool, read);
  QFETCH(QStringList, logged);
  TempProgramFolder program;
  QTemporaryDir dir;
  const QString pipe = dir.filePath("pipe.txt");
  QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  // A child process writes to the pipe so that this process can open it for reading.
  const pid_t writer = ::fork();
  if (writer == 0) {
    ::alarm(10);  // a reader that never comes must not hold the test
    QFile out(pipe);
    // Opening the pipe for writing blocks until OpenFile opens it for reading.
    if (out.open(QIODevice::WriteOnly)) out.write(sent);
    // Closing the only writer lets the reader see end of file.
    out.close();
    ::_exit(0);
  }
  QString text;
  // The parent reads first and only then reaps the child, because the child's open waits for this
  // reader.
  QCOMPARE(OpenFile(pipe, text), read);
  ::waitpid(writer, nullptr, 0);
  // Every sent byte is ASCII, so Latin-1 decoding gives the expected text.
  if (read) QCOMPARE(text, QString::fromLatin1(sent));
  QCOMPARE(program.errorLog(), logged);
  // The pipe is still in place after being read.
  QVERIFY(QFileInfo::exists(pipe));
}

void TestBase::openFileRefusesLargeFile() {
  TempProgramFolder program;
  QTemporaryDir dir;
  WriteAll(dir.filePath("1mb.txt"), QByteArray(1024 * 1024, 'x'));
  QString text;
  // Exactly 1 MiB, 1,048,576 bytes, is read in full.
  QVERIFY(OpenFile(dir.filePath("1mb.txt"), text));
  QCOMPARE(text.size(), 1024 * 1024);
  WriteAll(dir.filePath("big.txt"), QByteArray(1024 * 1024 + 1, 'x'));
  text = "unchanged";
  // One byte more is refused with error 7. The text argument is left unchanged.
  QVERIFY(!OpenFile(dir.filePath("big.txt"), text));
  QCOMPARE(text, QString("unchanged"));
  QCOMPARE(program.errorLog(), QStringList{"Err 7, Out of memory, OpenFile()"});
}

void TestBase::replacedFileKeptOnShortWrite_data() {
  QTest::addColumn<QString>("writer");
  // "path" means the logged place is the written file's path instead of a routine name.
  QTest::addColumn<QString>("place");  // of the logged error; "path" for the file's path
  QTest::newRow("FileOut single-byte") << "FileOut 0" << "FileOut()";
  QTest::newRow("FileOut Unicode") << "FileOut 1" << "FileOut()";
  QTest::newRow("SaveTextFile") << "SaveTextFile" << "path";
}

void TestBase::replacedFileKeptOnShortWrite() {
  // The new text is small enough to sit in the write buffer, so the disk's
  // refusal shows only when it is flushed.
  QFETCH(QString, writer);
  QFETCH(QString, place);
  TempProgramFolder program;
  ShortWriteFolder disk;
  const QString path = disk.file("data.txt");
  WriteAll(path, "old");
  // 8000 characters exceed the 4096-byte file limit in both forms: about 8002 single-byte bytes,
  // or 16002 bytes as UTF-16 with its mark.
  const QString text(8000, 'x');
  // The body runs in the child process. It returns true when the failure was reported:
  // SaveTextFile returned false, or FileOut finished without raising.
  const bool reported = disk.runShort([&] {
    if (writer == "SaveTextFile") {
      // The prompter is created inside the child, so the overwrite question asked there is
      // answered there.
      ScriptedPrompter prompts;
      prompts.expectMessage(" Already Exists.  Overwrite?", MsgAnswer::Yes);
      return !SaveTextFile(path, text, false);
    }
    FileOut(path, text, writer == "FileOut 0" ? 0 : 1);
    return true;
  });
  QVERIFY(reported);
  // The failed write must leave the old content in place.
  QCOMPARE(ReadAll(path), QByteArray("old"));
  // The log lives in the temporary program folder, outside the short disk, so the child can write
  // it there. Its line is the disk's short-write error followed by the place.
  QCOMPARE(program.errorLog(), QStringList{disk.shortWriteError() + ", " + (place == "path" ? path : place)});
}

void TestBase::logLineWholeOrNotAtAll() {
  // The log's last page has room for part of the next line only. The line is
  // not written at all, the log's failure is raised, and the error itself was
  // still shown.
  ShortWriteFolder disk;
  // With the program folder on the short disk, Errors.Txt itself is where writes fall short.
  SetProgramFolder(disk.file(""));
  // The log is pre-filled to 4076 bytes, leaving 20. That is less than the 21-character stamp
  // ("2026DEC06, 18:46:42, ") alone, so no whole line fits.
  const QByteArray before = QByteArray(ShortWriteFolder::FileLimit - 20, 'l');
  WriteAll(disk.file("Errors.Txt"), before);
  // The observer prints each shown report to standard error, which runShort keeps from the child.
  SetErrorObserver([](const QString& report) { std::fprintf(stderr, "shown: %s\n", qPrintable(report)); });
  const bool raised = disk.runShort([] {
    try {
      // The error is shown to the observer, then the log write fails, and Trap throws that
      // failure. The catch prints its number.
      Trap("GetProductFile()", [] { RaiseAppError(ErrDeviceNotConnected); });
    } catch (const AppError& e) {
      std::fprintf(stderr, "%d\n", e.number());
      return true;
    }
    return false;
  });
  SetErrorObserver(nullptr);
  SetProgramFolder(QString());
  QVERIFY(raised);
  // Not even part of the line reached the log: its bytes are exactly as before.
  QCOMPARE(ReadAll(disk.file("Errors.Txt")), before);
  // First the shown report, then 61 on the small disk or 57 under the size limit.
  QCOMPARE(disk.childStandardError(),
           "shown: Err 8, Device Not Connected, GetProductFile()\n" + QByteArray(disk.onSmallDisk() ? "61\n" : "57\n"));
}

void TestBase::fileTypeOf() {
  // The type is the first character's code, so "P" gives 80.
  QCOMPARE(FileTypeOf("P\r\n"), int('P'));
  // A "k" as first character gives the type of "W", not "k".
  QCOMPARE(FileTypeOf("k"), int('W'));
  QCOMPARE(FileTypeOf("N"), 78);
  bool raised = false;
  try {
    FileTypeOf("");
  } catch (const AppError& e) {
    // Only ErrInvalidArgument counts as a pass. Any other AppError leaves raised false.
    raised = e.number() == ErrInvalidArgument;
  }
  QVERIFY(raised);
}

void TestBase::splitPathAndExtension_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("folder");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("ext");
  QTest::addColumn<QString>("asTxt");
  QTest::newRow("csv") << "/home/u/log.csv" << "/home/u" << "log" << "csv" << "/home/u/log.txt";
  // Only a dot in the file name starts an extension. The dot in "u.d" is part of the folder.
  QTest::newRow("no dot") << "/home/u.d/README" << "/home/u.d" << "README" << "" << "/home/u.d/README.txt";
  QTest::newRow("two dots") << "/a/b.c.d" << "/a" << "b.c" << "d" << "/a/b.c.txt";
  // A file at the root has an empty folder part, the same as a bare name.
  QTest::newRow("root") << "/x.txt" << "" << "x" << "txt" << "/x.txt";
  QTest::newRow("bare name") << "log.csv" << "" << "log" << "csv" << "log.txt";
}

void TestBase::splitPathAndExtension() {
  QFETCH(QString, path);
  QFETCH(QString, folder);
  QFETCH(QString, name);
  QFETCH(QString, ext);
  QFETCH(QString, asTxt);
  QCOMPARE(SplitPath(path, 0), folder);
  QCOMPARE(SplitPath(path, 1), name);
  QCOMPARE(SplitPath(path, 2), ext);
  // Part numbers above 2 give an empty string.
  QCOMPARE(SplitPath(path, 3), QString());
  QCOMPARE(ChangeExtension(path, ".txt"), asTxt);
}

void TestBase::splitFields_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("delimiter");
  QTest::addColumn<QStringList>("fields");
  // Fields are trimmed of spaces. A trailing delimiter adds no last field, but empty fields in the
  // middle or at the front are kept.
  QTest::newRow("empty field and final delimiter") << "a, b,,c," << "," << QStringList({"a", "b", "", "c"});
  QTest::newRow("no delimiter") << "  abc " << "," << QStringList({"abc"});
  QTest::newRow("leading empty") << ",x" << "," << QStringList({"", "x"});
  QTest::newRow("long delimiter") << "1, 2, 3" << ", " << QStringList({"1", "2", "3"});
  // Only spaces are trimmed: the leading tab stays in the field.
  QTest::newRow("tab kept") << "\ta ,b" << "," << QStringList({"\ta", "b"});
  // An empty delimiter returns the whole text as one field.
  QTest::newRow("empty delimiter") << "a,b" << "" << QStringList({"a,b"});
}

void TestBase::splitFields() {
  QFETCH(QString, text);
  QFETCH(QString, delimiter);
  QFETCH(QStringList, fields);
  // Five old entries show that the list is replaced as a whole, not overwritten only in its first
  // slots.
  QStringList list{"old1", "old2", "old3", "old4", "old5"};
  QCOMPARE(int(SplitFields(text, delimiter, list)), int(fields.size()));
  QCOMPARE(list, fields);
  QStringList untouched{"keep"};
  // Empty text returns 0 and leaves the list exactly as it was.
  QCOMPARE(int(SplitFields("", ",", untouched)), 0);
  QCOMPARE(untouched, QStringList({"keep"}));
}

void TestBase::nextLineReadsEveryLine() {
  const QString text = "A\r\nB";
  // Positions count from 1. After "A" and its CR LF the position is 4, the index of "B".
  int position = 1;
  QCOMPARE(NextLine(text, position), QString("A"));
  QCOMPARE(position, 4);
  QVERIFY(MoreLines(text, position));
  QCOMPARE(NextLine(text, position), QString("B"));  // a last line without CR LF is read too
  QVERIFY(!MoreLines(text, position));

  QStringList lines;
  const QString crlfEnded = "x\r\n\r\nyz\r\n";
  // The final CR LF adds no extra empty line, but the empty line between "x" and "yz" is returned.
  for (int p = 1; MoreLines(crlfEnded, p);) lines << NextLine(crlfEnded, p);
  QCOMPARE(lines, QStringList({"x", "", "yz"}));
}

// Data files: beside the program (or in the --program-folder) first, then
// the user's own copy, then the shipped one.
void TestBase::dataFileLookup_data() {
  QTest::addColumn<QStringList>("present");
  QTest::addColumn<QString>("found");
  QTest::newRow("only the shipped copy") << QStringList{"installed"} << "installed";
  QTest::newRow("the user's copy wins") << QStringList{"user", "installed"} << "user";
  QTest::newRow("beside the program first") << QStringList{"program", "user", "installed"} << "program";
  QTest::newRow("in the program folder only") << QStringList{"program"} << "program";
  QTest::newRow("missing everywhere: where it was expected") << QStringList{} << "program";
}

void TestBase::dataFileLookup() {
  QFETCH(QStringList, present);
  QFETCH(QString, found);
  QTemporaryDir program, home, installed;
  // XDG_DATA_HOME points the per-user data folder into a temporary home. The user's copy is looked
  // for under the application's name there.
  qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
  const QMap<QString, QString> folders{{"program", program.path()},
                                       {"user", home.path() + "/" + QCoreApplication::applicationName()},
                                       {"installed", installed.path()}};
  for (const QString& where : present) {
    // mkpath is needed for the user folder, which does not exist yet under the temporary home.
    QDir().mkpath(folders[where]);
    QFile file(folders[where] + "/NormLims.txt");
    // Opening for writing creates an empty NormLims.txt in each listed place.
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  SetProgramFolder(program.path());
  SetInstalledDataFolder(installed.path());
  const QString path = ProgramDataFilePath("NormLims.txt");
  // The folders and the environment are restored before the comparison, so a failed check leaves
  // no setting behind.
  SetProgramFolder(QString());
  SetInstalledDataFolder(QString());
  qunsetenv("XDG_DATA_HOME");
  // When the file exists nowhere, the path still points into the program folder.
  QCOMPARE(path, folders[found] + "/NormLims.txt");
}

// An installed program (its data folder beside it, as /usr/share/tessik is
// beside /usr/bin) never writes into its own folder, not even as root.
void TestBase::writtenFilesFolder_data() {
  QTest::addColumn<bool>("installed");
  QTest::addColumn<bool>("programFolderOption");
  QTest::addColumn<QString>("folder");
  QTest::newRow("installed program: the per-user folder") << true << false << "user";
  QTest::newRow("program from the build: its folder") << false << false << "executable";
  QTest::newRow("--program-folder: that folder") << true << true << "option";
}

void TestBase::writtenFilesFolder() {
  QFETCH(bool, installed);
  QFETCH(bool, programFolderOption);
  QFETCH(QString, folder);
  QTemporaryDir option, home, data;
  qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
  const QMap<QString, QString> folders{{"user", home.path() + "/" + QCoreApplication::applicationName()},
                                       {"executable", QCoreApplication::applicationDirPath()},
                                       {"option", option.path()}};
  // An existing installed data folder marks the program as installed. A path that does not exist
  // marks it as run from the build.
  SetInstalledDataFolder(installed ? data.path() : data.filePath("not-there"));
  // Setting a program folder stands for the --program-folder option, which takes precedence over
  // both other cases.
  if (programFolderOption) SetProgramFolder(option.path());
  const QString path = ProgramFilePath("Errors.Txt");
  SetProgramFolder(QString());
  SetInstalledDataFolder(QString());
  qunsetenv("XDG_DATA_HOME");
  // Installed gives the per-user folder, run from the build gives the executable's folder, and the
  // option gives its own folder.
  QCOMPARE(path, folders[folder] + "/Errors.Txt");
}

QTEST_GUILESS_MAIN(TestBase)
#include "test_base.moc"
