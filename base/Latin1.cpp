/*
 * Converts text to bytes one character at a time, raising ErrNo8BitCode at the first character
 * above 255.
 */
#include "Latin1.h"

#include "ErrHdlr.h"

quint8 Latin1Code(QChar c) {
  if (c.unicode() > 0xFF) RaiseRunTimeError(ErrNo8BitCode);
  return quint8(c.unicode());
}

QByteArray ToLatin1Checked(const QString& text) {
  QByteArray out(text.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < text.size(); ++i) out[i] = char(Latin1Code(text[i]));
  return out;
}
