// The whole-meter copy and the folder send against the simulated meter: the
// files written and sent, the questions asked, and where a run stops.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "DeviceTransfer.h"
#include "ErrHdlr.h"
#include "SimBackend.h"
#include "TestSupport.h"
#include "USBcmds.h"
#include "ZelHID.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// A product text for a slot; without its end line when `complete` is false.
QString ProductText(int lang, int prod, const QString& name, bool complete = true) {
  // ProductFileText builds the full text for the slot; when `complete` is false the text is cut
  // just before "<EOF>", so the end line and all after it are dropped.
  const QString text = ProductFileText(lang, prod, name);
  return complete ? text : text.left(text.indexOf(QStringLiteral("<EOF>")));
}

// A program folder, a connected simulated meter, a scripted prompter, and a
// folder for the copies.
struct Fixture {
  TempProgramFolder program;
  QTemporaryDir meterFolder;
  QTemporaryDir folder;
  // Members are initialized in declaration order, so meterFolder already exists when its path is
  // handed to UseSimulatedMeter here; moving `sim` above meterFolder would pass the path of a
  // folder not yet constructed.
  SimBackend& sim = UseSimulatedMeter(meterFolder.path());
  ScriptedPrompter prompter;
  // One OutcomeLine per file reported through hooks.fileDone, in the order the transfer reports
  // them; tests compare it whole or clear it between runs.
  QStringList lines;
  TransferHooks hooks;

  Fixture() {
    prompter.allowErrorMessages();
    // The meter is opened once per fixture before any action runs; the destructor closes it so the
    // next test starts with no open device.
    FindDevice();
    hooks.fileDone = [this](const QString& name, FileOutcome outcome, const QString& detail) {
      lines.append(OutcomeLine(name, outcome, detail));
    };
  }
  ~Fixture() { CloseDevice(); }
  QString path(const QString& name) const { return QDir(folder.path()).filePath(name); }
  // Plain files only, sorted by name, so the list can be compared directly with the sorted list
  // from ExpectedCopies.
  QStringList files() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }
  // Output reports of an upload with this report ID.
  int uploads(quint8 reportId) const {
    int count = 0;
    // Counts every report the meter received whose first byte is reportId; in test_usbcmds a
    // product upload starts with 2, a user file with 3, a language file with 5, a normalization
    // file with 6 and a key file with 7.
    for (const QByteArray& report : sim.meter().receivedReports())
      if (!report.isEmpty() && quint8(report[0]) == reportId) ++count;
    return count;
  }
  // Unplugs the meter once the action has let events run `after` times.
  void unplugAfter(int after) {
    // `calls` lives inside the mutable lambda, so it counts up across the prompter's event passes;
    // with after = 1 the meter drops on the first pass and stays unplugged.
    prompter.onProcessEvents([this, after, calls = 0]() mutable {
      if (++calls == after) sim.meter().setPluggedIn(false);
    });
  }
};

// The names a copy must write: the meter's slots that hold a file, and User.txt.
QStringList ExpectedCopies(const SimMeter& meter) {
  QStringList names;
  // Walks 12 languages by 20 product slots, naming each product slot that holds text and each
  // language slot that holds text; User.txt is always expected, whatever the meter holds.
  for (int lang = 0; lang < 12; ++lang) {
    for (int prod = 0; prod < 20; ++prod)
      if (!meter.productFile(lang, prod).isEmpty()) names << QStringLiteral("Product_L%1_P%2.txt").arg(lang).arg(prod);
    if (!meter.languageFile(lang).isEmpty()) names << QStringLiteral("MenuText_L%1.txt").arg(lang);
  }
  names << QStringLiteral("User.txt");
  names.sort();
  return names;
}
}  // namespace

// Each test slot builds its own Fixture, so every test gets fresh temporary folders, a newly
// opened simulated meter and an empty list of outcome lines.
class TestTransfer : public QObject {
  Q_OBJECT
 private slots:
  void copyWritesSlotsWithDataAndUserFile();
  void copyTwiceAsksOncePerFile();
  void failedReadStopsCopy_data();
  void failedReadStopsCopy();
  void unwritableFolderStopsCopy();
  void answerWithoutEndIsIncomplete();
  void vanishedFileIsNotSent();
  void sendFolderSendsOnlyMeterFiles();
  void sendFolderRefuses_data();
  void sendFolderRefuses();
  void secondFileForSlotRefused();
  void sentButNotStored();
  void meterGoneStopsSendWithoutAsking();
  void sendFolderListsTextFilesInNameOrder();
};

