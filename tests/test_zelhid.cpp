// The transport: discovery, report exchange, text conversion, diagnostics.
#include <QTest>
#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

#include "ErrHdlr.h"
#include "ReportDescriptor.h"
#include "SimMeter.h"
#include "Sinks.h"
#include "TestSupport.h"
#include "ZelHID.h"

namespace {
// A backend whose devices and answers the test sets.
class FakeBackend : public HidBackend {
 public:
  // What enumerate returns, in this order; FindDevice walks the list in order, so the position of
  // an entry decides which meter is taken first.
  QList<HidDeviceEntry> devices;
  QList<QString> openable;  // paths that open
  // Returned for every opened device; SimMeter's 64-byte descriptor gives a found meter input and
  // output lengths of 64, which the exchange tests expect.
  QByteArray descriptor = SimMeter::ReportDescriptor(64);
  // Each read takes the first entry; a missing or empty entry makes read return 0 with ETIMEDOUT.
  QList<QByteArray> answers;  // one per read; empty = time-out
  bool failWrites = false;
  bool failReads = false;
  // The bytes of each successful write, one entry per call, so a test can check what WriteReport
  // sent.
  QList<QByteArray> written;
  // Path of the open device, cleared by close, so an empty value after FindDevice shows the device
  // was closed again.
  QString opened;
  // Time-out passed to the latest read, -1 until a read happens, so a test can check that
  // ReadReport passes its argument through.
  int lastTimeout = -1;
  // What lastError reports; enumerate, open, write and read each set it, so the code under test
  // sees the error of its latest such call.
  int error = 0;

  // The diagnostics trace records these names, so tests compare event lists made of them, such as
  // enumerate, next and free.
  QString callName(HidCall call) const override {
    switch (call) {
      case HidCall::Enumerate: return "enumerate";
      case HidCall::NextDevice: return "next";
      case HidCall::Open: return "open";
      case HidCall::ReportDescriptor: return "descriptor";
      case HidCall::Write: return "write";
      case HidCall::Read: return "read";
      case HidCall::Close: return "close";
      case HidCall::FreeEnumeration: return "free";
    }
    return {};
  }
  QList<HidDeviceEntry> enumerate() override {
    error = 0;
    return devices;
  }
  int openError = EACCES;  // why a path that is not openable fails
  // Succeeds only for paths listed in openable: it records the path and returns a nonzero handle.
  // Any other path returns 0 with openError set, which is how the access-denied tests present a
  // meter that is attached but refused.
  quintptr open(const QString& path) override {
    error = openable.contains(path) ? 0 : openError;
    if (error) return 0;
    opened = path;
    return 0xABC;
  }
  QByteArray reportDescriptor() override { return descriptor; }
  // With failWrites set, it returns -1 with EIO and records nothing; otherwise it stores the bytes
  // and reports all of them as written.
  int write(const quint8* data, int length) override {
    error = failWrites ? EIO : 0;
    if (failWrites) return -1;
    written.append(QByteArray(reinterpret_cast<const char*>(data), length));
    return length;
  }
  // A forced failure comes first (ENODEV, -1), then the next queued answer. An answer longer than
  // the buffer is cut to the buffer's length; for example, a 3-byte answer read into a 64-byte
  // buffer returns 3.
  int read(quint8* buffer, int length, int timeoutMs) override {
    lastTimeout = timeoutMs;
    if (failReads) {
      error = ENODEV;
      return -1;
    }
    const QByteArray answer = answers.isEmpty() ? QByteArray() : answers.takeFirst();
    if (answer.isEmpty()) {
      error = ETIMEDOUT;
      return 0;
    }
    const int n = int(qMin<qsizetype>(answer.size(), length));
    std::memcpy(buffer, answer.constData(), size_t(n));
    error = 0;
    return n;
  }
  void close() override { opened.clear(); }
  int lastError() const override { return error; }
};

// The meter the tests connect to; the find tests show its vendor and product pair is the one
// FindDevice accepts, since a device with the same vendor but another product is skipped.
const HidDeviceEntry kMeter{"/dev/hidraw1", 0x2E5B, 0x4D17, 0x0100};

// Hands ownership to SetHidBackend and keeps a reference, which stays usable until cleanup
// replaces the backend. Clearing the diagnostics here lets each test see only its own events.
FakeBackend& InstallFake() {
  auto fake = std::make_unique<FakeBackend>();
  FakeBackend& ref = *fake;
  SetHidBackend(std::move(fake));
  HidDiagList().clear();
  return ref;
}

// The HID diagnostics lines without the empty lines and API result lines of
// the call traces, for comparing the order of events.
QStringList Events() {
  QStringList out;
  // API Result lines are left out of the event order comparisons; tests that need them check them
  // on their own.
  for (const QString& line : HidDiagList().lines())
    if (!line.isEmpty() && !line.startsWith("  API Result")) out << line;
  return out;
}

// Runs a successful FindDevice against the single meter, then clears the diagnostics so that the
// test's event list starts with its own calls.
FakeBackend& ConnectedFake() {
  FakeBackend& fake = InstallFake();
  fake.devices = {kMeter};
  fake.openable = {kMeter.path};
  FindDevice();
  HidDiagList().clear();
  return fake;
}

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray out;
  // Each value is cut to a char, so literals up to 0xFF land as the intended byte.
  for (int v : values) out.append(char(v));
  return out;
}
}  // namespace

