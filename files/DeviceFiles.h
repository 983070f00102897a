#pragma once
// The meter's product and language files: line-oriented texts the meter
// stores and returns verbatim. Parsing, building and the product checksum.
//
// A file is a sequence of CR LF lines; a data line is tag "=" value, every
// piece trimmed of spaces; "<EOF>" ends the file and "No Data" is the meter's
// answer for an empty slot. The values of "$" tags may hold any 16-bit
// character; everything else is 8-bit text.

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

inline constexpr int ConstantCount = 9;      // K1 .. K9
inline constexpr qint16 MaxProductIdx = 19;  // product slots 0..19 per language
inline constexpr qint16 MaxLanguageIdx = 11; // language slots 0..11
// A meter file travels in one report, and the transport takes no report
// longer than 32767 bytes: a longer text is not a meter file.
inline constexpr int MaxDeviceFileChars = 32767;

struct ProductFileData {
  qint16 ProdIdx = 0;
  qint16 LangIdx = 0;
  QString Name;
  QString Issue;
  std::array<QString, ConstantCount> K;  // K[0] is K1; texts exactly as in the file
  QString TWBias;
  QString MBias;
  qint16 JmpMax = 0;  // equal to ProdIdx: no upper link
  qint16 JmpMin = 0;  // equal to ProdIdx: no lower link
  bool NoData = false;
  bool operator==(const ProductFileData&) const = default;
};

struct MenuTextEntry {
  QString Id;  // the whole tag, beginning with "$MT"
  QString Text;
  bool operator==(const MenuTextEntry&) const = default;
};

struct LanguageFileData {
  qint16 LangIdx = 0;
  QString Desc;
  QList<MenuTextEntry> MenuText;
  bool NoData = false;
  bool operator==(const LanguageFileData&) const = default;
};

// What a parse found besides the record.
struct ParseResult {
  // "Ignoring Unknown Tag in File: " + tag, one per unknown tag, in file order.
  QStringList notes;
  // Empty when the text was accepted; otherwise why it was refused, naming the line.
  QString error;
  // True when the text reached its "<EOF>" or "No Data" line.
  bool ended = false;
  bool ok() const { return error.isEmpty(); }
};

// The meter pads a downloaded text with code-0 characters: the text ends at the first one.
QString TextBeforeNul(const QString& text);

// Parse a product or language text into `record`. A refused text (see
// ParseResult::error) leaves `record` as it was; an accepted one replaces it.
ParseResult ParseProductFile(const QString& text, ProductFileData& record);
ParseResult ParseLanguageFile(const QString& text, LanguageFileData& record);

// The nineteen-line product text for the given slot from the editor's
// fields (their ProdIdx and LangIdx are not used; JmpMax/JmpMin are written
// as given), values not trimmed, every line ending in CR LF.
QString BuildProductText(qint16 prodIdx, qint16 langIdx, const ProductFileData& fields);
// "L", LngIdx, $Desc, one line per menu text, "<EOF>".
QString BuildLanguageText(qint16 langIdx, const QString& desc, const QList<MenuTextEntry>& menuTexts);

// The constants' two-digit checksum; the constants are valid only when it is "55".
QString KsCkSum(const std::array<QString, ConstantCount>& k);
inline constexpr const char* ValidKsCkSum = "55";
