/*
 * Implements the main window, a four-page tab widget with an optional debug list below it, plus
 * menus, a status bar and timers. Menu, tab and timer events run through guarded, so an uncaught
 * error becomes a message box instead of ending the program. Form_Load starts things in order:
 * layout, settings read, lists filled, meter connection, then the connection and ping timers.
 * Device state (DeviceConnected, ReportWritten) drives EnableButtons and the File menu rules from
 * PageFileMenu. Closing asks about unsaved Customer changes, writes the settings, closes the
 * device and stops every timer. The window position and selected page are read and written through
 * the settings accessors at the end.
 */
#include "frmMain.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QFileInfo>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "AppTitle.h"
#include "CharCollect.h"
#include "CharacterizePage.h"
#include "CustomerPage.h"
#include "ErrHdlr.h"
#include "FileComIO.h"
#include "FileTransferPage.h"
#include "GuiWidgets.h"
#include "ProgramFolder.h"
#include "Prompts.h"
#include "ShellRules.h"
#include "Sinks.h"
#include "TestCmdsPage.h"
#include "USBcmds.h"
#include "ZelHID.h"
#include "frmAbout.h"
#include "frmSimMeter.h"
#include "frmZelHID.h"

namespace {
// Window geometry in twips.
constexpr int kWidth = 6600;
// Design heights: without the debug frame, and with it. The difference, 1900 twips, is the frame's
// height.
constexpr int kHeight = 7185;
constexpr int kHeightWithDebug = 9085;
constexpr int kTabWidth = 6200;

// The filter in the pipe-separated form that QtNameFilters converts.
const QString kFileFilter = QStringLiteral("Text Files(*.txt)|*.txt|All Files(*.*)|*.*");

QAction* Action(const QString& name, const QString& caption, QObject* parent) {
  auto* action = new QAction(caption, parent);
  action->setObjectName(name);
  return action;
}

QTimer* Timer(const QString& name, int intervalMs, QObject* parent) {
  auto* timer = new QTimer(parent);
  timer->setObjectName(name);
  timer->setTimerType(Qt::PreciseTimer);
  // An interval of 0 or less leaves the timer's interval unset, for its user to choose.
  if (intervalMs > 0) timer->setInterval(intervalMs);
  return timer;
}

// A window position in twips as pixels; one the window cannot take is refused.
int PositionPixels(double twips) {
  // Scales by the pixel count of 14400 twips and divides back, so the scale factor keeps the
  // fraction a small twip count would round away. A value that is not finite or lies beyond a
  // million pixels raises ErrOverflow instead of being cast to int.
  const double pixels = std::round(twips * TwipsToPixels(14400) / 14400.0);
  if (!std::isfinite(pixels) || std::abs(pixels) > 1e6) RaiseRunTimeError(ErrOverflow);
  return int(pixels);
}
}  // namespace

template <class Handler>
void frmMain::guarded(const char* name, Handler&& handler) {
  // An error that leaves every trap (for example when the error log itself
  // cannot be written) is shown here instead of ending the program.
  try {
    handler();
  } catch (const AppError& e) {
    // The message reads "Err <number>, <description>, <name>()", naming the handler the error
    // escaped from.
    MsgBox(QStringLiteral("Err ") + QString::number(e.number()) + QStringLiteral(", ") + e.description() +
               QStringLiteral(", ") + QString::fromLatin1(name) + QStringLiteral("()"),
           MsgIcon::Critical, MsgButtons::Ok);
  } catch (const std::exception& e) {
    MsgBox(QString::fromLocal8Bit(e.what()) + QStringLiteral(", ") + QString::fromLatin1(name) + QStringLiteral("()"),
           MsgIcon::Critical, MsgButtons::Ok);
  }
}

