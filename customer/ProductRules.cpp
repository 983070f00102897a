/*
 * Normalises the Customer page's edited fields and checks them: it says why a parsed, opened or
 * edited text must not be shown or sent, and which characters each field kind takes. Every problem
 * function returns an empty string when all is well, else the first problem found. Load checks run
 * the shared parse checks before the slot ranges. Field checks run the character checks before the
 * value checks, so a bad character is reported ahead of a bad value.
 */
#include "ProductRules.h"

#include <QRegularExpression>

#include "ErrHdlr.h"
#include "NumberFormat.h"

namespace {
// Only ASCII digits count, and empty text gives true, so callers check length themselves.
bool AllDigits(const QString& text) {
  for (const QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
  return true;
}

// The whole text must be a plain decimal with an optional sign: "1.", ".5" and "-3.25" match,
// while "", "1e2" and " 1" do not. Only then is it converted and the inclusive range checked.
bool BiasInRange(const QString& text) {
  static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
  if (!number.match(text).hasMatch()) return false;
  const double value = text.toDouble();
  return value >= -5.0 && value <= 5.0;
}

// Fixed order: parser error first, then an empty text before any code 0, then a missing <EOF>
// line.
QString CommonLoadProblem(const QString& text, const ParseResult& result) {
  if (!result.ok()) return result.error;
  if (TextBeforeNul(text).isEmpty()) return QStringLiteral("The text is empty.");
  if (!result.ended) return QStringLiteral("The text ends before its <EOF> line.");
  return {};
}
}  // namespace

QString PaddedConstant(const QString& text) {
  // "7" becomes "00007", whose right 4 characters give "0007"; "" gives "0000"; "12345" and "1a"
  // come back unchanged.
  if (text.size() > 3 || !AllDigits(text)) return text;
  return (QStringLiteral("0000") + text).right(4);
}

QString CheckedBias(const QString& text) {
  double value = 0;
  try {
    value = LeadingNumber(text);
  } catch (const AppError&) {
    // Beyond a double: as far out as it gets, on the side of its sign.
    value = text.trimmed().startsWith(QLatin1Char('-')) ? -5.0 : 5.0;
  }
  // Clamped before it becomes single precision, so no value overflows.
  value = qBound(-5.0, value, 5.0);
  // After clamping, "9" gives 5.0 and "-12" gives -5.0.
  return FormatSingle(float(value), QStringLiteral("0.0"));
}

QString OpenedTextProblem(const QString& text) {
  if (text.contains(QChar(0))) return QStringLiteral("The file holds code-0 characters: it is not a text file.");
  return {};
}

namespace {
// A meter text up to the end of its "<EOF>" mark (the line end and the
// code-0 padding after it do not count); the whole text without one.
QString UpToEndMark(const QString& text) {
  static const QString mark = QStringLiteral("\r\n<EOF>");
  const qsizetype at = text.indexOf(mark);
  // "P\r\n<EOF>\r\n" followed by code-0 padding is cut to "P\r\n<EOF>", so a padded read-back
  // equals the unpadded text sent.
  return at < 0 ? text : text.left(at + mark.size());
}
}  // namespace

// Without a mark both texts are compared whole, padding included.
bool StoredAsSent(const QString& sent, const QString& readBack) { return UpToEndMark(readBack) == UpToEndMark(sent); }

QString SlotProblem(qint16 prodIdx, qint16 langIdx) {
  if (prodIdx < 0 || prodIdx > MaxProductIdx)
    return QStringLiteral("Product index %1 is outside 0..%2.").arg(prodIdx).arg(MaxProductIdx);
  return LanguageSlotProblem(langIdx);
}

QString LanguageSlotProblem(qint16 langIdx) {
  if (langIdx < 0 || langIdx > MaxLanguageIdx)
    return QStringLiteral("Language index %1 is outside 0..%2.").arg(langIdx).arg(MaxLanguageIdx);
  return {};
}

QString LoadedProductProblem(const QString& text, const ParseResult& result, const ProductFileData& record) {
  const QString problem = CommonLoadProblem(text, result);
  // A "No Data" record carries no indices, so its slots are not checked.
  if (!problem.isEmpty() || record.NoData) return problem;
  return SlotProblem(record.ProdIdx, record.LangIdx);
}

QString LoadedLanguageProblem(const QString& text, const ParseResult& result, const LanguageFileData& record) {
  const QString problem = CommonLoadProblem(text, result);
  if (!problem.isEmpty() || record.NoData) return problem;
  return LanguageSlotProblem(record.LangIdx);
}

namespace {
QString Uncarried(const QString& field) {
  return QStringLiteral("%1 holds a character a meter file cannot carry.").arg(field);
}
}  // namespace

QString ProductTextProblem(const ProductFileData& fields) {
  // Fields are checked in this order and the first failure is the one reported.
  if (!CharactersAllowed(FieldKind::Name, fields.Name)) return Uncarried(QStringLiteral("Name"));
  if (!CharactersAllowed(FieldKind::Issue, fields.Issue)) return Uncarried(QStringLiteral("Issue"));
  for (int i = 0; i < ConstantCount; ++i)
    if (!CharactersAllowed(FieldKind::FreeText, fields.K[i])) return Uncarried(QStringLiteral("K%1").arg(i + 1));
  if (!CharactersAllowed(FieldKind::FreeText, fields.MBias)) return Uncarried(QStringLiteral("Moisture Bias"));
  if (!CharactersAllowed(FieldKind::FreeText, fields.TWBias)) return Uncarried(QStringLiteral("Test Weight Bias"));
  return {};
}

QString LanguageTextProblem(const QString& desc, const QList<MenuTextEntry>& menuTexts) {
  if (!CharactersAllowed(FieldKind::FreeText, desc)) return Uncarried(QStringLiteral("Desc"));
  for (const MenuTextEntry& entry : menuTexts)
    if (!CharactersAllowed(FieldKind::FreeText, entry.Text)) return Uncarried(entry.Id);
  return {};
}

QString ProductFieldsProblem(const ProductFileData& fields) {
  const QString text = ProductTextProblem(fields);
  if (!text.isEmpty()) return text;
  if (fields.Name.isEmpty()) return QStringLiteral("Name is empty.");
  if (fields.Name == EmptySlotEntry() || fields.Name == NoLinkEntry())
    return QStringLiteral("Name %1 is reserved for the lists.").arg(fields.Name);
  for (int i = 0; i < ConstantCount; ++i)
    if (fields.K[i].size() != 4 || !AllDigits(fields.K[i]))
      return QStringLiteral("K%1 must be four digits.").arg(i + 1);
  if (!BiasInRange(fields.MBias)) return QStringLiteral("Moisture Bias must be a number from -5.0 to 5.0.");
  if (!BiasInRange(fields.TWBias)) return QStringLiteral("Test Weight Bias must be a number from -5.0 to 5.0.");
  return {};
}

QString LanguageFieldsProblem(const QString& desc, const QList<MenuTextEntry>& menuTexts) {
  const QString text = LanguageTextProblem(desc, menuTexts);
  if (!text.isEmpty()) return text;
  if (desc.isEmpty()) return QStringLiteral("Desc is empty.");
  if (menuTexts.isEmpty()) return QStringLiteral("The language has no menu texts.");
  return {};
}

// FreeText's 0 means no limit in TextAllowed. The return after the switch covers values outside
// the enum.
int FieldLimit(FieldKind kind) {
  switch (kind) {
    case FieldKind::Name: return 18;
    case FieldKind::Issue: return 12;
    case FieldKind::Constant:
    case FieldKind::Bias: return 4;
    case FieldKind::FreeText: return 0;
  }
  return 0;
}

bool TextAllowed(FieldKind kind, const QString& text) {
  const int limit = FieldLimit(kind);
  // Length comes first: an Issue of 13 characters is refused whatever it holds.
  return (limit == 0 || text.size() <= limit) && CharactersAllowed(kind, text);
}

bool CharactersAllowed(FieldKind kind, const QString& text) {
  for (const QChar c : text) {
    // A line of a meter file ends at CR LF and splits at "=".
    if (c.category() == QChar::Other_Control || c == QLatin1Char('=')) return false;
    switch (kind) {
      case FieldKind::Issue:
        // Plain 8-bit text; a "$" would carry the values after it as 16-bit characters.
        if (c.unicode() > 0xFF || c == QLatin1Char('$')) return false;
        break;
      case FieldKind::Constant:
        // isDigit accepts digits of any script, so the 0x7F bound keeps it to ASCII.
        if (!c.isDigit() || c.unicode() > 0x7F) return false;
        break;
      case FieldKind::Bias:
        if (!QStringLiteral("0123456789+-.").contains(c)) return false;
        break;
      default:
        break;
    }
  }
  // The characters alone allow "1.2.3", so Bias also needs at most one "."; where the sign sits is
  // left to BiasInRange.
  return kind != FieldKind::Bias || text.count(QLatin1Char('.')) <= 1;
}
