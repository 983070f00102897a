#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_override;

bool FolderWritable(const QString& folder) {
  const QFileInfo info(folder);
  return info.isDir() && info.isWritable();
}
}  // namespace

QString ProgramFolder() {
  if (!g_override.isEmpty()) return g_override;
  const QString dir = QCoreApplication::applicationDirPath();
  return dir.isEmpty() ? QDir::currentPath() : dir;
}

void SetProgramFolder(const QString& folder) {
  g_override = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

QString ProgramFilePath(const QString& fileName) {
  const QString folder = ProgramFolder();
  if (FolderWritable(folder)) return folder + QLatin1Char('/') + fileName;
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QDir().mkpath(data);
  return data + QLatin1Char('/') + fileName;
}

QString ProgramDataFilePath(const QString& fileName) {
  const QString beside = ProgramFolder() + QLatin1Char('/') + fileName;
  if (QFileInfo::exists(beside) || !g_override.isEmpty()) return beside;
  const QString installed = QStandardPaths::locate(QStandardPaths::AppDataLocation, fileName);
  return installed.isEmpty() ? beside : installed;
}
