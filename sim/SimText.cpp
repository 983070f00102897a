#include "SimText.h"

namespace {
const QLatin1String kCrLf("\r\n");

// Encodes text as the host's CopyStr2OutReport does; false on a character
// without an 8-bit code outside a "$" value.
bool Encode(const QString& text, QByteArray& out) {
  out.clear();
  out.reserve(text.size() * 2);
  bool dollar = false, wide = false;
  qsizetype k = 0;
  while (k < text.size()) {
    if (wide) {
      const qsizetype crlf = text.indexOf(kCrLf, k);
      const qsizetype end = crlf >= 0 ? crlf + 2 : text.size();
      for (; k < end; ++k) {
        out.append(char(text[k].unicode() & 0xFF));
        out.append(char(text[k].unicode() >> 8));
      }
      dollar = wide = false;
      continue;
    }
    const QChar c = text[k];
    if (c.unicode() > 0xFF) return false;
    if (c == QLatin1Char('$')) dollar = true;
    if (c == QLatin1Char('=') && dollar) wide = true;
    out.append(char(c.unicode()));
    ++k;
  }
  return true;
}
}  // namespace

int ReportTextSize(const QString& text) {
  QByteArray bytes;
  return Encode(text, bytes) ? int(bytes.size()) : -1;
}

bool PutReportText(QByteArray& report, int position, const QString& text) {
  QByteArray bytes;
  if (position < 0 || !Encode(text, bytes) || position + bytes.size() > report.size()) return false;
  report.replace(position, bytes.size(), bytes);
  return true;
}

QString ReportText(const QByteArray& report, int start) {
  QString result;
  if (start < 0) return result;
  const int last = int(report.size()) - 1;
  const auto byteAt = [&](int i) { return quint8(report[i]); };
  bool dollar = false, wide = false;
  for (int i = start; i <= last; ++i) {
    if (wide) {
      QString value;
      while (!value.endsWith(kCrLf) && i + 2 <= last) {
        value.append(QChar(char16_t(byteAt(i) | byteAt(i + 1) << 8)));
        i += 2;
      }
      dollar = wide = false;
      result.append(value);
    }
    const quint8 byte = byteAt(i);
    if (byte == '$') dollar = true;
    if (byte == '=' && dollar) wide = true;
    result.append(QChar(char16_t(byte)));
  }
  return result;
}

QString CutAtEndOfFile(const QString& text) {
  qsizetype from = 0;
  while (from < text.size()) {
    const qsizetype crlf = text.indexOf(kCrLf, from);
    const qsizetype end = crlf >= 0 ? crlf : text.size();
    if (QStringView(text).mid(from, end - from).trimmed() == QLatin1String("<EOF>"))
      return text.left(crlf >= 0 ? crlf + 2 : text.size());
    if (crlf < 0) break;
    from = crlf + 2;
  }
  const qsizetype nul = text.indexOf(QChar(0));
  return nul >= 0 ? text.left(nul) : text;
}
