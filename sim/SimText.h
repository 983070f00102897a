#pragma once
// The meter's side of the report text conversion: the same conversion as the
// host's (hid/ReportText.h), on the meter's own answer and request reports.

#include <QByteArray>
#include <QString>

// Writes text into report from byte `position` on. Returns false (and writes
// nothing) when a character outside a "$" value has no 8-bit code or the text
// does not fit before the end of the report.
bool PutReportText(QByteArray& report, int position, const QString& text);

// The number of report bytes text takes when written by PutReportText, or -1
// when it holds a character without an 8-bit code outside a "$" value.
int ReportTextSize(const QString& text);

// The text of report from byte `start` to the end, decoded as the host does.
QString ReportText(const QByteArray& report, int start);

// A text read from a report ends at its "<EOF>" line (kept, with its CR LF)
// or, without one, before the first character of code 0.
QString CutAtEndOfFile(const QString& text);
