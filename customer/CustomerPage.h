#pragma once
// The Customer page: choosing a language and a product slot of the meter,
// showing the chosen file for editing, and sending or deleting it.
//
// The main window talks to the page through the public methods below; the
// controls are the page's own (tests find them by their design names).
#include <QWidget>
#include <array>

#include "DeviceFiles.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

class CustomerPage : public QWidget {
  Q_OBJECT
 public:
  // refreshTimer: the window's one-shot list refresh timer (tmrUserListRefresh).
  CustomerPage(QTimer* refreshTimer, QWidget* parent = nullptr);

  // The start-up layout: language buttons hidden, selector frames placed,
  // the advanced panel closed.
  void InitLayout();
  // The meter was opened (true) or lost (false). The selectors wait for the
  // list refresh to fill them; Send needs a shown file.
  void setDeviceControlsEnabled(bool enable);
  // True while the product or the language panel is shown.
  bool filePanelShown() const;

  qint16 userLangIdx() const { return UserLangIdx; }
  qint16 userProdIdx() const { return UserProdIdx; }
  // The meter's current slots, read when it connects.
  void setUserSlots(qint16 langIdx, qint16 prodIdx);
  // Set while the page holds edits not yet saved or sent.
  bool NeedsSaved() const { return needsSaved_; }
  void SetNeedsSaved(bool value);

  // Pending-refresh marks of the two selector lists ("1" pending, "0" none).
  void setRefreshMarks(const QString& mark);
  // 1: the language list is marked, else 2: the product list, else 0.
  int UserListQuery();
  // Marks the language list (1), the product list (2) or both (3) and starts the refresh timer.
  void UserListUpdate(int which);
  // The refresh timer's tick: refills every marked list from the meter.
  void tmrUserListRefresh_Timer();

  // True when nothing unsaved is shown or the user abandons it.
  bool ConfirmAbandonChanges();
  // The shown file's text for saving (empty, after a message, when its slot
  // is not one of the meter's); empty when no file is shown.
  QString pageText();
  // The shown product was saved to disk: it is now the text later edits are compared with.
  void pageTextSaved();
  // A text opened from disk: shown as a product or a language by its first character.
  void OpenText(const QString& text);

 signals:
  // A file panel was shown or hidden (the File menu's Save entries follow).
  void filePanelChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class LongAction;
  static constexpr int LinkedListSize = 21;

  // Lists.
  void FillUserLangList(qint16 langIdx);
  void FillUserProdList(qint16 langIdx, qint16 prodIdx);
  void cboUserLangList_Change();
  void cboUserProdList_Change();
  bool selectorKeyDown(QComboBox* list, int key);
  void ShowUserFrame(int mode);
  void hideFilePanels();
  void SetUserProdListEntry(qint16 prodIdx, const QString& text);
  QString listEntry(const QComboBox* list, int position) const;

  // Loading and showing.
  void cbUserLang_Click(int index);
  void cbUserProd_Click(int index);
  void getLanguageFile();
  void getProductFile();
  bool showProductText(const QString& text);
  bool showLanguageText(const QString& text);
  bool UserProdFileShow(const ProductFileData& record);
  bool UserLangFileShow(const LanguageFileData& record);

  // Editing.
  void UserProdFieldsCheck();
  ProductFileData fieldsRecord(qint16 prodIdx) const;
  qint16 linkOf(const QComboBox* list, qint16 prodIdx) const;
  void showChecksum(const QString& sum);
  void chkUserAdvanced_Click();
  void lstUserLang_Click();
  void utxtUserLangEdit_Change();
  // NeedsSaved for the shown language: set while Desc or a menu text differs from the record.
  void UserLangFieldsCheck();
  bool fieldKeyPress(QLineEdit* field, QKeyEvent* key);
  void fieldLostFocus(QObject* field);

  // Sending and deleting.
  void cbUserSendFile_Click();
  // Refuses with the problem, asks before overwriting the entry's slot,
  // sends with the page's actions off and reads the slot back; true only
  // when the meter holds the text sent.
  bool sendChecked(const QString& problem, const QString& entry, const QString& text, qint32 type, qint16 prodIdx,
                   qint16 langIdx);
  // The shown file is now on the meter or on disk: later edits are compared with it.
  void productStored(const ProductFileData& fields, qint16 prodIdx, qint16 langIdx);
  void languageStored(const QString& desc, const QList<MenuTextEntry>& menuTexts, qint16 langIdx);
  void sendProduct(qint16 prodIdx, qint16 langIdx);
  void sendLanguage(qint16 langIdx);
  void deleteLanguage();
  void deleteProduct();
  int CollectLinkedProducts(qint16 prodIdx, qint16 langIdx, bool& complete);
  int AddLinkedProduct(qint16 value, int count);

  void placeFrames();
  static bool marked(const QComboBox* list);

  QTimer* refreshTimer_;
  // Current language and product slot.
  qint16 UserLangIdx = 0;
  qint16 UserProdIdx = 0;
  // The shown product and language as last loaded, sent or saved: edits are compared with these.
  ProductFileData shownProduct_;
  LanguageFileData shownLanguage_;
  // The shown language's menu texts as edited.
  QList<MenuTextEntry> menuTexts_;
  std::array<qint16, LinkedListSize> LinkedProdFileList = {};
  LongAction* action_ = nullptr;  // the long action running, if any
  bool needsSaved_ = false;

  // Selector frames in twips; the design sizes hold the language buttons.
  int langSelHeight_ = 1875;
  int prodSelTop_ = 2100;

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
  QLineEdit* utxtUserLangDesc = nullptr;
  QListWidget* lstUserLang = nullptr;
  QLabel* lblUserLangEdit = nullptr;
  QLineEdit* utxtUserLangEdit = nullptr;
};
