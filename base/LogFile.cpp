#include "LogFile.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
// The fault of a failed step. A write that stopped part-way leaves the device
// without an error of its own, but the system's error number says why.
QFileDevice::FileError FaultOf(const QFileDevice& file, int systemError = 0) {
  if (systemError == ENOSPC || systemError == EDQUOT) return QFileDevice::ResourceError;
  return file.error() == QFileDevice::NoError ? QFileDevice::WriteError : file.error();
}

// Writes everything and pushes it to the file system; a step may fail late
// (a full disk shows at the flush or the sync, not at the buffered write).
bool WriteThrough(QFileDevice& file, const QByteArray& bytes, QFileDevice::FileError& fault) {
  errno = 0;
  if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
    fault = FaultOf(file, errno);
    return false;
  }
#ifdef Q_OS_UNIX
  if (::fsync(file.handle()) != 0) {
    fault = FaultOf(file, errno);
    return false;
  }
#endif
  return true;
}
}  // namespace

QFileDevice::FileError AppendToLog(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) return file.error();
  const qint64 before = file.size();
  QFileDevice::FileError fault = QFileDevice::NoError;
  if (!WriteThrough(file, bytes, fault)) {
    file.resize(before);  // no half line
    return fault;
  }
  return QFileDevice::NoError;
}

QFileDevice::FileError ReplaceFile(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return file.error();
  QFileDevice::FileError fault = QFileDevice::NoError;
  if (!WriteThrough(file, bytes, fault)) {
    file.cancelWriting();
    return fault;
  }
  // commit() renames only; what it would have flushed is already on disk.
  if (!file.commit()) return FaultOf(file);
  return QFileDevice::NoError;
}