void TestTransfer::copyWritesSlotsWithDataAndUserFile() {
  Fixture f;
  // DeleteProductFile takes the product index first, so this empties Product_L0_P3, as the check
  // below confirms; language 11 and every product slot of language 2 are emptied as well.
  QVERIFY(DeleteProductFile(3, 0));
  QVERIFY(DeleteLanguageFile(11));
  for (int prod = 0; prod < 20; ++prod) QVERIFY(DeleteProductFile(qint16(prod), 2));
  const QStringList expected = ExpectedCopies(f.sim.meter());
  QVERIFY(!expected.contains(QStringLiteral("Product_L0_P3.txt")));
  QList<int> progress;
  // The total stays 253 although slots were emptied: 12 × 20 product slots + 12 language slots +
  // the user file = 253, so the total counts slots read, not files written.
  f.hooks.progress = [&progress](int done, int total) {
    QCOMPARE(total, 253);
    progress << done;
  };

  const TransferResult result = CopyDeviceToFolder(f.folder.path(), f.hooks);
  QVERIFY(result.complete());
  QCOMPARE(f.files(), expected);
  QCOMPARE(result.succeeded, expected.size());
  QCOMPARE(f.lines.size(), expected.size());
  // One more progress call than there are slots, and the last one reports 253 of 253.
  QCOMPARE(progress.size(), 254);
  QCOMPARE(progress.last(), 253);
  // Exactly the meter's text, without the report's padding, as UTF-16 LE.
  QCOMPARE(ReadAll(f.path(QStringLiteral("Product_L0_P4.txt"))), Utf16LeWithMark(f.sim.meter().productFile(0, 4)));
  QCOMPARE(ReadAll(f.path(QStringLiteral("MenuText_L0.txt"))), Utf16LeWithMark(f.sim.meter().languageFile(0)));
  QCOMPARE(ReadAll(f.path(QStringLiteral("User.txt"))), Utf16LeWithMark(f.sim.meter().userFile()));
  // The folder starts empty, so no overwrite question may be asked.
  QVERIFY(f.prompter.asked().isEmpty());
}

void TestTransfer::copyTwiceAsksOncePerFile() {
  Fixture f;
  // The first copy fills the folder, so every file of the second copy already exists.
  QVERIFY(CopyDeviceToFolder(f.folder.path(), f.hooks).complete());
  const QStringList names = f.files();
  const QByteArray before = ReadAll(f.path(QStringLiteral("Product_L0_P0.txt")));
  // One "No" per file; allUsed below proves that every queued answer was consumed, so each file
  // asked exactly once.
  for (int i = 0; i < names.size(); ++i) f.prompter.expectMessage(QStringLiteral("Already Exists.  Overwrite?"), MsgAnswer::No);
  f.lines.clear();

  const TransferResult result = CopyDeviceToFolder(f.folder.path(), f.hooks);
  QVERIFY(f.prompter.allUsed());
  QCOMPARE(f.prompter.asked().size(), names.size());
  QCOMPARE(f.prompter.asked().first().defaultButton, 1);  // No preselected
  QCOMPARE(f.prompter.asked().first().text, f.path(QStringLiteral("Product_L0_P0.txt")) + QStringLiteral(" Already Exists.  Overwrite?"));
  // Answering No leaves the first copy's bytes untouched, and each refusal counts as a failure,
  // giving 0 saved and N failed for N files.
  QCOMPARE(ReadAll(f.path(QStringLiteral("Product_L0_P0.txt"))), before);
  QVERIFY(!result.complete());
  QCOMPARE(result.failed, names.size());
  QCOMPARE(f.lines.first(), QStringLiteral("Product_L0_P0.txt Not Saved"));
  QVERIFY(CopyFailureText(result).startsWith(QStringLiteral("0 of %1 files saved, %1 failed\r\n").arg(names.size())));
}

void TestTransfer::failedReadStopsCopy_data() {
  // In every row the fault strikes during the third event pass, after P0 to P2 are saved, so each
  // stops at the fourth product file with 3 saved; only the cause in parentheses differs.
  QTest::addColumn<QString>("fault");
  QTest::addColumn<QString>("message");
  QTest::newRow("meter unplugged") << "unplug" << "Copy stopped at Product_L0_P3.txt (the device is not connected): 3 files saved";
  QTest::newRow("no answer") << "timeout" << "Copy stopped at Product_L0_P3.txt (the device is not connected): 3 files saved";
  // An answer holding only the report ID carries no text, and the failure names that instead of a
  // lost connection.
  QTest::newRow("empty answer") << "empty" << "Copy stopped at Product_L0_P3.txt (the device sent no text): 3 files saved";
  QTest::newRow("unplugged after three reads") << "armed" << "Copy stopped at Product_L0_P3.txt (the device is not connected): 3 files saved";
}

