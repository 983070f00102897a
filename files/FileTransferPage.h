#pragma once
// The File Transfer page: reading the meter's files into the File View,
// sending files and folders, copying the meter's files into a folder.
#include <QWidget>
#include <functional>

#include "DeviceTransfer.h"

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

  // The folder last chosen for sending or copying, kept in the settings file.
  QString dataPath() const { return DataPath; }
  void setDataPath(const QString& path) { DataPath = path; }

  // The click of cbFTButton(index).
  void cbFTButton_Click(int index);

 signals:
  // Files done out of files to do while a copy or folder send runs; total 0 when it ends.
  void progressChanged(int done, int total);
  // A copy or folder send starts (true) or ends (false): the window locks
  // everything that would leave the page.
  void wholeMeterActionRunning(bool running);

 private:
  void readFile(int index);
  void sendFile();
  void sendFolder();
  void copyDevice();
  using WholeMeterAction = std::function<TransferResult(const QString& folder, const TransferHooks& hooks)>;
  using FileReport = std::function<void(const QString& name, FileOutcome outcome)>;
  // The folder chooser and the question before a copy or send; empty when not to start.
  QString chooseFolder(const QString& prompt, const QString& question);
  // Runs a copy or send with the page, the File menu and the tabs locked.
  TransferResult runLocked(const WholeMeterAction& action, const QString& folder, const FileReport& fileDone);
  void setRunning(bool running);
  void applyEnabled();

  QPushButton* cbFTButton[ButtonCount] = {};
  QPushButton* cbFTCancel = nullptr;
  QGroupBox* fraProduct = nullptr;
  QComboBox* cboProdIdx = nullptr;
  QComboBox* cboLangIdx = nullptr;
  QLabel* lblProdIdx = nullptr;
  QLabel* lblLangIdx = nullptr;
  ClickFrame* fraFileViewer = nullptr;
  TextWindowView* utxtFileView = nullptr;

  QString DataPath;
  bool deviceEnabled_ = false;
  bool running_ = false;
  bool cancelRequested_ = false;
};
