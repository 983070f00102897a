/*
 * Serves the program's prompts with Qt dialogs: message boxes, a text input box, open and save
 * file dialogs, a folder chooser, the beep, the busy pointer and event pumping. Each dialog is
 * parented to owner_ when one is set and titled with AppTitle() when the request gives no title.
 * QtNameFilters turns a pipe-separated filter text into the list QFileDialog takes. The save
 * dialog never asks about overwriting, because the caller asks that itself.
 */
#include "QtPrompter.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

#include "AppTitle.h"

namespace {
// Maps each answer to the Qt button used both to add it and to recognise the clicked one; a value
// outside the enum falls through to Ok.
QMessageBox::StandardButton StandardButtonOf(MsgAnswer answer) {
  switch (answer) {
    case MsgAnswer::Ok: return QMessageBox::Ok;
    case MsgAnswer::Cancel: return QMessageBox::Cancel;
    case MsgAnswer::Abort: return QMessageBox::Abort;
    case MsgAnswer::Retry: return QMessageBox::Retry;
    case MsgAnswer::Ignore: return QMessageBox::Ignore;
    case MsgAnswer::Yes: return QMessageBox::Yes;
    case MsgAnswer::No: return QMessageBox::No;
  }
  return QMessageBox::Ok;
}

// Exclamation has no Qt icon of that name, so it shows Qt's Warning icon.
QMessageBox::Icon IconOf(MsgIcon icon) {
  switch (icon) {
    case MsgIcon::None: return QMessageBox::NoIcon;
    case MsgIcon::Critical: return QMessageBox::Critical;
    case MsgIcon::Question: return QMessageBox::Question;
    case MsgIcon::Exclamation: return QMessageBox::Warning;
    case MsgIcon::Information: return QMessageBox::Information;
  }
  return QMessageBox::NoIcon;
}

// Message boxes show their text as plain text with CR LF line ends.
QString DisplayText(const QString& text) { return QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
}  // namespace

// Traced on "Text Files(*.txt)|*.txt|All Files(*.*)|*.*": four parts make two pairs; "(*.txt)" is
// stripped from the description and added back with a space, giving "Text Files (*.txt)" and "All
// Files (*)".
QStringList QtNameFilters(const QString& filter) {
  static const QRegularExpression trailingPattern(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList filters;
  // Parts are read as description and pattern pairs; a last description without a pattern is
  // dropped, and an empty filter gives one part and so an empty list.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString description = parts[i];
    description.remove(trailingPattern);
    QString pattern = parts[i + 1];
    // "*.*" means every file; on this system names need not have a dot.
    pattern.replace(QStringLiteral("*.*"), QStringLiteral("*"));
    // Qt separates the patterns of one filter with spaces, where the input uses semicolons.
    pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
    filters.append(description.trimmed() + QStringLiteral(" (") + pattern + QLatin1Char(')'));
  }
  return filters;
}

// The box starts with no buttons and gets one for each requested answer, with the preselected
// answer as its default. After exec, the clicked Qt button is mapped back by searching the same
// answer list.
MsgAnswer QtPrompter::message(const MessageRequest& request) {
  QMessageBox box(IconOf(request.icon), request.title.isEmpty() ? AppTitle() : request.title,
                  DisplayText(request.text), QMessageBox::NoButton, owner_);
  box.setTextFormat(Qt::PlainText);
  const QList<MsgAnswer> answers = ButtonsOf(request.buttons);
  for (MsgAnswer answer : answers) box.addButton(StandardButtonOf(answer));
  box.setDefaultButton(StandardButtonOf(request.preselected()));
  // A box closed with Escape or the title bar answers Cancel where there is one.
  if (answers.contains(MsgAnswer::Cancel)) box.setEscapeButton(QMessageBox::Cancel);
  box.exec();
  const auto clicked = box.standardButton(box.clickedButton());
  for (MsgAnswer answer : answers)
    if (StandardButtonOf(answer) == clicked) return answer;
  // Reached when no offered button matches the click, for example when the box is closed without
  // one.
  return answers.contains(MsgAnswer::Cancel) ? MsgAnswer::Cancel : request.preselected();
}

QString QtPrompter::input(const QString& prompt, const QString& title, const QString& defaultText) {
  bool ok = false;
  const QString text = QInputDialog::getText(owner_, title.isEmpty() ? AppTitle() : title, DisplayText(prompt),
                                             QLineEdit::Normal, defaultText, &ok);
  // A cancelled dialog gives a null QString; an accepted entry gives the text as typed, which may
  // be empty.
  return ok ? text : QString();
}

QString QtPrompter::fileName(const FileDialogRequest& request, bool save) {
  QFileDialog dialog(owner_, request.title, request.folder);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  // Opening accepts only an existing file; saving accepts any name.
  dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog.setNameFilters(QtNameFilters(request.filter));
  QString suffix = request.defaultExtension;
  // "*.txt" becomes ".txt" and then "txt", the form setDefaultSuffix needs to append to a name
  // typed without an extension.
  suffix.remove(QStringLiteral("*")).remove(QLatin1Char('.'));
  dialog.setDefaultSuffix(suffix);
  // Replacing or appending is asked by the save routine itself.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  // "*.txt" as an initial name is the filter, not a name to offer.
  if (!request.initialName.isEmpty() && !request.initialName.contains(QLatin1Char('*')))
    dialog.selectFile(request.initialName);
  // A rejected dialog, or one that returns no file, yields an empty string.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

QString QtPrompter::openFileName(const FileDialogRequest& request) { return fileName(request, false); }
QString QtPrompter::saveFileName(const FileDialogRequest& request) { return fileName(request, true); }

QString QtPrompter::chooseFolder(const QString& startFolder, const QString& prompt) {
  return QFileDialog::getExistingDirectory(owner_, prompt, startFolder);
}

void QtPrompter::beep() { QApplication::beep(); }

void QtPrompter::setBusyPointer(bool busy) {
  // The override cursor is a stack: push once, pop once.
  if (busy && !busy_) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (!busy && busy_) QApplication::restoreOverrideCursor();
  busy_ = busy;
  // Pumps events so that the cursor change shows before the caller's long work starts.
  processEvents();
}

void QtPrompter::processEvents() { QCoreApplication::processEvents(); }
