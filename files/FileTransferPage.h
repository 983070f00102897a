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
