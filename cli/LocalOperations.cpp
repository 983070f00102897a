// The operations tessik-cli runs itself. Each lives in a file of its own;
// this table names them for the dispatcher and for --help.
#include "CliCommon.h"
#include "NormalizeOperation.h"
#include "TransferOperations.h"

const QList<LocalOperation>& LocalOperations() {
  static const QList<LocalOperation> operations = {
      {QStringLiteral("normalize"), QStringLiteral("--folder DIR --serial SERIAL [--force]"),
       QStringLiteral("create the normalization file from a characterization folder"),
       [](const QStringList& args, const CliContext&) { return RunNormalizeCommand(args); }},
      {QStringLiteral("copy-device"), QStringLiteral("FOLDER [--overwrite]"),
       QStringLiteral("copy the meter's product, language and user files into FOLDER (created when missing);\n"
                      "      not a full backup: the key and normalization files stay on the meter. Without\n"
                      "      --overwrite an existing file is kept and reported as not saved"),
       RunCopyDevice},
      {QStringLiteral("send-folder"), QStringLiteral("FOLDER [--continue-on-error]"),
       QStringLiteral("send the product, language and user files of FOLDER to the meter, each checked\n"
                      "      first and read back after sending; key and normalization files are skipped"),
       RunSendFolder},
  };
  return operations;
}