frmMain::frmMain(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmMain"));
  setWindowTitle(AppTitle());

  // Must come before the pages are made, because CustomerPage is given tmrUserListRefresh.
  buildTimers();
  SSTab = new QTabWidget(this);
  SSTab->setObjectName(QStringLiteral("SSTab"));
  customerPage = new CustomerPage(tmrUserListRefresh);
  fileTransferPage = new FileTransferPage;
  characterizePage = new CharacterizePage;
  connect(characterizePage, &CharacterizePage::executionTimed, this, &frmMain::UpdateExeTimePanel);
  testCmdsPage = new TestCmdsPage;
  // Pages are added in PageIndex order, so a tab index equals its PageIndex value everywhere
  // ActiveTab is compared.
  SSTab->addTab(customerPage, QStringLiteral("Customer"));
  SSTab->addTab(fileTransferPage, QStringLiteral("File Transfer"));
  SSTab->addTab(characterizePage, QStringLiteral("Characterize"));
  SSTab->addTab(testCmdsPage, QStringLiteral("Test Cmds"));
  SSTab->tabBar()->setUsesScrollButtons(false);

  FraDebug = new ClickFrame(QStringLiteral("FraDebug"), QStringLiteral(" Debug "));
  FraDebug->setToolTip(QStringLiteral("Click Frame to Clear Debug Window"));
  lstDebug = new MessageListView(QStringLiteral("lstDebug"), DebugList(), FraDebug);
  lstDebug->setToolTip(FraDebug->toolTip());
  lstDebug->setAccessibleName(QStringLiteral("Debug"));
  auto* debug = new QVBoxLayout(FraDebug);
  debug->setContentsMargins(4, 2, 4, 4);
  debug->addWidget(lstDebug);
  FraDebug->hide();
  // Clicking the frame empties the shared debug list, which lstDebug shows.
  connect(FraDebug, &ClickFrame::clicked, this, [] { DebugList().clear(); });

  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  const int margin = TwipsToPixels((kWidth - kTabWidth) / 2);
  layout->setContentsMargins(margin, margin / 2, margin, margin / 2);
  layout->addWidget(SSTab, 1);
  layout->addWidget(FraDebug);
  setCentralWidget(central);

  zelHID = new frmZelHID(this);
  // Keeps the menu check mark in step when the user closes the diagnostics window directly.
  connect(zelHID, &frmZelHID::closedByUser, this, [this] { mnuToolsShowHIDDiags->setChecked(false); });

  buildMenus();
  buildStatusBar();
  // The lambda captures this, so the destructor clears the source before the window goes.
  SetCustomerTextSource([this] { return customerPage->pageText(); });
  // Only the Save items follow the Customer panel; Open is left as the tab rules set it.
  connect(customerPage, &CustomerPage::filePanelChanged, this, [this] {
    const FileMenuRule rule = PageFileMenu(ActiveTab(), customerPage->filePanelShown());
    mnuFileSave->setEnabled(rule.save);
    mnuFileSaveAs->setEnabled(rule.save);
  });
  // A whole-meter copy or send shows its progress here and keeps the user on its page.
  connect(fileTransferPage, &FileTransferPage::progressChanged, this, [this](int done, int total) {
    sbProgress->setVisible(total > 0);
    // The maximum is at least 1, so a total of 0 hides the bar without giving it an empty range.
    sbProgress->setRange(0, qMax(total, 1));
    sbProgress->setValue(done);
  });
  connect(fileTransferPage, &FileTransferPage::wholeMeterActionRunning, this, [this](bool running) {
    mnuFile->menuAction()->setEnabled(!running);
    SSTab->tabBar()->setEnabled(!running);
  });
  testCmdsPage->setReportFolderSource([this] { return fileTransferPage->dataPath(); });
  // A tab change runs the page rules under guarded.
  connect(SSTab, &QTabWidget::currentChanged, this, [this] { guarded("SSTab_Click", [this] { SSTab_Click(); }); });
}

frmMain::~frmMain() { SetCustomerTextSource(nullptr); }

