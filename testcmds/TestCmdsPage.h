#pragma once
// The Test Cmds page: a console that issues one meter command from a
// catalogue and shows the answer in the response window.
#include <QWidget>
#include <functional>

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
struct TestCmdParams;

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
  // Where the prototype report is written (the File Transfer page's folder).
  void setReportFolderSource(std::function<QString()> source) { reportFolder_ = std::move(source); }

  // The page's handlers.
  void TestCmdPanelsUpdate();
  void cbTestCmdExecute_Click();
  void cbTCPwrDwn_Click();
  void cboDispMenuText_Click();

 private:
  TestCmdParams params() const;
  void setLooping(bool looping);
  void applyEnabled();
  void txtErrCode_Change();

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

  std::function<QString()> reportFolder_;
  bool TestHalt = false;  // set by "Halt", cleared when the channel loop starts
  bool deviceEnabled_ = false;
  bool looping_ = false;
  QString acceptedErrCode_ = QStringLiteral("0");
};
