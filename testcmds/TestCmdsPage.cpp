/*
 * Builds the test-command page from several parts: a command combo with Execute, product and
 * language index combos, five parameter panels that start hidden, and a response frame that clears
 * its window when clicked. Choosing a command calls TestCmdPanelsUpdate, which shows only the
 * index combos and panel that command uses and resets their defaults. Execute gathers the controls
 * into TestCmdParams through params() and passes them to ExecuteTestCommand. It also passes hooks
 * that read the Halt flag and the Loop box. Enabling follows two flags, deviceEnabled_ and
 * looping_, combined in applyEnabled.
 */
#include "TestCmdsPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "GuiWidgets.h"
#include "HiResTimer.h"
#include "Prompts.h"
#include "Sinks.h"
#include "TestCommands.h"
#include "USBcmds.h"
#include "ZelHID.h"

namespace {
// The object name comes from ArrayName(name, index), so related options share a base name and
// differ by index.
QRadioButton* Option(const QString& name, int index, const QString& caption, QWidget* parent) {
  auto* option = new QRadioButton(caption, parent);
  option->setObjectName(ArrayName(name, index));
  return option;
}

QComboBox* Combo(const QString& name, QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setObjectName(name);
  return combo;
}
}  // namespace

TestCmdsPage::TestCmdsPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("TestCmdsPage"));
  cboTestCmd = Combo(QStringLiteral("cboTestCmd"), this);
  cboTestCmd->setEditable(true);  // shows "Select Command" until a command is chosen
  cboTestCmd->setInsertPolicy(QComboBox::NoInsert);
  cboTestCmd->setAccessibleName(QStringLiteral("Test Command"));
  cbTestCmdExecute = MakeButton(QStringLiteral("cbTestCmdExecute"), QStringLiteral("Execute"), this);
  cbTCPwrDwn = MakeButton(QStringLiteral("cbTCPwrDwn"), QStringLiteral("Power Down"), this);
  cbHalt = MakeButton(QStringLiteral("cbHalt"), QStringLiteral("Halt"), this);
  cbHalt->hide();  // shown only while "Loop" is checked

  cboTCProdIdx = Combo(QStringLiteral("cboTCProdIdx"), this);
  cboTCLangIdx = Combo(QStringLiteral("cboTCLangIdx"), this);
  lblTCProdIdx = BuddyLabel(QStringLiteral("lblTCProdIdx"), QStringLiteral("ProdIdx"), cboTCProdIdx, this);
  lblTCLangIdx = BuddyLabel(QStringLiteral("lblTCLangIdx"), QStringLiteral("LangIdx"), cboTCLangIdx, this);

  fraEDS = new QGroupBox(QStringLiteral("EDS"), this);
  fraEDS->setObjectName(QStringLiteral("fraEDS"));
  auto* eds = new QHBoxLayout(fraEDS);
  const char* const edsCaptions[3] = {"Enable", "Disable", "Status"};
  for (int i = 0; i < 3; ++i) {
    optEDS[i] = Option(QStringLiteral("optEDS"), i, QString::fromLatin1(edsCaptions[i]), fraEDS);
    eds->addWidget(optEDS[i]);
  }

  fraCkSum = new QGroupBox(QStringLiteral("CheckSum"), this);
  fraCkSum->setObjectName(QStringLiteral("fraCkSum"));
  auto* ckSum = new QHBoxLayout(fraCkSum);
  optCkSum[0] = Option(QStringLiteral("optCkSum"), 0, QStringLiteral("BootBlock"), fraCkSum);
  optCkSum[1] = Option(QStringLiteral("optCkSum"), 1, QStringLiteral("Main"), fraCkSum);
  ckSum->addWidget(optCkSum[0]);
  ckSum->addWidget(optCkSum[1]);

  fraCellData = new QGroupBox(QStringLiteral("Cell Data"), this);
  fraCellData->setObjectName(QStringLiteral("fraCellData"));
  lstCellDataCh = new QListWidget(fraCellData);
  lstCellDataCh->setObjectName(QStringLiteral("lstCellDataCh"));
  lstCellDataCh->setAccessibleName(QStringLiteral("Cell Data channels"));
  lstCellDataCh->setSelectionMode(QAbstractItemView::MultiSelection);
  lstCellDataCh->setFlow(QListView::LeftToRight);
  lstCellDataCh->setWrapping(true);
  lstCellDataCh->setUniformItemSizes(true);
  cbSelectAll = MakeButton(QStringLiteral("cbSelectAll"), QStringLiteral("Select All"), fraCellData);
  cbClearAll = MakeButton(QStringLiteral("cbClearAll"), QStringLiteral("Clear All"), fraCellData);
  chkLoop = new QCheckBox(QStringLiteral("Loop"), fraCellData);
  chkLoop->setObjectName(QStringLiteral("chkLoop"));
  auto* cell = new QGridLayout(fraCellData);
  cell->addWidget(lstCellDataCh, 0, 0, 3, 1);
  cell->addWidget(cbSelectAll, 0, 1);
  cell->addWidget(cbClearAll, 1, 1);
  cell->addWidget(chkLoop, 2, 1);
  cell->setColumnStretch(0, 1);

  fraErrCode = new QGroupBox(QStringLiteral("Error Code"), this);
  fraErrCode->setObjectName(QStringLiteral("fraErrCode"));
  optErrCode[0] = Option(QStringLiteral("optErrCode"), 0, QStringLiteral("Info"), fraErrCode);
  optErrCode[1] = Option(QStringLiteral("optErrCode"), 1, QStringLiteral("Halt"), fraErrCode);
  txtErrCode = new QLineEdit(QStringLiteral("0"), fraErrCode);
  txtErrCode->setObjectName(QStringLiteral("txtErrCode"));
  txtErrCode->setAccessibleName(QStringLiteral("Error Code"));
  auto* errCode = new QHBoxLayout(fraErrCode);
  errCode->addWidget(optErrCode[0]);
  errCode->addWidget(optErrCode[1]);
  errCode->addWidget(txtErrCode);

  fraText2Display = new QGroupBox(QStringLiteral("Display "), this);
  fraText2Display->setObjectName(QStringLiteral("fraText2Display"));
  cboDispMenuText = Combo(QStringLiteral("cboDispMenuText"), fraText2Display);
  cboDispMenuText->setAccessibleName(QStringLiteral("Menu Text"));
  cboDispCol = Combo(QStringLiteral("cboDispCol"), fraText2Display);
  cboDispLine = Combo(QStringLiteral("cboDispLine"), fraText2Display);
  cboFont = Combo(QStringLiteral("cboFont"), fraText2Display);
  auto* display = new QGridLayout(fraText2Display);
  display->addWidget(cboDispMenuText, 0, 0, 1, 6);
  display->addWidget(BuddyLabel(QStringLiteral("lblDispCol"), QStringLiteral("Column"), cboDispCol, fraText2Display), 1, 0);
  display->addWidget(cboDispCol, 1, 1);
  display->addWidget(BuddyLabel(QStringLiteral("lblDispLine"), QStringLiteral("Line"), cboDispLine, fraText2Display), 1, 2);
  display->addWidget(cboDispLine, 1, 3);
  display->addWidget(BuddyLabel(QStringLiteral("lblFont"), QStringLiteral("Font"), cboFont, fraText2Display), 1, 4);
  display->addWidget(cboFont, 1, 5);

  fraTestResponse = new ClickFrame(QStringLiteral("fraTestResponse"), QStringLiteral("Response"), this);
  fraTestResponse->setToolTip(QStringLiteral("Click Frame to Clear Response Window"));
  // The view shows TestResponseWindow(), the same window the frame's click handler below clears.
  utxtTestResponse = new TextWindowView(QStringLiteral("utxtTestResponse"), TestResponseWindow(), fraTestResponse);
  utxtTestResponse->setAccessibleName(QStringLiteral("Response"));
  auto* response = new QVBoxLayout(fraTestResponse);
  response->addWidget(utxtTestResponse);
  connect(fraTestResponse, &ClickFrame::clicked, this, [] { TestResponseWindow().clear(); });

  // The parameter panels follow the chosen command; none is shown before one is chosen.
  for (QWidget* panel : {static_cast<QWidget*>(fraEDS), static_cast<QWidget*>(fraCkSum),
                         static_cast<QWidget*>(fraCellData), static_cast<QWidget*>(fraErrCode),
                         static_cast<QWidget*>(fraText2Display)})
    panel->hide();

  auto* command = new QHBoxLayout;
  command->addWidget(cboTestCmd, 1);
  command->addWidget(cbTestCmdExecute);
  auto* indexes = new QHBoxLayout;
  indexes->addWidget(lblTCProdIdx);
  indexes->addWidget(cboTCProdIdx);
  indexes->addSpacing(TwipsToPixels(240));
  indexes->addWidget(lblTCLangIdx);
  indexes->addWidget(cboTCLangIdx);
  indexes->addStretch(1);
  indexes->addWidget(cbHalt);
  indexes->addWidget(cbTCPwrDwn);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(command);
  layout->addLayout(indexes);
  // Hidden widgets take no room in a box layout, so whichever panel the chosen command shows sits
  // right under the index row.
  for (QWidget* panel : {static_cast<QWidget*>(fraEDS), static_cast<QWidget*>(fraCkSum),
                         static_cast<QWidget*>(fraCellData), static_cast<QWidget*>(fraErrCode),
                         static_cast<QWidget*>(fraText2Display)})
    layout->addWidget(panel);
  // Stretch factor 1 gives the response frame whatever height the command rows and panels leave.
  layout->addWidget(fraTestResponse, 1);

  // activated fires only on a user's choice, so FillTestCmdList's reset to index -1 does not
  // rebuild the panels.
  connect(cboTestCmd, &QComboBox::activated, this, [this] { TestCmdPanelsUpdate(); });
  connect(cboTestCmd, &QComboBox::editTextChanged, this, [] { MessageToDebug(QStringLiteral("cboTestCmd_Change")); });
  connect(cbTestCmdExecute, &QPushButton::clicked, this, [this] { cbTestCmdExecute_Click(); });
  connect(cbTCPwrDwn, &QPushButton::clicked, this, [this] { cbTCPwrDwn_Click(); });
  // Halt only sets TestHalt; a running command sees it through hooks.halted.
  connect(cbHalt, &QPushButton::clicked, this, [this] { TestHalt = true; });
  // Ticking Loop shows Halt and unticking hides it; TestCmdPanelsUpdate also hides it on every
  // command choice, even with Loop still ticked.
  connect(chkLoop, &QCheckBox::clicked, this, [this](bool checked) { cbHalt->setVisible(checked); });
  connect(cbSelectAll, &QPushButton::clicked, this, [this] { lstCellDataCh->selectAll(); });
  connect(cbClearAll, &QPushButton::clicked, this, [this] { lstCellDataCh->clearSelection(); });
  connect(txtErrCode, &QLineEdit::textChanged, this, [this] { txtErrCode_Change(); });
  connect(cboDispMenuText, &QComboBox::activated, this, [this] { cboDispMenuText_Click(); });
}

