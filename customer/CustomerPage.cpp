/*
 * A Qt page for the user's own files on the connected meter: pick a language slot and a product
 * slot, fetch that slot's file, edit it in a product or language panel, and send it back or delete
 * it. The two selector lists are refilled by ticks of the timer the page is given; UserListUpdate
 * leaves refresh marks in each list's "Tag" property, and tmrUserListRefresh_Timer consumes them.
 * A loaded file is parsed into shownProduct_ or shownLanguage_, which then serve as the baseline
 * for the needsSaved_ tracking in UserProdFieldsCheck and UserLangFieldsCheck. Every meter
 * exchange runs inside a LongAction, which disables the controls and sets action_ so that clicks
 * and timer ticks arriving meanwhile return early. Sends are confirmed by reading the slot back,
 * and deletes walk the linked products through LinkedProdFileList.
 */
#include "CustomerPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

#include "FileComIO.h"
#include "GuiWidgets.h"
#include "ProductRules.h"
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
// The language frame shares the panel's top. InitLayout resets langSelHeight_ and prodSelTop_ to
// kLangSelHeight and kProdSelTop, so these are the defaults that placeFrames reads through those
// members.
constexpr int kLangSelTop = 120;
constexpr int kLangSelHeight = 855;  // without its two buttons
constexpr int kProdSelTop = 1080;
constexpr int kProdSelHeight = 1875;

const char* const kTag = "Tag";
const QString kCrLf = QStringLiteral("\r\n");
// Appended to every warning that ends a send before or after the transfer.
const QString kNotSent = QStringLiteral("File not Sent.");
// Between a menu text's Id and its text in the list.
const QString kMenuTextGap = QStringLiteral("   ");

// What typing and pasting into a field obey. (A field showing a file's text
// that breaks the rule stays editable: the line edit then takes any change,
// and Save and Send refuse what a meter file cannot carry.)
class TypingValidator : public QValidator {
 public:
  TypingValidator(FieldKind kind, QObject* parent) : QValidator(parent), kind_(kind) {}
  // A change that breaks TextAllowed is answered with Invalid rather than Intermediate, so Qt
  // rejects the keystroke or paste at once instead of holding the text as unfinished.
  State validate(QString& input, int&) const override { return TextAllowed(kind_, input) ? Acceptable : Invalid; }

 private:
  FieldKind kind_;
};

QLineEdit* Field(const QString& name, FieldKind kind, QWidget* parent) {
  auto* field = new QLineEdit(parent);
  field->setObjectName(name);
  // The validator is parented to its field, so Qt deletes it together with the field.
  field->setValidator(new TypingValidator(kind, field));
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

// Sets a field only when its text changes, so the caret stays where it is.
void SetText(QLineEdit* field, const QString& text) {
  if (field->text() != text) field->setText(text);
}

// The key codes the debug window shows for the list keys.
int KeyCode(const QKeyEvent* event) {
  // Qt key values for digits and letters equal their uppercase ASCII codes, which is why they pass
  // through unchanged. F1..F12 map to 112..123; for example, F3 gives 112 + 2 = 114. Any key not
  // listed gives 0, which selectorKeyDown treats as no special key.
  const int key = event->key();
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: break;
  }
  if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return key;
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return 112 + (key - Qt::Key_F1);
  return 0;
}

// The character a key types, or a null character for keys that type nothing.
QChar TypedCharacter(const QKeyEvent* event) {
  // Control and Meta combinations count as typing nothing, so fieldKeyPress lets shortcuts through
  // instead of beeping at them.
  if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return {};
  const QString text = event->text();
  // Backspace and Tab deliver control characters as their text; treating these as nothing typed
  // lets them pass the digit and sign rules below.
  if (text.isEmpty() || text[0].category() == QChar::Other_Control) return {};
  return text[0];
}

void Warn(const QString& text) { MsgBox(text, MsgIcon::Exclamation, MsgButtons::Ok); }
}  // namespace

// While a send, delete or read runs, events run between its exchanges: the
// selectors and the page's buttons are disabled so that no click can
// redirect it, and a second click is ignored. The busy pointer is on.
class CustomerPage::LongAction {
 public:
  // action_ is set first so that anything run by events during the exchange sees the action. Each
  // control's enabled state is saved in controls() order, and the destructor restores them in that
  // same order.
  explicit LongAction(CustomerPage* page) : page_(page) {
    page_->action_ = this;
    for (QWidget* control : controls()) {
      enabled_.append(control->isEnabled());
      control->setEnabled(false);
    }
    Prompts().setBusyPointer(true);
  }
  ~LongAction() {
    // A meter lost meanwhile leaves the selectors off until it is connected again.
    const QList<QWidget*> list = controls();
    // A control is enabled again only if it was enabled before and the meter is still connected.
    for (int i = 0; i < list.size(); ++i) list[i]->setEnabled(enabled_[i] && DeviceConnected);
    // Send is recomputed whatever its saved state was: it needs a connected meter and a shown file
    // panel.
    page_->cbUserSendFile->setEnabled(DeviceConnected && page_->filePanelShown());
    page_->action_ = nullptr;
    // A refresh requested while the action ran was skipped by tmrUserListRefresh_Timer with its
    // marks left in place; restarting the timer here carries it out now.
    if (marked(page_->cboUserLangList) || marked(page_->cboUserProdList)) page_->refreshTimer_->start();
    Prompts().setBusyPointer(false);
  }

 private:
  // The order must not change between the constructor and the destructor, because enabled_ is
  // matched to this list by position.
  QList<QWidget*> controls() const {
    return {page_->cboUserLangList, page_->cbUserLang[0], page_->cbUserLang[1], page_->cboUserProdList,
            page_->cbUserProd[0],   page_->cbUserProd[1], page_->cbUserSendFile};
  }
  CustomerPage* page_;
  QList<bool> enabled_;
};

