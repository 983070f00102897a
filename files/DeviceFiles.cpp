#include "DeviceFiles.h"

#include <cmath>

#include "ErrHdlr.h"
#include "FileComIO.h"
#include "NumberFormat.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kEof = QStringLiteral("<EOF>");
const QString kNoData = QStringLiteral("No Data");

QString UnknownTag(const QString& tag) { return QStringLiteral("Ignoring Unknown Tag in File: ") + tag; }

// Nearest integer, halves to even (2.5 gives 2, 3.5 gives 4); false beyond 16 bits.
bool RoundToInt16(double value, qint16& result) {
  double rounded = std::round(value);
  if (std::fabs(value - std::trunc(value)) == 0.5) rounded = 2.0 * std::round(value / 2.0);
  if (!(rounded >= -32768.0 && rounded <= 32767.0)) return false;
  result = qint16(rounded);
  return true;
}

QString OutOfRange(int line, const QString& tag, const QString& value) {
  return QStringLiteral("Line %1: %2 value \"%3\" is outside -32768..32767.").arg(line).arg(tag, value);
}

// A product file's number: the value's leading decimal number (0 when there is none).
bool ProductNumber(int line, const QString& tag, const QString& value, qint16& result, QString& error) {
  double number = 0;
  try {
    number = LeadingNumber(value);
  } catch (const AppError&) {
    error = OutOfRange(line, tag, value);
    return false;
  }
  if (!RoundToInt16(number, result)) {
    error = OutOfRange(line, tag, value);
    return false;
  }
  return true;
}

// A language file's LngIdx: the whole value must be a number.
bool LanguageNumber(int line, const QString& value, qint16& result, QString& error) {
  double number = 0;
  try {
    number = NumberFromText(value);
  } catch (const AppError&) {
    error = QStringLiteral("Line %1: LngIdx value \"%2\" is not a number.").arg(line).arg(value);
    return false;
  }
  if (!RoundToInt16(number, result)) {
    error = OutOfRange(line, QStringLiteral("LngIdx"), value);
    return false;
  }
  return true;
}

// The lines of a meter text, after the checks every meter file passes:
// it fits a report and holds no control characters besides its CR LF line
// ends (a binary file, or lines ended by a lone LF, are not meter files).
bool SplitMeterLines(const QString& padded, QStringList& lines, QString& error) {
  const QString text = TextBeforeNul(padded);
  if (text.size() > MaxDeviceFileChars) {
    error = QStringLiteral("The text is %1 characters long; a meter file holds at most %2.")
                .arg(text.size())
                .arg(MaxDeviceFileChars);
    return false;
  }
  lines.clear();
  int position = 1;
  while (MoreLines(text, position)) {
    const QString line = NextLine(text, position);
    for (const QChar c : line) {
      if (c.unicode() < 32 && c != QLatin1Char('\t')) {
        error = QStringLiteral("Line %1 holds the control character %2: not a meter file.")
                    .arg(lines.size() + 1)
                    .arg(c.unicode());
        return false;
      }
    }
    lines.append(line);
  }
  return true;
}

// Split at every "=", each piece trimmed of spaces; an empty line has no pieces.
QStringList Pieces(const QString& line) {
  QStringList pieces;
  if (line.isEmpty()) return pieces;
  for (const QString& piece : line.split(QLatin1Char('='))) pieces.append(TrimBlanks(piece));
  return pieces;
}

QString Line(const QString& tag, const QString& value) { return tag + QLatin1Char('=') + value + kCrLf; }
}  // namespace

QString TextBeforeNul(const QString& text) {
  const qsizetype nul = text.indexOf(QChar(0));
  return nul < 0 ? text : text.left(nul);
}

