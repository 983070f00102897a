#pragma once
// The Test Cmds page: a console that issues one meter command from a
// catalogue and shows the answer in the response window.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class ClickFrame;
class TextWindowView;

class TestCmdsPage : public QWidget {
  Q_OBJECT
 public:
  explicit TestCmdsPage(QWidget* parent = nullptr);

  // Filled once at start-up, before the first connection attempt.
  void FillTestCmdList();
  void FillMenuTextList();
  void FillCellChannelList();
  // The slot index lists: products 0 to 19, languages 0 to 11.
  void FillIndexLists();
  // The controls that need the meter follow the connection.
  void setDeviceControlsEnabled(bool enable);

  QComboBox* cboTestCmd = nullptr;
  QPushButton* cbTestCmdExecute = nullptr;
  QPushButton* cbTCPwrDwn = nullptr;
  QPushButton* cbHalt = nullptr;
  QLabel* lblTCProdIdx = nullptr;
  QComboBox* cboTCProdIdx = nullptr;
  QLabel* lblTCLangIdx = nullptr;
  QComboBox* cboTCLangIdx = nullptr;
  QGroupBox* fraEDS = nullptr;
  QRadioButton* optEDS[3] = {};
  QGroupBox* fraCkSum = nullptr;
  QRadioButton* optCkSum[2] = {};
  QGroupBox* fraCellData = nullptr;
  QListWidget* lstCellDataCh = nullptr;
  QPushButton* cbSelectAll = nullptr;
  QPushButton* cbClearAll = nullptr;
  QCheckBox* chkLoop = nullptr;
  QGroupBox* fraErrCode = nullptr;
  QRadioButton* optErrCode[2] = {};
  QLineEdit* txtErrCode = nullptr;
  QGroupBox* fraText2Display = nullptr;
  QComboBox* cboDispMenuText = nullptr;
  QComboBox* cboDispCol = nullptr;
  QComboBox* cboDispLine = nullptr;
  QComboBox* cboFont = nullptr;
  ClickFrame* fraTestResponse = nullptr;
  TextWindowView* utxtTestResponse = nullptr;
};
