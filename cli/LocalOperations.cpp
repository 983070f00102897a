// The operations tessik-cli runs itself. Each lives in a file of its own;
// this table names them for the dispatcher and for --help.
#include "CliCommon.h"
#include "NormalizeOperation.h"

const QList<LocalOperation>& LocalOperations() {
  static const QList<LocalOperation> operations = {
      {QStringLiteral("normalize"), QStringLiteral("--folder DIR --serial SERIAL [--force]"),
       QStringLiteral("create the normalization file from a characterization folder"),
       [](const QStringList& args, const CliContext&) { return RunNormalizeCommand(args); }},
  };
  return operations;
}