// Each _data function feeds the test of the same name, and QTest runs that test once per row.
class TestZelHID : public QObject {
  Q_OBJECT
 private slots:
  // Runs after every test; dropping the backend keeps one test's fake out of the next and ends the
  // reference that InstallFake returned.
  void cleanup() { SetHidBackend(nullptr); }

  void descriptorLengths_data();
  void descriptorLengths();
  void findNoDevices();
  void findSkipsOtherDevicesAndTakesFirstMeter();
  void findRefusesUnusableReportLengths();
  void meterAccessDenied_data();
  void meterAccessDenied();
  void meterAccessDeniedText();
  void exchangeAndTrace();
  void failedReadClosesMeter_data();
  void failedReadClosesMeter();
  void failedWriteClosesMeter();
  void clearReportAndUBound();
  void copyInReport();
  void copyInReportWideValueAtEnd();
  void copyStrToOutReport_data();
  void copyStrToOutReport();
  void copyStrRefusesWhatDoesNotFit();
  void apiResultLineAndHexDump();
};

void TestZelHID::descriptorLengths_data() {
  QTest::addColumn<QByteArray>("descriptor");
  QTest::addColumn<bool>("valid");
  QTest::addColumn<int>("input");
  QTest::addColumn<int>("output");
  // SimMeter descriptors must give the requested length in both directions, at the large and the
  // small end of the range tried.
  QTest::newRow("meter 4096") << SimMeter::ReportDescriptor(4096) << true << 4096 << 4096;
  QTest::newRow("meter 65") << SimMeter::ReportDescriptor(65) << true << 65 << 65;
  // No report IDs: 8 bits x 64 input, 8 x 32 output, no ID byte.
  QTest::newRow("no report ids") << Bytes({0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x40, 0x81,
                                           0x02, 0x95, 0x20, 0x91, 0x02, 0xC0})
                                 << true << 64 << 32;
  // Two input reports of different sizes: the longest counts; bits round up.
  QTest::newRow("longest report, bits rounded")
      << Bytes({0x85, 0x01, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x85, 0x02, 0x75, 0x08, 0x95, 0x04, 0x81, 0x02})
      << true << 5 << 0;
  QTest::newRow("push and pop") << Bytes({0x75, 0x08, 0xA4, 0x75, 0x10, 0xB4, 0x95, 0x02, 0x81, 0x02}) << true << 2
                                << 0;
  QTest::newRow("item cut short") << Bytes({0x75, 0x08, 0x96, 0x00}) << false << 0 << 0;
  QTest::newRow("absurd size") << Bytes({0x77, 0xFF, 0xFF, 0xFF, 0x7F, 0x97, 0xFF, 0xFF, 0xFF, 0x7F, 0x81, 0x02})
                               << false << 0 << 0;
  // Size and count each beyond any report: refused before they are multiplied.
  QTest::newRow("size and count beyond any report")
      << Bytes({0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97, 0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02}) << false << 0 << 0;
  QTest::newRow("pop without push") << Bytes({0xB4}) << false << 0 << 0;
  // An empty descriptor counts as valid with zero lengths, not as an error.
  QTest::newRow("empty") << QByteArray() << true << 0 << 0;
}