void TestTransfer::failedReadStopsCopy() {
  QFETCH(QString, fault);
  QFETCH(QString, message);
  Fixture f;
  // A good backup of the slot where the copy stops and of a later one stays as it was.
  WriteAll(f.path(QStringLiteral("Product_L0_P3.txt")), "good backup");
  WriteAll(f.path(QStringLiteral("User.txt")), "good user backup");
  // The "armed" row lets the meter's own armed fault unplug it; the other rows act through the
  // event hook below.
  if (fault == QLatin1String("armed")) f.sim.meter().armFault(SimMeter::Fault::Unplugged, 3);
  f.prompter.onProcessEvents([&f, fault, calls = 0]() mutable {
    // Every pass but the third returns at once, so each fault is applied exactly once.
    if (++calls != 3) return;
    if (fault == QLatin1String("unplug")) f.sim.meter().setPluggedIn(false);
    if (fault == QLatin1String("timeout")) f.sim.meter().injectFault(SimMeter::Fault::NoAnswer);
    if (fault == QLatin1String("empty")) f.sim.meter().queueAnswer(QByteArray(1, '\x01'));
  });

  const TransferResult result = CopyDeviceToFolder(f.folder.path(), f.hooks);
  QCOMPARE(CopyFailureText(result), message);
  // P3 is listed only because of its backup, and User.txt likewise; no file beyond P2 is written
  // by the copy.
  QCOMPARE(f.files(), QStringList({"Product_L0_P0.txt", "Product_L0_P1.txt", "Product_L0_P2.txt", "Product_L0_P3.txt", "User.txt"}));
  QCOMPARE(ReadAll(f.path(QStringLiteral("Product_L0_P3.txt"))), QByteArray("good backup"));
  QCOMPARE(ReadAll(f.path(QStringLiteral("User.txt"))), QByteArray("good user backup"));
}

void TestTransfer::unwritableFolderStopsCopy() {
  Fixture f;
  // The folder vanishes after the first file.
  f.prompter.onProcessEvents([&f, calls = 0]() mutable {
    // The second event pass comes after P0 is written; removing the folder makes the write of P1
    // fail, which stops the copy with stoppedAt set to P1.
    if (++calls == 2) QDir(f.folder.path()).removeRecursively();
  });
  const TransferResult result = CopyDeviceToFolder(f.folder.path(), f.hooks);
  QCOMPARE(result.succeeded, 1);
  QCOMPARE(result.stoppedAt, QStringLiteral("Product_L0_P1.txt"));
  QCOMPARE(f.lines, QStringList({"Product_L0_P0.txt Saved", "Product_L0_P1.txt Not Saved"}));
  QVERIFY(CopyFailureText(result).startsWith(
      QStringLiteral("Copy stopped at Product_L0_P1.txt (the file could not be written): 1 files saved, 1 failed")));
}

void TestTransfer::answerWithoutEndIsIncomplete() {
  Fixture f;
  f.prompter.onProcessEvents([&f, calls = 0]() mutable {
    // The read of P1 consumes this answer: report ID 1 and two more bytes, then text from byte 3
    // with no "<EOF>" line; the explicit length keeps the zero at byte 2 that would end a C
    // string, and also takes the literal's closing zero.
    if (++calls == 1) f.sim.meter().queueAnswer(QByteArray("\x01\x02\x00P\r\nPrdIdx=1\r\nLngIdx=0\r\n", 27));
  });
  const TransferResult result = CopyDeviceToFolder(f.folder.path(), f.hooks);
  // The incomplete text is still saved but marked; it counts as one failure without stopping the
  // copy, so stoppedAt stays empty.
  QCOMPARE(f.lines.mid(0, 2), QStringList({"Product_L0_P0.txt Saved", "Product_L0_P1.txt Saved, Incomplete (no <EOF> line)"}));
  QCOMPARE(ReadAll(f.path(QStringLiteral("Product_L0_P1.txt"))), Utf16LeWithMark(QStringLiteral("P\r\nPrdIdx=1\r\nLngIdx=0\r\n")));
  QCOMPARE(result.failed, 1);
  QVERIFY(result.stoppedAt.isEmpty());
}