void frmMain::buildTimers() {
  // Connection status is polled every 200 ms and the meter is pinged every 5 s; the user-list
  // refresh is a single 10 ms shot.
  tmrCkConnect = Timer(QStringLiteral("tmrCkConnect"), 200, this);
  tmrPingDevice = Timer(QStringLiteral("tmrPingDevice"), 5000, this);
  tmrUserListRefresh = Timer(QStringLiteral("tmrUserListRefresh"), 10, this);
  tmrUserListRefresh->setSingleShot(true);
  tmrCmdDelay = Timer(QStringLiteral("tmrCmdDelay"), 0, this);  // its user sets 500 ms
  connect(tmrCkConnect, &QTimer::timeout, this, [this] { guarded("UpdateConnectionStatus", [this] { UpdateConnectionStatus(); }); });
  connect(tmrPingDevice, &QTimer::timeout, this, [this] { guarded("tmrPingDevice_Timer", [this] { tmrPingDevice_Timer(); }); });
  connect(tmrUserListRefresh, &QTimer::timeout, this,
          [this] { guarded("tmrUserListRefresh_Timer", [this] { tmrUserListRefresh_Timer(); }); });
  // This is the only timer whose tick is not wrapped in guarded.
  connect(tmrCmdDelay, &QTimer::timeout, this, [this] { tmrCmdDelay_Timer(); });
  SetPacingTimer(tmrCmdDelay);
}

void frmMain::buildMenus() {
  // Connects an action so that its handler runs under guarded with the given name, which then
  // appears in any error message.
  const auto onTrigger = [this](QAction* action, const char* name, void (frmMain::*handler)()) {
    connect(action, &QAction::triggered, this, [this, name, handler] { guarded(name, [this, handler] { (this->*handler)(); }); });
  };
  mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
  mnuFile->setObjectName(QStringLiteral("mnuFile"));
  mnuFileOpen = Action(QStringLiteral("mnuFileOpen"), QStringLiteral("Open..."), this);
  mnuFileSave = Action(QStringLiteral("mnuFileSave"), QStringLiteral("Save"), this);
  mnuFileSaveAs = Action(QStringLiteral("mnuFileSaveAs"), QStringLiteral("Save As..."), this);
  mnuFileExit = Action(QStringLiteral("mnuFileExit"), QStringLiteral("E&xit"), this);
  mnuFile->addAction(mnuFileOpen);
  mnuFile->addSeparator()->setObjectName(QStringLiteral("mnuFileSep1"));
  mnuFile->addAction(mnuFileSave);
  mnuFile->addAction(mnuFileSaveAs);
  mnuFile->addSeparator()->setObjectName(QStringLiteral("mnuFileSep2"));
  mnuFile->addAction(mnuFileExit);
  onTrigger(mnuFileOpen, "mnuFileOpen_Click", &frmMain::mnuFileOpen_Click);
  onTrigger(mnuFileSave, "mnuFileSave_Click", &frmMain::mnuFileSave_Click);
  onTrigger(mnuFileSaveAs, "mnuFileSaveAs_Click", &frmMain::mnuFileSaveAs_Click);
  // Exit closes the window, so closeEvent's confirmation and shut-down still run.
  connect(mnuFileExit, &QAction::triggered, this, &QWidget::close);

  mnuTools = menuBar()->addMenu(QStringLiteral("Tools"));
  mnuTools->setObjectName(QStringLiteral("mnuTools"));
  mnuToolsConnect = Action(QStringLiteral("mnuToolsConnect"), QStringLiteral("Connect"), this);
  mnuToolsDisconnect = Action(QStringLiteral("mnuToolsDisconnect"), QStringLiteral("Disconnect"), this);
  mnuTools->addAction(mnuToolsConnect);
  mnuTools->addAction(mnuToolsDisconnect);
  mnuToolsSep = mnuTools->addSeparator();
  mnuToolsSep->setObjectName(QStringLiteral("mnuToolsSep"));
  mnuToolsShow = mnuTools->addMenu(QStringLiteral("Show"));
  mnuToolsShow->setObjectName(QStringLiteral("mnuToolsShow"));
  mnuToolsShow->menuAction()->setObjectName(QStringLiteral("mnuToolsShowAction"));
  mnuToolsShowDebugMessages = Action(QStringLiteral("mnuToolsShowDebugMessages"), QStringLiteral("Debug Messages"), this);
  mnuToolsShowHIDDiags = Action(QStringLiteral("mnuToolsShowHIDDiags"), QStringLiteral("HID Diagnostics"), this);
  mnuToolsShowDebugMessages->setCheckable(true);
  mnuToolsShowHIDDiags->setCheckable(true);
  mnuToolsShow->addAction(mnuToolsShowDebugMessages);
  mnuToolsShow->addAction(mnuToolsShowHIDDiags);
  mnuToolsSimMeter = SimMeterMenuAction(this);
  mnuTools->addAction(mnuToolsSimMeter);
  onTrigger(mnuToolsConnect, "mnuToolsConnect_Click", &frmMain::mnuToolsConnect_Click);
  onTrigger(mnuToolsDisconnect, "mnuToolsDisconnect_Click", &frmMain::mnuToolsDisconnect_Click);
  onTrigger(mnuToolsShowDebugMessages, "mnuToolsShowDebugMessages_Click", &frmMain::mnuToolsShowDebugMessages_Click);
  onTrigger(mnuToolsShowHIDDiags, "mnuToolsShowHIDDiags_Click", &frmMain::mnuToolsShowHIDDiags_Click);

  mnuHelp = menuBar()->addMenu(QStringLiteral("About"));
  mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
  mnuHelpAbout = Action(QStringLiteral("mnuHelpAbout"), QStringLiteral("&About "), this);
  mnuHelp->addAction(mnuHelpAbout);
  onTrigger(mnuHelpAbout, "mnuHelpAbout_Click", &frmMain::mnuHelpAbout_Click);
}

