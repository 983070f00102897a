// The operations tessik-cli runs itself. Each lives in a file of its own;
// this table names them for the dispatcher and for --help.
#include "CharacterizeOperation.h"
#include "CheckProductOperation.h"
#include "CliCommon.h"
#include "NormalizeOperation.h"
#include "TransferOperations.h"
#include "SimOperations.h"

// Each entry gives the operation's name, the argument text and the summary for --help, and the
// function run with everything after the name.
const QList<LocalOperation>& LocalOperations() {
  // Built once, on the first call, and kept for the program's life, so the pointer
  // FindLocalOperation returns stays valid. Wrapped entries drop the CliContext and run with their
  // default out and err. The others take args and context directly and must match the run
  // signature. Multi-line summaries carry their own breaks and a six-space indent.
  static const QList<LocalOperation> operations = {
      {QStringLiteral("characterize"),
       QStringLiteral("--folder DIR --serial S [--setup FILE] [--grain-temperature T] [--yes] [--force]"),
       QStringLiteral("collect a new meter's four data files and create its normalization file"),
       [](const QStringList& args, const CliContext&) { return RunCharacterizeCommand(args); }},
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
      {QStringLiteral("sim-set"), QStringLiteral("KEY=VALUE ..."),
       QStringLiteral("change the simulated meter (mass, attitude, ambient, keys, faults, ...); see sim-show"),
       RunSimSet},
      {QStringLiteral("sim-show"), QString(), QStringLiteral("print the simulated meter's settings and the fault names"),
       RunSimShow},
      {QStringLiteral("check-product"), QStringLiteral("FILE"),
       QStringLiteral("check a product file as the Customer page does before sending it"),
       [](const QStringList& args, const CliContext&) { return RunCheckProduct(args); }},
  };
  return operations;
}
