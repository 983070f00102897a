#pragma once
// The characterization setup: the test masses of the load-cell collection and
// the three device positions of the accelerometer collection, read from
// "Charize.txt" (beside the program first, then the installed data folder).
//
//   Mass0 = 0                                   the empty cell, must be 0
//   Mass1 = 500                                 the test mass in grams, > 0
//   BodyAxis0 = a, b, c, instruction            three angles in radians and the
//   BodyAxis1 = ...                             operator's instruction for
//   BodyAxis2 = ...                             positions 0, 1 and 2
//
// Lines are "Key = Value", split at the first "=", blanks trimmed; other keys
// and lines are ignored.
#include <QString>
#include <array>

struct CharSetupData {
  std::array<float, 3> Mass{};        // grams; Mass(2) stays 0
  std::array<QString, 4> BodyAxis;    // position lines; slot 3 is not used
};

// The setup of the last successful read.
CharSetupData& CharSetup();
// Back to no setup (masses 0, no position lines).
void ResetCharSetup();

inline QString CharSetupFileName() { return QStringLiteral("Charize.txt"); }

// Checks a setup text. Returns empty text and fills setup when every value is
// sound, otherwise the reason, naming the key.
QString ParseCharSetup(const QString& text, CharSetupData& setup);

// Reads the setup afresh into CharSetup() from path (the program's
// "Charize.txt" when empty). A missing file raises "Charize.txt File Not
// Found", logged under "ReadCharSetup()"; a bad value is shown in a message
// naming its key. Returns true when the setup was read.
bool ReadCharSetup(const QString& path = QString());

// The operator's instruction of position p: the fourth field of BodyAxis(p),
// or "No Instruction Text Found." when the line has fewer than four fields.
QString PositionInstruction(int p);

// The three angles of position p (radians); zeros when they cannot be read.
std::array<double, 3> PositionAngles(int p);

// A mass as the shortest text of its single-precision value ("500", "12.5").
QString MassText(float grams);

// A decimal number as written in the setup and data files ("1.5", "-.25");
// NaN for any other text or a number out of range.
double DecimalOrNaN(const QString& text);
