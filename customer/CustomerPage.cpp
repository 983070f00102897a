#include "CustomerPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "GuiWidgets.h"
#include "Prompts.h"
#include "Sinks.h"
#include "USBcmds.h"
#include "ZelHID.h"

namespace {
// Frame placement in twips.
constexpr int kSelectorLeft = 120;
constexpr int kSelectorWidth = 2160;
constexpr int kPanelLeft = 2400;
constexpr int kPanelTop = 120;
constexpr int kLangSelTop = 120;
constexpr int kLangSelHeight = 855;  // without its two buttons
constexpr int kProdSelTop = 1080;
constexpr int kProdSelHeight = 1875;

const char* const kTag = "Tag";
const QString kEmptySlot = QStringLiteral("--Empty--");

QLineEdit* Field(const QString& name, QWidget* parent, int maxLength = 32767) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  field->setMaxLength(maxLength);
  return field;
}

QComboBox* List(const QString& name, QWidget* parent) {
  auto* list = new QComboBox(parent);
  list->setObjectName(name);
  return list;
}

QGroupBox* Frame(const QString& name, const QString& title, QWidget* parent) {
  auto* frame = new QGroupBox(title, parent);
  frame->setObjectName(name);
  return frame;
}

void Tight(QLayout* layout) {
  layout->setContentsMargins(6, 4, 6, 4);
  layout->setSpacing(4);
}
}  // namespace

