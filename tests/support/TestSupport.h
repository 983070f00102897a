#pragma once
// Test helpers shared by the test programs.

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <functional>

#include "Prompts.h"

// A prompter that records every question, answers from a script and fails
// the test on a question it did not expect. Install it for the scope of a test.
class ScriptedPrompter : public Prompter {
 public:
  struct Question {
    QString kind;  // "message", "input", "open", "save", "folder"
    QString text;  // message text, prompt or dialog title
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    int defaultButton = 0;
    QString title;
  };

  ScriptedPrompter();
  ~ScriptedPrompter() override;

  // Expects a message box whose text contains `textPart` and answers it.
  void expectMessage(const QString& textPart, MsgAnswer answer);
  // Expects an input box, file dialog or folder chooser and answers with text.
  void expectInput(const QString& promptPart, const QString& answer);
  void expectOpenFile(const QString& answer);
  void expectSaveFile(const QString& answer);
  void expectFolder(const QString& answer);
  // Answers every critical error message box with OK without scripting it.
  void allowErrorMessages(bool allow = true) { allowErrors_ = allow; }

  // Runs `each` whenever a long action lets window events run (a test's
  // stand-in for a click or a timer tick in the middle of the action).
  void onProcessEvents(std::function<void()> each) { onEvents_ = std::move(each); }

  const QList<Question>& asked() const { return asked_; }
  QStringList messageTexts() const;
  // True when every scripted answer was used.
  bool allUsed() const { return script_.isEmpty(); }
  QString unexpected() const { return unexpected_; }
  int beeps() const { return beeps_; }

  MsgAnswer message(const MessageRequest& request) override;
  QString input(const QString& prompt, const QString& title, const QString& defaultText) override;
  QString openFileName(const FileDialogRequest& request) override;
  QString saveFileName(const FileDialogRequest& request) override;
  QString chooseFolder(const QString& startFolder, const QString& prompt) override;
  void processEvents() override {
    if (onEvents_) onEvents_();
  }
  void beep() override { ++beeps_; }

 private:
  struct Entry {
    QString kind;
    QString textPart;
    MsgAnswer answer = MsgAnswer::Ok;
    QString text;
  };
  Entry take(const QString& kind, const QString& text);

  QList<Entry> script_;
  QList<Question> asked_;
  QString unexpected_;
  bool allowErrors_ = false;
  std::function<void()> onEvents_;
  int beeps_ = 0;
};

// A temporary program folder set for the scope of a test, so that
// "Errors.Txt" and the other program files go there.
class TempProgramFolder {
 public:
  TempProgramFolder();
  ~TempProgramFolder();
  QString path() const { return dir_.path(); }
  QString file(const QString& name) const { return dir_.filePath(name); }
  // The lines of "Errors.Txt" without their time stamps ("Err 8, ..., place").
  QStringList errorLog() const;

 private:
  QTemporaryDir dir_;
};

QByteArray ReadAll(const QString& path);
void WriteAll(const QString& path, const QByteArray& bytes);
// Text as a file the program writes for the user: FF FE, then UTF-16 LE.
QByteArray Utf16LeWithMark(const QString& text);
// A complete product file text for a slot, with constants that pass the checksum.
QString ProductFileText(int lang, int prod, const QString& name);

// A folder where writes fall short, as on a full disk: a small file system
// (tmpfs) mounted there when the tests run as root, else a file size limit in
// the child process that runs the writing code. Either way no file in it can
// grow past FileLimit bytes while runShort runs.
class ShortWriteFolder {
 public:
  static constexpr qint64 FileLimit = 4096;
  ShortWriteFolder();
  ~ShortWriteFolder();
  QString file(const QString& name) const { return dir_.filePath(name); }
  bool onSmallDisk() const { return mounted_; }
  // The run-time error a short write gives here, as logged:
  // "Err 61, Disk full" on the small disk, "Err 57, Device I/O error" under
  // the size limit.
  QString shortWriteError() const;
  // Fills the small disk, then runs body in a child process (under the size
  // limit when there is no small disk). The child's standard error is kept.
  // Returns body's result; false when it raised or the child died.
  bool runShort(const std::function<bool()>& body);
  QByteArray childStandardError() const { return stderr_; }

 private:
  QTemporaryDir dir_;
  bool mounted_ = false;
  QByteArray stderr_;
};
