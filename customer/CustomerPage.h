#pragma once
// The Customer page: choosing a language and a product slot of the meter,
// showing the chosen file for editing, and sending it back.
#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTimer;

class CustomerPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int ConstantCount = 9;
  // refreshTimer: the window's one-shot list refresh timer (tmrUserListRefresh).
  CustomerPage(QTimer* refreshTimer, QWidget* parent = nullptr);

  // The start-up layout: language buttons hidden, selector frames placed,
  // the advanced panel closed.
  void InitLayout();
  // True while the product or the language panel is shown.
  bool filePanelShown() const;
  // Set while the page holds edits not yet saved or sent.
  bool NeedsSaved() const { return needsSaved_; }
  void SetNeedsSaved(bool value);
  // The controls that need the meter follow the connection; the selectors
  // wait for the list refresh, which enables them once it has filled them.
  void setDeviceControlsEnabled(bool enable);

  // Pending-refresh marks of the two selector lists ("1" pending, "0" none).
  void setRefreshMarks(const QString& mark);
  // 1: the language list is marked, else 2: the product list, else 0.
  int UserListQuery();
  // Marks the language list (1), the product list (2) or both (3) and starts the refresh timer.
  void UserListUpdate(int which);
  // The refresh timer's tick: refills every marked list from the meter.
  void tmrUserListRefresh_Timer();
  void FillUserLangList(qint16 langIdx);
  void FillUserProdList(qint16 langIdx, qint16 prodIdx);

  // Current language and product slot.
  qint16 UserLangIdx = 0;
  qint16 UserProdIdx = 0;

  QGroupBox* fraUserLangSel = nullptr;
  QComboBox* cboUserLangList = nullptr;
  QPushButton* cbUserLang[2] = {};
  QGroupBox* fraUserProdSel = nullptr;
  QComboBox* cboUserProdList = nullptr;
  QPushButton* cbUserProd[2] = {};
  QPushButton* cbUserSendFile = nullptr;
  QGroupBox* fraUserEmpty = nullptr;

  QGroupBox* fraUserProd = nullptr;
  QLineEdit* txtUserName = nullptr;
  QLineEdit* txtUserIssue = nullptr;
  QLineEdit* txtUserK[ConstantCount] = {};
  QLineEdit* txtUserKsCkSum = nullptr;
  QCheckBox* chkUserAdvanced = nullptr;
  QGroupBox* fraUserAdvanced = nullptr;
  QComboBox* cboUserJmpMax = nullptr;
  QComboBox* cboUserJmpMin = nullptr;
  QLineEdit* txtUserMBias = nullptr;
  QLineEdit* txtUserTWBias = nullptr;

  QGroupBox* fraUserLang = nullptr;
  QPlainTextEdit* utxtUserLangDesc = nullptr;
  QListWidget* lstUserLang = nullptr;
  QLabel* lblUserLangEdit = nullptr;
  QPlainTextEdit* utxtUserLangEdit = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeFrames();
  static bool marked(const QComboBox* list);
  QTimer* refreshTimer_;
  bool needsSaved_ = false;
  // Selector frames in twips; the design sizes hold the language buttons.
  int langSelHeight_ = 1875;
  int prodSelTop_ = 2100;
};
