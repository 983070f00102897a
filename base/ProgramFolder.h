#pragma once
// The program's folder: where the settings, the error log and the
// normalization constants and limits are kept.
#include <QString>

// The program's folder: the executable's folder, or the folder set with
// SetProgramFolder (the --program-folder option, and tests).
QString ProgramFolder();
void SetProgramFolder(const QString& folder);

// The path of a file the program writes in its folder ("Settings.ini",
// "Errors.Txt", ...). When the program's folder is not writable, or the
// program is installed (its installed data folder is beside it: never written
// to, not even by root), the file goes to the per-user data folder instead.
QString ProgramFilePath(const QString& fileName);

// The path of a data file the program only reads ("NormConst.txt",
// "NormLims.txt"): the first that exists of the one beside the program (or in
// the --program-folder), the user's own copy in the per-user data folder, and
// the one shipped in the installed data folder. When none exists, the path
// where it was expected first.
QString ProgramDataFilePath(const QString& fileName);

// The per-user data folder (~/.local/share/tessik).
QString UserDataFolder();
// Where the shipped data files are installed (/usr/share/tessik beside
// /usr/bin), found from the executable's folder. Tests set their own.
QString InstalledDataFolder();
void SetInstalledDataFolder(const QString& folder);
