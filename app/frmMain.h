#pragma once
// The main window: four pages, menus, status bar, timers, the debug window,
// connection and keep-alive, settings, Save and Open. It owns the
// application's state for the whole run.
#include <QMainWindow>
#include <QPointer>

#include "FileIni.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QTabWidget;
class QTimer;
class CharacterizePage;
class ClickFrame;
class CustomerPage;
class FileTransferPage;
class MessageListView;
class TestCmdsPage;
class frmZelHID;

class frmMain : public QMainWindow, public SettingsHost {
  Q_OBJECT
 public:
  explicit frmMain(QWidget* parent = nullptr);
  ~frmMain() override;

  // Start-up, in order: error messages on, layout, settings, index lists,
  // Connect, show the window, clear the serial number, timer resolution.
  void Form_Load();

  // Page index selected now.
  int ActiveTab() const;
  void UpdateExeTimePanel(qint32 execTimeMs);
  // Tries to open the meter until it is open or the user gives up.
  void ConnectToVantor();
  void EnableButtons(bool enable);
  // The page rules, run on every page change and after every Connect.
  void SSTab_Click();
  void SetBusyPointer(bool busy);
  // False when the user keeps unsaved Customer page edits ("Abandon Changes?" No).
  bool ConfirmAbandonChanges();
  void ReportTimerResolution();

  // Timer ticks (public so that they can be driven without waiting).
  void UpdateConnectionStatus();  // tmrCkConnect, every 200 ms
  void tmrPingDevice_Timer();     // keep-alive, every 5000 ms
  void tmrUserListRefresh_Timer();
  void tmrCmdDelay_Timer();

  // Menu actions.
  void mnuFileOpen_Click();
  void mnuFileSave_Click();
  void mnuFileSaveAs_Click();
  void mnuToolsConnect_Click();
  void mnuToolsDisconnect_Click();
  void mnuToolsShowDebugMessages_Click();
  void mnuToolsShowHIDDiags_Click();
  void mnuHelpAbout_Click();

  // SettingsHost: the window's part of the settings file.
  double windowTop() const override;
  double windowLeft() const override;
  void setWindowTop(double twips) override;
  void setWindowLeft(double twips) override;
  int selectedPage() const override;
  void setSelectedPage(int page) override;
  void restoreNormalState() override;
  QString charPath() const override;
  void setCharPath(const QString& path) override;
  QString dataPath() const override;
  void setDataPath(const QString& path) override;

  // Window-level state.
  QString SaveFileName;
  QString SaveText;

  // Controls.
  QTabWidget* SSTab = nullptr;
  CustomerPage* customerPage = nullptr;
  FileTransferPage* fileTransferPage = nullptr;
  CharacterizePage* characterizePage = nullptr;
  TestCmdsPage* testCmdsPage = nullptr;
  ClickFrame* FraDebug = nullptr;
  MessageListView* lstDebug = nullptr;
  frmZelHID* zelHID = nullptr;
  QMenu* mnuFile = nullptr;
  QAction* mnuFileOpen = nullptr;
  QAction* mnuFileSave = nullptr;
  QAction* mnuFileSaveAs = nullptr;
  QAction* mnuFileExit = nullptr;
  QMenu* mnuTools = nullptr;
  QAction* mnuToolsConnect = nullptr;
  QAction* mnuToolsDisconnect = nullptr;
  QAction* mnuToolsSep = nullptr;
  QMenu* mnuToolsShow = nullptr;
  QAction* mnuToolsShowDebugMessages = nullptr;
  QAction* mnuToolsShowHIDDiags = nullptr;
  QAction* mnuToolsSimMeter = nullptr;  // only while the simulated meter is in use
  QMenu* mnuHelp = nullptr;
  QAction* mnuHelpAbout = nullptr;
  QLabel* sbPanel[4] = {};  // 1 connection, 2 execution time or encoding, 3 date, 4 time
  QProgressBar* sbProgress = nullptr;  // files done while a copy or folder send runs
  QTimer* tmrCkConnect = nullptr;
  QTimer* tmrPingDevice = nullptr;
  QTimer* tmrUserListRefresh = nullptr;
  QTimer* tmrCmdDelay = nullptr;

 protected:
  // Shut-down: "Abandon Changes?", settings written, meter closed.
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildMenus();
  void buildStatusBar();
  void buildTimers();
  void InitLayout();
  void Connect();
  void FillIndexLists();
  void setDesignHeight(int twips);
  void updateClock();
  void setPanelText(int panel, const QString& text);
  // Runs a handler so that no error leaves it into the event loop.
  template <class Handler>
  void guarded(const char* name, Handler&& handler);

  QRect normalRect_;  // the normal window's geometry, taken before leaving a maximised state
  QTimer* clock_ = nullptr;
};