// The page only starts and stops refreshTimer_; it never deletes the timer.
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
  // The stretch row below the buttons keeps the list and its two buttons packed at the top of the
  // frame.
  prodSel->setRowStretch(3, 1);

  cbUserSendFile = MakeButton(QStringLiteral("cbUserSendFile"), QStringLiteral("Send File"), this);

  // Product panel.
  fraUserProd = Frame(QStringLiteral("fraUserProd"), QStringLiteral("Product"), this);
  txtUserName = Field(QStringLiteral("txtUserName"), FieldKind::Name, fraUserProd);
  txtUserIssue = Field(QStringLiteral("txtUserIssue"), FieldKind::Issue, fraUserProd);
  auto* names = new QFormLayout;
  names->addRow(BuddyLabel(QStringLiteral("lblUserName"), QStringLiteral("Name:"), txtUserName, fraUserProd),
                txtUserName);
  names->addRow(BuddyLabel(QStringLiteral("lblUserIssue"), QStringLiteral("Issue:"), txtUserIssue, fraUserProd),
                txtUserIssue);
  auto* constants = new QGridLayout;
  // Three constants per row: constant i goes to row i/3, with its label in column (i%3)*2 and its
  // field in the next column. For example, K5 (i = 4) lands in row 1, in columns 2 and 3.
  for (int i = 0; i < ConstantCount; ++i) {
    txtUserK[i] = Field(ArrayName(QStringLiteral("txtUserK"), i), FieldKind::Constant, fraUserProd);
    const QString caption = QStringLiteral("K%1:").arg(i + 1);
    constants->addWidget(BuddyLabel(ArrayName(QStringLiteral("lblUserK"), i), caption, txtUserK[i], fraUserProd),
                         i / 3, (i % 3) * 2);
    constants->addWidget(txtUserK[i], i / 3, (i % 3) * 2 + 1);
  }
  txtUserKsCkSum = new QLineEdit(fraUserProd);
  txtUserKsCkSum->setObjectName(QStringLiteral("txtUserKsCkSum"));
  // Read-only; only showChecksum writes it, with the sum computed by UserProdFieldsCheck.
  txtUserKsCkSum->setReadOnly(true);
  chkUserAdvanced = new QCheckBox(QStringLiteral("Advanced"), fraUserProd);
  chkUserAdvanced->setObjectName(QStringLiteral("chkUserAdvanced"));
  auto* checksum = new QHBoxLayout;
  checksum->addWidget(BuddyLabel(QStringLiteral("lblUserKsCkSum"), QStringLiteral("CkSum:"), txtUserKsCkSum, fraUserProd));
  checksum->addWidget(txtUserKsCkSum);
  checksum->addStretch(1);
  checksum->addWidget(chkUserAdvanced);

  // Shown only after the user confirms the warning in chkUserAdvanced_Click; InitLayout hides it
  // and clears the check box.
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
  txtUserMBias = Field(QStringLiteral("txtUserMBias"), FieldKind::Bias, fraUserAdvanced);
  txtUserTWBias = Field(QStringLiteral("txtUserTWBias"), FieldKind::Bias, fraUserAdvanced);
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
  utxtUserLangDesc = Field(QStringLiteral("utxtUserLangDesc"), FieldKind::FreeText, fraUserLang);
  lstUserLang = new QListWidget(fraUserLang);
  lstUserLang->setObjectName(QStringLiteral("lstUserLang"));
  lstUserLang->setAccessibleName(QStringLiteral("Menu Texts"));
  lblUserLangEdit = new QLabel(fraUserLang);
  lblUserLangEdit->setObjectName(QStringLiteral("lblUserLangEdit"));
  utxtUserLangEdit = Field(QStringLiteral("utxtUserLangEdit"), FieldKind::FreeText, fraUserLang);
  lblUserLangEdit->setBuddy(utxtUserLangEdit);
  utxtUserLangEdit->setAccessibleName(QStringLiteral("Menu Text"));
  auto* language = new QVBoxLayout(fraUserLang);
  Tight(language);
  language->addWidget(BuddyLabel(QStringLiteral("lblUserLangDesc"), QStringLiteral("Desc:"), utxtUserLangDesc, fraUserLang));
  language->addWidget(utxtUserLangDesc);
  language->addWidget(lstUserLang, 1);
  language->addWidget(lblUserLangEdit);
  language->addWidget(utxtUserLangEdit);

  // Shown in place of the two file panels by hideFilePanels. placeFrames gives all three frames
  // the same rectangle.
  fraUserEmpty = Frame(QStringLiteral("fraUserEmpty"), QString(), this);
  auto* hint = new QLabel(QStringLiteral("Choose a language and a product, then Get File."), fraUserEmpty);
  hint->setWordWrap(true);
  hint->setAlignment(Qt::AlignCenter);
  hint->setEnabled(false);
  auto* empty = new QVBoxLayout(fraUserEmpty);
  empty->addWidget(hint);

  // Handlers.
  connect(cboUserLangList, &QComboBox::currentIndexChanged, this, [this] { cboUserLangList_Change(); });
  connect(cboUserProdList, &QComboBox::currentIndexChanged, this, [this] { cboUserProdList_Change(); });
  for (int i = 0; i < 2; ++i) {
    connect(cbUserLang[i], &QPushButton::clicked, this, [this, i] { cbUserLang_Click(i); });
    connect(cbUserProd[i], &QPushButton::clicked, this, [this, i] { cbUserProd_Click(i); });
  }
  connect(cbUserSendFile, &QPushButton::clicked, this, [this] { cbUserSendFile_Click(); });
  connect(chkUserAdvanced, &QCheckBox::toggled, this, [this] { chkUserAdvanced_Click(); });
  // Picking a row loads its text into the edit line. The textChanged that follows writes the same
  // text back into the entry, which leaves menuTexts_ unchanged.
  connect(lstUserLang, &QListWidget::currentRowChanged, this, [this] { lstUserLang_Click(); });
  connect(utxtUserLangEdit, &QLineEdit::textChanged, this, [this] { utxtUserLangEdit_Change(); });
  // textEdited fires only for the user's own edits, so setting the description when a file is
  // shown triggers no check.
  connect(utxtUserLangDesc, &QLineEdit::textEdited, this, [this] { UserLangFieldsCheck(); });
  // The selector and jump lists have their key presses routed to selectorKeyDown. The product
  // fields have theirs routed to fieldKeyPress, and their focus-out to fieldLostFocus.
  for (QObject* watched : std::initializer_list<QObject*>{
           cboUserLangList, cboUserProdList, cboUserJmpMax, cboUserJmpMin, txtUserName, txtUserIssue, txtUserMBias,
           txtUserTWBias})
    watched->installEventFilter(this);
  for (QLineEdit* k : txtUserK) k->installEventFilter(this);
  // The language's line boxes and its list keep the caret and the selection
  // on the arrow keys by themselves: they need no key rules of their own.

  // No file is shown at start.
  fraUserProd->hide();
  fraUserLang->hide();
  setRefreshMarks(QStringLiteral("0"));
  setMinimumSize(TwipsToPixels(6000), TwipsToPixels(4200));
  placeFrames();
}

