/*
 * Runs normalization-file creation without the window. It parses the options, may switch the
 * program folder, and installs a prompter that prints every message and answers it without asking.
 * It then calls CreateNormalizationFile with the padded serial. The previous prompter and
 * error-message setting are put back afterwards, but the program folder stays switched.
 */
#include "NormalizeOperation.h"

#include <QFileInfo>
#include <cstdio>

#include "CharCreateNorm.h"
#include "CliCommon.h"
#include "ErrHdlr.h"
#include "ProgramFolder.h"
#include "Prompts.h"

namespace {
// Prints every message and answers it as the options say.
class CommandPrompter : public Prompter {
 public:
  CommandPrompter(bool force, FILE* out) : force_(force), out_(out) {}
  MsgAnswer message(const MessageRequest& request) override {
    PrintMessage(out_, request.text);
    // The limit warning's question is the only one an option answers; every other message takes
    // its preselected answer.
    if (request.text.endsWith(QStringLiteral(" Create File Anyway?"))) return force_ ? MsgAnswer::Yes : MsgAnswer::No;
    return request.preselected();
  }
  // Nothing is ever typed in, so any input request gets empty text.
  QString input(const QString&, const QString&, const QString&) override { return {}; }
  QString openFileName(const FileDialogRequest&) override { return {}; }
  QString saveFileName(const FileDialogRequest&) override { return {}; }
  QString chooseFolder(const QString&, const QString&) override { return {}; }

 private:
  bool force_;
  FILE* out_;
};

int UsageError(FILE* err, const QString& why) {
  PrintLine(err, QStringLiteral("tessik-cli normalize: ") + why);
  PrintLine(err, NormalizeUsage());
  return 2;
}
}  // namespace

QString NormalizeUsage() {
  return QStringLiteral("usage: tessik-cli normalize --folder DIR --serial SERIAL [--force] [--program-folder DIR]");
}

int RunNormalizeCommand(const QStringList& argsIn, FILE* out, FILE* err) {
  QStringList args = argsIn;
  // Lets the caller pass the full argument list with the operation name still on it.
  if (!args.isEmpty() && args.first() == QLatin1String("normalize")) args.removeFirst();

  NamedOptions options;
  if (const QString problem =
          ParseNamedOptions(args, {QStringLiteral("--folder"), QStringLiteral("--serial"), QStringLiteral("--program-folder")},
                            {QStringLiteral("--force")}, options);
      !problem.isEmpty())
    return UsageError(err, problem);
  const QString folder = options.values.value(QStringLiteral("--folder"));
  const QString serial = options.values.value(QStringLiteral("--serial"));
  const QString programFolder = options.values.value(QStringLiteral("--program-folder"));
  const bool haveFolder = options.values.contains(QStringLiteral("--folder"));
  const bool haveSerial = options.values.contains(QStringLiteral("--serial"));
  const bool haveProgramFolder = options.values.contains(QStringLiteral("--program-folder"));
  const bool force = options.flags.contains(QStringLiteral("--force"));
  // Only a missing or empty path is refused here; whether the folder exists is not checked.
  if (!haveFolder || folder.isEmpty()) return UsageError(err, QStringLiteral("--folder DIR is required"));
  if (!haveSerial) return UsageError(err, QStringLiteral("--serial SERIAL is required"));
  QString padded;
  // Example: "7" is passed on as "00007".
  if (const QString wrong = SerialArgument(serial, padded); !wrong.isEmpty()) return UsageError(err, wrong);
  if (haveProgramFolder) {
    if (!QFileInfo(programFolder).isDir()) return UsageError(err, QStringLiteral("no folder ") + programFolder);
    // Switched before the prompter goes in, and not switched back after the run.
    SetProgramFolder(programFolder);
  }

  CommandPrompter prompter(force, out);
  Prompter* previous = &Prompts();
  SetPrompter(&prompter);
  const bool previousShow = ShowErrorMessages;
  // The caller's setting was saved just above and is put back once the file is written or refused.
  ShowErrorMessages = true;  // logged errors are shown as the page shows them
  bool written = false;
  try {
    written = CreateNormalizationFile(folder, padded);
  } catch (const AppError& e) {
    // Only an error log that cannot be written gets here.
    PrintLine(err, QStringLiteral("Err ") + QString::number(e.number()) + QStringLiteral(", ") + e.description());
  }
  ShowErrorMessages = previousShow;
  // Restored after the try, so a caught error does not leave this stack-local prompter installed.
  SetPrompter(previous);
  return written ? 0 : 1;
}
