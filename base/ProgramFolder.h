#pragma once
// The program's folder: where the settings, the error log and the
// normalization constants and limits are kept.
#include <QString>

// The program's folder: the executable's folder, or the folder set with
// SetProgramFolder (the --program-folder option, and tests).
QString ProgramFolder();
void SetProgramFolder(const QString& folder);

// The path of a file the program writes in its folder ("Settings.ini",
// "Errors.Txt", ...). When the program's folder is not writable, the file goes
// to the per-user data folder instead.
QString ProgramFilePath(const QString& fileName);

// The path of a file the program only reads ("NormConst.txt", "NormLims.txt"):
// beside the program first, then in the installed data folder. Returns the
// path beside the program when neither exists.
QString ProgramDataFilePath(const QString& fileName);
