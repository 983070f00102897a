#pragma once
// Small widgets and helpers shared by the window and its pages.

#include <QGroupBox>
#include <QListWidget>
#include <QPlainTextEdit>

class QLabel;
class QPushButton;
class MessageList;
class TextWindow;

// Window geometry is designed in twips (1440 to the inch), converted at the
// screen's logical resolution.
int TwipsToPixels(double twips);
double PixelsToTwips(int pixels);

// A titled frame that reports a click on itself (not on its children): the
// message windows' frames clear their window when clicked.
class ClickFrame : public QGroupBox {
  Q_OBJECT
 public:
  ClickFrame(const QString& name, const QString& title, QWidget* parent = nullptr);
 signals:
  void clicked();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
};

// Shows a MessageList and follows it; a line the user selects is passed back,
// as the list's limit rule looks at the selected line.
class MessageListView : public QListWidget {
  Q_OBJECT
 public:
  MessageListView(const QString& name, MessageList& list, QWidget* parent = nullptr);

 private:
  MessageList& list_;
  bool following_ = false;
};

// Shows a TextWindow and follows it; the user's edits are passed back.
class TextWindowView : public QPlainTextEdit {
  Q_OBJECT
 public:
  TextWindowView(const QString& name, TextWindow& window, QWidget* parent = nullptr);

 private:
  void follow(const QString& text);
  void mapPositions();
  void passEditBack(int position, int removed, int added);

  TextWindow& window_;
  bool following_ = false;
  QString shown_;                // the window's text as the editor shows it
  QList<qsizetype> positions_;   // text position of each editor position, and of the end
};

// A push button named after its design name, found by its caption.
QPushButton* MakeButton(const QString& name, const QString& caption, QWidget* parent = nullptr);
// A label tied to the control it describes (screen readers read it for the control).
QLabel* BuddyLabel(const QString& name, const QString& caption, QWidget* buddy, QWidget* parent = nullptr);
// Fills a combo box with the numbers 0 to last and selects 0 (the slot index lists).
void FillNumberList(class QComboBox* list, int last);
// The design name of an element of a control array: "cbFTButton_5".
QString ArrayName(const QString& name, int index);
