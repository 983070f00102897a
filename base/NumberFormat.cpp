/*
 * Formats numbers in four stages. A pattern is split into prefix, digit places and suffix. The
 * value is turned into decimal significant digits, and those digits are rounded to the shown
 * places. The integer part, fraction and optional exponent are then put together. ParsePattern,
 * ToDecimal and RoundTo feed FormatDecimal, which Format and FormatSingle call with 15 or 7
 * significant digits. The reading functions match the text against a regular expression before
 * converting it, raising Type mismatch or Overflow.
 */
#include "NumberFormat.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

#include "ErrHdlr.h"

namespace {

// The parts of a format pattern.
struct Pattern {
  QString prefix, suffix;
  int intZeros = 0;   // integer digits always shown
  int intPlaces = 0;  // integer placeholders ('0' and '#')
  bool point = false;
  int minDecimals = 0;  // '0' after the point
  int maxDecimals = 0;  // '0' and '#' after the point
  bool scientific = false;
  QChar exponentLetter;
  bool exponentPlus = false;  // "E+": the sign is always shown
  int exponentDigits = 0;
};

bool IsDigitPlace(QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#'); }

// Reads left to right: the prefix up to the first '0', '#' or '.', then the integer places, an
// optional point with its places, an optional E+/E- exponent, and the rest as the suffix. For
// example, "0.0#E+00" gives intZeros 1, intPlaces 1, minDecimals 1, maxDecimals 2, exponentPlus
// true and exponentDigits 2.
Pattern ParsePattern(const QString& text) {
  Pattern p;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n && !IsDigitPlace(text[i]) && text[i] != QLatin1Char('.')) p.prefix += text[i++];
  while (i < n && IsDigitPlace(text[i])) {
    if (text[i] == QLatin1Char('0')) ++p.intZeros;
    ++p.intPlaces;
    ++i;
  }
  if (i < n && text[i] == QLatin1Char('.')) {
    p.point = true;
    ++i;
    bool optional = false;
    while (i < n && IsDigitPlace(text[i])) {
      // Once a '#' appears, every later place is optional, so "0.#0" has minDecimals 0 and
      // maxDecimals 2.
      if (text[i] == QLatin1Char('#')) optional = true;
      if (!optional) ++p.minDecimals;
      ++p.maxDecimals;
      ++i;
    }
  }
  // An E without a following sign is not an exponent and stays in the suffix.
  if (i + 1 < n && (text[i] == QLatin1Char('E') || text[i] == QLatin1Char('e')) &&
      (text[i + 1] == QLatin1Char('+') || text[i + 1] == QLatin1Char('-'))) {
    p.scientific = true;
    p.exponentPlus = text[i + 1] == QLatin1Char('+');
    p.exponentLetter = text[i];  // the letter keeps its case
    i += 2;
    // Exponent '#' places are passed over without counting; only '0' places set the minimum
    // exponent width.
    while (i < n && IsDigitPlace(text[i])) {
      if (text[i] == QLatin1Char('0')) ++p.exponentDigits;
      ++i;
    }
  }
  p.suffix = text.mid(i);
  return p;
}

// A non-negative decimal value: significant digits and the number of them
// that stand before the decimal point (may be negative or beyond the digits).
struct Decimal {
  QByteArray digits;  // no leading zero; empty for zero
  int pointPos = 0;
  bool isZero() const {
    for (char d : digits)
      if (d != '0') return false;
    return true;
  }
};

// Writes the magnitude in 'e' form with the given significant digits, drops the point and turns
// the exponent into pointPos. For example, 123.456 with 7 digits gives "1.234560e+02", so digits
// "1234560" and pointPos 3.
Decimal ToDecimal(double magnitude, int significantDigits) {
  Decimal d;
  if (magnitude == 0) return d;
  const QByteArray e = QByteArray::number(magnitude, 'e', significantDigits - 1);  // "d.ddde+XX"
  const qsizetype at = e.indexOf('e');
  for (qsizetype i = 0; i < at; ++i)
    if (e[i] != '.') d.digits.append(e[i]);
  d.pointPos = e.mid(at + 1).toInt() + 1;
  return d;
}

// Keeps the first `keep` digits, rounding the rest half away from zero.
void RoundTo(Decimal& d, int keep) {
  // keep is pointPos plus the shown places. A negative keep means the first digit lies below half
  // of the last shown place, so the value becomes zero.
  if (keep >= d.digits.size()) return;
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  const bool up = d.digits[keep] >= '5';
  d.digits.truncate(keep);
  if (!up) return;
  int j = keep - 1;
  while (j >= 0 && d.digits[j] == '9') d.digits[j--] = '0';
  if (j < 0) {
    d.digits.prepend('1');
    ++d.pointPos;
  } else {
    ++d.digits[j];
  }
}

// Positions before or after the digits read as '0', which pads both leading and trailing zeros.
QString Digits(const Decimal& d, int from, int count) {
  QString out;
  out.reserve(qMax(count, 0));
  for (int i = from; i < from + count; ++i) out += QLatin1Char(i >= 0 && i < d.digits.size() ? d.digits[i] : '0');
  return out;
}

// Trailing zeros are trimmed down to minDecimals, so zero '#' places vanish.
QString Fraction(const Decimal& d, int from, const Pattern& p) {
  QString frac = Digits(d, from, p.maxDecimals);
  while (frac.size() > p.minDecimals && frac.endsWith(QLatin1Char('0'))) frac.chop(1);
  return frac;
}

QString FormatDecimal(double value, int significantDigits, const QString& patternText) {
  if (!std::isfinite(value)) RaiseRunTimeError(ErrOverflow);
  const Pattern p = ParsePattern(patternText);
  Decimal d = ToDecimal(std::fabs(value), significantDigits);
  QString number;
  if (p.scientific) {
    // The mantissa keeps intPlaces digits before its point. For example, 12345 with "0.00E+00"
    // rounds to "123" with exponent 5 - 1 = 4, giving "1.23E+04".
    const int mantissaDigits = p.intPlaces + p.maxDecimals;
    int exponent = 0;
    if (!d.isZero()) {
      RoundTo(d, mantissaDigits);
      // The extra digit from a carry is a trailing zero, and pointPos has already moved, so
      // cutting it keeps the value.
      if (d.digits.size() > mantissaDigits) d.digits.truncate(mantissaDigits);  // 9.9995 became 10.000
      exponent = d.pointPos - p.intPlaces;
    } else {
      d.digits.clear();
    }
    QString intPart = Digits(d, 0, p.intPlaces);
    while (intPart.size() > p.intZeros && intPart.startsWith(QLatin1Char('0')) && !d.isZero()) intPart.remove(0, 1);
    // A zero mantissa shows exactly intZeros zeros and exponent 0.
    if (d.isZero()) intPart = QString(p.intZeros, QLatin1Char('0'));
    number = intPart;
    if (p.point) number += QLatin1Char('.') + Fraction(d, p.intPlaces, p);
    // Padding only widens the exponent; a longer exponent is never cut.
    QString exp = QString::number(std::abs(exponent)).rightJustified(p.exponentDigits, QLatin1Char('0'));
    if (exponent < 0) {
      exp.prepend(QLatin1Char('-'));
    } else if (p.exponentPlus) {
      exp.prepend(QLatin1Char('+'));
    }
    number += p.exponentLetter + exp;
    const bool negative = value < 0 && !d.isZero();
    return p.prefix + (negative ? QStringLiteral("-") : QString()) + number + p.suffix;
  }
  // Rounds at the last decimal place. For example, 1234.56 with "0" keeps 4 digits and rounds
  // "1234" up to "1235".
  RoundTo(d, d.pointPos + p.maxDecimals);
  // Every integer digit is shown, whatever the number of places. When pointPos is 0 or less there
  // is no integer digit, so 0.5 gives ".5" with "#.0" and "0.5" with "0.0".
  QString intPart = d.pointPos > 0 ? Digits(d, 0, d.pointPos) : QString();
  while (intPart.startsWith(QLatin1Char('0'))) intPart.remove(0, 1);
  if (intPart.size() < p.intZeros) intPart = intPart.rightJustified(p.intZeros, QLatin1Char('0'));
  number = intPart;
  if (p.point) number += QLatin1Char('.') + Fraction(d, d.pointPos, p);
  // The sign follows the rounded digits, so -0.001 with "0.00" gives "0.00".
  const bool negative = value < 0 && !d.isZero();
  return p.prefix + (negative ? QStringLiteral("-") : QString()) + number + p.suffix;
}

}  // namespace

