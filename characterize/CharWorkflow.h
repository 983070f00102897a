#pragma once
// The Characterize page's actions without the window: the serial number
// rules, the four collections with their operator prompts and data files,
// Set and Get Serial Number, and Send Normalization File. The page and
// `tessik-cli characterize` both run them; every question goes through
// Prompts(). Each action works on the folder and serial it was given.
#include <QString>

// The serial number as every action uses it: letters and digits only (it
// becomes part of file names and a "-" field of the key file), padded to
// five characters. Shows a message and returns false for anything else.
bool TakeSerialNumber(const QString& boxText, QString& serial);
// The same check without a message.
bool SerialNumberUsable(const QString& boxText);

// The collections. Each checks the connection before its first prompt,
// writes its file (through a temporary file) only when the data are complete,
// shows "Open: " and "Close: " lines in the data window, and says which file
// was not written otherwise. collected (optional) receives the lines shown
// while collecting, complete or not (for the plots). True when the file was written.
bool CollectElectricalCell(const QString& folder, const QString& serial, QString* collected = nullptr);
// setupPath: the setup file; empty for the program's "Charize.txt".
bool CollectLoadCell(const QString& folder, const QString& serial, const QString& setupPath = {},
                     QString* collected = nullptr);
bool CollectAccelerometer(const QString& folder, const QString& serial, const QString& setupPath = {},
                          QString* collected = nullptr);
bool CollectTemperature(const QString& folder, const QString& serial, QString* collected = nullptr);

// Set Serial Number: sends the key file with the serial and reads it back.
// True when the meter holds the serial afterwards.
bool SetSerialNumber(const QString& boxText);
// Get Serial Number: the meter's serial number, or empty text when the key
// file cannot be read or holds none.
QString ReadSerialNumber();
// Sends Norm_SN<serial>.txt of the folder and reads the meter's
// normalization file back; true only when it matches up to "<EOF>".
bool SendNormalizationFile(const QString& folder, const QString& serial);

// Writes a data file as single-byte text followed by CR LF, through a
// temporary file, so a failure leaves the previous file as it was. Faults are
// logged under the path. True when written.
bool WriteDataFile(const QString& path, const QString& text);

// The operator's texts.
QString EmptyCellPrompt();                 // "Ensure that Grain Cell is Empty with No Weights"
QString AddMassPrompt(float grams);        // "Add  500gm Mass to Grain Cell"
QString GrainTemperaturePrompt();          // the input box's prompt
QString GrainTemperatureTitle();           // and its title
// A grain temperature the collection accepts: a decimal number in the
// plausible range. False for anything else.
bool ParseGrainTemperature(const QString& text, float& celsius);