// Hides the two language buttons and moves the product selector up to its default top; placeFrames
// then applies the new geometry.
void CustomerPage::InitLayout() {
  cbUserLang[0]->hide();
  cbUserLang[1]->hide();
  langSelHeight_ = kLangSelHeight;
  prodSelTop_ = kProdSelTop;
  chkUserAdvanced->setChecked(false);
  fraUserAdvanced->hide();
  placeFrames();
}

void CustomerPage::setDeviceControlsEnabled(bool enable) {
  // The selectors are enabled by the list refresh once it has filled them.
  for (QWidget* control : std::initializer_list<QWidget*>{cboUserLangList, cbUserLang[0], cbUserLang[1],
                                                          cboUserProdList, cbUserProd[0], cbUserProd[1]})
    control->setEnabled(false);
  // Send also waits for any running LongAction to end; its destructor decides the button's state
  // then.
  cbUserSendFile->setEnabled(enable && filePanelShown() && !action_);
}

// isHidden reports a panel's own hidden flag, so the answer does not depend on whether the page
// itself is currently visible.
bool CustomerPage::filePanelShown() const { return !fraUserProd->isHidden() || !fraUserLang->isHidden(); }

// Only sets the two slot numbers; the lists pick them up at their next refresh.
void CustomerPage::setUserSlots(qint16 langIdx, qint16 prodIdx) {
  UserLangIdx = langIdx;
  UserProdIdx = prodIdx;
}

void CustomerPage::SetNeedsSaved(bool value) {
  needsSaved_ = value;
  MessageToDebug(QStringLiteral("NeedsSaved=") + (value ? QStringLiteral("True") : QStringLiteral("False")));
}

void CustomerPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeFrames();
}

// Twips are converted here on every resize. The Send button sits 120 twips below the product
// frame, and the panel fills the rest of the page less a 120-twip margin; qMax keeps its width and
// height from going negative on a page smaller than that margin.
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

// ---- Lists and their refresh ----

void CustomerPage::setRefreshMarks(const QString& mark) {
  cboUserLangList->setProperty(kTag, mark);
  cboUserProdList->setProperty(kTag, mark);
}

// Any non-zero number counts as marked, for example "1" or "2"; "0", empty text and text that is
// not a number all read as 0.
bool CustomerPage::marked(const QComboBox* list) { return list->property(kTag).toString().toDouble() != 0; }

int CustomerPage::UserListQuery() {
  MessageToDebug(QStringLiteral("UserListQuery"));
  // The language mark wins: with both lists marked, the answer is 1.
  if (marked(cboUserLangList)) return 1;
  if (marked(cboUserProdList)) return 2;
  return 0;
}

void CustomerPage::UserListUpdate(int which) {
  // Bit 1 marks the language list and bit 2 the product list, so 3 marks both. A value outside
  // 1..3 marks nothing and starts no timer.
  if (which >= 1 && which <= 3) {
    if (which & 1) cboUserLangList->setProperty(kTag, QStringLiteral("1"));
    if (which & 2) cboUserProdList->setProperty(kTag, QStringLiteral("1"));
    refreshTimer_->start();
  }
  MessageToDebug(QStringLiteral("UserListUpdate"));
}

