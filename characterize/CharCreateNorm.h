#pragma once
// The Characterize page's "Create Normalization File", without the window:
// the checks in order, each message through MsgBox, the "Create File Anyway?"
// question, and the normalization file. The page and tessik-cli both use it.
#include <QString>

// The serial number as the page keeps it: the last five characters of
// "00000" followed by the text ("12" gives "00012").
QString PadSerialNumber(const QString& text);

// A characterization file: folder, kind word ("Ecell", "Lcell", "Accel",
// "Temp", "Norm"), "_SN", the serial number and ".txt".
QString CharFileName(const QString& kind, const QString& serial);
QString CharFilePath(const QString& folder, const QString& kind, const QString& serial);

// Runs the whole creation for the serial number (padded here as well) on the
// files of the characterization folder. Returns true when the normalization
// file was written.
bool CreateNormalizationFile(const QString& charPath, const QString& serialNumber);