CustomerPage::CustomerPage(QTimer* refreshTimer, QWidget* parent) : QWidget(parent), refreshTimer_(refreshTimer) {
  setObjectName(QStringLiteral("CustomerPage"));

  // Selectors.
  fraUserLangSel = Frame(QStringLiteral("fraUserLangSel"), QStringLiteral("Language"), this);
  cboUserLangList = List(QStringLiteral("cboUserLangList"), fraUserLangSel);
  cboUserLangList->setAccessibleName(QStringLiteral("Language"));
  cbUserLang[0] = MakeButton(QStringLiteral("cbUserLang_0"), QStringLiteral("Get File"), fraUserLangSel);
  cbUserLang[1] = MakeButton(QStringLiteral("cbUserLang_1"), QStringLiteral("Delete File"), fraUserLangSel);
  auto* langSel = new QGridLayout(fraUserLangSel);
  Tight(langSel);
  langSel->addWidget(cboUserLangList, 0, 0);
  langSel->addWidget(cbUserLang[0], 1, 0);
  langSel->addWidget(cbUserLang[1], 2, 0);

  fraUserProdSel = Frame(QStringLiteral("fraUserProdSel"), QStringLiteral("Product"), this);
  cboUserProdList = List(QStringLiteral("cboUserProdList"), fraUserProdSel);
  cboUserProdList->setAccessibleName(QStringLiteral("Product"));
  cbUserProd[0] = MakeButton(QStringLiteral("cbUserProd_0"), QStringLiteral("Get File"), fraUserProdSel);
  cbUserProd[1] = MakeButton(QStringLiteral("cbUserProd_1"), QStringLiteral("Delete File"), fraUserProdSel);
  auto* prodSel = new QGridLayout(fraUserProdSel);
  Tight(prodSel);
  prodSel->addWidget(cboUserProdList, 0, 0);
  prodSel->addWidget(cbUserProd[0], 1, 0);
  prodSel->addWidget(cbUserProd[1], 2, 0);
  prodSel->setRowStretch(3, 1);

  cbUserSendFile = MakeButton(QStringLiteral("cbUserSendFile"), QStringLiteral("Send File"), this);

  // Product panel.
  fraUserProd = Frame(QStringLiteral("fraUserProd"), QStringLiteral("Product"), this);
  txtUserName = Field(QStringLiteral("txtUserName"), fraUserProd, 18);
  txtUserIssue = Field(QStringLiteral("txtUserIssue"), fraUserProd, 12);
  auto* names = new QFormLayout;
  names->addRow(BuddyLabel(QStringLiteral("lblUserName"), QStringLiteral("Name:"), txtUserName, fraUserProd),
                txtUserName);
  names->addRow(BuddyLabel(QStringLiteral("lblUserIssue"), QStringLiteral("Issue:"), txtUserIssue, fraUserProd),
                txtUserIssue);
  auto* constants = new QGridLayout;
  for (int i = 0; i < ConstantCount; ++i) {
    txtUserK[i] = Field(ArrayName(QStringLiteral("txtUserK"), i), fraUserProd, 4);
    const QString caption = QStringLiteral("K%1:").arg(i + 1);
    constants->addWidget(BuddyLabel(ArrayName(QStringLiteral("lblUserK"), i), caption, txtUserK[i], fraUserProd),
                         i / 3, (i % 3) * 2);
    constants->addWidget(txtUserK[i], i / 3, (i % 3) * 2 + 1);
  }
  txtUserKsCkSum = Field(QStringLiteral("txtUserKsCkSum"), fraUserProd);
  txtUserKsCkSum->setReadOnly(true);
  chkUserAdvanced = new QCheckBox(QStringLiteral("Advanced"), fraUserProd);
  chkUserAdvanced->setObjectName(QStringLiteral("chkUserAdvanced"));
  auto* checksum = new QHBoxLayout;
  checksum->addWidget(BuddyLabel(QStringLiteral("lblUserKsCkSum"), QStringLiteral("CkSum:"), txtUserKsCkSum, fraUserProd));
  checksum->addWidget(txtUserKsCkSum);
  checksum->addStretch(1);
  checksum->addWidget(chkUserAdvanced);

  fraUserAdvanced = Frame(QStringLiteral("fraUserAdvanced"), QString(), fraUserProd);
  auto* autoRanging = Frame(QStringLiteral("fraUserAutoRanging"), QStringLiteral("Auto Ranging"), fraUserAdvanced);
  cboUserJmpMax = List(QStringLiteral("cboUserJmpMax"), autoRanging);
  cboUserJmpMin = List(QStringLiteral("cboUserJmpMin"), autoRanging);
  auto* jumps = new QFormLayout(autoRanging);
  Tight(jumps);
  jumps->addRow(BuddyLabel(QStringLiteral("lblUserJmpMax"), QStringLiteral("Jump Max:"), cboUserJmpMax, autoRanging),
                cboUserJmpMax);
  jumps->addRow(BuddyLabel(QStringLiteral("lblUserJmpMin"), QStringLiteral("Jump Min:"), cboUserJmpMin, autoRanging),
                cboUserJmpMin);
  txtUserMBias = Field(QStringLiteral("txtUserMBias"), fraUserAdvanced, 4);
  txtUserTWBias = Field(QStringLiteral("txtUserTWBias"), fraUserAdvanced, 4);
  auto* advanced = new QFormLayout(fraUserAdvanced);
  Tight(advanced);
  advanced->addRow(autoRanging);
  advanced->addRow(BuddyLabel(QStringLiteral("lblUserMBias"), QStringLiteral("Moisture Bias:"), txtUserMBias, fraUserAdvanced),
                   txtUserMBias);
  advanced->addRow(BuddyLabel(QStringLiteral("lblUserTWBias"), QStringLiteral("Test Weight Bias:"), txtUserTWBias, fraUserAdvanced),
                   txtUserTWBias);

  auto* product = new QVBoxLayout(fraUserProd);
  Tight(product);
  product->addLayout(names);
  product->addLayout(constants);
  product->addLayout(checksum);
  product->addWidget(fraUserAdvanced);
  product->addStretch(1);

  // Language panel.
  fraUserLang = Frame(QStringLiteral("fraUserLang"), QStringLiteral("Language"), this);
  utxtUserLangDesc = new QPlainTextEdit(fraUserLang);
  utxtUserLangDesc->setObjectName(QStringLiteral("utxtUserLangDesc"));
  utxtUserLangDesc->setMaximumHeight(TwipsToPixels(600));
  lstUserLang = new QListWidget(fraUserLang);
  lstUserLang->setObjectName(QStringLiteral("lstUserLang"));
  lstUserLang->setAccessibleName(QStringLiteral("Menu Texts"));
  lblUserLangEdit = new QLabel(fraUserLang);
  lblUserLangEdit->setObjectName(QStringLiteral("lblUserLangEdit"));
  utxtUserLangEdit = new QPlainTextEdit(fraUserLang);
  utxtUserLangEdit->setObjectName(QStringLiteral("utxtUserLangEdit"));
  utxtUserLangEdit->setMaximumHeight(TwipsToPixels(600));
  lblUserLangEdit->setBuddy(utxtUserLangEdit);
  utxtUserLangEdit->setAccessibleName(QStringLiteral("Menu Text"));
  auto* language = new QVBoxLayout(fraUserLang);
  Tight(language);
  language->addWidget(BuddyLabel(QStringLiteral("lblUserLangDesc"), QStringLiteral("Desc:"), utxtUserLangDesc, fraUserLang));
  language->addWidget(utxtUserLangDesc);
  language->addWidget(lstUserLang, 1);
  language->addWidget(lblUserLangEdit);
  language->addWidget(utxtUserLangEdit);

  fraUserEmpty = Frame(QStringLiteral("fraUserEmpty"), QString(), this);
  auto* hint = new QLabel(QStringLiteral("Choose a language and a product, then Get File."), fraUserEmpty);
  hint->setWordWrap(true);
  hint->setAlignment(Qt::AlignCenter);
  hint->setEnabled(false);
  auto* empty = new QVBoxLayout(fraUserEmpty);
  empty->addWidget(hint);

  // No file is shown at start.
  fraUserProd->hide();
  fraUserLang->hide();
  setRefreshMarks(QStringLiteral("0"));
  setMinimumSize(TwipsToPixels(6000), TwipsToPixels(4200));
  placeFrames();
}

