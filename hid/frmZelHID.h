#pragma once
// The HID diagnostics window: the running trace of every transport call.
#include <QWidget>

class MessageListView;

class frmZelHID : public QWidget {
  Q_OBJECT
 public:
  explicit frmZelHID(QWidget* parent = nullptr);
  MessageListView* lstResults = nullptr;

 signals:
  // The user closed the window (the main window unchecks its menu entry).
  void closedByUser();

 protected:
  void closeEvent(QCloseEvent* event) override;
};
