#pragma once
// The File Transfer page: reading the meter's files into the File View,
// sending files and folders, copying the meter's files into a folder.
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class ClickFrame;
class TextWindowView;

class FileTransferPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int ButtonCount = 8;
  explicit FileTransferPage(QWidget* parent = nullptr);
  // The slot index lists: products 0 to 19, languages 0 to 11.
  void FillIndexLists();
  // The controls that need the meter follow the connection.
  void setDeviceControlsEnabled(bool enable);

  QPushButton* cbFTButton[ButtonCount] = {};
  QGroupBox* fraProduct = nullptr;
  QComboBox* cboProdIdx = nullptr;
  QComboBox* cboLangIdx = nullptr;
  QLabel* lblProdIdx = nullptr;
  QLabel* lblLangIdx = nullptr;
  ClickFrame* fraFileViewer = nullptr;
  TextWindowView* utxtFileView = nullptr;

  // The folder last chosen for sending or copying, kept in the settings file.
  QString DataPath;
};
