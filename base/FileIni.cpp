#include "FileIni.h"

#include <QFile>
#include <QLocale>
#include <cmath>
#include <optional>

#include "ErrHdlr.h"
#include "FileComIO.h"
#include "NumberFormat.h"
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

// The lines of a text ended by CR LF, LF or CR. Split by hand: a damaged file
// may hold half a UTF-16 pair, which a regular expression would not split.
QStringList Lines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] != QLatin1Char('\r') && text[i] != QLatin1Char('\n')) continue;
    lines << text.mid(start, i - start);
    if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  lines << text.mid(start);
  return lines;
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
    QString text;
    step([&] { host.restoreNormalState(); });
    step([&] { text += kTop + NumberText(host.windowTop()) + kCrLf; });
    step([&] { text += kLeft + NumberText(host.windowLeft()) + kCrLf; });
    step([&] { text += kTab + QString::number(host.selectedPage()) + kCrLf; });
    step([&] { text += kCharPath + host.charPath() + kCrLf; });
    step([&] { text += kDataPath + host.dataPath() + kCrLf; });
    // Single-byte text while every character has an 8-bit code, else Unicode,
    // so that a folder named in any script is read back as it was. The file
    // is replaced only when complete, so a failed write keeps the old one.
    step([&] { WriteWholeFile(path, TextFileBytes(text)); });
  }

  if (mode == SettingsRead) {
    QByteArray bytes;
    step([&] {
      QFile in(path);
      if (!in.open(QIODevice::ReadOnly)) RaiseRunTimeError(FileErrorNumber(in));
      bytes = in.readAll();
    });
    const QStringList lines = Lines(TextFromFileBytes(bytes));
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