void CustomerPage::InitLayout() {
  cbUserLang[0]->hide();
  cbUserLang[1]->hide();
  langSelHeight_ = kLangSelHeight;
  prodSelTop_ = kProdSelTop;
  chkUserAdvanced->setChecked(false);
  fraUserAdvanced->hide();
  placeFrames();
}

bool CustomerPage::filePanelShown() const { return !fraUserProd->isHidden() || !fraUserLang->isHidden(); }

void CustomerPage::SetNeedsSaved(bool value) {
  needsSaved_ = value;
  MessageToDebug(QStringLiteral("NeedsSaved=") + (value ? QStringLiteral("True") : QStringLiteral("False")));
}

void CustomerPage::setDeviceControlsEnabled(bool enable) {
  for (QWidget* control : {static_cast<QWidget*>(cboUserLangList), static_cast<QWidget*>(cbUserLang[0]),
                           static_cast<QWidget*>(cbUserLang[1]), static_cast<QWidget*>(cboUserProdList),
                           static_cast<QWidget*>(cbUserProd[0]), static_cast<QWidget*>(cbUserProd[1])})
    control->setEnabled(false);
  cbUserSendFile->setEnabled(enable && filePanelShown());
}

void CustomerPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeFrames();
}

void CustomerPage::placeFrames() {
  const int left = TwipsToPixels(kSelectorLeft);
  const int width = TwipsToPixels(kSelectorWidth);
  fraUserLangSel->setGeometry(left, TwipsToPixels(kLangSelTop), width, TwipsToPixels(langSelHeight_));
  fraUserProdSel->setGeometry(left, TwipsToPixels(prodSelTop_), width, TwipsToPixels(kProdSelHeight));
  const int sendTop = TwipsToPixels(prodSelTop_ + kProdSelHeight + 120);
  cbUserSendFile->setGeometry(left, sendTop, width, cbUserSendFile->sizeHint().height());
  const QRect panel(TwipsToPixels(kPanelLeft), TwipsToPixels(kPanelTop),
                    qMax(0, this->width() - TwipsToPixels(kPanelLeft + 120)),
                    qMax(0, height() - TwipsToPixels(kPanelTop + 120)));
  for (QGroupBox* frame : {fraUserProd, fraUserLang, fraUserEmpty}) frame->setGeometry(panel);
}

