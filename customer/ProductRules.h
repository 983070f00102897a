#pragma once
// The Customer page's rules for what it shows and what it sends, without
// widgets: normalising the edited fields, and the checks a text passes
// before it is shown on the page or sent to the meter.

#include <QString>

#include "DeviceFiles.h"

// A constant of 0 to 3 digits padded with leading zeros to four; any other
// text (longer, or not digits) is left as it is, so nothing is cut.
QString PaddedConstant(const QString& text);
// A bias field's leading number (0 when there is none) clamped to -5..5
// and written with one decimal ("-1.5", "0.0", "5.0").
QString CheckedBias(const QString& text);

// Why a parsed text is not shown: refused by the parser, empty, cut short
// before its "<EOF>" line, or naming slots the meter does not have. Empty
// when it may be shown.
QString LoadedProductProblem(const QString& text, const ParseResult& result, const ProductFileData& record);
QString LoadedLanguageProblem(const QString& text, const ParseResult& result, const LanguageFileData& record);

// Why a text opened from disk is no meter file before it is read: only the
// meter pads its texts with code 0; in a file it means another encoding or
// no text at all. Empty when it may be read.
QString OpenedTextProblem(const QString& text);

// True when the text read back from a slot holds the text sent, up to and
// including the "<EOF>" mark of its last line.
bool StoredAsSent(const QString& sent, const QString& readBack);

// Why the slot cannot be written (indices outside the meter's slots); empty when it can.
QString SlotProblem(qint16 prodIdx, qint16 langIdx);
QString LanguageSlotProblem(qint16 langIdx);

// A field holding a character its line cannot carry (a line end, "=", in
// Issue a "$" or a 16-bit character): such a text is neither saved nor sent.
QString ProductTextProblem(const ProductFileData& fields);
QString LanguageTextProblem(const QString& desc, const QList<MenuTextEntry>& menuTexts);

// Why an edited product must not reach the meter besides its checksum:
// the text problems above, an empty or reserved Name, constants that are
// not four digits, biases that are not numbers from -5.0 to 5.0. Empty
// when it may be sent.
QString ProductFieldsProblem(const ProductFileData& fields);
// A language also needs a description and at least one menu text.
QString LanguageFieldsProblem(const QString& desc, const QList<MenuTextEntry>& menuTexts);

// The two list entries that are not product names.
inline QString EmptySlotEntry() { return QStringLiteral("--Empty--"); }
inline QString NoLinkEntry() { return QStringLiteral("--None--"); }

// The texts each edited field can hold: what typing and pasting obey.
enum class FieldKind {
  Name,      // any characters but control characters and "=", at most 18
  Issue,     // printable 8-bit characters but "=" and "$", at most 12
  Constant,  // digits, at most 4
  Bias,      // digits, "+", "-" and one ".", at most 4
  FreeText,  // a language's Desc and menu texts: any characters but control characters and "="
};
bool TextAllowed(FieldKind kind, const QString& text);
// The same without the length limit: the characters a product or language line can carry.
bool CharactersAllowed(FieldKind kind, const QString& text);
// The most characters a field takes by typing (0: no limit).
int FieldLimit(FieldKind kind);