void TestZelHID::descriptorLengths() {
  QFETCH(QByteArray, descriptor);
  QFETCH(bool, valid);
  QFETCH(int, input);
  QFETCH(int, output);
  const ReportCaps caps = ParseReportDescriptor(descriptor);
  QCOMPARE(caps.valid, valid);
  // Lengths are compared only for descriptors that parse; for a refused one they are not checked.
  if (!valid) return;
  QCOMPARE(caps.inputLength, input);
  QCOMPARE(caps.outputLength, output);
}

void TestZelHID::findNoDevices() {
  InstallFake();
  FindDevice();
  QVERIFY(!DeviceConnected);
  // Even with no devices, the enumeration runs one next call and is freed before Device Not Found
  // is logged between the start and finish markers.
  QCOMPARE(Events(), QStringList({"--- Find the HID Start ---", "enumerate", "next", "free", " Device Not Found.",
                                  "--- Find the HID Finish ---"}));
}

void TestZelHID::findSkipsOtherDevicesAndTakesFirstMeter() {
  FakeBackend& fake = InstallFake();
  const HidDeviceEntry keyboard{"/dev/hidraw0", 0x046D, 0xC31C, 0x0110};
  const HidDeviceEntry sameVendor{"/dev/hidraw5", 0x2E5B, 0x1111, 0x0001};
  const HidDeviceEntry second{"/dev/hidraw9", 0x2E5B, 0x4D17, 0x0100};
  // Four entries: a foreign device, one with the meter's vendor but another product, the meter,
  // and a second meter.
  fake.devices = {keyboard, sameVendor, kMeter, second};
  fake.openable = {kMeter.path, second.path, sameVendor.path};
  FindDevice();
  QVERIFY(DeviceConnected);
  QCOMPARE(fake.opened, kMeter.path);
  QCOMPARE(InputReportByteLength, qint16(64));
  QCOMPARE(OutputReportByteLength, qint16(64));
  const QStringList events = Events();
  // IDs of skipped devices are logged in uppercase hex without leading zeros, so 0x046D appears as
  // 46D.
  QVERIFY(events.contains("  Vendor ID: 46D"));
  QVERIFY(events.contains("  Product ID: 1111"));
  QVERIFY(events.contains("    /dev/hidraw1"));
  QVERIFY(!events.contains("    /dev/hidraw9"));  // the enumeration stops at the first meter
  QVERIFY(events.contains("  Input Report Byte Length: 64"));
  QVERIFY(events.contains("  Output Report Byte Length: 64"));
  // A single open proves that the same-vendor device was never opened, though it is openable.
  QCOMPARE(events.count("open"), 1);
  // The last three events show detection, then freeing of the enumeration, then the finish marker.
  QCOMPARE(events.mid(events.size() - 3), QStringList({"  My Device Detected", "free", "--- Find the HID Finish ---"}));
  QVERIFY(!events.contains(" Device Not Found."));
}

// A meter that opens but whose descriptor fails to parse is closed again and left disconnected.
void TestZelHID::findRefusesUnusableReportLengths() {
  FakeBackend& fake = InstallFake();
  fake.devices = {kMeter};
  fake.openable = {kMeter.path};
  fake.descriptor = Bytes({0x75, 0x08, 0x96, 0x00});  // broken
  FindDevice();
  QVERIFY(!DeviceConnected);
  QVERIFY(Events().contains("  Report lengths unusable"));
  QVERIFY(fake.opened.isEmpty());  // closed again
}

void TestZelHID::meterAccessDenied_data() {
  QTest::addColumn<int>("openError");
  QTest::addColumn<QString>("later");  // what a second FindDevice finds: "", "opens", "gone"
  QTest::addColumn<bool>("named");
  // Only EACCES and EPERM count as refused access; EBUSY leaves the text empty. A later FindDevice
  // that opens the meter, or no longer sees it, also clears the text.
  QTest::newRow("node closed to the user") << EACCES << "" << true;
  QTest::newRow("operation not permitted") << EPERM << "" << true;
  QTest::newRow("busy, not a permission") << EBUSY << "" << false;
  QTest::newRow("opened after the fix") << EACCES << "opens" << false;
  QTest::newRow("unplugged after the refusal") << EACCES << "gone" << false;
}

