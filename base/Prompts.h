#pragma once
// Everything that asks the user or waits on the user goes through one
// interface. The window installs the Qt implementation; tests install a
// scripted one; the command-line tool one that answers from its options.

#include <QString>
#include <QStringList>

enum class MsgIcon { None, Critical, Question, Exclamation, Information };
enum class MsgButtons { Ok, OkCancel, AbortRetryIgnore, YesNoCancel, YesNo, RetryCancel };
enum class MsgAnswer { Ok, Cancel, Abort, Retry, Ignore, Yes, No };

// The buttons of a button set, left to right.
QList<MsgAnswer> ButtonsOf(MsgButtons buttons);
QString AnswerText(MsgAnswer answer);  // "OK", "Cancel", "Yes", ...

struct MessageRequest {
  QString text;
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::Ok;
  int defaultButton = 0;  // index into ButtonsOf(buttons): the preselected button
  QString title;          // the application title unless a Part names another
  MsgAnswer preselected() const;
};

struct FileDialogRequest {
  QString title;
  QString initialName;  // "*.txt", or empty
  QString filter;       // "Text Files(*.txt)|*.txt|All Files(*.*)|*.*"
  QString defaultExtension;
  QString folder;
};

class Prompter {
 public:
  virtual ~Prompter() = default;
  virtual MsgAnswer message(const MessageRequest& request) = 0;
  // An input box: the typed text, or empty when cancelled.
  virtual QString input(const QString& prompt, const QString& title, const QString& defaultText) = 0;
  // File dialogs: the chosen path, or empty when cancelled.
  virtual QString openFileName(const FileDialogRequest& request) = 0;
  virtual QString saveFileName(const FileDialogRequest& request) = 0;
  // The folder chooser: the chosen folder, or empty when cancelled.
  virtual QString chooseFolder(const QString& startFolder, const QString& prompt) = 0;
  virtual void beep() {}
  virtual void setBusyPointer(bool /*busy*/) {}
  // Lets pending window events run (timer ticks, clicks) during long operations.
  virtual void processEvents() {}
};

// Declines every question (Cancel, else No, else Abort) and cancels every
// dialog; used when nobody installed another prompter, so that a loop that
// asks until it is told to stop (Retry/Cancel) ends instead of spinning.
class DefaultPrompter : public Prompter {
 public:
  MsgAnswer message(const MessageRequest& request) override;
  QString input(const QString&, const QString&, const QString&) override { return {}; }
  QString openFileName(const FileDialogRequest&) override { return {}; }
  QString saveFileName(const FileDialogRequest&) override { return {}; }
  QString chooseFolder(const QString&, const QString&) override { return {}; }
};

// The prompter in use. SetPrompter does not take ownership; nullptr restores
// the default one.
Prompter& Prompts();
void SetPrompter(Prompter* prompter);

// A message box with the application title.
MsgAnswer MsgBox(const QString& text, MsgIcon icon, MsgButtons buttons, int defaultButton = 0);
