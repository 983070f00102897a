/*
 * Implements the fuzz helpers: a failure report that aborts so the fuzzer keeps the input, readers
 * that stop at the input's end, and one scratch program folder per process.
 */
#include "FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "ProgramFolder.h"

void FuzzFail(const char* file, int line, const char* condition, const QString& message) {
  std::fprintf(stderr, "%s:%d: property does not hold: %s\n  %s\n", file, line, condition,
               message.toLocal8Bit().constData());
  std::abort();
}

QByteArray FuzzInput::bytes(size_t n) {
  n = n < remaining() ? n : remaining();
  QByteArray out(reinterpret_cast<const char*>(data_ + pos_), qsizetype(n));
  pos_ += n;
  return out;
}

QString FuzzInput::text() {
  QString out;
  while (!empty()) {
    const uint8_t b = byte();
    out.append(b == 0xFF ? QChar(char16_t(word())) : QChar(char16_t(b)));
  }
  return out;
}

QString FuzzProgramFolder() {
  static QTemporaryDir dir;
  // The comma expression runs SetProgramFolder on the first call only, since a static's
  // initializer runs once.
  static const bool set = (SetProgramFolder(dir.path()), true);
  (void)set;
  QFile::remove(dir.filePath(QStringLiteral("Errors.Txt")));
  return dir.path();
}