// A meter that is present but closed to this user is told apart from a
// missing one; its node is named.
void TestZelHID::meterAccessDenied() {
  QFETCH(int, openError);
  QFETCH(QString, later);
  QFETCH(bool, named);
  FakeBackend& fake = InstallFake();
  fake.devices = {{"/dev/hidraw0", 0x1234, 0x0001, 1}, kMeter};
  // Nothing is openable, so the meter's open fails with this error.
  fake.openError = openError;
  FindDevice();
  if (!later.isEmpty()) {
    if (later == "opens") fake.openable = {kMeter.path};
    // The meter is the last entry, so this takes it away.
    if (later == "gone") fake.devices.removeLast();
    FindDevice();
  }
  // Only the row where the meter later opens ends connected.
  QCOMPARE(DeviceConnected, later == "opens");
  QCOMPARE(MeterAccessDeniedText().contains(kMeter.path), named);
  QCOMPARE(MeterAccessDeniedText().isEmpty(), !named);
}

// The default openError is EACCES, so this meter is refused, and the message names its node and
// the account twice: once in the complaint and once in the suggested command.
void TestZelHID::meterAccessDeniedText() {
  FakeBackend& fake = InstallFake();
  fake.devices = {kMeter};
  FindDevice();
  // The expected account is the name of the effective user ID.
  const QString user = QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
  QCOMPARE(MeterAccessDeniedText(),
           "Permission denied: the mini Tessik is attached (/dev/hidraw1), but user " + user +
               " may not open it.\nFix: install the udev rule 70-tessik.rules (the tessik package does), add the user "
               "to the group tessik (sudo adduser " +
               user + " tessik, then log in again), and plug the meter in again.");
}

void TestZelHID::exchangeAndTrace() {
  FakeBackend& fake = ConnectedFake();
  ReportWritten = false;
  // ClearReport(0) works on the output buffer and ClearReport(1) on the input buffer, as
  // clearReportAndUBound shows.
  ClearReport(0);
  PutOutByte(0, 1);
  PutOutByte(1, 0x45);
  WriteReport();
  QVERIFY(ReportWritten);
  QCOMPARE(fake.written.size(), 1);
  // The write sends the full output report length of 64, with zeros after the two bytes that were
  // set.
  QCOMPARE(fake.written[0].size(), 64);
  QCOMPARE(fake.written[0].left(3), Bytes({1, 0x45, 0}));
  // PutInByte puts 0x10 in byte 0 before the read; the traced Report ID 1 shows the 3-byte answer
  // overwrote it.
  fake.answers = {Bytes({1, 0, 5})};
  ClearReport(1);
  PutInByte(0, 0x10);
  ReadReport(1000);
  QVERIFY(DeviceConnected);
  QCOMPARE(fake.lastTimeout, 1000);
  QCOMPARE(InByte(2), quint8(5));
  QCOMPARE(InReportBfr.size(), size_t(64));
  // Report Cmd is byte 1 written in decimal, so 0x45 appears as 69.
  QCOMPARE(Events(), QStringList({"write", " OutputReportByteLength = 64", " NumberOfBytesWritten = 64",
                                  " Report ID: 1", " Report Cmd: 69", "read", "   Waiting for ReadFile",
                                  "ReadFile completed successfully.", " NumberOfBytesRead: 3", " Report ID: 1"}));
  // A call trace begins with an empty line and the call name, followed by its API Result line,
  // which Events removes.
  QCOMPARE(HidDiagList().lines().mid(0, 3),
           QStringList({"", "write", "  API Result = Success,  Err# 0"}));
}

// A read that times out and a read that fails (the meter gone) both close the meter.
void TestZelHID::failedReadClosesMeter_data() {
  QTest::addColumn<bool>("readError");
  QTest::addColumn<QString>("line");
  QTest::addColumn<int>("error");
  // A time-out makes read return 0 and a read error makes it return -1 with ENODEV; both must end
  // with the meter closed.
  QTest::newRow("time-out") << false << "ReadFile Timeout" << ETIMEDOUT;
  QTest::newRow("read error") << true << "Readfile undefined error" << ENODEV;
}

