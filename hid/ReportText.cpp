/*
 * Converts between report bytes and text in both directions. Both directions keep the same two
 * flags: a "$" sets dollar, and a later "=" sets wide. While wide is set, characters are 16-bit,
 * low byte first, up to and including the next CR LF. After that both flags clear and characters
 * are 8-bit again.
 */
#include "ReportText.h"

#include "Latin1.h"

namespace {
const QLatin1String kCrLf("\r\n");
}

QString ReportBytesToText(const quint8* bytes, int count, int start) {
  QString result;
  const int last = count - 1;
  result.reserve(qMax(last - start + 1, 0));
  bool dollar = false, wide = false;
  for (int i = qMax(start, 0); i <= last; ++i) {
    if (wide) {
      QString value;
      // Pairs are read until the value holds CR LF, or until fewer than three bytes remain.
      // Example: after "$A=", the bytes 'x',0,'\r',0,'\n',0,… give "x\r\n". A start at or past
      // count gives empty text.
      while (!value.contains(kCrLf) && i + 2 <= last) {
        value.append(QChar(char16_t(bytes[i] | bytes[i + 1] << 8)));
        i += 2;
      }
      dollar = wide = false;
      result.append(value);
    }
    const quint8 byte = bytes[i];
    if (byte == '$') dollar = true;
    if (byte == '=' && dollar) wide = true;
    result.append(QChar(char16_t(byte)));
  }
  return result;
}

QByteArray TextToReportBytes(const QString& text) {
  QByteArray out;
  out.reserve(text.size() * 2);
  bool dollar = false, wide = false;
  qsizetype k = 0;
  while (k < text.size()) {
    if (wide) {
      const qsizetype crlf = text.indexOf(kCrLf, k);
      // With no CR LF left, the rest of the text is written wide.
      const qsizetype end = crlf >= 0 ? crlf + 2 : text.size();
      for (; k < end; ++k) {
        // Each character becomes two bytes, low byte first, so a wide value takes twice its length
        // in the report.
        out.append(char(text[k].unicode() & 0xFF));
        out.append(char(text[k].unicode() >> 8));
      }
      dollar = wide = false;
      continue;
    }
    const QChar c = text[k];
    if (c == QLatin1Char('$')) dollar = true;
    if (c == QLatin1Char('=') && dollar) wide = true;
    out.append(char(Latin1Code(c)));
    ++k;
  }
  return out;
}
