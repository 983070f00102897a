#include "TransferOperations.h"

#include <QDir>
#include <QFileInfo>
#include <functional>
#include <unistd.h>

#include "DeviceTransfer.h"
#include "Prompts.h"
#include "ZelHID.h"

namespace {
// Answers the two questions of a run from the options; any other message is
// printed on standard error and answered with its preselected button.
class TransferPrompter : public DefaultPrompter {
 public:
  TransferPrompter(bool overwrite, bool continueOnError) : overwrite_(overwrite), continue_(continueOnError) {}
  MsgAnswer message(const MessageRequest& request) override {
    if (request.text.endsWith(QStringLiteral(" Already Exists.  Overwrite?")))
      return overwrite_ ? MsgAnswer::Yes : MsgAnswer::No;
    if (request.text == QStringLiteral("Error Occured During Transfer, Proceed?"))
      return continue_ ? MsgAnswer::Yes : MsgAnswer::No;
    PrintMessage(stderr, request.text);
    return request.preselected();
  }

 private:
  bool overwrite_;
  bool continue_;
};

// The folder argument and the one flag an operation takes, in any order.
QString ParseArgs(const QStringList& args, const QString& flagName, QString& folder, bool& flag) {
  for (const QString& arg : args) {
    if (arg == flagName) {
      flag = true;
    } else if (arg.startsWith(QLatin1Char('-'))) {
      return QStringLiteral("unknown option ") + arg;
    } else if (folder.isEmpty()) {
      folder = arg;
    } else {
      return QStringLiteral("more than one folder given");
    }
  }
  return folder.isEmpty() ? QStringLiteral("no folder given") : QString();
}

TransferHooks PrintingHooks() {
  TransferHooks hooks;
  hooks.fileDone = [](const QString& name, FileOutcome outcome, const QString& detail) {
    PrintLine(stdout, OutcomeLine(name, outcome, detail));
  };
  if (isatty(STDERR_FILENO)) {
    hooks.progress = [](int done, int total) {
      Print(stderr, QStringLiteral("\r%1 of %2 files").arg(done).arg(total) + (done == total ? QStringLiteral("\n") : QString()));
    };
  }
  return hooks;
}

// What tells the two operations apart.
struct Operation {
  QString name;
  QString flag;  // its one option: answers the overwrite or the "Proceed?" question with Yes
  bool flagOverwrites;
  std::function<QString(const QString& folder)> checkFolder;  // the problem with the folder, or empty
  std::function<TransferResult(const QString& folder, const TransferHooks& hooks)> run;
  std::function<QString(const TransferResult& result)> failureText;
  std::function<QString(const QString& folder)> successText;
};

int RunOperation(const Operation& operation, const QStringList& args) {
  QString folder;
  bool flag = false;
  if (const QString wrong = ParseArgs(args, operation.flag, folder, flag); !wrong.isEmpty())
    return UsageError(operation.name + QStringLiteral(": ") + wrong);
  // The folder is checked before the meter is touched.
  if (const QString problem = operation.checkFolder(folder); !problem.isEmpty()) {
    PrintLine(stderr, QStringLiteral("tessik-cli ") + operation.name + QStringLiteral(": ") + problem);
    return 1;
  }
  const QString absolute = QDir(folder).absolutePath();
  TransferPrompter prompter(flag && operation.flagOverwrites, flag && !operation.flagOverwrites);
  SetPrompter(&prompter);
  FindDevice();  // a missing meter shows as a run that stops at its first file
  const TransferResult result = operation.run(absolute, PrintingHooks());
  CloseDevice();
  SetPrompter(nullptr);
  // The files' lines are printed; the closing line sums them up.
  PrintLine(stdout, result.complete() ? operation.successText(absolute)
                                      : operation.failureText(result).section(QStringLiteral("\r\n"), 0, 0));
  return result.complete() ? 0 : 1;
}
}  // namespace

int RunCopyDevice(const QStringList& args, const CliContext&) {
  return RunOperation({QStringLiteral("copy-device"), QStringLiteral("--overwrite"), true, PrepareCopyFolder,
                       CopyDeviceToFolder, CopyFailureText,
                       [](const QString& folder) { return QStringLiteral(" Device Contents Sent to ") + folder; }},
                      args);
}

int RunSendFolder(const QStringList& args, const CliContext&) {
  return RunOperation({QStringLiteral("send-folder"), QStringLiteral("--continue-on-error"), false,
                       [](const QString& folder) {
                         return QFileInfo(folder).isDir() ? QString() : folder + QStringLiteral(" is not a folder");
                       },
                       SendFolderToDevice, SendFailureText,
                       [](const QString& folder) { return folder + QStringLiteral(" Folder Contents Sent to Device."); }},
                      args);
}