void TestCmdsPage::FillTestCmdList() {
  cboTestCmd->clear();
  cboTestCmd->addItems(TestCommandCatalogue());
  // Index -1 plus edit text lets the combo show "Select Command" without that text being an item;
  // NoInsert keeps typed text out of the list.
  cboTestCmd->setCurrentIndex(-1);
  cboTestCmd->setEditText(QStringLiteral("Select Command"));
}

void TestCmdsPage::FillMenuTextList() {
  cboDispMenuText->clear();
  cboDispMenuText->addItems(MenuTextIdentifiers());
}

void TestCmdsPage::FillCellChannelList() {
  lstCellDataCh->clear();
  // Adds 22 items, Ch0 to Ch21, so a row number equals its channel, which params() relies on when
  // it collects selected rows.
  for (int channel = 0; channel <= 21; ++channel) lstCellDataCh->addItem(QStringLiteral("Ch") + QString::number(channel));
}

void TestCmdsPage::FillIndexLists() {
  FillNumberList(cboTCProdIdx, 19);
  FillNumberList(cboTCLangIdx, 11);
}

void TestCmdsPage::setDeviceControlsEnabled(bool enable) {
  deviceEnabled_ = enable;
  applyEnabled();
}

void TestCmdsPage::applyEnabled() {
  // While the channel loop runs, only Halt (and Loop) stay usable.
  const bool enable = deviceEnabled_ && !looping_;
  for (QWidget* control : {static_cast<QWidget*>(cbTestCmdExecute), static_cast<QWidget*>(cbTCPwrDwn),
                           static_cast<QWidget*>(cboTestCmd)})
    control->setEnabled(enable);
}

