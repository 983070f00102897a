/*
 * Keeps the shared text sinks as function-local statics, each built on first use, and routes
 * writes from the free helpers into them. Each sink stores its content and emits a signal on every
 * change, so a view can mirror it by following those signals. ResetSinks empties every one of
 * them.
 */
#include "Sinks.h"


MessageList::MessageList(LimitRule rule, QObject* parent) : QObject(parent), rule_(rule) {}

void MessageList::add(const QString& line) {
  // Adding a line selects it, so under SelectedIndexOver500 the index normally follows the last
  // line. With 502 lines the index is 501, which is over 500, so the next add empties the list.
  // Under CountOver500 the list empties once it holds 501 lines.
  const bool full = rule_ == LimitRule::SelectedIndexOver500 ? selected_ > 500 : lines_.size() > 500;
  if (full) {
    // Runs clear first, so views get cleared before the marker and the new line arrive.
    clear();
    lines_.append(clearedMarker());
    emit lineAdded(clearedMarker());
  }
  lines_.append(line);
  emit lineAdded(line);
  select(int(lines_.size()) - 1);
}

void MessageList::clear() {
  lines_.clear();
  selected_ = -1;
  emit cleared();
}

void MessageList::select(int index) {
  // An index that is out of range turns into -1, and the signal is still emitted.
  selected_ = (index >= 0 && index < lines_.size()) ? index : -1;
  emit selectionChanged(selected_);
}

void TextWindow::show(const QString& text, int mode) {
  if (mode == 1) {
    text_ = text;
  } else {
    text_ += text;
  }
  emit textChanged(text_);
}

// Going through show means textChanged is emitted with the empty text.
void TextWindow::clear() { show(QString(), 1); }

// Emits nothing, because the window already shows this text.
void TextWindow::setText(const QString& text) { text_ = text; }

void StatusPanels::setText(int panel, const QString& text) {
  if (panel < 0) return;
  while (texts_.size() <= panel) texts_.append(QString());
  texts_[panel] = text;
  emit panelChanged(panel, text);
}

// Returns an empty string for a panel that was never set.
QString StatusPanels::text(int panel) const { return texts_.value(panel); }

MessageList& DebugList() {
  static MessageList list(MessageList::LimitRule::SelectedIndexOver500);
  return list;
}

MessageList& DataList() {
  static MessageList list(MessageList::LimitRule::SelectedIndexOver500);
  return list;
}

MessageList& HidDiagList() {
  static MessageList list(MessageList::LimitRule::CountOver500);
  return list;
}

TextWindow& FileViewWindow() {
  static TextWindow window;
  return window;
}

TextWindow& TestResponseWindow() {
  static TextWindow window;
  return window;
}

StatusPanels& StatusBarPanels() {
  static StatusPanels panels;
  return panels;
}

void MessageToDebug(const QString& message) { DebugList().add(message); }
void MessageToData(const QString& message) { DataList().add(message); }
void FileViewShow(const QString& text, int mode) { FileViewWindow().show(text, mode); }
void TestResponseShow(const QString& text, int mode) { TestResponseWindow().show(text, mode); }
void UpdateExeTimePanel(qint32 execTimeMs) {
  StatusBarPanels().setText(2, QString::number(execTimeMs) + QStringLiteral(" mS"));
}

void StatusPanels::clear() {
  // Only panels that hold text are reset, so only those emit panelChanged.
  for (int panel = 0; panel < texts_.size(); ++panel)
    if (!texts_[panel].isEmpty()) setText(panel, QString());
}

void ResetSinks() {
  for (MessageList* list : {&DebugList(), &DataList(), &HidDiagList()}) list->clear();
  for (TextWindow* window : {&FileViewWindow(), &TestResponseWindow()}) window->clear();
  StatusBarPanels().clear();
}
