/*
 * Resolves where the program's files live, from two process-wide overrides: the program folder and
 * the installed data folder. Each override falls back to a path derived from the executable's
 * folder. Written files go beside the program unless it runs installed or its folder is not
 * writable; in that case they go to the per-user folder. Read-only data files are looked up in
 * three folders in a fixed order.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
QString g_override;
QString g_installedData;

bool FolderWritable(const QString& folder) {
  const QFileInfo info(folder);
  return info.isDir() && info.isWritable();
}

QString ExecutableFolder() {
  const QString dir = QCoreApplication::applicationDirPath();
  return dir.isEmpty() ? QDir::currentPath() : dir;
}

// An installed program: it runs from its own folder with its installed data
// folder beside it (/usr/bin and /usr/share/tessik).
bool RunsInstalled() { return g_override.isEmpty() && QFileInfo(InstalledDataFolder()).isDir(); }

QString In(const QString& folder, const QString& fileName) { return folder + QLatin1Char('/') + fileName; }
}  // namespace

QString ProgramFolder() { return g_override.isEmpty() ? ExecutableFolder() : g_override; }

void SetProgramFolder(const QString& folder) {
  // The folder is stored absolute and cleaned, so a relative folder keeps its meaning if the
  // working folder changes; empty text clears the override.
  g_override = folder.isEmpty() ? QString() : QDir::cleanPath(QDir(folder).absolutePath());
}

QString UserDataFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

QString InstalledDataFolder() {
  if (!g_installedData.isEmpty()) return g_installedData;
  return QDir::cleanPath(In(ExecutableFolder(), QStringLiteral(TESSIK_BIN_TO_DATA)));
}

void SetInstalledDataFolder(const QString& folder) { g_installedData = folder; }

QString ProgramFilePath(const QString& fileName) {
  const QString folder = ProgramFolder();
  if (!RunsInstalled() && FolderWritable(folder)) return In(folder, fileName);
  // The per-user folder is created before a path inside it is handed out.
  QDir().mkpath(UserDataFolder());
  return In(UserDataFolder(), fileName);
}

QString ProgramDataFilePath(const QString& fileName) {
  // The user's copy wins over the shipped one.
  for (const QString& folder : {ProgramFolder(), UserDataFolder(), InstalledDataFolder()}) {
    if (QFileInfo::exists(In(folder, fileName))) return In(folder, fileName);
  }
  return In(RunsInstalled() ? InstalledDataFolder() : ProgramFolder(), fileName);
}
