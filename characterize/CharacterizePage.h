#pragma once
// The Characterize page: serial number, characterization folder, the eight
// characterization buttons, the data window and the plots of the collected
// data (in a window of their own beside the main window, shown while the page
// is). One action runs at a time; while it runs the page's buttons and the
// folder box are disabled.
#include <QWidget>

class CharChart;
class QLineEdit;
class QPushButton;
class QTabWidget;

class CharacterizePage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int ButtonCount = 8;
  explicit CharacterizePage(QWidget* parent = nullptr);

  // The characterization folder, shown in txtCharPath. Setting it shows the
  // plots of the data files found there for the serial number in the box.
  QString charPath() const { return charPath_; }
  void setCharPath(const QString& path);

  // Entering the page: while the folder does not exist, asks for a new one
  // ("No" takes the program's folder).
  void CharPathCheck();
  // Opens the folder chooser at the folder; a choice becomes the folder.
  void txtCharPath_DblClick();
  // Start-up: no serial number until one is typed or read from the meter.
  void clearSerialNumber();
  // The five-character fill of the serial number box.
  void txtSN_LostFocus();
  // Runs the action of button index (a click while an action runs is ignored).
  void cbCharButton_Click(int index);

  // The meter is open (the main window's connection rules).
  void setDeviceControlsEnabled(bool enable);
  bool actionRunning() const { return running_; }

  // Shows an opened file in the data window, and in the plots when its name
  // is that of a characterization data file.
  void showOpenedText(const QString& path, const QString& text);
  // Saves the plot in view as a PNG picture; false when it could not be written.
  bool saveChartImage(const QString& path) const;

 signals:
  // Buttons 0 to 5 are timed: the elapsed milliseconds.
  void executionTimed(qint32 milliseconds);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void applyEnabled();
  void showPlot(int kind, const QString& text);
  void showFolderPlots();

  QPushButton* cbCharButton[ButtonCount] = {};
  QLineEdit* txtSN = nullptr;
  QLineEdit* txtCharPath = nullptr;
  QWidget* frmCharPlots = nullptr;
  QTabWidget* tabCharPlots = nullptr;
  CharChart* chtCharPlot[4] = {};
  QString charPath_;
  QString plottedSerial_;  // the serial whose files the plots show
  bool deviceEnabled_ = true;
  bool running_ = false;
};
