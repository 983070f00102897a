/*
 * Wraps the report text conversion for the simulated meter. Text is encoded with
 * TextToReportBytes, and an AppError from it becomes a false or -1 result. Bytes are decoded with
 * ReportBytesToText, and CutAtEndOfFile trims decoded text at its end marker.
 */
#include "SimText.h"

#include "ErrHdlr.h"
#include "ReportText.h"

namespace {
const QLatin1String kCrLf("\r\n");

// The report bytes of text; false on a character without an 8-bit code
// outside a "$" value.
bool Encode(const QString& text, QByteArray& out) {
  try {
    out = TextToReportBytes(text);
    return true;
  } catch (const AppError&) {
    return false;
  }
}
}  // namespace

int ReportTextSize(const QString& text) {
  QByteArray bytes;
  return Encode(text, bytes) ? int(bytes.size()) : -1;
}

bool PutReportText(QByteArray& report, int position, const QString& text) {
  QByteArray bytes;
  // Every check comes before replace, so a refused text leaves report untouched; with a 64-byte
  // report, position 60 and 5 encoded bytes, 65 > 64 refuses it.
  if (position < 0 || !Encode(text, bytes) || position + bytes.size() > report.size()) return false;
  report.replace(position, bytes.size(), bytes);
  return true;
}

QString ReportText(const QByteArray& report, int start) {
  if (start < 0) return {};
  return ReportBytesToText(reinterpret_cast<const quint8*>(report.constData()), int(report.size()), start);
}

QString CutAtEndOfFile(const QString& text) {
  qsizetype from = 0;
  while (from < text.size()) {
    const qsizetype crlf = text.indexOf(kCrLf, from);
    const qsizetype end = crlf >= 0 ? crlf : text.size();
    // Lines split only on CR LF and are compared trimmed, so "A\r\n <EOF>\r\nB" gives "A\r\n
    // <EOF>\r\n".
    if (QStringView(text).mid(from, end - from).trimmed() == QLatin1String("<EOF>"))
      return text.left(crlf >= 0 ? crlf + 2 : text.size());
    if (crlf < 0) break;
    from = crlf + 2;
  }
  const qsizetype nul = text.indexOf(QChar(0));
  return nul >= 0 ? text.left(nul) : text;
}