void CustomerPage::tmrUserListRefresh_Timer() {
  // Both marks are handled in this one tick; a later request starts the timer again.
  refreshTimer_->stop();  // one tick per request
  if (action_) return;    // the marks stay; the action restarts the timer when it ends
  // The language list is filled first, because the product names are then read for the current
  // UserLangIdx.
  if (marked(cboUserLangList)) {
    cboUserLangList->setProperty(kTag, QStringLiteral("0"));
    Prompts().setBusyPointer(true);
    FillUserLangList(UserLangIdx);
    // The language buttons are enabled here, while the product buttons wait for
    // cboUserProdList_Change, which runs once a product is selected.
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
  // One reset covers both fills, and also runs when neither list was marked.
  Prompts().setBusyPointer(false);
  MessageToDebug(QStringLiteral("tmrUserListRefresh_Timer"));
}

void CustomerPage::FillUserLangList(qint16 langIdx) {
  {
    // Signals are blocked so the change handler never sees the intermediate indexes produced by
    // clearing and adding.
    const QSignalBlocker quiet(cboUserLangList);
    cboUserLangList->clear();
    // One exchange per slot from 0 to MaxLanguageIdx. A lost connection ends the loop, so the list
    // may hold fewer entries than there are slots.
    for (qint16 lang = 0; lang <= MaxLanguageIdx; ++lang) {
      const QString description = GetLanguageDescription(lang);
      if (!DeviceConnected) break;
      cboUserLangList->addItem(description.isEmpty() ? EmptySlotEntry() : description);
    }
    // Resetting to -1 while blocked ensures that the selection below is a real change and emits
    // currentIndexChanged, even when it is the same row as before.
    cboUserLangList->setCurrentIndex(-1);
  }
  // Selecting runs the list's change handler, as a user's choice would.
  if (cboUserLangList->count() > 0) cboUserLangList->setCurrentIndex(langIdx);
  MessageToDebug(QStringLiteral("FillUserLangList"));
}

// In the jump lists, position 0 is NoLinkEntry and product p sits at position p+1; for example,
// product 3 is at position 4.
void CustomerPage::FillUserProdList(qint16 langIdx, qint16 prodIdx) {
  // The shown product's links live in the jump lists: they are chosen again
  // after the refill, or the next Send would drop them.
  const bool keepLinks = !fraUserProd->isHidden();
  const int maxPosition = cboUserJmpMax->currentIndex();
  const int minPosition = cboUserJmpMin->currentIndex();
  {
    const QSignalBlocker quiet(cboUserProdList);
    cboUserProdList->clear();
    cboUserJmpMax->clear();
    cboUserJmpMin->clear();
    cboUserJmpMax->addItem(NoLinkEntry());
    cboUserJmpMin->addItem(NoLinkEntry());
    for (qint16 product = 0; product <= MaxProductIdx; ++product) {
      const QString name = GetProductName(product, langIdx);
      if (!DeviceConnected) break;
      const QString entry = name.isEmpty() ? EmptySlotEntry() : name;
      cboUserProdList->insertItem(product, entry);
      cboUserJmpMax->insertItem(product + 1, entry);
      cboUserJmpMin->insertItem(product + 1, entry);
    }
    cboUserProdList->setCurrentIndex(-1);
  }
  if (keepLinks) {
    // A list cut short by a lost connection may be too short for the saved position, which is then
    // left unselected.
    if (maxPosition < cboUserJmpMax->count()) cboUserJmpMax->setCurrentIndex(maxPosition);
    if (minPosition < cboUserJmpMin->count()) cboUserJmpMin->setCurrentIndex(minPosition);
  }
  // This selection runs cboUserProdList_Change, which sets UserProdIdx and enables the product
  // buttons.
  if (cboUserProdList->count() > 0) cboUserProdList->setCurrentIndex(prodIdx);
  MessageToDebug(QStringLiteral("FillUserProdList"));
}

void CustomerPage::cboUserLangList_Change() {
  const int position = cboUserLangList->currentIndex();
  // The handler acts only when the list is enabled, a real row is chosen and the row differs from
  // the current slot. Selections made by a refill while the list is disabled are therefore
  // ignored.
  if (cboUserLangList->isEnabled() && position >= 0 && position != UserLangIdx) {
    if (filePanelShown() && !ConfirmAbandonChanges()) {
      const QSignalBlocker quiet(cboUserLangList);
      // Declining to abandon changes puts the old row back with signals blocked, so this handler
      // does not run again.
      cboUserLangList->setCurrentIndex(UserLangIdx);
    } else {
      // A file shown for the old language must not be sent into the new one.
      hideFilePanels();
      // The product slot goes back to 0, and the product list is disabled until the refresh
      // requested below refills it for the new language.
      UserLangIdx = qint16(position);
      UserProdIdx = 0;
      cboUserProdList->setEnabled(false);
      cbUserProd[0]->setEnabled(false);
      cbUserProd[1]->setEnabled(false);
      UserListUpdate(2);
    }
  }
  MessageToDebug(QStringLiteral("cboUserLangList_Change"));
}

void CustomerPage::cboUserProdList_Change() {
  const int position = cboUserProdList->currentIndex();
  // An index of -1, from clearing the list or the fill's reset, changes nothing.
  if (position < 0) return;
  // No confirmation is asked, and a shown product panel stays as it is; the next Send goes to this
  // new slot.
  UserProdIdx = qint16(position);
  cbUserProd[0]->setEnabled(true);
  cbUserProd[1]->setEnabled(true);
  MessageToDebug(QStringLiteral("cboUserProdList_Change"));
}

// An index outside the list gives empty text.
QString CustomerPage::listEntry(const QComboBox* list, int position) const { return list->itemText(position); }

void CustomerPage::SetUserProdListEntry(qint16 prodIdx, const QString& text) {
  if (prodIdx < 0) return;
  if (prodIdx < cboUserProdList->count()) cboUserProdList->setItemText(prodIdx, text);
  // The jump lists are one position further on, because of their leading no-link entry.
  for (QComboBox* jump : {cboUserJmpMax, cboUserJmpMin})
    if (prodIdx + 1 < jump->count()) jump->setItemText(prodIdx + 1, text);
}

void CustomerPage::ShowUserFrame(int mode) {
  // Mode 2 shows the product panel and mode 1 the language panel; any other value hides both, and
  // the empty frame is hidden in every case.
  fraUserProd->setVisible(mode == 2);
  fraUserLang->setVisible(mode == 1);
  fraUserEmpty->hide();
  placeFrames();
  if (DeviceConnected && !action_) cbUserSendFile->setEnabled(true);
  emit filePanelChanged();
}

void CustomerPage::hideFilePanels() {
  // When nothing is shown, it returns without touching needsSaved_ and without emitting
  // filePanelChanged.
  if (!filePanelShown()) return;
  fraUserProd->hide();
  fraUserLang->hide();
  fraUserEmpty->show();
  needsSaved_ = false;
  cbUserSendFile->setEnabled(false);
  emit filePanelChanged();
}

bool CustomerPage::selectorKeyDown(QComboBox* list, int key) {
  // Key codes are logged for every list except the product list.
  const bool logged = list != cboUserProdList;
  QString name = list->objectName() + QStringLiteral("_KeyDown");
  bool swallow = false;
  if (logged) MessageToDebug(QString::number(key));
  // Enter (13) fetches the file of the current slot. Up (38) on the first row, Down (40) on the
  // last row, and Left or Right (37, 39) beep and are swallowed. On an empty list the index is -1,
  // so both Up and Down beep.
  if (key == 13 && list == cboUserProdList) {
    getProductFile();
    swallow = true;
  } else if (key == 13 && list == cboUserLangList) {
    getLanguageFile();
    swallow = true;
  } else if ((key == 38 && list->currentIndex() <= 0) || (key == 40 && list->currentIndex() >= list->count() - 1) ||
             key == 37 || key == 39) {
    Prompts().beep();
    swallow = true;
  }
  MessageToDebug(name);
  return swallow;
}

// ---- Loading and showing ----

void CustomerPage::cbUserLang_Click(int index) {
  if (index == 0) {
    getLanguageFile();
  } else {
    deleteLanguage();
  }
  MessageToDebug(QStringLiteral("cbUserLang_Click"));
}

void CustomerPage::cbUserProd_Click(int index) {
  if (index == 0) {
    getProductFile();
  } else {
    deleteProduct();
  }
  MessageToDebug(QStringLiteral("cbUserProd_Click"));
}

void CustomerPage::getLanguageFile() {
  if (action_) return;
  // The slot is captured before the exchange starts. While it runs, the LongAction keeps the
  // selectors disabled.
  const qint16 lang = UserLangIdx;
  QString text;
  {
    LongAction running(this);
    text = GetLanguageFile(lang);
  }
  // A read that lost the meter has already logged its error under the command's name.
  if (!DeviceConnected) return;  // the command has said so
  showLanguageText(text);
}

void CustomerPage::getProductFile() {
  if (action_) return;
  const qint16 lang = UserLangIdx;
  const qint16 prod = UserProdIdx;
  QString text;
  {
    LongAction running(this);
    // GetProductFile takes the product slot first and the language slot second.
    text = GetProductFile(prod, lang);
  }
  if (!DeviceConnected) return;  // the command has said so
  showProductText(text);
}

namespace {
// Shows the reader's notes, then the reason a text is not shown; true when there is none.
bool ShowableText(const ParseResult& result, const QString& problem) {
  // The notes are shown first, whether or not there is a problem.
  for (const QString& note : result.notes) MsgBox(note, MsgIcon::Information, MsgButtons::Ok);
  if (!problem.isEmpty()) Warn(problem + kCrLf + QStringLiteral("File not Shown."));
  return problem.isEmpty();
}
}  // namespace

bool CustomerPage::showProductText(const QString& text) {
  // The text is parsed into a local record; UserProdFileShow copies it into the page only after
  // the user agrees to abandon unsaved changes.
  ProductFileData record;  // shared only once it is shown
  const ParseResult result = ParseProductFile(text, record);
  // The record is shown only if no problem was found.
  return ShowableText(result, LoadedProductProblem(text, result, record)) && UserProdFileShow(record);
}

bool CustomerPage::showLanguageText(const QString& text) {
  LanguageFileData record;
  const ParseResult result = ParseLanguageFile(text, record);
  return ShowableText(result, LoadedLanguageProblem(text, result, record)) && UserLangFileShow(record);
}

void CustomerPage::OpenText(const QString& text) {
  // An empty text has type 0 and gets the unsupported-type message. The problem check matters only
  // for product and language texts.
  const int type = text.isEmpty() ? 0 : FileTypeOf(text);
  const QString problem = OpenedTextProblem(text);
  if ((type == 'P' || type == 'L') && !problem.isEmpty()) {
    Warn(problem + kCrLf + QStringLiteral("File not Shown."));
  } else if (type == 'P') {
    showProductText(text);
  } else if (type == 'L') {
    showLanguageText(text);
  } else {
    MsgBox(QStringLiteral("Unsupport File Type Selected"), MsgIcon::Information, MsgButtons::Ok);
  }
}

bool CustomerPage::ConfirmAbandonChanges() {
  // A product field still holding the caret was never left (a menu, a
  // shortcut or closing the window takes no focus from it): check it now.
  if (!fraUserProd->isHidden()) UserProdFieldsCheck();
  if (!needsSaved_) return true;
  // Button 1 is passed as the default. Any answer other than No counts as agreement to abandon.
  return MsgBox(QStringLiteral("Abandon Changes?"), MsgIcon::Exclamation, MsgButtons::YesNo, 1) != MsgAnswer::No;
}

bool CustomerPage::UserProdFileShow(const ProductFileData& record) {
  MessageToDebug(QStringLiteral("Enter:UserProdFileShow()"));
  if (!ConfirmAbandonChanges()) return false;
  // The baseline is replaced before the fields are filled, so the check at the end compares the
  // filled fields against this record.
  needsSaved_ = false;
  shownProduct_ = record;
  for (QLineEdit* field : {txtUserName, txtUserIssue, txtUserMBias, txtUserTWBias}) field->clear();
  for (QLineEdit* k : txtUserK) k->clear();
  showChecksum(QString());
  cboUserJmpMax->setCurrentIndex(0);
  cboUserJmpMin->setCurrentIndex(0);
  ShowUserFrame(2);
  txtUserName->setText(record.Name);
  txtUserIssue->setText(record.Issue);
  for (int i = 0; i < ConstantCount; ++i) txtUserK[i]->setText(record.K[i]);
  txtUserTWBias->setText(record.TWBias);
  txtUserMBias->setText(record.MBias);
  for (auto [list, link] : {std::pair{cboUserJmpMax, record.JmpMax}, std::pair{cboUserJmpMin, record.JmpMin}}) {
    // A link to the product's own slot means no link, so the jump list stays at position 0. A link
    // within range selects position link+1; for example, JmpMax 5 selects position 6. A link past
    // a list cut short also stays at no link.
    if (link == record.ProdIdx) continue;
    if (link < 0 || link > MaxProductIdx) {
      MessageToDebug(QStringLiteral("Link %1 is outside 0..%2: shown as no link").arg(link).arg(MaxProductIdx));
    } else if (link + 1 < list->count()) {
      list->setCurrentIndex(link + 1);
    }
  }
  // Padding a constant or correcting a bias changes the shown text. That counts as an edit:
  // needsSaved_ goes true, and a changed constant resets both biases to 0.0.
  UserProdFieldsCheck();
  return true;
}

bool CustomerPage::UserLangFileShow(const LanguageFileData& record) {
  // A changed product on the page is lost by showing a language in its place.
  if (!ConfirmAbandonChanges()) return false;
  needsSaved_ = false;
  shownLanguage_ = record;
  // menuTexts_ is the working copy that is edited in place; shownLanguage_ keeps the loaded
  // version for comparison.
  menuTexts_ = record.MenuText;
  lstUserLang->clear();
  lblUserLangEdit->clear();
  for (QLineEdit* field : {utxtUserLangDesc, utxtUserLangEdit}) {
    // The lines stay disabled while the panel is filled, and the edit line stays empty until a row
    // is picked.
    field->setEnabled(false);
    field->clear();
  }
  ShowUserFrame(1);
  utxtUserLangDesc->setText(record.Desc);
  for (const MenuTextEntry& entry : record.MenuText) lstUserLang->addItem(entry.Id + kMenuTextGap + entry.Text);
  utxtUserLangDesc->setEnabled(true);
  utxtUserLangEdit->setEnabled(true);
  return true;
}

QString CustomerPage::pageText() {
  if (!fraUserProd->isHidden() || !fraUserLang->isHidden()) {
    const bool product = !fraUserProd->isHidden();
    // Links left at no link come out as the product's own slot.
    const ProductFileData fields = fieldsRecord(UserProdIdx);
    const QString desc = utxtUserLangDesc->text();
    // The slot is checked before the content, so a bad slot is the only problem reported even when
    // the fields are also wrong.
    QString problem = product ? SlotProblem(UserProdIdx, UserLangIdx) : LanguageSlotProblem(UserLangIdx);
    if (problem.isEmpty())
      problem = product ? ProductTextProblem(fields) : LanguageTextProblem(desc, menuTexts_);
    if (!problem.isEmpty()) {
      Warn(problem + kCrLf + QStringLiteral("File Not Saved"));
      return {};
    }
    if (product) return BuildProductText(UserProdIdx, UserLangIdx, fields);
    return BuildLanguageText(UserLangIdx, desc, menuTexts_);
  }
  return {};
}

void CustomerPage::pageTextSaved() {
  // The shown content becomes the new baseline, so needsSaved_ goes false.
  if (!fraUserProd->isHidden()) productStored(fieldsRecord(UserProdIdx), UserProdIdx, UserLangIdx);
  if (!fraUserLang->isHidden()) languageStored(utxtUserLangDesc->text(), menuTexts_, UserLangIdx);
}

void CustomerPage::productStored(const ProductFileData& fields, qint16 prodIdx, qint16 langIdx) {
  // A bias set for new constants is then not reset by the next check.
  shownProduct_ = fields;
  // fieldsRecord leaves the slot members unset, so they are filled in here from the slot that was
  // saved or sent.
  shownProduct_.ProdIdx = prodIdx;
  shownProduct_.LangIdx = langIdx;
  needsSaved_ = false;
}

void CustomerPage::languageStored(const QString& desc, const QList<MenuTextEntry>& menuTexts, qint16 langIdx) {
  shownLanguage_.LangIdx = langIdx;
  shownLanguage_.Desc = desc;
  shownLanguage_.MenuText = menuTexts;
  // Edits made while the send ran still count.
  needsSaved_ = false;
  // The check compares the current fields against the stored copies, so edits typed while the send
  // ran set needsSaved_ again.
  UserLangFieldsCheck();
}

// ---- Editing ----

qint16 CustomerPage::linkOf(const QComboBox* list, qint16 prodIdx) const {
  const int position = list->currentIndex();
  // Position 0 (no link) or -1 gives the product's own slot; position p gives product p-1, so
  // position 4 gives 3.
  return position >= 1 ? qint16(position - 1) : prodIdx;
}

ProductFileData CustomerPage::fieldsRecord(qint16 prodIdx) const {
  ProductFileData fields;
  fields.Name = txtUserName->text();
  fields.Issue = txtUserIssue->text();
  for (int i = 0; i < ConstantCount; ++i) fields.K[i] = txtUserK[i]->text();
  fields.TWBias = txtUserTWBias->text();
  fields.MBias = txtUserMBias->text();
  fields.JmpMax = linkOf(cboUserJmpMax, prodIdx);
  fields.JmpMin = linkOf(cboUserJmpMin, prodIdx);
  return fields;
}

void CustomerPage::showChecksum(const QString& sum) {
  txtUserKsCkSum->setText(sum);
  QColor colour(Qt::white);
  // White when empty, green when the sum equals ValidKsCkSum, and red for any other sum.
  if (!sum.isEmpty()) colour = sum == QLatin1String(ValidKsCkSum) ? QColor(0, 255, 0) : QColor(255, 0, 0);
  QPalette palette = txtUserKsCkSum->palette();
  palette.setColor(QPalette::Base, colour);
  txtUserKsCkSum->setPalette(palette);
}

void CustomerPage::UserProdFieldsCheck() {
  // Padding, bias correction and the checksum run only once a name is present.
  if (!txtUserName->text().isEmpty()) {
    for (QLineEdit* k : txtUserK) SetText(k, PaddedConstant(k->text()));
    for (QLineEdit* bias : {txtUserMBias, txtUserTWBias}) SetText(bias, CheckedBias(bias->text()));
    // The slot argument affects only the links, so 0 makes no difference to the sum computed here.
    showChecksum(KsCkSum(fieldsRecord(0).K));
  }
  const ProductFileData& shown = shownProduct_;
  bool changed = txtUserName->text() != shown.Name || txtUserIssue->text() != shown.Issue;
  for (int i = 0; i < ConstantCount; ++i) {
    // Any constant that differs from the baseline resets both biases to 0.0 before the biases
    // themselves are compared below.
    if (txtUserK[i]->text() != shown.K[i]) {
      // Biases belong to the constants they were set for.
      changed = true;
      SetText(txtUserMBias, QStringLiteral("0.0"));
      SetText(txtUserTWBias, QStringLiteral("0.0"));
    }
  }
  changed = changed || txtUserMBias->text() != shown.MBias || txtUserTWBias->text() != shown.TWBias;
  // Links are compared with the baseline's own slot taken as the self-link, so a list left at no
  // link matches a stored self-link.
  changed = changed || linkOf(cboUserJmpMax, shown.ProdIdx) != shown.JmpMax ||
            linkOf(cboUserJmpMin, shown.ProdIdx) != shown.JmpMin;
  SetNeedsSaved(changed);
}

void CustomerPage::chkUserAdvanced_Click() {
  if (chkUserAdvanced->isChecked()) {
    const QString warning =
        QStringLiteral("Changing the Advanced Settings may Affect the Performance and Functionality of the Device.");
    if (MsgBox(warning, MsgIcon::Information, MsgButtons::OkCancel) == MsgAnswer::Ok) {
      fraUserAdvanced->show();
    } else {
      // Unchecking runs this handler again through toggled, and that second run takes the branch
      // that hides the panel.
      chkUserAdvanced->setChecked(false);  // hides the panel through this handler
    }
  } else {
    fraUserAdvanced->hide();
  }
  MessageToDebug(QStringLiteral("chkUserAdvanced_Click"));
}

void CustomerPage::lstUserLang_Click() {
  const int row = lstUserLang->currentRow();
  // A row with no matching entry in menuTexts_ is ignored.
  if (row < 0 || row >= menuTexts_.size()) return;
  lblUserLangEdit->setText(menuTexts_[row].Id);
  utxtUserLangEdit->setText(menuTexts_[row].Text);
  MessageToDebug(QStringLiteral("lstUserLang_Click"));
}

void CustomerPage::utxtUserLangEdit_Change() {
  const int row = lstUserLang->currentRow();
  if (row < 0 || row >= menuTexts_.size()) return;
  MenuTextEntry& entry = menuTexts_[row];
  entry.Text = utxtUserLangEdit->text();
  // The list row is rebuilt as Id, gap and text, so it always reads the same as an entry added at
  // load.
  lstUserLang->item(row)->setText(entry.Id + kMenuTextGap + entry.Text);
  MessageToDebug(QStringLiteral("utxtUserLangEdit_Change"));
  UserLangFieldsCheck();
}

void CustomerPage::UserLangFieldsCheck() {
  if (fraUserLang->isHidden()) return;
  const bool changed = utxtUserLangDesc->text() != shownLanguage_.Desc || menuTexts_ != shownLanguage_.MenuText;
  // Checked on every keystroke: the debug window hears only of a change.
  if (changed != needsSaved_) SetNeedsSaved(changed);
}

bool CustomerPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Returning true from a key handler swallows the key before the widget receives it.
    if (auto* list = qobject_cast<QComboBox*>(watched)) return selectorKeyDown(list, KeyCode(key));
    if (auto* field = qobject_cast<QLineEdit*>(watched)) return fieldKeyPress(field, key);
  } else if (event->type() == QEvent::FocusOut) {
    // Leaving a field, not switching windows or opening a list's popup.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) fieldLostFocus(watched);
  }
  return QWidget::eventFilter(watched, event);
}

