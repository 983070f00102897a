#include "FileComIO.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "ErrHdlr.h"
#include "LogFile.h"
#include "Latin1.h"
#include "Prompts.h"
#include "Sinks.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");

enum class Encoding { UnicodeLE, UnicodeBE, Utf8, Ansi };

bool HasUtf8Mark(const QByteArray& bytes) { return bytes.startsWith("\xEF\xBB\xBF"); }

// Text as a Linux editor writes it: valid UTF-8 with at least one character
// beyond ASCII (pure ASCII reads the same either way and stays "ANSI").
bool IsUtf8Beyond7Bit(const QByteArray& bytes) {
  bool beyond = false;
  for (char c : bytes)
    if (quint8(c) >= 0x80) {
      beyond = true;
      break;
    }
  if (!beyond) return false;
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  return !decoder.hasError();
}

Encoding EncodingOf(const QByteArray& bytes) {
  if (bytes.size() % 2 == 0 && bytes.size() >= 2) {
    const auto b0 = quint8(bytes[0]), b1 = quint8(bytes[1]);
    if (b0 == 0xFF && b1 == 0xFE) return Encoding::UnicodeLE;
    if (b0 == 0xFE && b1 == 0xFF) return Encoding::UnicodeBE;
  }
  if (HasUtf8Mark(bytes) || IsUtf8Beyond7Bit(bytes)) return Encoding::Utf8;
  return Encoding::Ansi;
}

QString Decode(const QByteArray& bytes) {
  switch (EncodingOf(bytes)) {
    case Encoding::UnicodeLE:
    case Encoding::UnicodeBE: {
      const bool le = EncodingOf(bytes) == Encoding::UnicodeLE;
      QString text;
      text.reserve((bytes.size() - 2) / 2);
      for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
        const auto lo = quint8(bytes[le ? i : i + 1]), hi = quint8(bytes[le ? i + 1 : i]);
        text.append(QChar(char16_t(hi << 8 | lo)));
      }
      return text;
    }
    case Encoding::Utf8: return QString::fromUtf8(HasUtf8Mark(bytes) ? bytes.mid(3) : bytes);
    case Encoding::Ansi: return QString::fromLatin1(bytes);
  }
  return {};
}

QByteArray Utf16LeWithMark(const QString& text) {
  QByteArray out;
  out.reserve(2 + text.size() * 2);
  out.append(char(0xFF)).append(char(0xFE));
  for (QChar c : text) out.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  return out;
}

// A file that starts with a byte-order mark but has an odd length was cut
// inside a character: it cannot be read completely as the text it was.
bool CutUnicodeFile(const QString& path) {
  QFile file(path);
  if (file.size() % 2 == 0 || !file.open(QIODevice::ReadOnly)) return false;
  const QByteArray mark = file.read(2);
  return mark == QByteArray("\xFF\xFE", 2) || mark == QByteArray("\xFE\xFF", 2);
}

bool HasContent(const QString& path) {
  const QFileInfo info(path);
  return info.isFile() && info.size() > 0;
}

// A file that is really empty: a regular file of size 0 named directly. A
// link is never one (what it points to is not ours to delete), nor is a pipe
// or a device, whose size says nothing about its content.
bool IsEmptyRegularFile(const QString& path) {
  const QFileInfo info(path);
  return !info.isSymLink() && info.isFile() && info.size() == 0;
}

void DeleteFile(const QString& path) {
  QFile file(path);
  if (file.exists() && !file.remove()) RaiseRunTimeError(FileErrorNumber(file));
}
}  // namespace

QString TextFromFileBytes(const QByteArray& bytes) { return Decode(bytes); }

QByteArray TextFileBytes(const QString& text) {
  // Single-byte text can be misread too: as UTF-8, or as Unicode after "\xFF\xFE".
  for (QChar c : text)
    if (c.unicode() > 0xFF) return Utf16LeWithMark(text);
  const QByteArray single = text.toLatin1();
  return Decode(single) == text ? single : Utf16LeWithMark(text);
}

QString EncodingName(const QByteArray& bytes) {
  switch (EncodingOf(bytes)) {
    case Encoding::UnicodeLE: return QStringLiteral("UniCode LE");
    case Encoding::UnicodeBE: return QStringLiteral("UniCode BE");
    case Encoding::Utf8: return QStringLiteral("UTF-8");
    case Encoding::Ansi: return QStringLiteral("ANSI");
  }
  return {};
}

bool OpenFile(const QString& path, QString& text) {
  bool read = false;
  Trap(QStringLiteral("OpenFile()"), [&] {
    if (path.isEmpty()) RaiseRunTimeError(ErrBadFileName);
    QFile file(path);
    if (!file.exists()) return;
    if (IsEmptyRegularFile(path)) {
      DeleteFile(path);
      return;
    }
    if (!file.open(QIODevice::ReadOnly)) RaiseRunTimeError(FileErrorNumber(file));
    // The size of a regular file is known before reading; anything else (a
    // pipe, a device) is read, but never more than the limit.
    if (!file.isSequential() && file.size() > MaxTextFileBytes) RaiseRunTimeError(ErrOutOfMemory);
    const QByteArray bytes = file.read(MaxTextFileBytes + 1);
    if (file.error() != QFileDevice::NoError) RaiseRunTimeError(ErrDeviceIo);
    if (bytes.size() > MaxTextFileBytes) RaiseRunTimeError(ErrOutOfMemory);
    if (bytes.isEmpty()) return;  // nothing came: not a file with content
    text = Decode(bytes);
    StatusBarPanels().setText(2, EncodingName(bytes));
    read = true;
  });
  return read;
}