void TestZelHID::failedReadClosesMeter() {
  QFETCH(bool, readError);
  QFETCH(QString, line);
  QFETCH(int, error);
  FakeBackend& fake = ConnectedFake();
  fake.failReads = readError;
  ClearReport(1);
  PutInByte(0, 0x20);
  ReadReport(3000);
  QVERIFY(!DeviceConnected);
  QCOMPARE(fake.lastTimeout, 3000);
  // The close comes before the count and report ID lines. Nothing was read, so the count is 0 and
  // the report ID is the 0x20 put there beforehand, shown as 32.
  QCOMPARE(Events(), QStringList({"read", "   Waiting for ReadFile", line, "close", " NumberOfBytesRead: 0",
                                  " Report ID: 32"}));
  // The result line pairs the system's text for the error with its number.
  QVERIFY(HidDiagList().lines().contains(QString("  API Result = %1,  Err# %2").arg(SystemErrorText(error)).arg(error)));
  // Closing twice does nothing.
  CloseDevice();
  // Only the close from the failed read appears.
  QCOMPARE(Events().count("close"), 1);
}

// A failed write closes the meter and leaves ReportWritten false, yet the report ID and command
// bytes are still logged before the close.
void TestZelHID::failedWriteClosesMeter() {
  FakeBackend& fake = ConnectedFake();
  fake.failWrites = true;
  ReportWritten = false;
  ClearReport(0);
  PutOutByte(0, 1);
  PutOutByte(1, 2);
  WriteReport();
  QVERIFY(!DeviceConnected);
  QVERIFY(!ReportWritten);
  QCOMPARE(Events(), QStringList({"write", " WriteFile Error ", " Report ID: 1", " Report Cmd: 2", "close"}));
}

void TestZelHID::clearReportAndUBound() {
  ConnectedFake();
  ClearReport(0);
  PutOutByte(5, 7);
  ClearReport(1);
  PutInByte(3, 9);
  ClearReport(2);  // neither buffer
  QCOMPARE(OutReportBfr[5], quint8(7));
  QCOMPARE(InReportBfr[3], quint8(9));
  // ReportUBound gives the last index, length minus one, so 64 gives 63; selector 7 gives 0.
  QCOMPARE(ReportUBound(0), qint16(63));
  QCOMPARE(ReportUBound(1), qint16(63));
  QCOMPARE(ReportUBound(7), qint16(0));
  ClearReport(0);
  QCOMPARE(OutReportBfr[5], quint8(0));
  bool overflow = false, subscript = false;
  // PutOutByte takes an int and throws ErrOverflow for a value above 255 and
  // ErrSubscriptOutOfRange for an index past the buffer, here 64 for a 64-byte report.
  try { PutOutByte(2, 256); } catch (const AppError& e) { overflow = e.number() == ErrOverflow; }
  try { PutOutByte(64, 1); } catch (const AppError& e) { subscript = e.number() == ErrSubscriptOutOfRange; }
  QVERIFY(overflow);
  QVERIFY(subscript);
}

void TestZelHID::copyInReport() {
  ConnectedFake();
  ClearReport(1);
  QByteArray bytes = "xx$Name=";
  // After $Name= the characters are stored two bytes each with a zero high byte, through the CR
  // LF; plain bytes follow.
  for (char c : QByteArray("Wheat\r\n")) bytes.append(c).append('\0');
  bytes.append("Issue=A1");
  for (int i = 0; i < bytes.size(); ++i) InReportBfr[size_t(i)] = quint8(bytes[i]);
  // Starting at byte 2 skips the xx prefix.
  const QString text = CopyInReport2Str(2);
  const QString expected = "$Name=Wheat\r\nIssue=A1";
  QCOMPARE(text.left(expected.size()), expected);
  // 64 bytes minus the start of 2 leaves 62; the 14 wide bytes yield 7 characters, so the result
  // has 62 - 7 = 55 characters.
  QCOMPARE(text.size(), 64 - 2 - 7);  // to the end of the report; the 7 wide characters took 14 bytes
  // Past the decoded text, each remaining cleared byte becomes a NUL character.
  QVERIFY(text.mid(expected.size()).count(QChar(0)) == text.size() - expected.size());
}