ParseResult ParseProductFile(const QString& text, ProductFileData& record) {
  ParseResult result;
  QStringList lines;
  if (!SplitMeterLines(text, lines, result.error)) return result;
  ProductFileData data;
  for (int i = 0; i < lines.size() && !result.ended; ++i) {
    const int lineNo = i + 1;
    const QStringList pieces = Pieces(lines[i]);
    if (pieces.isEmpty()) continue;
    const QString& tag = pieces[0];
    if (pieces.size() != 2) {
      // The "P" line, the end marks, and data lines whose value holds "=".
      if (tag == kEof) {
        result.ended = true;
      } else if (tag == kNoData) {
        data.NoData = true;
        result.ended = true;
      }
      continue;
    }
    const QString& value = pieces[1];
    bool known = true;
    if (tag == QLatin1String("PrdIdx")) {
      if (!ProductNumber(lineNo, tag, value, data.ProdIdx, result.error)) return result;
      // A file without link lines has no links; link lines after this one override.
      data.JmpMax = data.JmpMin = data.ProdIdx;
    } else if (tag == QLatin1String("LngIdx")) {
      if (!ProductNumber(lineNo, tag, value, data.LangIdx, result.error)) return result;
    } else if (tag == QLatin1String("JmpMax")) {
      if (!ProductNumber(lineNo, tag, value, data.JmpMax, result.error)) return result;
    } else if (tag == QLatin1String("JmpMin")) {
      if (!ProductNumber(lineNo, tag, value, data.JmpMin, result.error)) return result;
    } else if (tag == QLatin1String("$Name")) {
      data.Name = value;
    } else if (tag == QLatin1String("Issue")) {
      data.Issue = value;
    } else if (tag == QLatin1String("TWBias")) {
      data.TWBias = value;
    } else if (tag == QLatin1String("MBias")) {
      data.MBias = value;
    } else {
      known = false;
      for (int k = 0; k < ConstantCount; ++k) {
        if (tag == QStringLiteral("K%1").arg(k + 1)) {
          data.K[k] = value;
          known = true;
        }
      }
    }
    if (!known) result.notes.append(UnknownTag(tag));
  }
  record = data;
  return result;
}

ParseResult ParseLanguageFile(const QString& text, LanguageFileData& record) {
  ParseResult result;
  QStringList lines;
  if (!SplitMeterLines(text, lines, result.error)) return result;
  LanguageFileData data;
  for (int i = 0; i < lines.size() && !result.ended; ++i) {
    const QStringList pieces = Pieces(lines[i]);
    if (pieces.isEmpty()) continue;
    const QString& tag = pieces[0];
    // A line without "=" has an empty value; a value holding "=" keeps its first part.
    const QString value = pieces.value(1);
    if (tag == QLatin1String("L")) {
      continue;
    } else if (tag == QLatin1String("LngIdx")) {
      if (!LanguageNumber(i + 1, value, data.LangIdx, result.error)) return result;
    } else if (tag == QLatin1String("$Desc")) {
      data.Desc = value;
    } else if (tag.startsWith(QLatin1String("$MT"))) {
      data.MenuText.append({tag, value});
    } else if (tag == kEof) {
      result.ended = true;
    } else if (tag == kNoData) {
      data.NoData = true;
      result.ended = true;
    } else {
      result.notes.append(UnknownTag(tag));
    }
  }
  record = data;
  return result;
}

QString BuildProductText(qint16 prodIdx, qint16 langIdx, const ProductFileData& fields) {
  QString text = QStringLiteral("P") + kCrLf;
  text += Line(QStringLiteral("PrdIdx"), QString::number(prodIdx));
  text += Line(QStringLiteral("LngIdx"), QString::number(langIdx));
  text += Line(QStringLiteral("$Name"), fields.Name);
  text += Line(QStringLiteral("Issue"), fields.Issue);
  for (int k = 0; k < ConstantCount; ++k) text += Line(QStringLiteral("K%1").arg(k + 1), fields.K[k]);
  text += Line(QStringLiteral("TWBias"), fields.TWBias);
  text += Line(QStringLiteral("MBias"), fields.MBias);
  text += Line(QStringLiteral("JmpMax"), QString::number(fields.JmpMax));
  text += Line(QStringLiteral("JmpMin"), QString::number(fields.JmpMin));
  return text + kEof + kCrLf;
}

QString BuildLanguageText(qint16 langIdx, const QString& desc, const QList<MenuTextEntry>& menuTexts) {
  QString text = QStringLiteral("L") + kCrLf;
  text += Line(QStringLiteral("LngIdx"), QString::number(langIdx));
  text += Line(QStringLiteral("$Desc"), desc);
  for (const MenuTextEntry& entry : menuTexts) text += Line(entry.Id, entry.Text);
  return text + kEof + kCrLf;
}

QString KsCkSum(const std::array<QString, ConstantCount>& k) {
  // Each constant adds the numbers formed by its first two and its last two characters.
  const auto twoDigits = [](const QString& part) {
    qint16 number = 0;
    RoundToInt16(LeadingNumber(part), number);  // two characters cannot leave 16 bits
    return int(number);
  };
  int sum = 0;
  for (const QString& constant : k) sum += twoDigits(constant.left(2)) + twoDigits(constant.right(2));
  return (QStringLiteral("0000") + QString::number(qint16(sum))).right(2);
}
