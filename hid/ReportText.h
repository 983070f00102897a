#pragma once
// The text carried in reports, both ways: 8-bit characters, except that the
// value of every tag whose name begins with "$" is carried as 16-bit
// characters, low byte first, up to and including its CR LF. The host's
// report buffers and the simulated meter use the same conversion.

#include <QByteArray>
#include <QString>

// The bytes from `start` to the end of the report as text: one character per
// byte (code-0 bytes included), and a "$" value's byte pairs as 16-bit
// characters while at least one more byte follows the pair.
QString ReportBytesToText(const quint8* bytes, int count, int start);

// The report bytes of text. Raises ErrNo8BitCode for a character above 255
// outside a "$" value.
QByteArray TextToReportBytes(const QString& text);