void TestZelHID::copyInReportWideValueAtEnd() {
  // A "$" value without CR LF that runs into the end of the report must stop
  // inside the buffer.
  ConnectedFake();
  ClearReport(1);
  const QByteArray bytes = "$D=";
  for (int i = 0; i < bytes.size(); ++i) InReportBfr[size_t(i)] = quint8(bytes[i]);
  // The 61 bytes after $D= are all 'A', an odd count with no CR LF, so the wide value can only end
  // at the buffer's end.
  for (size_t i = 3; i < InReportBfr.size(); ++i) InReportBfr[i] = 'A';
  const QString text = CopyInReport2Str(0);
  QVERIFY(text.startsWith("$D="));
  QVERIFY(text.size() > 3 && text.size() < 64);
}

void TestZelHID::copyStrToOutReport_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("start");
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<int>("end");
  QTest::newRow("plain") << "K1=12" << 3 << QByteArray("K1=12") << 8;
  // After a $, the value is written two bytes per character, low byte first, through the CR LF;
  // starting at 1, its 14 bytes end at 15.
  QTest::newRow("wide value") << "$Desc=Ab\r\n" << 1 << QByteArray("$Desc=A\0b\0\r\0\n\0", 14) << 15;
  // After the CR LF the output returns to one byte per character; 0xE9 goes out as E9 00 inside
  // the value.
  QTest::newRow("wide then plain") << QString("$N=") + QChar(0xE9) + "\r\nK=1" << 0 << QByteArray("$N=\xe9\0\r\0\n\0K=1", 12) << 12;
  // Without CR LF the wide value runs to the end of the text; 0x4E2D goes out as 2D 4E.
  QTest::newRow("wide without crlf") << QString("$N=") + QChar(0x4E2D) << 0 << QByteArray("$N=\x2D\x4E", 5) << 5;
  // An = without a leading $ keeps one byte per character.
  QTest::newRow("equals without dollar") << "A=B" << 0 << QByteArray("A=B") << 3;
}

void TestZelHID::copyStrToOutReport() {
  QFETCH(QString, text);
  QFETCH(int, start);
  QFETCH(QByteArray, bytes);
  QFETCH(int, end);
  ConnectedFake();
  ClearReport(0);
  qint16 position = qint16(start);
  CopyStr2OutReport(text, position);
  // The position comes back just past the last byte written, and the byte there is still the zero
  // that ClearReport left.
  QCOMPARE(int(position), end);
  QCOMPARE(QByteArray(reinterpret_cast<const char*>(OutReportBfr.data()) + start, end - start), bytes);
  QCOMPARE(OutReportBfr[size_t(end)], quint8(0));
}

void TestZelHID::copyStrRefusesWhatDoesNotFit() {
  ConnectedFake();
  ClearReport(0);
  qint16 position = 0;
  int number = 0;
  // 65 characters do not fit a 64-byte report, so the call throws subscript out of range.
  try { CopyStr2OutReport(QString(64, 'x') + "y", position); } catch (const AppError& e) { number = e.number(); }
  QCOMPARE(number, int(ErrSubscriptOutOfRange));
  position = 0;
  number = 0;
  // A character above 255 outside a $ value cannot go out as one byte, so the call throws
  // ErrNo8BitCode.
  try { CopyStr2OutReport(QString("Name=") + QChar(0x4E2D), position); } catch (const AppError& e) { number = e.number(); }
  QCOMPARE(number, int(ErrNo8BitCode));
}

void TestZelHID::apiResultLineAndHexDump() {
  const quint8 bytes[] = {0x0A, 0xFF};
  // Each byte becomes two uppercase hex digits followed by a space.
  QCOMPARE(HexDump(bytes, 2), QString("0A FF "));
  // Error number 0 gives the text Success, as seen in the API Result lines.
  QCOMPARE(SystemErrorText(0), QString("Success"));
}

QTEST_GUILESS_MAIN(TestZelHID)
#include "test_zelhid.moc"