void TestCmdsPage::TestCmdPanelsUpdate() {
  MessageToDebug(QStringLiteral("cboTestCmd_Click"));
  const int command = cboTestCmd->currentIndex();
  // command is the row in cboTestCmd, -1 before any choice; -1 matches no list and no panel test,
  // so everything stays hidden.
  const auto among = [command](std::initializer_list<int> list) { return std::find(list.begin(), list.end(), command) != list.end(); };
  const bool prod = among({1, 2, 4, 13});
  // Every command that reads a product index also reads a language index; commands 3, 5, 7, 8 and
  // 10 read only the language.
  const bool lang = prod || among({3, 5, 7, 8, 10});
  lblTCProdIdx->setVisible(prod);
  cboTCProdIdx->setVisible(prod);
  lblTCLangIdx->setVisible(lang);
  cboTCLangIdx->setVisible(lang);
  const bool eds = command >= 22 && command <= 25;
  fraEDS->setVisible(eds);
  if (eds) {
    const char* const titles[4] = {"Vpp Generator", "Backlight", "Factory Test", "LCD Test"};
    // Commands 22 to 25 share the EDS panel and differ only by title: command 24 gives titles[2],
    // "Factory Test".
    fraEDS->setTitle(QString::fromLatin1(titles[command - 22]));
    // Each choice resets its panel's default: Status for EDS, Main for checksum, Info for error
    // code, first entry for menu text.
    optEDS[2]->setChecked(true);
  }
  fraCkSum->setVisible(command == TestCmdGetProgramChecksum);
  if (command == TestCmdGetProgramChecksum) optCkSum[1]->setChecked(true);
  fraCellData->setVisible(command == TestCmdGetAllCellData);
  fraErrCode->setVisible(command == TestCmdIssueErrorCode);
  if (command == TestCmdIssueErrorCode) optErrCode[0]->setChecked(true);
  fraText2Display->setVisible(command == TestCmdSendTextToDisplay);
  if (command == TestCmdSendTextToDisplay) cboDispMenuText->setCurrentIndex(0);
  cbHalt->hide();
}

