#pragma once
// The text sinks other modules write into: the debug window, the data
// window, the HID diagnostics list (bounded lists of lines), the File View and
// the response window (texts), and the status bar's panels. They hold the
// contents; the window shows them and follows their signals.

#include <QObject>
#include <QString>
#include <QStringList>

// A list of lines with the 500-line limit of the message lists.
class MessageList : public QObject {
  Q_OBJECT
 public:
  // When the list is emptied before an addition: the debug and data windows
  // look at the selected line's index, the HID diagnostics at the line count.
  enum class LimitRule { SelectedIndexOver500, CountOver500 };

  explicit MessageList(LimitRule rule, QObject* parent = nullptr);

  static QString clearedMarker() { return QStringLiteral("--- List Box Cleared ---"); }

  // Adds one line (no line ends added or interpreted) and selects it.
  void add(const QString& line);
  // Empties the list without the marker line (a click on the frame).
  void clear();
  // The user selected a line (-1 for none).
  void select(int index);

  int selectedIndex() const { return selected_; }
  const QStringList& lines() const { return lines_; }
  int count() const { return int(lines_.size()); }

 signals:
  void lineAdded(const QString& line);
  void cleared();
  void selectionChanged(int index);

 private:
  LimitRule rule_;
  QStringList lines_;
  int selected_ = -1;
};

// A multi-line text window (File View, response window).
class TextWindow : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // Mode 1 replaces the text; any other mode appends.
  void show(const QString& text, int mode);
  void clear();
  void setText(const QString& text);  // the user edited the window
  const QString& text() const { return text_; }

 signals:
  void textChanged(const QString& text);

 private:
  QString text_;
};

// The status bar's text panels (1: connection, 2: file encoding, ...).
class StatusPanels : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  void setText(int panel, const QString& text);
  QString text(int panel) const;
  void clear();

 signals:
  void panelChanged(int panel, const QString& text);

 private:
  QStringList texts_;
};

MessageList& DebugList();
MessageList& DataList();
MessageList& HidDiagList();
TextWindow& FileViewWindow();
TextWindow& TestResponseWindow();
StatusPanels& StatusBarPanels();

void MessageToDebug(const QString& message);
void MessageToData(const QString& message);
void FileViewShow(const QString& text, int mode);
void TestResponseShow(const QString& text, int mode);
// Shows an operation's elapsed milliseconds in status-bar panel 2 ("15 mS").
void UpdateExeTimePanel(qint32 execTimeMs);

// Empties every sink (lists, texts and status panels), as at start-up.
void ResetSinks();
