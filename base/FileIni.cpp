#include "FileIni.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <cmath>
#include <optional>

#include "ErrHdlr.h"
#include "FileComIO.h"
#include "NumberFormat.h"
#include "Latin1.h"
#include "ProgramFolder.h"
#include "Prompts.h"

namespace {
const QString kTop = QStringLiteral("PosMainTop=");
const QString kLeft = QStringLiteral("PosMainLeft=");
const QString kTab = QStringLiteral("TabSelect=");
const QString kCharPath = QStringLiteral("CharPath=");
const QString kDataPath = QStringLiteral("DataPath=");
const QString kCrLf = QStringLiteral("\r\n");

QString NumberText(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

// The value after the key's first occurrence in the line, when the key occurs.
bool ValueOf(const QString& line, const QString& key, QString& value) {
  const qsizetype at = line.indexOf(key);  // case-sensitive, anywhere in the line
  if (at < 0) return false;
  value = line.mid(at + key.size());
  return true;
}

// A page number rounded as the system rounds (halves to even), within 16 bits.
int PageNumber(double value) {
  const double rounded = std::nearbyint(value);
  if (!std::isfinite(rounded) || rounded < -32768 || rounded > 32767) RaiseRunTimeError(ErrOverflow);
  return int(rounded);
}
}  // namespace

QString SettingsFilePath() { return ProgramFilePath(QStringLiteral("Settings.ini")); }


void ReadWriteSettings(int mode, SettingsHost& host) {
  const QString path = SettingsFilePath();
  ResumeTrap step(path);
  bool isNew = false;

  // Opening for binary access creates a missing file (empty).
  step([&] {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) RaiseRunTimeError(FileErrorNumber(file));
  });
  step([&] {
    if (QFile(path).size() != 0) return;
    MsgBox(QStringLiteral("Ini File Not Found.  ") + path + QStringLiteral(" Created."), MsgIcon::Information,
           MsgButtons::Ok);
    QFile::remove(path);
    // A fresh start gets the program's folder for both folders. At shut-down
    // the folders of this run are kept: they are what the file should hold.
    if (mode == SettingsRead) {
      host.setCharPath(ProgramFolder());
      host.setDataPath(ProgramFolder());
    }
    isNew = true;
  });

  if (mode == SettingsWrite || isNew) {
    QSaveFile out(path);
    QByteArray bytes;
    step([&] {
      if (!out.open(QIODevice::WriteOnly)) RaiseRunTimeError(FileErrorNumber(out));
    });
    step([&] { host.restoreNormalState(); });
    // One step per line: a value without an 8-bit code costs its own line only.
    step([&] { bytes += ToLatin1Checked(kTop + NumberText(host.windowTop()) + kCrLf); });
    step([&] { bytes += ToLatin1Checked(kLeft + NumberText(host.windowLeft()) + kCrLf); });
    step([&] { bytes += ToLatin1Checked(kTab + QString::number(host.selectedPage()) + kCrLf); });
    step([&] { bytes += ToLatin1Checked(kCharPath + host.charPath() + kCrLf); });
    step([&] { bytes += ToLatin1Checked(kDataPath + host.dataPath() + kCrLf); });
    // The file is replaced only when complete, so a failed write keeps the old one.
    step([&] {
      if (!out.isOpen()) return;
      if (out.write(bytes) != bytes.size() || !out.commit()) {
        out.cancelWriting();
        RaiseRunTimeError(FileErrorNumber(out));
      }
    });
  }

  if (mode == SettingsRead) {
    QByteArray bytes;
    step([&] {
      QFile in(path);
      if (!in.open(QIODevice::ReadOnly)) RaiseRunTimeError(FileErrorNumber(in));
      bytes = in.readAll();
    });
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\n|\r"));
    const QStringList lines = FromLatin1(bytes).split(lineEnd);
    // The page is selected once the whole file is read: its page rules (the
    // characterization folder check) must see the folders of the file, not
    // the ones before it.
    std::optional<int> page;
    for (const QString& line : lines) {
      QString value;
      if (ValueOf(line, kTop, value)) step([&] { host.setWindowTop(LeadingNumber(value)); });
      if (ValueOf(line, kLeft, value)) step([&] { host.setWindowLeft(LeadingNumber(value)); });
      if (ValueOf(line, kTab, value)) step([&] { page = PageNumber(LeadingNumber(value)); });
      if (ValueOf(line, kCharPath, value))
        step([&] { host.setCharPath(value.isEmpty() ? ProgramFolder() : value); });
      if (ValueOf(line, kDataPath, value))
        step([&] { host.setDataPath(value.isEmpty() ? ProgramFolder() : value); });
    }
    if (page) step([&] { host.setSelectedPage(*page); });
  }
}