void frmMain::buildStatusBar() {
  statusBar()->setObjectName(QStringLiteral("sbStatusBar"));
  const char* const names[4] = {"Connection", "Execution Time", "Date", "Time"};
  for (int i = 0; i < 4; ++i) {
    sbPanel[i] = new QLabel(this);
    sbPanel[i]->setObjectName(QStringLiteral("sbStatusBar_Panel%1").arg(i + 1));
    sbPanel[i]->setAccessibleName(QString::fromLatin1(names[i]));
    sbPanel[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    sbPanel[i]->setContentsMargins(4, 0, 4, 0);
    // Panels 1 and 2 stretch on the left; date and time are permanent widgets on the right.
    if (i < 2) statusBar()->addWidget(sbPanel[i], 1);
    else statusBar()->addPermanentWidget(sbPanel[i]);
  }
  // Panels are numbered from 1, matching sbPanel[panel - 1]. Texts already set are copied in
  // before the signal is connected.
  for (int panel = 1; panel <= 2; ++panel) setPanelText(panel, StatusBarPanels().text(panel));
  connect(&StatusBarPanels(), &StatusPanels::panelChanged, this, [this](int panel, const QString& text) {
    if (panel >= 1 && panel <= 4) setPanelText(panel, text);
  });
  // Set through StatusBarPanels, so the text arrives by the signal connected above.
  StatusBarPanels().setText(1, QStringLiteral("Not Connected"));
  sbProgress = new QProgressBar(this);
  sbProgress->setObjectName(QStringLiteral("sbProgress"));
  sbProgress->setAccessibleName(QStringLiteral("Files Done"));
  sbProgress->setFormat(QStringLiteral("%v of %m files"));
  sbProgress->setMinimumWidth(TwipsToPixels(1800));
  sbProgress->hide();
  statusBar()->addWidget(sbProgress, 1);
  // Date and time panels are kept current by the status bar itself.
  clock_ = new QTimer(this);
  connect(clock_, &QTimer::timeout, this, &frmMain::updateClock);
  clock_->start(1000);
  // Called at once so the panels are not blank for the first second.
  updateClock();
  // The date and time panels are as wide as their longest text, so that the
  // panels left of them cannot squeeze them (a date cut to "13 Dec 202").
  const QDateTime widest(QDate(2000, 12, 28), QTime(23, 58, 58));
  const auto fitTo = [](QLabel* panel, const QString& text) {
    const QMargins margins = panel->contentsMargins();
    // The 2 extra pixels go beyond the text width and both margins.
    panel->setMinimumWidth(panel->fontMetrics().horizontalAdvance(text) + margins.left() + margins.right() + 2);
  };
  fitTo(sbPanel[2], QLocale::system().toString(widest.date(), QLocale::ShortFormat));
  fitTo(sbPanel[3], QLocale::system().toString(widest.time(), QLocale::ShortFormat));
}

// A panel's accessible name says what it shows; its description carries the
// text itself, so that a screen reader reads "Connection: Connected".
void frmMain::setPanelText(int panel, const QString& text) {
  // No range check: callers pass panel 1 to 4.
  sbPanel[panel - 1]->setText(text);
  sbPanel[panel - 1]->setAccessibleDescription(text);
}

void frmMain::updateClock() {
  const QDateTime now = QDateTime::currentDateTime();
  setPanelText(3, QLocale::system().toString(now.date(), QLocale::ShortFormat));
  setPanelText(4, QLocale::system().toString(now.time(), QLocale::ShortFormat));
}

// ---- Start-up ----

void frmMain::Form_Load() {
  ShowErrorMessages = true;
  mnuToolsShowHIDDiags->setChecked(false);
  mnuToolsShowDebugMessages->setChecked(false);
  InitLayout();
  // Settings are read after InitLayout, so a stored page and position override the layout's
  // defaults.
  ReadWriteSettings(SettingsRead, *this);
  // (The characterization folder is shown as it is set.)
  FillIndexLists();
  // The meter is sought, and its prompts shown, before the window appears.
  Connect();
  show();
  characterizePage->clearSerialNumber();
  ReportTimerResolution();
  // The connection and ping timers start only after the first connection attempt.
  tmrCkConnect->start();
  tmrPingDevice->start();
}

void frmMain::InitLayout() {
  resize(TwipsToPixels(kWidth), height());
  SSTab->setMinimumWidth(TwipsToPixels(kTabWidth));  // the design width; a person may enlarge the window
  // Each tab is a quarter of the design tab width, 1550 twips, less 4 pixels.
  SSTab->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; }").arg(TwipsToPixels(kTabWidth / 4) - 4));
  // Only the Customer page can be chosen by the user; the other tabs stay
  // greyed and their pages disabled, so that neither a click nor the
  // accessibility interface reaches them. A page the settings file selects is
  // enabled again (setSelectedPage).
  SSTab->tabBar()->setTabEnabled(PageCustomer, true);
  for (int page = PageFileTransfer; page <= PageTestCmds; ++page) {
    SSTab->tabBar()->setTabEnabled(page, false);
    SSTab->widget(page)->setEnabled(false);
  }
  setDesignHeight(kHeight);
  mnuToolsSep->setVisible(false);
  mnuToolsShow->menuAction()->setVisible(false);
  customerPage->InitLayout();
}

