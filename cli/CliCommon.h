#pragma once
// What tessik-cli's operations share: printing, usage errors, the echo of
// logged errors, the serial-number argument, and the table of the operations
// the program runs itself beside the meter's command catalogue.
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>

#include "ProgramOptions.h"

// Prints text as UTF-8, as it is.
void Print(FILE* stream, const QString& text);
// Prints text and a line end.
void PrintLine(FILE* stream, const QString& text);
// Prints a message meant for a box: its CR LF line breaks as LF, then a line end.
void PrintMessage(FILE* stream, const QString& text);

// Prints "tessik-cli: <problem>" and the hint to --help on standard error; returns 2.
int UsageError(const QString& problem);

// From now on every logged error is printed once on standard error (and, as
// always, appended to Errors.Txt); LoggedErrorCount() counts them. When the
// meter is there but closed to this user, the first "Device Not Connected"
// is followed by what happened and how to fix it.
void EchoLoggedErrors();
int LoggedErrorCount();

// A serial number given on the command line: 1 to 5 digits, padded with
// leading zeros to five. Returns why it is refused, or empty text with padded set.
QString SerialArgument(const QString& text, QString& padded);

// The named options of an operation: "--name VALUE" or "--name=VALUE" for
// each of valueNames (at most once each), "--name" alone for each of
// flagNames. Returns why the arguments are refused, or empty text with values
// (by option name) and flags filled.
struct NamedOptions {
  QMap<QString, QString> values;
  QStringList flags;
};
QString ParseNamedOptions(const QStringList& args, const QStringList& valueNames, const QStringList& flagNames,
                          NamedOptions& options);

// The global options, already applied when an operation runs.
struct CliContext {
  MeterOptions meter;
  bool trace = false;
};

// An operation tessik-cli runs itself (not a single meter command).
struct LocalOperation {
  QString name;
  QString arguments;  // for --help, after the name
  QString summary;    // one line for --help
  // args: everything after the name. Returns the exit code.
  std::function<int(const QStringList& args, const CliContext& context)> run;
};

const QList<LocalOperation>& LocalOperations();
const LocalOperation* FindLocalOperation(const QString& name);
