#pragma once
// The About box: the application title, its version and our version information.
#include <QDialog>

class QLabel;
class QPushButton;

class frmAbout : public QDialog {
  Q_OBJECT
 public:
  explicit frmAbout(QWidget* parent = nullptr);
  QLabel* lblLine1 = nullptr;
  QLabel* lblLine2 = nullptr;
  QLabel* lblLine3 = nullptr;
  QLabel* lblLine4 = nullptr;
  QLabel* lblLine5 = nullptr;
  QPushButton* cmdOK = nullptr;
};

// "Version " + major.minor.revision of the program's version, each a plain decimal.
QString AboutVersionLine();
