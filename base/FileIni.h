#pragma once
// The settings file "Settings.ini" in the program's folder: the main window's
// position, the selected page and two folders, read once at start-up and
// written once at shut-down.

#include <QString>

// What the settings file reads and writes. The main window implements it; a
// setter that refuses a value raises an error, which is logged.
class SettingsHost {
 public:
  virtual ~SettingsHost() = default;
  // Window position of the normal (neither minimised nor maximised) window, in twips.
  virtual double windowTop() const = 0;
  virtual double windowLeft() const = 0;
  virtual void setWindowTop(double twips) = 0;
  virtual void setWindowLeft(double twips) = 0;
  virtual int selectedPage() const = 0;
  // Runs the page rules when the page changes; raises for a page the tab
  // control does not accept.
  virtual void setSelectedPage(int page) = 0;
  // Puts the window in its normal state, so the stored position is that of the normal window.
  virtual void restoreNormalState() = 0;
  virtual QString charPath() const = 0;
  virtual void setCharPath(const QString& path) = 0;
  virtual QString dataPath() const = 0;
  virtual void setDataPath(const QString& path) = 0;
};

inline constexpr int SettingsRead = 0;
inline constexpr int SettingsWrite = 1;

// Mode 0 reads the file into host, mode 1 writes it. A missing or empty file
// is reported ("Ini File Not Found.  <path> Created.") and written at once.
// Every failing step is logged with the settings path as the place, and the
// next step runs.
void ReadWriteSettings(int mode, SettingsHost& host);

// The settings file's path.
QString SettingsFilePath();

