#pragma once
// The Characterize page: serial number, characterization folder, the eight
// characterization buttons and the data window.
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class ClickFrame;
class MessageListView;
class QGroupBox;

class CharacterizePage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int ButtonCount = 8;
  explicit CharacterizePage(QWidget* parent = nullptr);

  // The characterization folder, shown in txtCharPath.
  QString charPath() const { return charPath_; }
  void setCharPath(const QString& path);

  // Entering the page: while the folder does not exist, asks for a new one
  // ("No" takes the program's folder).
  void CharPathCheck();
  // Opens the folder chooser at the folder; a choice becomes the folder.
  void txtCharPath_DblClick();
  // The buttons that need the meter follow the connection.
  void setDeviceControlsEnabled(bool enable);
  // Start-up: no meter's serial number is known yet.
  void clearSerialNumber();

  QPushButton* cbCharButton[ButtonCount] = {};
  QLineEdit* txtSN = nullptr;
  QLabel* lblSN = nullptr;
  QGroupBox* fraCharPath = nullptr;
  QLineEdit* txtCharPath = nullptr;
  ClickFrame* fraData = nullptr;
  MessageListView* lstData = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString charPath_;
};