void CustomerPage::setRefreshMarks(const QString& mark) {
  cboUserLangList->setProperty(kTag, mark);
  cboUserProdList->setProperty(kTag, mark);
}

bool CustomerPage::marked(const QComboBox* list) { return list->property(kTag).toString().toDouble() != 0; }

int CustomerPage::UserListQuery() {
  MessageToDebug(QStringLiteral("UserListQuery"));
  if (marked(cboUserLangList)) return 1;
  if (marked(cboUserProdList)) return 2;
  return 0;
}

void CustomerPage::UserListUpdate(int which) {
  if (which >= 1 && which <= 3) {
    if (which & 1) cboUserLangList->setProperty(kTag, QStringLiteral("1"));
    if (which & 2) cboUserProdList->setProperty(kTag, QStringLiteral("1"));
    refreshTimer_->start();
  }
  MessageToDebug(QStringLiteral("UserListUpdate"));
}

void CustomerPage::tmrUserListRefresh_Timer() {
  refreshTimer_->stop();  // one tick per request
  if (marked(cboUserLangList)) {
    cboUserLangList->setProperty(kTag, QStringLiteral("0"));
    Prompts().setBusyPointer(true);
    FillUserLangList(UserLangIdx);
    cboUserLangList->setEnabled(true);
    cbUserLang[0]->setEnabled(true);
    cbUserLang[1]->setEnabled(true);
  }
  if (marked(cboUserProdList)) {
    cboUserProdList->setProperty(kTag, QStringLiteral("0"));
    Prompts().setBusyPointer(true);
    FillUserProdList(UserLangIdx, UserProdIdx);
    cboUserProdList->setEnabled(true);
  }
  Prompts().setBusyPointer(false);
  MessageToDebug(QStringLiteral("tmrUserListRefresh_Timer"));
}

void CustomerPage::FillUserLangList(qint16 langIdx) {
  cboUserLangList->clear();
  for (qint16 lang = 0; lang <= 11; ++lang) {
    const QString description = GetLanguageDescription(lang);
    if (!DeviceConnected) break;
    cboUserLangList->addItem(description.isEmpty() ? kEmptySlot : description);
  }
  if (cboUserLangList->count() > 0) cboUserLangList->setCurrentIndex(qBound(0, int(langIdx), cboUserLangList->count() - 1));
  MessageToDebug(QStringLiteral("FillUserLangList"));
}

void CustomerPage::FillUserProdList(qint16 langIdx, qint16 prodIdx) {
  cboUserProdList->clear();
  cboUserJmpMax->clear();
  cboUserJmpMin->clear();
  cboUserJmpMax->addItem(QStringLiteral("--None--"));
  cboUserJmpMin->addItem(QStringLiteral("--None--"));
  for (qint16 product = 0; product <= 19; ++product) {
    const QString name = GetProductName(product, langIdx);
    if (!DeviceConnected) break;
    const QString entry = name.isEmpty() ? kEmptySlot : name;
    cboUserProdList->insertItem(product, entry);
    cboUserJmpMax->insertItem(product + 1, entry);
    cboUserJmpMin->insertItem(product + 1, entry);
  }
  if (cboUserProdList->count() > 0) cboUserProdList->setCurrentIndex(qBound(0, int(prodIdx), cboUserProdList->count() - 1));
  MessageToDebug(QStringLiteral("FillUserProdList"));
}