QString Format(double value, const QString& pattern) { return FormatDecimal(value, 15, pattern); }

QString FormatSingle(float value, const QString& pattern) { return FormatDecimal(double(value), 7, pattern); }

double NumberFromText(const QString& text) {
  static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
  if (!number.match(text).hasMatch()) RaiseRunTimeError(ErrTypeMismatch);
  bool ok = false;
  const double value = text.toDouble(&ok);
  if (!std::isfinite(value)) RaiseRunTimeError(ErrOverflow);
  if (!ok && value != 0) RaiseRunTimeError(ErrOverflow);
  return value;  // an underflow reads as 0
}

float SingleFromText(const QString& text) {
  const double value = NumberFromText(text);
  // Checked before narrowing, because the cast itself raises nothing.
  if (std::fabs(value) > double(std::numeric_limits<float>::max())) RaiseRunTimeError(ErrOverflow);
  return float(value);
}

double LeadingNumber(const QString& text) {
  // Anchored at the start after spaces or tabs; the longest number prefix is taken. An exponent
  // needs digits, so "3e" gives 3.
  static const QRegularExpression number(QStringLiteral("^[ \\t]*([+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?)"));
  const QRegularExpressionMatch m = number.match(text);
  if (!m.hasMatch()) return 0;
  bool ok = false;
  // The C locale makes '.' the decimal point whatever the system locale is.
  const double value = QLocale::c().toDouble(m.captured(1), &ok);
  // An exponent beyond the range of a double is an overflow, not a silent 0.
  if (!ok || !std::isfinite(value)) RaiseRunTimeError(ErrOverflow);
  return value;
}