void frmMain::setDesignHeight(int twips) {
  // The frame's height is fixed to the height difference less the layout spacing, so showing it
  // adds about 1900 twips.
  FraDebug->setFixedHeight(TwipsToPixels(kHeightWithDebug - kHeight) - centralWidget()->layout()->spacing());
  // Only kHeightWithDebug shows the frame; any other height hides it.
  FraDebug->setVisible(twips == kHeightWithDebug);
  centralWidget()->layout()->activate();  // the new minimum height applies at once
  layout()->activate();
  // Resizes after the layouts are activated, so the new height respects the updated minimum.
  resize(width(), TwipsToPixels(twips));
}

void frmMain::FillIndexLists() {
  fileTransferPage->FillIndexLists();
  testCmdsPage->FillIndexLists();
  testCmdsPage->FillTestCmdList();
  testCmdsPage->FillCellChannelList();
  testCmdsPage->FillMenuTextList();
}

void frmMain::ReportTimerResolution() {
  // QTimer's precise timers run at millisecond resolution; the longest
  // interval one accepts is the largest 32-bit count of milliseconds.
  MessageToDebug(QStringLiteral("MinTmrResolution= 1"));
  // 2147483647 for a 32-bit int.
  MessageToDebug(QStringLiteral("MaxTmrResolution= ") + QString::number(std::numeric_limits<int>::max()));
}

