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
    if (request.text.endsWith(QStringLiteral(" Create File Anyway?"))) return force_ ? MsgAnswer::Yes : MsgAnswer::No;
    return request.preselected();
  }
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
  if (!args.isEmpty() && args.first() == QLatin1String("normalize")) args.removeFirst();

  QString folder, serial, programFolder;
  bool haveFolder = false, haveSerial = false, haveProgramFolder = false, force = false;
  for (int i = 0; i < args.size(); ++i) {
    QString arg = args[i], value;
    const qsizetype eq = arg.indexOf(QLatin1Char('='));
    bool inlineValue = false;
    if (arg.startsWith(QLatin1String("--")) && eq > 0) {
      value = arg.mid(eq + 1);
      arg = arg.left(eq);
      inlineValue = true;
    }
    auto takeValue = [&](QString& into, bool& have) {
      if (have) return QStringLiteral("%1 given twice").arg(arg);
      if (!inlineValue) {
        if (i + 1 >= args.size()) return QStringLiteral("%1 needs a value").arg(arg);
        value = args[++i];
      }
      into = value;
      have = true;
      return QString();
    };
    QString problem;
    if (arg == QLatin1String("--folder")) {
      problem = takeValue(folder, haveFolder);
    } else if (arg == QLatin1String("--serial")) {
      problem = takeValue(serial, haveSerial);
    } else if (arg == QLatin1String("--program-folder")) {
      problem = takeValue(programFolder, haveProgramFolder);
    } else if (arg == QLatin1String("--force") && !inlineValue) {
      force = true;
    } else {
      problem = QStringLiteral("unknown argument ") + args[i];
    }
    if (!problem.isEmpty()) return UsageError(err, problem);
  }
  if (!haveFolder || folder.isEmpty()) return UsageError(err, QStringLiteral("--folder DIR is required"));
  if (!haveSerial) return UsageError(err, QStringLiteral("--serial SERIAL is required"));
  QString padded;
  if (const QString wrong = SerialArgument(serial, padded); !wrong.isEmpty()) return UsageError(err, wrong);
  if (haveProgramFolder) {
    if (!QFileInfo(programFolder).isDir()) return UsageError(err, QStringLiteral("no folder ") + programFolder);
    SetProgramFolder(programFolder);
  }

  CommandPrompter prompter(force, out);
  Prompter* previous = &Prompts();
  SetPrompter(&prompter);
  const bool previousShow = ShowErrorMessages;
  ShowErrorMessages = true;  // logged errors are shown as the page shows them
  bool written = false;
  try {
    written = CreateNormalizationFile(folder, padded);
  } catch (const AppError& e) {
    // Only an error log that cannot be written gets here.
    PrintLine(err, QStringLiteral("Err ") + QString::number(e.number()) + QStringLiteral(", ") + e.description());
  }
  ShowErrorMessages = previousShow;
  SetPrompter(previous);
  return written ? 0 : 1;
}
