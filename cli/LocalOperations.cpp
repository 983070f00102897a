// The operations tessik-cli runs itself. Each lives in a file of its own;
// this table names them for the dispatcher and for --help.
#include "CheckProductOperation.h"
#include "CliCommon.h"
#include "NormalizeOperation.h"

const QList<LocalOperation>& LocalOperations() {
  static const QList<LocalOperation> operations = {
      {QStringLiteral("normalize"), QStringLiteral("--folder DIR --serial SERIAL [--force]"),
       QStringLiteral("create the normalization file from a characterization folder"),
       [](const QStringList& args, const CliContext&) { return RunNormalizeCommand(args); }},
      {QStringLiteral("check-product"), QStringLiteral("FILE"),
       QStringLiteral("check a product file as the Customer page does before sending it"),
       [](const QStringList& args, const CliContext&) { return RunCheckProduct(args); }},
  };
  return operations;
}