// ---- Connection ----

void frmMain::ConnectToVantor() {
  // Loops until a meter connects or the user answers Cancel; Retry searches again.
  for (;;) {
    FindDevice();
    if (DeviceConnected) return;
    // Closes whatever the failed search left open before asking.
    CloseDevice();
    // A meter that is there but closed to this user is not a missing meter.
    const QString denied = MeterAccessDeniedText();
    // The access-denied text, when there is one, replaces the not-detected text.
    if (MsgBox(denied.isEmpty() ? MeterNotDetectedText() : denied, MsgIcon::Information, MsgButtons::RetryCancel) ==
        MsgAnswer::Cancel)
      return;
  }
}

void frmMain::Connect() {
  ConnectToVantor();
  if (DeviceConnected) {
    // Software version 1 is checked right after connecting; a refused version closes the device,
    // so the branch below treats it as not connected.
    const QString version = GetSoftwareInfo(1);
    if (!MeterVersionAccepted(version)) {
      MsgBox(MeterVersionRefusedText(version), MsgIcon::Exclamation, MsgButtons::Ok);
      CloseDevice();
    }
  }
  if (DeviceConnected) {
    EnableButtons(true);
    qint16 lang = customerPage->userLangIdx();
    qint16 prod = customerPage->userProdIdx();
    // The language and product indexes are read from the page, passed through AccessLangIdxProdIdx
    // with 0, and then given back to the page as its user slots.
    AccessLangIdxProdIdx(0, lang, prod);
    customerPage->setUserSlots(lang, prod);
    customerPage->setRefreshMarks(QStringLiteral("1"));
  } else {
    EnableButtons(false);
    customerPage->setRefreshMarks(QStringLiteral("0"));
  }
  // Reapplies the tab's File menu rules, because EnableButtons set the Open item by connection
  // state.
  SSTab_Click();
}

void frmMain::mnuToolsConnect_Click() { Connect(); }

void frmMain::mnuToolsDisconnect_Click() { CloseDevice(); }

void frmMain::UpdateConnectionStatus() {
  if (DeviceConnected) {
    StatusBarPanels().setText(1, QStringLiteral("Connected"));
  } else {
    StatusBarPanels().setText(1, QStringLiteral("Not Connected"));
    // Runs on every 200 ms tick while disconnected, so the controls stay disabled whatever enabled
    // them.
    EnableButtons(false);
  }
}

void frmMain::tmrPingDevice_Timer() {
  // Puts the interval back to 5000 ms on each tick, whatever it was set to.
  tmrPingDevice->setInterval(5000);
  // A tick that follows a written report skips the ping and clears the flag, so the next tick
  // pings again.
  if (DeviceConnected && !ReportWritten) PingDevice();
  if (DeviceConnected) ReportWritten = false;
}

void frmMain::tmrUserListRefresh_Timer() { customerPage->tmrUserListRefresh_Timer(); }

void frmMain::tmrCmdDelay_Timer() { CmdDelayTick(); }

// ---- Enabling and page rules ----

void frmMain::EnableButtons(bool enable) {
  characterizePage->setDeviceControlsEnabled(enable);
  fileTransferPage->setDeviceControlsEnabled(enable);
  mnuFileOpen->setEnabled(enable);
  // Enabling leaves Save alone; the tab rules in SSTab_Click decide when it comes back.
  if (!enable) {
    mnuFileSave->setEnabled(false);
    mnuFileSaveAs->setEnabled(false);
  }
  testCmdsPage->setDeviceControlsEnabled(enable);
  customerPage->setDeviceControlsEnabled(enable);
  MessageToDebug(QStringLiteral("EnableButtons"));
}

int frmMain::ActiveTab() const { return SSTab->currentIndex(); }

