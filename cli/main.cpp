// tessik-cli: runs one meter operation by its name and prints its result, for
// scripts and for checking a meter without the window.
//
//   tessik-cli [--simulated-meter[=FOLDER]] [--program-folder DIR] [--trace] OPERATION [ARGUMENTS...]
//   tessik-cli [OPTIONS] LOCAL-OPERATION [ARGUMENTS...]   (see LocalOperations.cpp)
//
// Exit codes: 0 nothing was logged, 1 an error was logged, 2 usage error.

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "CliCommon.h"
#include "CommandCatalog.h"
#include "ErrHdlr.h"
#include "ProgramFolder.h"
#include "ProgramOptions.h"
#include "Sinks.h"
#include "Version.h"
#include "VersionReport.h"
#include "ZelHID.h"

namespace {

// The one description of the program's use: --help prints it, and the
// manual page and the bash completion are made from it when it is built.
QString Usage() {
  QString text = QStringLiteral(
                     "usage: tessik-cli [--simulated-meter[=FOLDER]] [--program-folder DIR] [--trace] OPERATION [ARGUMENTS...]\n"
                     "\n"
                     "Runs one operation on the voze mini Tessik grain meter, or on the simulated meter,\n"
                     "and prints its result. Without --simulated-meter it looks for the real meter on USB\n"
                     "(vendor 2E5B, product 4D17) only.\n"
                     "\n"
                     "Options:\n") +
                 MeterOptionsHelp() +
                 QStringLiteral(
                     "  --trace                     print the debug and HID diagnostics lines on standard error\n"
                     "  --help                      print this help\n"
                     "  --version                   print the version, and those of hidapi and Qt\n"
                     "\n"
                     "Operations of the program:\n");
  for (const LocalOperation& operation : LocalOperations())
    text += QStringLiteral("  %1 %2\n      %3\n").arg(operation.name, operation.arguments, operation.summary);
  text += QStringLiteral("\nMeter operations (numbers in decimal; FILE is a text file sent as it is read):\n");
  for (const CatalogOperation& operation : CommandCatalog()) text += QStringLiteral("  ") + operation.usage() + QLatin1Char('\n');
  text += QStringLiteral(
              "\n"
              "Exit status:\n"
              "  0  no error was logged\n"
              "  1  an error was logged (shown on standard error and in Errors.Txt)\n"
              "  2  usage error\n"
              "\n"
              "Files:\n") +
          ProgramFilesHelp() +
          QStringLiteral(
              "\n"
              "Examples:\n"
              "  tessik-cli --simulated-meter=/tmp/meter GetProductName 0 0\n"
              "      the name of product 0 of language 0 of a simulated meter kept in /tmp/meter\n"
              "  tessik-cli GetProductFile 3 0 > product3.txt\n"
              "      product 3 of language 0 of the meter on USB, into a file\n"
              "  tessik-cli --trace GetSwitchStatus\n"
              "      the meter's keys, with every HID call on standard error\n"
              "\n"
              "Access to the meter:\n"
              "When the meter is attached but this user may not open it, the program says so\n"
              "beside \"Device Not Connected\" and names the fix: the package's udev rule, the\n"
              "group tessik, plugging the meter in again.\n");
  return text;
}

struct Options {
  CliContext context;
  QString operation;
  QStringList args;
};

// Options come before the operation; everything after it is its arguments
// (so negative numbers reach the operation). Returns an error text, or empty.
QString ParseOptions(const QStringList& all, Options& options, bool& help, bool& version) {
  for (qsizetype i = 0; i < all.size(); ++i) {
    const QString& arg = all[i];
    if (arg == QStringLiteral("--help") || arg == QStringLiteral("-h")) {
      help = true;
    } else if (arg == QStringLiteral("--version")) {
      version = true;
    } else if (QString error; TakeMeterOption(all, i, options.context.meter, error)) {
      if (!error.isEmpty()) return error;
    } else if (arg == QStringLiteral("--trace")) {
      options.context.trace = true;
    } else if (arg.startsWith(QLatin1Char('-'))) {
      return QStringLiteral("unknown option ") + arg;
    } else {
      options.operation = arg;
      options.args = all.mid(i + 1);
      return {};
    }
  }
  return {};
}

// Only an error log that cannot be written leaves an operation's trap.
int LogUnwritable(const AppError& e) {
  PrintLine(stderr, QStringLiteral("Err ") + QString::number(e.number()) + QStringLiteral(", ") + e.description() +
                        QStringLiteral(", ") + ProgramFilePath(QStringLiteral("Errors.Txt")));
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  // The same name as the window, so both find the same simulated meter.
  QCoreApplication::setApplicationName(QStringLiteral("tessik"));
  QCoreApplication::setApplicationVersion(QStringLiteral(TESSIK_VERSION_TEXT));
  const QStringList all = QCoreApplication::arguments().mid(1);

  Options options;
  bool help = false, version = false;
  const QString problem = ParseOptions(all, options, help, version);
  if (!problem.isEmpty()) return UsageError(problem);
  if (help) {
    Print(stdout, Usage());
    return 0;
  }
  if (version) {
    Print(stdout, VersionReport(QStringLiteral("tessik-cli")));
    return 0;
  }
  if (options.operation.isEmpty()) return UsageError(QStringLiteral("no operation given"));
  const LocalOperation* local = FindLocalOperation(options.operation);
  const CatalogOperation* operation = FindCatalogOperation(options.operation);
  if (!local && !operation) return UsageError(QStringLiteral("unknown operation ") + options.operation);

  if (const QString why = ApplyMeterOptions(options.context.meter); !why.isEmpty()) {
    PrintLine(stderr, QStringLiteral("tessik-cli: ") + why);
    return 1;
  }
  ShowErrorMessages = false;  // no boxes here: errors are echoed on standard error
  EchoLoggedErrors();
  if (options.context.trace) {
    const auto echo = [](const QString& line) { PrintLine(stderr, line); };
    QObject::connect(&DebugList(), &MessageList::lineAdded, echo);
    QObject::connect(&HidDiagList(), &MessageList::lineAdded, echo);
  }

  if (local) {
    try {
      return local->run(options.args, options.context);
    } catch (const AppError& e) {
      return LogUnwritable(e);
    }
  }

  // A file argument is read (with OpenFile) before the meter is touched.
  QList<CatalogValue> values;
  const QString wrong = ConvertCatalogArgs(*operation, options.args, values);
  if (!wrong.isEmpty()) {
    UsageError(wrong);
    return LoggedErrorCount() > 0 ? 1 : 2;
  }

  QString result;
  try {
    FindDevice();  // when no meter is found the operation reports "Device Not Connected" itself
    result = operation->run(values);
    CloseDevice();
  } catch (const AppError& e) {
    return LogUnwritable(e);
  }

  if (operation->hasResult) Print(stdout, result + QLatin1Char('\n'));
  std::fflush(stdout);
  return LoggedErrorCount() > 0 ? 1 : 0;
}
