/*
 * Holds the process-wide transport state: one backend (hidapi unless another is installed), the
 * two report buffers and their lengths, and the connection flag. FindDevice enumerates interfaces
 * and opens the first one with the meter's vendor and product IDs whose descriptor gives usable
 * lengths. It then sizes both buffers through ClearReport. WriteReport and ReadReport move whole
 * buffers, and a failed write, a failed read or a time-out closes the meter, so DeviceConnected
 * goes false. After every backend call, TraceApiResult writes the call name and the backend's last
 * error to the diagnostics list.
 */
#include "ZelHID.h"

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <unistd.h>

#include "ErrHdlr.h"
#include "HidapiBackend.h"
#include "ReportDescriptor.h"
#include "ReportText.h"
#include "Sinks.h"

// Sized only by ClearReport; byte 0 holds the report ID and byte 1 the command code, as
// WriteReport traces them.
std::vector<quint8> InReportBfr;
std::vector<quint8> OutReportBfr;
// Set only by ReadDeviceCaps, after each length has been checked against MaxReportBytes.
qint16 InputReportByteLength = 0;
qint16 OutputReportByteLength = 0;
bool DeviceConnected = false;
// Set by WriteReport on a full write; nothing in this file clears it.
bool ReportWritten = false;

namespace {
// Created on first use by HidBackendInUse, or installed by SetHidBackend, which owns it from then
// on.
std::unique_ptr<HidBackend> g_backend;
QString g_deniedPath;  // the meter's node that the last FindDevice was not allowed to open

QString Hex(quint64 value) { return QString::number(value, 16).toUpper(); }

// Reads the open device's report lengths from its report descriptor and
// traces them. Returns false when the lengths are unusable.
bool ReadDeviceCaps() {
  HidBackend& backend = HidBackendInUse();
  const QByteArray descriptor = backend.reportDescriptor();
  TraceApiResult(backend.callName(HidCall::ReportDescriptor));
  const ReportCaps caps = ParseReportDescriptor(descriptor);
  // The trace lists usage, page and all three lengths before the usable check, so a rejected
  // interface still shows what its descriptor declared.
  HidDiagLine(QStringLiteral("  Last error: "));
  HidDiagLine(QStringLiteral("  Usage: ") + Hex(caps.usage));
  HidDiagLine(QStringLiteral("  Usage Page: ") + Hex(caps.usagePage));
  HidDiagLine(QStringLiteral("  Input Report Byte Length: ") + QString::number(caps.inputLength));
  HidDiagLine(QStringLiteral("  Output Report Byte Length: ") + QString::number(caps.outputLength));
  HidDiagLine(QStringLiteral("  Feature Report Byte Length: ") + QString::number(caps.featureLength));
  HidDiagLine(QStringLiteral("ReportDescriptor= ") +
              HexDump(reinterpret_cast<const quint8*>(descriptor.constData()), int(qMin<qsizetype>(descriptor.size(), 180))));
  // The command layer needs at least the report ID, a command code and its
  // parameters; anything shorter or unparsable cannot be the meter.
  const bool usable = caps.valid && caps.inputLength >= 3 && caps.outputLength >= 3 && caps.inputLength <= MaxReportBytes &&
                      caps.outputLength <= MaxReportBytes;
  // Example: an output length of 2, or a descriptor that fails to parse (both lengths 0), rejects
  // this interface.
  if (!usable) {
    HidDiagLine(QStringLiteral("  Report lengths unusable"));
    return false;
  }
  // The casts cannot wrap because both lengths were checked to be at most MaxReportBytes, which is
  // 32767.
  InputReportByteLength = qint16(caps.inputLength);
  OutputReportByteLength = qint16(caps.outputLength);
  return true;
}
}  // namespace

HidBackend& HidBackendInUse() {
  // Without an installed backend, the first call creates the hidapi one.
  if (!g_backend) g_backend = std::make_unique<HidapiBackend>();
  return *g_backend;
}

void SetHidBackend(std::unique_ptr<HidBackend> backend) {
  // The old backend is closed and the connection state cleared before the swap, so no flag refers
  // to a device the new backend never opened.
  if (g_backend) g_backend->close();
  DeviceConnected = false;
  g_deniedPath.clear();
  g_backend = std::move(backend);
}