void frmMain::SSTab_Click() {
  const int page = ActiveTab();
  const FileMenuRule rule = PageFileMenu(page, customerPage->filePanelShown());
  mnuFileOpen->setEnabled(rule.open);
  mnuFileSave->setEnabled(rule.save);
  mnuFileSaveAs->setEnabled(rule.save);
  if (page == PageCustomer) {
    // Restart a pending list refresh; one tick serves every marked list.
    if (customerPage->UserListQuery() == 1) customerPage->UserListUpdate(1);
    if (customerPage->UserListQuery() == 2) customerPage->UserListUpdate(2);
  } else if (page == PageCharacterize) {
    // Checks the characterization folder whenever the Characterize page is shown.
    characterizePage->CharPathCheck();
  }
  MessageToDebug(QStringLiteral("SSTab_Click"));
}

void frmMain::SetBusyPointer(bool busy) { Prompts().setBusyPointer(busy); }

bool frmMain::ConfirmAbandonChanges() { return customerPage->ConfirmAbandonChanges(); }

void frmMain::UpdateExeTimePanel(qint32 execTimeMs) { ::UpdateExeTimePanel(execTimeMs); }

// ---- Menus ----

namespace {
// The file dialogs open with the name "*.txt"; given back unchanged (with or
// without a folder), or empty, no file was chosen.
bool NoFileChosen(const QString& name) {
  const QString file = QFileInfo(name).fileName();
  return file.isEmpty() || file == QStringLiteral("*.txt");
}
}  // namespace

void frmMain::mnuFileSave_Click() {
  const int page = ActiveTab();
  SaveText = DataFileSource(page);
  // A page with nothing to save does nothing, and shows no message.
  if (SaveText.isEmpty()) return;
  // A failed save of the current name falls through to Save As, so the user can pick another name.
  if (SaveTextFile(SaveFileName, SaveText, page != PageCustomer)) {
    if (page == PageCustomer) customerPage->pageTextSaved();
  } else {
    mnuFileSaveAs_Click();
  }
}

void frmMain::mnuFileSaveAs_Click() {
  const int page = ActiveTab();
  SaveText = DataFileSource(page);
  if (SaveText.isEmpty()) return;
  FileDialogRequest request;
  request.title = QStringLiteral("Save File As...");
  request.initialName = QStringLiteral("*.txt");
  request.filter = kFileFilter;
  request.defaultExtension = QStringLiteral("*.txt");
  // The dialog opens in the folder of the last file saved.
  request.folder = SplitPath(SaveFileName, 0);
  const QString name = Prompts().saveFileName(request);
  if (NoFileChosen(name)) {
    MsgBox(QStringLiteral("File Not Saved, No File Selected"), MsgIcon::Information, MsgButtons::Ok);
    return;
  }
  ResumeTrap step(name);
  // Each step runs under a ResumeTrap for this name; the chosen name is forced to end in ".txt".
  step([&] { SaveFileName = ChangeExtension(name, QStringLiteral(".txt")); });
  bool saved = false;
  step([&] { saved = SaveTextFile(SaveFileName, SaveText, page != PageCustomer); });
  if (saved) {
    if (page == PageCustomer) customerPage->pageTextSaved();
  } else {
    MsgBox(QStringLiteral("File Not Saved"), MsgIcon::Exclamation, MsgButtons::Ok);
  }
  // The Characterize page's plot goes beside its text.
  if (saved && page == PageCharacterize) {
    const QString picture = ChangeExtension(SaveFileName, QStringLiteral(".png"));
    if (!characterizePage->saveChartImage(picture))
      MsgBox(QStringLiteral("Plot Not Saved: ") + picture, MsgIcon::Exclamation, MsgButtons::Ok);
  }
}

