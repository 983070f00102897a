/*
 * Appends to a log with one open, write and flush, returning the file error instead of raising it.
 */
#include "LogFile.h"

#include <QFile>

QFileDevice::FileError AppendToLog(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return file.error();
  if (file.write(bytes) != bytes.size() || !file.flush()) {
    const QFileDevice::FileError error = file.error();
    // A short write can leave the error at NoError, so WriteError reports it.
    return error == QFileDevice::NoError ? QFileDevice::WriteError : error;
  }
  return QFileDevice::NoError;
}