// Returns true to swallow the key.
bool CustomerPage::fieldKeyPress(QLineEdit* field, QKeyEvent* key) {
  const QChar typed = TypedCharacter(key);
  const int length = int(field->text().size());
  if (field == txtUserName || field == txtUserIssue) {
    // A full field takes only the keys that move the caret or remove text.
    static const QList<int> passed{Qt::Key_Left,      Qt::Key_Right, Qt::Key_Up,  Qt::Key_Down,
                                   Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Tab, Qt::Key_Backtab};
    const int limit = FieldLimit(field == txtUserName ? FieldKind::Name : FieldKind::Issue);
    // For Name and Issue the length rule is the only rule here; when the field is full, every key
    // outside the passed list is swallowed, shortcuts included.
    return length >= limit && !passed.contains(key->key());
  }
  if (typed.isNull()) return false;
  bool refused = false;
  if (field == txtUserMBias || field == txtUserTWBias) {
    if (field == txtUserMBias) MessageToDebug(QStringLiteral("KeyPress: ") + QString::number(typed.unicode()));
    const bool sign = typed == QLatin1Char('+') || typed == QLatin1Char('-');
    // A point is accepted only when the field has none yet; for example, in "1.5" a second "."
    // beeps.
    const bool point = typed == QLatin1Char('.') && !field->text().contains(QLatin1Char('.'));
    refused = length >= FieldLimit(FieldKind::Bias) ||
              !((typed >= QLatin1Char('0') && typed <= QLatin1Char('9')) || sign || point);
  } else {
    MessageToDebug(QStringLiteral("Enter:txtUserK_KeyPress"));
    // Constants take digits only, up to their FieldLimit.
    refused = length >= FieldLimit(FieldKind::Constant) || typed < QLatin1Char('0') || typed > QLatin1Char('9');
  }
  if (refused) Prompts().beep();
  if (field != txtUserMBias && field != txtUserTWBias) MessageToDebug(QStringLiteral("Exit:txtUserK_KeyPress"));
  return refused;
}