void frmMain::mnuFileOpen_Click() {
  FileDialogRequest request;
  request.title = QStringLiteral("Select File to Open...");
  request.filter = kFileFilter;
  request.defaultExtension = QStringLiteral("*.txt");
  request.folder = SplitPath(SaveFileName, 0);
  const QString name = Prompts().openFileName(request);
  if (NoFileChosen(name)) return;
  ResumeTrap step(name);
  const int page = ActiveTab();
  if (page == PageFileTransfer) {
    QString text;
    step([&] { OpenFile(name, text); });
    // The text is shown even when the read step fails, in which case it may be empty.
    FileViewShow(text, 1);
  } else if (page == PageCharacterize) {
    QString text;
    // Only a read step that succeeds shows its text on the Characterize page.
    if (step([&] { OpenFile(name, text); })) characterizePage->showOpenedText(name, text);
  } else if (page == PageCustomer) {
    QString text;
    bool read = false;
    step([&] { read = OpenFile(name, text); });
    // An empty or unreadable file has no type letter: it is not a meter file.
    customerPage->OpenText(read ? text : QString());
  }
}

void frmMain::mnuToolsShowDebugMessages_Click() {
  // The check mark has already toggled when triggered fires, so it picks the new height.
  setDesignHeight(mnuToolsShowDebugMessages->isChecked() ? kHeightWithDebug : kHeight);
}

void frmMain::mnuToolsShowHIDDiags_Click() {
  if (mnuToolsShowHIDDiags->isChecked()) {
    zelHID->show();
    zelHID->raise();
  } else {
    zelHID->hide();
  }
}

void frmMain::mnuHelpAbout_Click() {
  // Modal dialog on the stack; exec returns when OK closes it.
  frmAbout about(this);
  about.exec();
}

// ---- Shut-down ----

void frmMain::closeEvent(QCloseEvent* event) {
  bool leave = true;
  // Settings are written before the device closes. If guarded catches an error before leave is
  // cleared, leave stays true and shut-down goes on.
  guarded("Form_Unload", [&] {
    if (!ConfirmAbandonChanges()) {
      leave = false;
      return;
    }
    ReadWriteSettings(SettingsWrite, *this);
    CloseDevice();
  });
  if (!leave) {
    // Declining to abandon changes keeps the window open, and nothing below runs.
    event->ignore();
    return;
  }
  CancelCollection();  // a collection still running ends without a file
  tmrCkConnect->stop();
  tmrPingDevice->stop();
  tmrUserListRefresh->stop();
  tmrCmdDelay->stop();
  zelHID->hide();
  event->accept();
}

// ---- Settings ----

double frmMain::windowTop() const {
  // Uses the normal-state rectangle that restoreNormalState recorded, when there is one, so a
  // maximised window stores its restored position.
  const QRect normal = normalRect_.isValid() ? normalRect_ : geometry();
  return PixelsToTwips(normal.top());
}

double frmMain::windowLeft() const {
  const QRect normal = normalRect_.isValid() ? normalRect_ : geometry();
  return PixelsToTwips(normal.left());
}

void frmMain::setWindowTop(double twips) {
  QRect g = geometry();
  // Positions come in twips; PositionPixels raises ErrOverflow for values the window cannot take.
  g.moveTop(PositionPixels(twips));
  setGeometry(g);
}

void frmMain::setWindowLeft(double twips) {
  QRect g = geometry();
  g.moveLeft(PositionPixels(twips));
  setGeometry(g);
}

int frmMain::selectedPage() const { return ActiveTab(); }

void frmMain::setSelectedPage(int page) {
  // A page number outside the tab count raises ErrInvalidArgument before anything changes.
  if (page < 0 || page >= SSTab->count()) RaiseRunTimeError(ErrInvalidArgument);
  SSTab->widget(page)->setEnabled(true);  // the page the settings file selects stays usable
  // Choosing the page that is already current emits no currentChanged, so the page rules do not
  // run again.
  SSTab->setCurrentIndex(page);  // a change runs the page rules
}

void frmMain::restoreNormalState() {
  // The position stored is that of the normal window, even when it was
  // closed maximised or minimised.
  normalRect_ = (isMaximized() || isMinimized() || isFullScreen()) ? normalGeometry() : geometry();
  showNormal();
}

QString frmMain::charPath() const { return characterizePage->charPath(); }
void frmMain::setCharPath(const QString& path) { characterizePage->setCharPath(path); }
QString frmMain::dataPath() const { return fileTransferPage->dataPath(); }
void frmMain::setDataPath(const QString& path) { fileTransferPage->setDataPath(path); }
