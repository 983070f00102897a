#pragma once
// The meter's operations by name, with their arguments and how to show their
// result: one table for every front end that issues single commands
// (tessik-cli, and later the Test Cmds page).

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// The kind of an argument, as the operation declares its parameter.
enum class CatalogArgKind {
  Byte,   // unsigned 8-bit, 0..255
  Int16,  // 16-bit signed
  Int32,  // 32-bit signed
  Text,   // any text
  File,   // a text file's path; the operation gets the file's text (read with OpenFile)
};

struct CatalogArg {
  QString name;
  CatalogArgKind kind;
};

// An argument as converted for the operation: its number or its text.
struct CatalogValue {
  qint64 number = 0;
  QString text;
};

struct CatalogOperation {
  QString name;  // as in the command table ("GetProductFile")
  QList<CatalogArg> args;
  bool hasResult = true;  // false: the operation returns nothing to show
  // Runs the operation; returns its result as text ("True"/"False" for a
  // boolean, decimal for a number, a text without the report's padding).
  std::function<QString(const QList<CatalogValue>&)> run;

  // "GetProductFile PrdIdx LngIdx"
  QString usage() const;
};

const QList<CatalogOperation>& CommandCatalog();
// The operation of that name (exact spelling), or nullptr.
const CatalogOperation* FindCatalogOperation(const QString& name);

// Checks the typed arguments against the operation's and converts them.
// Returns an empty text on success, else what is wrong (a usage error).
QString ConvertCatalogArgs(const CatalogOperation& operation, const QStringList& typed, QList<CatalogValue>& values);

// A text result without the padding of code-0 characters a report leaves
// after the meter's text.
QString WithoutReportPadding(const QString& text);