TestCmdParams TestCmdsPage::params() const {
  TestCmdParams p;
  // Empty or non-numeric combo text parses to 0, since toShort returns 0 on failure.
  p.prod = qint16(cboTCProdIdx->currentText().toShort());
  p.lang = qint16(cboTCLangIdx->currentText().toShort());
  // With no option checked, eds falls to 2, the same as Status, while ckSum becomes -1.
  p.eds = optEDS[0]->isChecked() ? 0 : optEDS[1]->isChecked() ? 1 : 2;
  p.ckSum = optCkSum[0]->isChecked() ? 0 : optCkSum[1]->isChecked() ? 1 : -1;
  // Collects selected rows in order: Ch0, Ch5 and Ch21 selected give channels 0, 5, 21.
  for (int channel = 0; channel < lstCellDataCh->count(); ++channel)
    if (lstCellDataCh->item(channel)->isSelected()) p.channels.append(channel);
  p.errCode = txtErrCode->text();
  p.errHalt = optErrCode[1]->isChecked();
  // menuText is -1 when the list is empty or nothing is chosen.
  p.menuText = cboDispMenuText->currentIndex();
  return p;
}

void TestCmdsPage::setLooping(bool looping) {
  looping_ = looping;
  applyEnabled();
}

void TestCmdsPage::cbTestCmdExecute_Click() {
  // A click during a run is ignored; looping_ is set only for the all-cell-data command.
  if (looping_) return;
  const int command = cboTestCmd->currentIndex();
  TestCmdHooks hooks;
  hooks.halted = [this] { return TestHalt; };
  hooks.loopChecked = [this] { return chkLoop->isChecked(); };
  // reportFolder_ is optional; without it the hooks get an empty folder.
  hooks.reportFolder = reportFolder_ ? reportFolder_() : QString();
  Prompts().setBusyPointer(true);
  // Only the cell-data command locks the controls: it clears an earlier Halt and keeps Execute,
  // Power Down and the command combo disabled until ExecuteTestCommand returns.
  if (command == TestCmdGetAllCellData) {
    TestHalt = false;
    setLooping(true);
  }
  ExecuteTestCommand(command, params(), hooks);
  // The lock and the busy pointer are undone after every command, locked or not.
  setLooping(false);
  Prompts().setBusyPointer(false);
}

void TestCmdsPage::cbTCPwrDwn_Click() {
  // The factory-test answer goes to the response window before the device is closed.
  TestResponseShow(ControlFactoryTest(9), 1);
  CloseDevice();
}

void TestCmdsPage::cboDispMenuText_Click() {
  // The panel is zeroed, ExeTimer(0) is called just before DisplayMenuText, and the panel then
  // shows the value ExeTimer(1) gives once that call returns.
  ExeTimer(0);
  UpdateExeTimePanel(0);
  TestResponseShow(DisplayMenuText(cboDispMenuText->currentIndex()), 1);
  UpdateExeTimePanel(qint32(ExeTimer(1)));
}

void TestCmdsPage::txtErrCode_Change() {
  // The code stays a byte of 0..127; other text is refused.
  const QString text = txtErrCode->text();
  bool ok = false;
  const int value = text.toInt(&ok);
  const bool digits = std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
  QString accepted = text;
  // Traced: "42" stays; "200" becomes "127"; "300", "-5" or "4a" bring back the last accepted
  // text; empty text is kept so the field can be cleared while typing.
  if (!text.isEmpty() && (!ok || !digits || value > 255)) accepted = acceptedErrCode_;
  else if (!text.isEmpty() && value >= 128) accepted = QStringLiteral("127");
  acceptedErrCode_ = accepted;
  // setText raises textChanged again, but that pass sees accepted text and sets nothing, so it
  // goes no deeper.
  if (accepted != text) txtErrCode->setText(accepted);
}
