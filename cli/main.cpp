// tessik-cli: runs one meter operation by its name and prints its result, for
// scripts and for checking a meter without the window.
//
//   tessik-cli [--simulated-meter[=FOLDER]] [--program-folder DIR] [--trace] OPERATION [ARGUMENTS...]
//   tessik-cli normalize ...   (the Characterize page's normalization, see NormalizeCommand.h)
//
// Exit codes: 0 nothing was logged, 1 an error was logged, 2 usage error.

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

#include "CommandCatalog.h"
#include "ErrHdlr.h"
#include "ProgramFolder.h"
#include "ProgramOptions.h"
#include "Sinks.h"
#include "Version.h"
#include "ZelHID.h"

#ifdef TESSIK_HAVE_NORMALIZE
#include "NormalizeCommand.h"
#endif

namespace {

int g_loggedErrors = 0;

void Print(FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

// Every logged error appears once on standard error (and, as always, in Errors.Txt).
void EchoError(const QString& report) {
  ++g_loggedErrors;
  Print(stderr, report + QLatin1Char('\n'));
}

QString Usage() {
  QString text = QStringLiteral(
      "usage: tessik-cli [--simulated-meter[=FOLDER]] [--program-folder DIR] [--trace] OPERATION [ARGUMENTS...]\n"
      "       tessik-cli normalize --folder DIR --serial SERIAL [--force] [--program-folder DIR]\n"
      "\n"
      "Runs one meter operation and prints its result. Exit code 0: no error was\n"
      "logged; 1: an error was logged (shown on standard error and in Errors.Txt);\n"
      "2: usage error.\n"
      "\n"
      "  --simulated-meter[=FOLDER]  use the simulated meter keeping its files in FOLDER\n"
      "                              (default: the per-user data folder); without it only\n"
      "                              the real meter is looked for\n"
      "  --program-folder DIR        the program's folder (Errors.Txt and other files)\n"
      "  --trace                     print the debug and HID diagnostics lines on standard error\n"
      "  --help, --version\n"
      "\n"
      "Operations (numbers in decimal; FILE is a text file sent as it is read):\n");
  for (const CatalogOperation& operation : CommandCatalog()) text += QStringLiteral("  ") + operation.usage() + QLatin1Char('\n');
  return text;
}

int UsageError(const QString& problem) {
  Print(stderr, QStringLiteral("tessik-cli: ") + problem + QStringLiteral("\n(see tessik-cli --help)\n"));
  return 2;
}

struct Options {
  MeterOptions meter;
  bool trace = false;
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
    } else if (QString error; TakeMeterOption(all, i, options.meter, error)) {
      if (!error.isEmpty()) return error;
    } else if (arg == QStringLiteral("--trace")) {
      options.trace = true;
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

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  // The same name as the window, so both find the same simulated meter.
  QCoreApplication::setApplicationName(QStringLiteral("tessik"));
  QCoreApplication::setApplicationVersion(QStringLiteral(TESSIK_VERSION_TEXT));
  const QStringList all = QCoreApplication::arguments().mid(1);

  if (!all.isEmpty() && all.first() == QStringLiteral("normalize")) {
#ifdef TESSIK_HAVE_NORMALIZE
    return RunNormalizeCommand(all);
#else
    return UsageError(QStringLiteral("this build has no normalize command"));
#endif
  }

  Options options;
  bool help = false, version = false;
  const QString problem = ParseOptions(all, options, help, version);
  if (!problem.isEmpty()) return UsageError(problem);
  if (help) {
    Print(stdout, Usage());
    return 0;
  }
  if (version) {
    Print(stdout, QStringLiteral("tessik-cli " TESSIK_VERSION_TEXT "\n"));
    return 0;
  }
  if (options.operation.isEmpty()) return UsageError(QStringLiteral("no operation given"));
  if (options.operation == QStringLiteral("normalize")) {  // with the program folder given first
#ifdef TESSIK_HAVE_NORMALIZE
    QStringList args = options.args;
    if (!options.meter.programFolder.isEmpty()) args << QStringLiteral("--program-folder") << options.meter.programFolder;
    return RunNormalizeCommand(args);
#else
    return UsageError(QStringLiteral("this build has no normalize command"));
#endif
  }
  const CatalogOperation* operation = FindCatalogOperation(options.operation);
  if (!operation) return UsageError(QStringLiteral("unknown operation ") + options.operation);

  if (!options.meter.programFolder.isEmpty()) SetProgramFolder(options.meter.programFolder);
  ShowErrorMessages = false;  // no boxes here: errors are echoed on standard error
  SetErrorObserver(EchoError);
  if (options.trace) {
    const auto echo = [](const QString& line) { Print(stderr, line + QLatin1Char('\n')); };
    QObject::connect(&DebugList(), &MessageList::lineAdded, echo);
    QObject::connect(&HidDiagList(), &MessageList::lineAdded, echo);
  }

  // A file argument is read (with OpenFile) before the meter is touched.
  QList<CatalogValue> values;
  const QString wrong = ConvertCatalogArgs(*operation, options.args, values);
  if (!wrong.isEmpty()) {
    UsageError(wrong);
    return g_loggedErrors > 0 ? 1 : 2;
  }

  QString result;
  try {
    ApplyMeterOptions(options.meter);
    FindDevice();  // when no meter is found the operation reports "Device Not Connected" itself
    result = operation->run(values);
    CloseDevice();
  } catch (const AppError& e) {
    // Only an error log that cannot be written leaves an operation's trap.
    EchoError(QStringLiteral("Err ") + QString::number(e.number()) + QStringLiteral(", ") + e.description() +
              QStringLiteral(", ") + ProgramFilePath(QStringLiteral("Errors.Txt")));
    return 1;
  }

  if (operation->hasResult) Print(stdout, result + QLatin1Char('\n'));
  std::fflush(stdout);
  return g_loggedErrors > 0 ? 1 : 0;
}