void CustomerPage::fieldLostFocus(QObject* field) {
  // With the product panel hidden there is nothing to check, so focus-out from these widgets is
  // ignored.
  if (fraUserProd->isHidden()) return;  // nothing shown to check
  QString name;
  if (field == txtUserMBias || field == txtUserTWBias) {
    name = field->objectName() + QStringLiteral("_LostFocus");
  } else if (std::find(std::begin(txtUserK), std::end(txtUserK), field) != std::end(txtUserK)) {
    name = QStringLiteral("txtUserK_LostFocus");
  } else if (field != txtUserName && field != txtUserIssue && field != cboUserJmpMax && field != cboUserJmpMin) {
    return;
  }
  if (!name.isEmpty()) MessageToDebug(QStringLiteral("Enter:") + name);
  UserProdFieldsCheck();
  if (!name.isEmpty()) MessageToDebug(QStringLiteral("Exit:") + name);
}

// ---- Sending and deleting ----

void CustomerPage::cbUserSendFile_Click() {
  if (action_) return;
  // The slots the send goes to are those chosen when it starts.
  const qint16 lang = UserLangIdx;
  const qint16 prod = UserProdIdx;
  if (!fraUserProd->isHidden()) {
    sendProduct(prod, lang);
  } else if (!fraUserLang->isHidden()) {
    sendLanguage(lang);
  } else {
    Warn(QStringLiteral("Language or Product must be displayed."));
  }
}

