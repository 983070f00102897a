#pragma once
// Number-to-text with the system's format patterns ("0.000E+00", "0.00000",
// "###0.0", "#0.000", "0", ...), and the decimal number reading of data files.
//
// Patterns: '0' is a digit that is always shown, '#' a digit shown only when
// significant, '.' the decimal point, "E+"/"E-" (or "e+"/"e-") a decimal
// exponent ("E+" always shows its sign, "E-" only a minus) whose digit count is
// the minimum number of exponent digits. Characters before and after the
// number part are copied as they are.
//
// Rounding is to the nearest shown digit, halves away from zero, applied to
// the value as written in decimal: 15 significant digits for a 64-bit float,
// 7 for a 32-bit float. So 2.675 with "0.00" gives 2.68 even though the
// nearest binary value lies a little below it. A value that rounds to zero is
// shown without a minus sign. A value that is not finite raises "Overflow".

#include <QString>

QString Format(double value, const QString& pattern);
// The same for a 32-bit float, written with the float's own 7 significant digits.
QString FormatSingle(float value, const QString& pattern);

// Reads a decimal number as written in data files: optional sign, digits with
// an optional point, optional exponent ("1.5", "-.25", "3e-4"), no blanks.
// Anything else (an empty field, "1,5", "12abc", "inf") raises "Type mismatch";
// a value beyond the range of a 64-bit float raises "Overflow".
double NumberFromText(const QString& text);
// The same, converted to a 32-bit float ("Overflow" beyond its range).
float SingleFromText(const QString& text);

// The leading decimal number of a text ("." as decimal point), 0 when there
// is none ("00.82 beta" gives 0.82); a number beyond the range of a 64-bit
// float raises "Overflow".
double LeadingNumber(const QString& text);