void TestTransfer::vanishedFileIsNotSent() {
  Fixture f;
  WriteAll(f.path(QStringLiteral("a.txt")), Utf16LeWithMark(ProductText(0, 3, QStringLiteral("Oats"))));
  WriteAll(f.path(QStringLiteral("b.txt")), Utf16LeWithMark(ProductText(0, 4, QStringLiteral("Rye"))));
  QStringList shown;
  f.hooks.show = [&shown](const QString& text) { shown << text; };
  // b.txt vanishes while a.txt is being sent.
  f.prompter.onProcessEvents([&f] { QFile::remove(f.path(QStringLiteral("b.txt"))); });
  const TransferResult result = SendFolderToDevice(f.folder.path(), f.hooks);
  QCOMPARE(f.lines, QStringList({"a.txt Sent", "b.txt Not Read, Skipped"}));
  QCOMPARE(result.failed, 1);
  QCOMPARE(shown.size(), 1);
  // Only a.txt reached the meter as a product upload.
  QCOMPARE(f.uploads(2), 1);
}

void TestTransfer::sendFolderSendsOnlyMeterFiles() {
  Fixture f;
  const QString product = ProductText(0, 3, QStringLiteral("Oats"));
  // Key.txt and Norm.txt are written as 8-bit text and the product as UTF-16 with a byte-order
  // mark; both kinds are read by the send.
  WriteAll(f.path(QStringLiteral("Key.txt")), "K\r\nAMSN=Q52817-3000-00001\r\n");
  WriteAll(f.path(QStringLiteral("Norm.txt")), "N\r\nC1=1\r\n<EOF>\r\n");
  WriteAll(f.path(QStringLiteral("Product_L0_P3.txt")), Utf16LeWithMark(product));

  const TransferResult result = SendFolderToDevice(f.folder.path(), f.hooks);
  // Skipping the key and normalization files is not a failure, so the run still counts as
  // complete, and no report with ID 6 or 7 is uploaded.
  QVERIFY(result.complete());
  QCOMPARE(f.lines, QStringList({"Key.txt Skipped, Key File Transfer to Device is not Allowed.",
                                 "Norm.txt Skipped, Normalization File Transfer to Device is not Allowed.",
                                 "Product_L0_P3.txt Sent"}));
  QCOMPARE(f.uploads(2), 1);
  QCOMPARE(f.uploads(6) + f.uploads(7), 0);
  QCOMPARE(f.sim.meter().productFile(0, 3), product);
  // Sending never removes a source file from the folder.
  QCOMPARE(f.files().size(), 3);  // nothing in the folder is deleted
}

void TestTransfer::sendFolderRefuses_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("line");
  QTest::addColumn<bool>("failure");
  // Each row is one file alone in the folder. Only the "No Data" row is a plain skip; every
  // refusal counts as a failure, and the index ranges are the same 20 products and 12 languages
  // that ExpectedCopies walks.
  QTest::newRow("an empty slot's answer") << "User.txt" << "No Data\r\n" << "User.txt Skipped, No Data" << false;
  QTest::newRow("name for another slot") << "Product_L1_P2.txt" << ProductText(0, 3, "Oats")
                                         << "Product_L1_P2.txt Refused, its text is for LangIdx 0, PrdIdx 3" << true;
  QTest::newRow("product index out of range") << "oats.txt" << ProductText(0, 25, "Oats") << "oats.txt Refused, PrdIdx out of range" << true;
  QTest::newRow("language index out of range") << "oats.txt" << ProductText(12, 1, "Oats") << "oats.txt Refused, LngIdx out of range" << true;
  QTest::newRow("no end line") << "oats.txt" << ProductText(0, 1, "Oats", false) << "oats.txt Refused, no <EOF> line" << true;
  QTest::newRow("language name for another slot")
      << "MenuText_L3.txt" << "L\r\nLngIdx=2\r\n$Desc=Deutsch\r\n<EOF>\r\n" << "MenuText_L3.txt Refused, its text is for LangIdx 2" << true;
  QTest::newRow("language without end line") << "MenuText_L2.txt" << "L\r\nLngIdx=2\r\n$Desc=Deutsch\r\n"
                                              << "MenuText_L2.txt Refused, no <EOF> line" << true;
}