SaveOutcome SaveTextFileOutcome(const QString& path, const QString& text, bool appendAllowed) {
  if (path.isEmpty() || path == QStringLiteral("*.txt")) return SaveOutcome::NotWritten;
  QString existing;
  bool keep = false;
  Trap(path, [&] {
    // Writing through a link would change a file elsewhere.
    if (QFileInfo(path).isSymLink()) {
      keep = true;
      RaiseRunTimeError(ErrPathFileAccess);
    }
    if (!HasContent(path)) return;
    if (appendAllowed) {
      const MsgAnswer answer =
          MsgBox(path + " Already Exists." + kCrLf + "Yes - Append Data to End Of File" + kCrLf +
                     " No - OverWrite File with New Data?" + kCrLf,
                 MsgIcon::Exclamation, MsgButtons::YesNoCancel);
      // The old text is kept only when all of it could be read.
      if (answer == MsgAnswer::Yes) keep = CutUnicodeFile(path) || !OpenFile(path, existing);
      else if (answer == MsgAnswer::Cancel) keep = true;
    } else if (MsgBox(path + " Already Exists.  Overwrite?", MsgIcon::Exclamation, MsgButtons::YesNo, 1) !=
               MsgAnswer::Yes) {
      keep = true;
    }
  });
  if (keep) return SaveOutcome::NotWritten;
  // The replaced file is swapped in only once the new one is complete.
  const bool written = Trap(path, [&] { WriteWholeFile(path, Utf16LeWithMark(existing + text)); });
  return written ? SaveOutcome::Written : SaveOutcome::Failed;
}

bool SaveTextFile(const QString& path, const QString& text, bool appendAllowed) {
  return SaveTextFileOutcome(path, text, appendAllowed) == SaveOutcome::Written;
}

void FileOut(const QString& path, const QString& text, int mode) {
  ResumeTrap step(QStringLiteral("FileOut()"));
  QString existing;
  step([&] {
    if (mode < 0 || mode > 3) RaiseRunTimeError(ErrInvalidArgument);
    if (!HasContent(path)) return;
    if (mode >= 2) {
      OpenFile(path, existing);
    } else {
      // Reset the attributes so that a read-only file can be replaced.
      QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner | QFile::ReadOwner);
    }
  });
  step([&] {
    if (mode < 0 || mode > 3) return;
    const QString all = existing + text;
    QByteArray bytes;
    if (mode == 0 || mode == 2) {
      if (!all.isEmpty()) bytes = ToLatin1Checked(all + kCrLf);
    } else if (!all.isEmpty()) {
      bytes = Utf16LeWithMark(all);
    }
    WriteWholeFile(path, bytes);
  });
}

void WriteWholeFile(const QString& path, const QByteArray& bytes) {
  if (path.isEmpty()) RaiseRunTimeError(ErrBadFileName);
  const QFileDevice::FileError error = ReplaceFile(path, bytes);
  if (error != QFileDevice::NoError) RaiseRunTimeError(FileErrorNumber(error));
}

void AppendToFile(const QString& path, const QByteArray& bytes) {
  const QFileDevice::FileError error = AppendToLog(path, bytes);
  if (error != QFileDevice::NoError) RaiseRunTimeError(FileErrorNumber(error));
}

bool FileExists(const QString& path) {
  bool exists = false;
  Trap(QStringLiteral("FileExists()"), [&] {
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) return;
    if (IsEmptyRegularFile(path)) {
      DeleteFile(path);
    } else {
      // A pipe or a device has no size; its content shows when it is read.
      exists = info.size() > 0 || !info.isFile();
    }
  });
  return exists;
}

int FileTypeOf(const QString& text) {
  if (text.isEmpty()) RaiseRunTimeError(ErrInvalidArgument);
  switch (text[0].unicode()) {
    case 'K': return 'K';
    case 'L': return 'L';
    case 'N': return 'N';
    case 'P': return 'P';
    case 'U': return 'U';
    default: return 'W';
  }
}

QString SplitPath(const QString& path, int part) {
  const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
  const QString name = path.mid(slash + 1);
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  switch (part) {
    case 0: return slash > 0 ? path.left(slash) : QString();
    case 1: return dot >= 0 ? name.left(dot) : name;
    case 2: return dot >= 0 ? name.mid(dot + 1) : QString();
    default: return {};
  }
}

QString ChangeExtension(const QString& path, const QString& extension) {
  // A bare file name stays relative to the current folder.
  if (!path.contains(QLatin1Char('/'))) return SplitPath(path, 1) + extension;
  return SplitPath(path, 0) + QLatin1Char('/') + SplitPath(path, 1) + extension;
}

QString TrimBlanks(const QString& text) {
  qsizetype begin = 0, end = text.size();
  while (begin < end && text[begin] == QLatin1Char(' ')) ++begin;
  while (end > begin && text[end - 1] == QLatin1Char(' ')) --end;
  return text.mid(begin, end - begin);
}

qint16 SplitFields(const QString& text, const QString& delimiter, QStringList& list) {
  if (text.isEmpty()) return 0;
  QStringList fields;
  QString rest = text;
  while (!rest.isEmpty()) {
    const qsizetype at = delimiter.isEmpty() ? -1 : rest.indexOf(delimiter);
    if (at >= 0) {
      fields.append(TrimBlanks(rest.left(at)));
      rest = rest.mid(at + delimiter.size());
    } else {
      fields.append(TrimBlanks(rest));
      rest.clear();
    }
  }
  list = fields;
  return qint16(qMin<qsizetype>(fields.size(), 32767));
}

QString NextLine(const QString& text, int& position) {
  const qsizetype start = qMax(position, 1) - 1;
  const qsizetype found = text.indexOf(kCrLf, start);
  if (found >= 0) {
    position = int(found) + 3;
    return text.mid(start, found - start);
  }
  position = int(text.size()) + 1;
  return text.mid(start);
}
