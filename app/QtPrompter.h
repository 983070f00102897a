#pragma once
// The window's prompter: real message boxes, input box, file dialogs and
// folder chooser, the busy pointer and "let pending window events run".
#include <QPointer>
#include <QWidget>

#include "Prompts.h"

class QtPrompter : public Prompter {
 public:
  // Dialogs are centred on owner (the main window) once it is set.
  void setOwner(QWidget* owner) { owner_ = owner; }

  MsgAnswer message(const MessageRequest& request) override;
  QString input(const QString& prompt, const QString& title, const QString& defaultText) override;
  QString openFileName(const FileDialogRequest& request) override;
  QString saveFileName(const FileDialogRequest& request) override;
  QString chooseFolder(const QString& startFolder, const QString& prompt) override;
  void beep() override;
  void setBusyPointer(bool busy) override;
  void processEvents() override;

 private:
  QString fileName(const FileDialogRequest& request, bool save);
  QPointer<QWidget> owner_;
  bool busy_ = false;
};

// "Text Files(*.txt)|*.txt|All Files(*.*)|*.*" as Qt name filters:
// "Text Files (*.txt)", "All Files (*)".
QStringList QtNameFilters(const QString& filter);