void FindDevice() {
  HidBackend& backend = HidBackendInUse();
  DeviceConnected = false;
  g_deniedPath.clear();
  HidDiagLine(QStringLiteral("--- Find the HID Start ---"));

  const QList<HidDeviceEntry> devices = backend.enumerate();
  TraceApiResult(backend.callName(HidCall::Enumerate));

  // The index one past the last entry traces NextDevice once, as the end of the enumeration.
  for (int member = 0;; ++member) {
    if (member >= devices.size()) {
      // Past the last interface: the enumeration reports no more devices.
      TraceApiResult(backend.callName(HidCall::NextDevice));
      break;
    }
    const HidDeviceEntry& device = devices[member];
    HidDiagLine(QStringLiteral("  DeviceInfoSet for device #") + QString::number(member) + QStringLiteral(": "));
    HidDiagLine(QStringLiteral("  Device pathname: "));
    HidDiagLine(QStringLiteral("    ") + device.path);
    HidDiagLine(QStringLiteral("    Length = ") + QString::number(device.path.size()) +
                QStringLiteral(", Limit is 256 for Win98"));
    HidDiagLine(QStringLiteral("  HIDD_ATTRIBUTES structure OK"));
    HidDiagLine(QStringLiteral("  Structure size: 12"));
    HidDiagLine(QStringLiteral("  Vendor ID: ") + Hex(device.vendorId));
    HidDiagLine(QStringLiteral("  Product ID: ") + Hex(device.productId));
    HidDiagLine(QStringLiteral("  Version Number: ") + Hex(device.version));

    // Interfaces of other vendors or products are only traced, never opened.
    if (device.vendorId != MeterVendorId || device.productId != MeterProductId) continue;

    const quintptr handle = backend.open(device.path);
    TraceApiResult(backend.callName(HidCall::Open));
    HidDiagLine(QStringLiteral("  Returned handle: ") + Hex(handle) + QStringLiteral("H"));
    if (handle == 0) {  // cannot be opened: skipped like any other interface
      const int error = backend.lastError();
      // Only EACCES or EPERM records the path, and a later matching interface that is also denied
      // replaces it. If a later one opens, DeviceConnected hides the message.
      if (error == EACCES || error == EPERM) g_deniedPath = device.path;
      continue;
    }
    if (!ReadDeviceCaps()) {
      // A matching interface whose lengths are unusable is closed, and the search goes on with the
      // next one.
      backend.close();
      TraceApiResult(backend.callName(HidCall::Close));
      continue;
    }
    DeviceConnected = true;
    // Both buffers are sized from the lengths just read and filled with zeros.
    ClearReport(0);
    ClearReport(1);
    HidDiagLine(QStringLiteral("  My Device Detected"));
    break;
  }

  // FreeEnumeration is traced whether the meter was found or not.
  TraceApiResult(backend.callName(HidCall::FreeEnumeration));
  if (!DeviceConnected) HidDiagLine(QStringLiteral(" Device Not Found."));
  HidDiagLine(QStringLiteral("--- Find the HID Finish ---"));
}

QString MeterAccessDeniedText() {
  if (DeviceConnected || g_deniedPath.isEmpty()) return {};
  const passwd* account = getpwuid(geteuid());
  // When the account cannot be looked up, the message names the user as "USER".
  const QString user = account ? QString::fromLocal8Bit(account->pw_name) : QStringLiteral("USER");
  return QStringLiteral("Permission denied: the mini Tessik is attached (") + g_deniedPath +
         QStringLiteral("), but user ") + user + QStringLiteral(" may not open it.\n") +
         QStringLiteral("Fix: install the udev rule 70-tessik.rules (the tessik package does), add the user to the "
                        "group tessik (sudo adduser ") +
         user + QStringLiteral(" tessik, then log in again), and plug the meter in again.");
}

void CloseDevice() {
  // When the meter is not open, nothing is closed or traced, so calling this twice is harmless.
  if (!DeviceConnected) return;
  DeviceConnected = false;
  HidBackend& backend = HidBackendInUse();
  backend.close();
  TraceApiResult(backend.callName(HidCall::Close));
}

void ClearReport(int which) {
  // Any other value of which leaves both buffers unchanged; a negative length counts as 0.
  if (which == 0) OutReportBfr.assign(size_t(qMax<qint16>(OutputReportByteLength, 0)), 0);
  if (which == 1) InReportBfr.assign(size_t(qMax<qint16>(InputReportByteLength, 0)), 0);
}

qint16 ReportUBound(int which) {
  // An empty buffer gives -1.
  if (which == 0) return qint16(OutReportBfr.size()) - 1;
  if (which == 1) return qint16(InReportBfr.size()) - 1;
  return 0;
}

void WriteReport() {
  HidBackend& backend = HidBackendInUse();
  const int length = int(OutReportBfr.size());
  // With no meter open, nothing is written and -1 takes the error branch; a zero-length buffer
  // never counts as written.
  const int written = DeviceConnected ? backend.write(OutReportBfr.data(), length) : -1;
  TraceApiResult(backend.callName(HidCall::Write));
  // Short buffers trace 0 for the report ID and the command code.
  const QString id = QString::number(OutReportBfr.empty() ? 0 : OutReportBfr[0]);
  const QString cmd = QString::number(OutReportBfr.size() < 2 ? 0 : OutReportBfr[1]);
  if (written == length && length > 0) {
    HidDiagLine(QStringLiteral(" OutputReportByteLength = ") + QString::number(OutputReportByteLength));
    HidDiagLine(QStringLiteral(" NumberOfBytesWritten = ") + QString::number(written));
    HidDiagLine(QStringLiteral(" Report ID: ") + id);
    HidDiagLine(QStringLiteral(" Report Cmd: ") + cmd);
    ReportWritten = true;
  } else {
    HidDiagLine(QStringLiteral(" WriteFile Error "));
    HidDiagLine(QStringLiteral(" Report ID: ") + id);
    HidDiagLine(QStringLiteral(" Report Cmd: ") + cmd);
    CloseDevice();
  }
}

