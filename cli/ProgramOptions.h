#pragma once
// The options both programs take: which meter to use and the program's folder.
//   --simulated-meter[=FOLDER]   the simulated meter, keeping its files in FOLDER
//   --program-folder DIR         the program's folder (Settings.ini, Errors.Txt, ...)
#include <QString>
#include <QStringList>

struct MeterOptions {
  bool simulated = false;
  QString meterFolder;    // empty: the per-user default
  QString programFolder;  // empty: the executable's folder
};

// When args[i] is one of the options above, takes it (and its value, moving i
// on) and returns true. A value that is missing sets error.
bool TakeMeterOption(const QStringList& args, qsizetype& i, MeterOptions& options, QString& error);

// Sets the program's folder (created when missing) and, when asked for,
// installs the simulated meter (without recording its reports, which only
// tests look at). Returns why a folder cannot be used, or empty text; then
// nothing was changed.
QString ApplyMeterOptions(const MeterOptions& options);

// What both programs' --help say about the options above (items of their
// "Options:" section) and about the files they keep and read (the items of
// their "Files:" section).
QString MeterOptionsHelp();
QString ProgramFilesHelp();