// The checks run in this order: the problem text, then the overwrite question unless the slot is
// listed as empty, then the send and its read-back inside one LongAction. Returns true only when
// StoredAsSent finds the file in the slot.
bool CustomerPage::sendChecked(const QString& problem, const QString& entry, const QString& text, qint32 type,
                               qint16 prodIdx, qint16 langIdx) {
  if (!problem.isEmpty()) {
    Warn(problem + kCrLf + kNotSent);
    return false;
  }
  if (entry != EmptySlotEntry() &&
      MsgBox(entry + QStringLiteral(" is not Empty, Overwrite?"), MsgIcon::Question, MsgButtons::YesNo) == MsgAnswer::No)
    return false;
  const bool product = type == FileTypeProduct;
  bool sent = false;
  QString stored;
  {
    LongAction running(this);
    sent = SendFileToDevice(text, type);
    // The meter drops a file it cannot use without a word: only reading
    // the slot back shows that it holds the file.
    if (sent) stored = product ? GetProductFile(prodIdx, langIdx) : GetLanguageFile(langIdx);
  }
  if (!sent) {
    Warn(QStringLiteral("Error Occured During Transfer."));
    return false;
  }
  const QString slot = product ? QStringLiteral("product %1 of language %2").arg(prodIdx).arg(langIdx)
                               : QStringLiteral("language %1").arg(langIdx);
  // An empty read-back, or a meter lost during the read, leaves the send unconfirmed.
  if (stored.isEmpty() || !DeviceConnected) {
    Warn(QStringLiteral("Sent but not confirmed: ") + slot + QStringLiteral(" could not be read back."));
    return false;
  }
  if (!StoredAsSent(text, stored)) {
    Warn(QStringLiteral("Sent but not stored: ") + slot + QStringLiteral(" does not hold the file sent."));
    return false;
  }
  return true;
}

void CustomerPage::sendProduct(qint16 prodIdx, qint16 langIdx) {
  ProductFileData fields = fieldsRecord(prodIdx);
  // The checksum is tested before the slot and the fields, so an invalid constant stops the send
  // before any other check.
  if (KsCkSum(fields.K) != QLatin1String(ValidKsCkSum)) {
    Warn(QStringLiteral("Product File Checksum Error.") + kCrLf + QStringLiteral("Calibration Constant Entry Invalid.") +
         kCrLf + kNotSent);
    return;
  }
  QString problem = SlotProblem(prodIdx, langIdx);
  if (problem.isEmpty()) problem = ProductFieldsProblem(fields);
  if (!sendChecked(problem, listEntry(cboUserProdList, prodIdx), BuildProductText(prodIdx, langIdx, fields),
                   FileTypeProduct, prodIdx, langIdx))
    return;
  // Only after a confirmed send: all three product lists take the new name, and the sent fields
  // become the baseline.
  SetUserProdListEntry(prodIdx, fields.Name);
  productStored(fields, prodIdx, langIdx);
  MsgBox(QStringLiteral("File Sent."), MsgIcon::Information, MsgButtons::Ok);
}

