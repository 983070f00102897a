#pragma once
// The system's 8-bit character set is ISO-8859-1, both ways. A character
// outside it is a conversion error, never a silent substitution.
#include <QByteArray>
#include <QString>

// Raises ErrNo8BitCode for a character above 255.
QByteArray ToLatin1Checked(const QString& text);
quint8 Latin1Code(QChar c);  // raises ErrNo8BitCode above 255
inline QString FromLatin1(const QByteArray& bytes) { return QString::fromLatin1(bytes); }