void ReadReport(qint32 timeoutMs) {
  HidBackend& backend = HidBackendInUse();
  const int length = int(InReportBfr.size());
  // -1 (no meter or empty buffer) and 0 (time-out) both close the meter; only a positive count
  // keeps it open.
  const int read = DeviceConnected && length > 0 ? backend.read(InReportBfr.data(), length, timeoutMs) : -1;
  TraceApiResult(backend.callName(HidCall::Read));
  HidDiagLine(QStringLiteral("   Waiting for ReadFile"));
  if (read > 0) {
    HidDiagLine(QStringLiteral("ReadFile completed successfully."));
  } else if (read == 0) {
    HidDiagLine(QStringLiteral("ReadFile Timeout"));
    CloseDevice();
  } else {
    HidDiagLine(QStringLiteral("Readfile undefined error"));
    CloseDevice();
  }
  // Negative results are traced as 0 bytes read.
  HidDiagLine(QStringLiteral(" NumberOfBytesRead: ") + QString::number(qMax(read, 0)));
  HidDiagLine(QStringLiteral(" Report ID: ") + QString::number(InReportBfr.empty() ? 0 : InReportBfr[0]));
}

QString CopyInReport2Str(qint16 start) {
  QString result;
  Trap(QStringLiteral("CopyInReport2Str()"), [&] {
    // A start past the end gives empty text rather than an error, because the conversion loop is
    // then empty.
    if (start < 0) RaiseRunTimeError(ErrSubscriptOutOfRange);
    result = ReportBytesToText(InReportBfr.data(), int(InReportBfr.size()), start);
  });
  return result;
}

void CopyStr2OutReport(const QString& text, qint16& position) {
  // The text is converted first so that the check counts bytes, with wide characters counting two.
  // Example: position 10, 5 bytes, buffer of 64 → bytes 10 to 14 are written and position becomes
  // 15.
  const QByteArray bytes = TextToReportBytes(text);
  // A text that does not fit is refused whole: nothing of it is written.
  if (position < 0 || qsizetype(position) + bytes.size() > qsizetype(OutReportBfr.size()))
    RaiseRunTimeError(ErrSubscriptOutOfRange);
  std::memcpy(OutReportBfr.data() + position, bytes.constData(), size_t(bytes.size()));
  position = qint16(position + bytes.size());
}

void PutOutByte(int index, qint64 value) {
  // The value is checked before the index.
  if (value < 0 || value > 255) RaiseRunTimeError(ErrOverflow);
  if (index < 0 || index >= int(OutReportBfr.size())) RaiseRunTimeError(ErrSubscriptOutOfRange);
  OutReportBfr[size_t(index)] = quint8(value);
}

quint8 InByte(int index) {
  if (index < 0 || index >= int(InReportBfr.size())) RaiseRunTimeError(ErrSubscriptOutOfRange);
  return InReportBfr[size_t(index)];
}

void PutInByte(int index, quint8 value) {
  if (index < 0 || index >= int(InReportBfr.size())) RaiseRunTimeError(ErrSubscriptOutOfRange);
  InReportBfr[size_t(index)] = value;
}

void TraceApiResult(const QString& callName) {
  // The error is read right after the call named, and a blank line separates one trace entry from
  // the next.
  const int error = HidBackendInUse().lastError();
  HidDiagLine(QString());
  HidDiagLine(callName);
  HidDiagLine(QStringLiteral("  API Result = ") + SystemErrorText(error) + QStringLiteral(",  Err# ") +
              QString::number(error));
}

QString SystemErrorText(qint32 errorNumber) {
  char buffer[129] = {};
  // The returned pointer is used, which can be the buffer or the library's own text; one byte is
  // held back so the buffer stays terminated.
  const char* text = strerror_r(errorNumber, buffer, sizeof buffer - 1);
  return QString::fromLocal8Bit(text).left(128);
}

QString HexDump(const quint8* bytes, int count) {
  QString out;
  out.reserve(count * 3);
  // Each byte becomes two uppercase hex digits and a space; for example, 10 gives "0A ".
  for (int i = 0; i < count; ++i) out += QString::number(bytes[i], 16).toUpper().rightJustified(2, QLatin1Char('0')) + QLatin1Char(' ');
  return out;
}

// HidDiagList is the list the diagnostics window binds to, so each line shows up there.
void HidDiagLine(const QString& text) { HidDiagList().add(text); }
