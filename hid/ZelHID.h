#pragma once
// The transport: finds and opens the meter, moves one report at a time
// between the two report buffers and the meter, converts between report bytes
// and text, and traces every backend call into the HID diagnostics list.

#include <QString>
#include <memory>
#include <vector>

#include "HidBackend.h"

inline constexpr quint16 MeterVendorId = 0x2E5B;
inline constexpr quint16 MeterProductId = 0x4D17;

// Process-wide transport state; one meter at a time.
extern std::vector<quint8> InReportBfr;
extern std::vector<quint8> OutReportBfr;
extern qint16 InputReportByteLength;   // report-ID byte included
extern qint16 OutputReportByteLength;
extern bool DeviceConnected;  // the meter is open
extern bool ReportWritten;    // set by every successful write; cleared by the keep-alive

// The backend in use (the hidapi backend unless another was installed).
HidBackend& HidBackendInUse();
void SetHidBackend(std::unique_ptr<HidBackend> backend);

// Enumerates, opens the first meter found, sets DeviceConnected.
void FindDevice();
// Closes the meter if it is open.
void CloseDevice();
// When the last FindDevice found the meter but this user may not open it
// (its node is closed to them), what happened and how to fix it; empty
// otherwise. Shown beside "Device Not Connected" so that a meter without
// access does not look like a missing one.
QString MeterAccessDeniedText();

// which: 1 = input, 0 = output; any other value does nothing.
void ClearReport(int which);
// Last index of the buffer (length - 1); 0 for any other value of which.
qint16 ReportUBound(int which);
void WriteReport();
void ReadReport(qint32 timeoutMs);

// Report bytes from start to the end as text: 8-bit characters, but the
// value of every "$" tag as 16-bit characters (low byte first) through its CR LF.
QString CopyInReport2Str(qint16 start);
// The mirror of CopyInReport2Str, from byte `position` on, advancing it.
// Raises ErrNo8BitCode for a character above 255 and ErrSubscriptOutOfRange
// when the text runs past the end of the report.
void CopyStr2OutReport(const QString& text, qint16& position);

// Checked access to the report buffers: an index beyond the buffer raises
// ErrSubscriptOutOfRange, a value outside 0..255 raises ErrOverflow.
void PutOutByte(int index, qint64 value);
quint8 InByte(int index);
void PutInByte(int index, quint8 value);

// Diagnostics.
void TraceApiResult(const QString& callName);
QString SystemErrorText(qint32 errorNumber);
QString HexDump(const quint8* bytes, int count);
void HidDiagLine(const QString& text);
