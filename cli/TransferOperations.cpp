#include "TransferOperations.h"

#include <QDir>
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

// Runs a copy or send with the options' answers, connected to the meter.
template <class Run>
TransferResult RunWithMeter(bool first, bool second, Run&& run) {
  TransferPrompter prompter(first, second);
  SetPrompter(&prompter);
  FindDevice();  // a missing meter shows as a copy or send that stops at its first file
  const TransferResult result = run();
  CloseDevice();
  SetPrompter(nullptr);
  return result;
}
}  // namespace

int RunCopyDevice(const QStringList& args, const CliContext&) {
  QString folder;
  bool overwrite = false;
  if (const QString wrong = ParseArgs(args, QStringLiteral("--overwrite"), folder, overwrite); !wrong.isEmpty())
    return UsageError(QStringLiteral("copy-device: ") + wrong);
  // The folder is checked before the meter is read.
  if (const QString problem = PrepareCopyFolder(folder); !problem.isEmpty()) {
    PrintLine(stderr, QStringLiteral("tessik-cli copy-device: ") + problem);
    return 1;
  }
  const QString absolute = QDir(folder).absolutePath();
  const TransferResult result =
      RunWithMeter(overwrite, false, [&absolute] { return CopyDeviceToFolder(absolute, PrintingHooks()); });
  if (!result.complete()) {
    PrintLine(stdout, CopyFailureText(result).section(QStringLiteral("\r\n"), 0, 0));
    return 1;
  }
  PrintLine(stdout, QStringLiteral(" Device Contents Sent to ") + absolute);
  return 0;
}

int RunSendFolder(const QStringList& args, const CliContext&) {
  QString folder;
  bool continueOnError = false;
  if (const QString wrong = ParseArgs(args, QStringLiteral("--continue-on-error"), folder, continueOnError); !wrong.isEmpty())
    return UsageError(QStringLiteral("send-folder: ") + wrong);
  if (!QFileInfo(folder).isDir()) {
    PrintLine(stderr, QStringLiteral("tessik-cli send-folder: ") + folder + QStringLiteral(" is not a folder"));
    return 1;
  }
  const QString absolute = QDir(folder).absolutePath();
  const TransferResult result =
      RunWithMeter(false, continueOnError, [&absolute] { return SendFolderToDevice(absolute, PrintingHooks()); });
  if (!result.complete()) {
    PrintLine(stdout, SendFailureText(result).section(QStringLiteral("\r\n"), 0, 0));
    return 1;
  }
  PrintLine(stdout, absolute + QStringLiteral(" Folder Contents Sent to Device."));
  return 0;
}