void TestTransfer::sendFolderRefuses() {
  QFETCH(QString, name);
  QFETCH(QString, text);
  QFETCH(QString, line);
  QFETCH(bool, failure);
  Fixture f;
  WriteAll(f.path(name), Utf16LeWithMark(text));
  const TransferResult result = SendFolderToDevice(f.folder.path(), f.hooks);
  QCOMPARE(f.lines, QStringList{line});
  QCOMPARE(result.failed, failure ? 1 : 0);
  // No row may upload anything with report ID 2, 3, 5 or 6, the product, user, language and
  // normalization uploads.
  for (quint8 id : {2, 3, 5, 6}) QCOMPARE(f.uploads(id), 0);
}

void TestTransfer::secondFileForSlotRefused() {
  Fixture f;
  WriteAll(f.path(QStringLiteral("a.txt")), Utf16LeWithMark(ProductText(0, 3, QStringLiteral("Oats"))));
  WriteAll(f.path(QStringLiteral("b.txt")), Utf16LeWithMark(ProductText(0, 3, QStringLiteral("Rye"))));
  const TransferResult result = SendFolderToDevice(f.folder.path(), f.hooks);
  // The first file for slot L0/P3 wins; the second is refused before any upload, so the meter
  // keeps the text from a.txt.
  QCOMPARE(f.lines, QStringList({"a.txt Sent", "b.txt Refused, its slot was already sent from a.txt"}));
  QCOMPARE(result.failed, 1);
  QCOMPARE(f.sim.meter().productFile(0, 3), ProductText(0, 3, QStringLiteral("Oats")));
}

void TestTransfer::sentButNotStored() {
  Fixture f;
  WriteAll(f.path(QStringLiteral("a.txt")), Utf16LeWithMark(ProductText(0, 3, QStringLiteral("Oats"))));
  WriteAll(f.path(QStringLiteral("b.txt")), Utf16LeWithMark(ProductText(0, 4, QStringLiteral("Rye"))));
  // The read-back of the first file finds the slot empty.
  f.sim.meter().queueAnswer(QByteArray("\x01\x02\x00", 3) + QByteArray("No Data\r\n"));
  f.prompter.expectMessage(QStringLiteral("Error Occured During Transfer, Proceed?"), MsgAnswer::No);
  const TransferResult result = SendFolderToDevice(f.folder.path(), f.hooks);
  QVERIFY(f.prompter.allUsed());
  // The No answer stops the send, so b.txt is never tried or reported.
  QCOMPARE(f.lines, QStringList{"a.txt Sent but not stored"});
  QCOMPARE(SendFailureText(result), QStringLiteral("Send stopped at a.txt (the transfer failed): 0 files sent, 1 failed\r\na.txt Sent but not stored"));
}

void TestTransfer::meterGoneStopsSendWithoutAsking() {
  Fixture f;
  WriteAll(f.path(QStringLiteral("a.txt")), Utf16LeWithMark(ProductText(0, 3, QStringLiteral("Oats"))));
  WriteAll(f.path(QStringLiteral("b.txt")), Utf16LeWithMark(ProductText(0, 4, QStringLiteral("Rye"))));
  // The meter drops during the first event pass, while a.txt is sent; the send stops there, and
  // unlike sentButNotStored it asks no "Proceed?" question.
  f.unplugAfter(1);
  const TransferResult result = SendFolderToDevice(f.folder.path(), f.hooks);
  QCOMPARE(f.lines, QStringList{"a.txt Not Sent"});
  QCOMPARE(result.stoppedAt, QStringLiteral("a.txt"));
  QVERIFY(f.prompter.messageTexts().filter(QStringLiteral("Proceed?")).isEmpty());
}

void TestTransfer::sendFolderListsTextFilesInNameOrder() {
  QTemporaryDir dir;
  // The listing keeps names ending in ".txt" in any case, but leaves out other endings, empty
  // files and a folder named like a text file; its order ignores case and compares digits by
  // value, so a.TXT comes first and P2 comes before P10.
  for (const char* name : {"Product_L0_P10.txt", "Product_L0_P2.txt", "a.TXT", "b.csv"}) WriteAll(dir.filePath(name), "P");
  WriteAll(dir.filePath("empty.txt"), "");
  QDir(dir.path()).mkdir(QStringLiteral("folder.txt"));
  QCOMPARE(SendFolderFiles(dir.path()), QStringList({"a.TXT", "Product_L0_P2.txt", "Product_L0_P10.txt"}));
}

QTEST_GUILESS_MAIN(TestTransfer)
#include "test_transfer.moc"
