/*
 * Holds the console helpers the operations share: UTF-8 printing with immediate flushing, usage
 * errors, an error observer that echoes and counts logged errors, the serial-number check and the
 * named-option parser.
 */
#include "CliCommon.h"

#include "ErrHdlr.h"
#include "ZelHID.h"

namespace {
int g_loggedErrors = 0;

// Installed by EchoLoggedErrors, so the count LoggedErrorCount returns covers only reports made
// after that call.
void EchoError(const QString& report) {
  ++g_loggedErrors;
  PrintLine(stderr, report);
  // A meter that is there but closed to this user is not a missing meter:
  // the fix is named once, beside the first "Device Not Connected".
  static bool deniedNamed = false;
  const QString denied = MeterAccessDeniedText();
  if (!deniedNamed && !denied.isEmpty() && report.contains(AppErrorText(ErrDeviceNotConnected))) {
    deniedNamed = true;
    PrintLine(stderr, denied);
  }
}
}  // namespace

void Print(FILE* stream, const QString& text) {
  const QByteArray bytes = text.toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
  std::fflush(stream);
}

void PrintLine(FILE* stream, const QString& text) { Print(stream, text + QLatin1Char('\n')); }

void PrintMessage(FILE* stream, const QString& text) {
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  PrintLine(stream, lines);
}

int UsageError(const QString& problem) {
  Print(stderr, QStringLiteral("tessik-cli: ") + problem + QStringLiteral("\n(see tessik-cli --help)\n"));
  return 2;
}

void EchoLoggedErrors() { SetErrorObserver(EchoError); }

int LoggedErrorCount() { return g_loggedErrors; }

QString SerialArgument(const QString& text, QString& padded) {
  if (text.isEmpty() || text.size() > 5) return QStringLiteral("the serial number must be 1 to 5 digits");
  for (QChar c : text)
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return QStringLiteral("the serial number must be 1 to 5 digits");
  // Example: "42" becomes "00042"; "123456", "" and "4a" are refused before this point.
  padded = text.rightJustified(5, QLatin1Char('0'));
  return {};
}

QString ParseNamedOptions(const QStringList& args, const QStringList& valueNames, const QStringList& flagNames,
                          NamedOptions& options) {
  for (qsizetype i = 0; i < args.size(); ++i) {
    QString name = args[i];
    QString value;
    const qsizetype eq = name.indexOf(QLatin1Char('='));
    // Only arguments starting with "--" are split at their first '='; a flag written as "--yes=1"
    // then falls through to unknown argument.
    const bool inlineValue = name.startsWith(QLatin1String("--")) && eq > 0;
    if (inlineValue) {
      value = name.mid(eq + 1);
      name = name.left(eq);
    }
    if (valueNames.contains(name)) {
      if (options.values.contains(name)) return name + QStringLiteral(" given twice");
      if (!inlineValue) {
        if (i + 1 >= args.size()) return name + QStringLiteral(" needs a value");
        // The next argument is taken as the value even when it starts with "--", so "--folder
        // --yes" sets the folder to "--yes".
        value = args[++i];
      }
      options.values.insert(name, value);
    } else if (flagNames.contains(name) && !inlineValue) {
      // A repeated flag is accepted and listed twice.
      options.flags << name;
    } else {
      return QStringLiteral("unknown argument ") + args[i];
    }
  }
  return {};
}

const LocalOperation* FindLocalOperation(const QString& name) {
  for (const LocalOperation& operation : LocalOperations())
    if (operation.name == name) return &operation;
  return nullptr;
}