void CustomerPage::sendLanguage(qint16 langIdx) {
  const QString desc = utxtUserLangDesc->text();
  // Copies taken now are what gets sent and stored, even if the user edits meanwhile.
  const QList<MenuTextEntry> menuTexts = menuTexts_;
  QString problem = LanguageSlotProblem(langIdx);
  if (problem.isEmpty()) problem = LanguageFieldsProblem(desc, menuTexts);
  if (!sendChecked(problem, listEntry(cboUserLangList, langIdx), BuildLanguageText(langIdx, desc, menuTexts),
                   FileTypeLanguage, 0, langIdx))
    return;
  if (langIdx < cboUserLangList->count()) {
    // Blocked so that renaming the entry does not run the language change handler.
    const QSignalBlocker quiet(cboUserLangList);
    cboUserLangList->setItemText(langIdx, desc);
  }
  languageStored(desc, menuTexts, langIdx);
  MsgBox(QStringLiteral("File Sent."), MsgIcon::Information, MsgButtons::Ok);
}

namespace {
QString DeleteStopped(int deleted, int planned) {
  return QStringLiteral("Delete stopped: %1 of %2 files deleted.").arg(deleted).arg(planned);
}
}  // namespace

void CustomerPage::deleteLanguage() {
  if (action_) return;
  const qint16 lang = UserLangIdx;
  const QString question = QStringLiteral("Delete ") + listEntry(cboUserLangList, lang) +
                           QStringLiteral(" and All associated Products?");
  if (MsgBox(question, MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes) return;
  // The language file plus every product slot from 0 to MaxProductIdx; with MaxProductIdx 9, for
  // example, that is 1 + 10 = 11 files.
  const int planned = 1 + MaxProductIdx + 1;
  int deleted = 0;
  {
    LongAction running(this);
    // A delete that fails, or leaves the meter closed, ends the walk.
    if (DeleteLanguageFile(lang) && DeviceConnected) {
      ++deleted;
      for (qint16 prod = 0; prod <= MaxProductIdx && DeleteProductFile(prod, lang) && DeviceConnected; ++prod)
        ++deleted;
    }
  }
  // After any deletion the product list is cleared and disabled; no refresh is requested here.
  if (deleted > 0) {
    if (lang < cboUserLangList->count()) {
      const QSignalBlocker quiet(cboUserLangList);
      cboUserLangList->setItemText(lang, EmptySlotEntry());
    }
    const QSignalBlocker quiet(cboUserProdList);
    cboUserProdList->clear();
    cboUserProdList->setEnabled(false);
  }
  if (deleted < planned) Warn(DeleteStopped(deleted, planned));
}

void CustomerPage::deleteProduct() {
  if (action_) return;
  const qint16 lang = UserLangIdx;
  const qint16 first = UserProdIdx;
  const QString entry = listEntry(cboUserProdList, first);
  MessageToDebug(QStringLiteral("Deleting ") + entry);
  bool complete = false;
  int count = 0;
  {
    LongAction running(this);
    // The links are read inside a LongAction because each one costs a meter exchange.
    count = CollectLinkedProducts(first, lang, complete);
  }
  if (!complete) {
    Warn(QStringLiteral("The linked products could not be read.") + kCrLf + QStringLiteral("Nothing Deleted."));
    return;
  }
  // The first entry is always the chosen slot itself; any further entries are its links.
  const QList<qint16> doomed(LinkedProdFileList.begin(), LinkedProdFileList.begin() + count);
  QString question = QStringLiteral("Delete ") + entry + QStringLiteral("?");
  if (count != 1) {
    MessageToDebug(QString::number(count) + QStringLiteral(" Products Found to Delete."));
    QString names;
    for (int k = 1; k < count; ++k) {
      const QString linked = listEntry(cboUserProdList, doomed[k]);
      names += linked + QStringLiteral(", ");
      MessageToDebug(QStringLiteral("LinkedProdFileList(%1)=%2 Name: ").arg(k).arg(doomed[k]) + linked);
    }
    question = entry + QStringLiteral(" is Linked to ") + names + kCrLf +
               QStringLiteral("Click OK to Delete ALL Linked Product Files.");
  }
  // Button 1 is passed as the default, and only OK deletes.
  if (MsgBox(question, MsgIcon::Question, MsgButtons::OkCancel, 1) != MsgAnswer::Ok) return;
  int deleted = 0;
  {
    LongAction running(this);
    for (const qint16 prod : doomed) {
      // UserProdIdx follows the walk, so after a stop the page works on the last slot tried.
      UserProdIdx = prod;
      if (!DeleteProductFile(prod, lang) || !DeviceConnected) break;
      SetUserProdListEntry(prod, EmptySlotEntry());
      ++deleted;
    }
  }
  // The visible selection is the slot the page now works on.
  if (UserProdIdx < cboUserProdList->count()) cboUserProdList->setCurrentIndex(UserProdIdx);
  if (deleted < count) Warn(DeleteStopped(deleted, count));
}

int CustomerPage::CollectLinkedProducts(qint16 prodIdx, qint16 langIdx, bool& complete) {
  complete = true;
  int count = AddLinkedProduct(prodIdx, 0);
  // count grows while this loop runs, so products added by one read are read in turn. Self-links,
  // out-of-range links and duplicates add nothing, and the list's capacity bounds the walk. For
  // example, 2 linking to 5, and 5 linking to 2 and 7, gives 2, 5, 7 with count 3.
  for (int i = 0; i < count; ++i) {
    Prompts().setBusyPointer(true);
    const QString text = GetProductFile(LinkedProdFileList[i], langIdx);
    Prompts().setBusyPointer(false);
    ProductFileData product;  // the walk's own record; the shown product stays as it is
    // Any failed read or parse stops the walk; complete then tells the caller that the list is
    // partial.
    if (!DeviceConnected || !ParseProductFile(text, product).ok()) {
      complete = false;
      return count;
    }
    for (const qint16 link : {product.JmpMin, product.JmpMax}) {
      if (link == product.ProdIdx) continue;
      if (link < 0 || link > MaxProductIdx) {
        MessageToDebug(QStringLiteral("Link %1 of product %2 is outside 0..%3: ignored")
                           .arg(link)
                           .arg(LinkedProdFileList[i])
                           .arg(MaxProductIdx));
        continue;
      }
      count = AddLinkedProduct(link, count);
    }
  }
  return count;
}

int CustomerPage::AddLinkedProduct(qint16 value, int count) {
  // A value already in the list, or one that comes when the list already holds LinkedListSize
  // entries, leaves the count unchanged and is not added.
  for (int i = 0; i < count; ++i)
    if (LinkedProdFileList[i] == value) return count;
  if (count >= LinkedListSize) return count;
  LinkedProdFileList[count] = value;
  return count + 1;
}
