/*
 * Builds the modal About dialog as a column of five selectable text lines: the application title
 * in bold, the version line, and the fixed description, maker and licence texts. An OK button,
 * which is the default, closes it with accept. AboutVersionLine builds its text from the three
 * version macros.
 */
#include "frmAbout.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "AppTitle.h"
#include "GuiWidgets.h"
#include "Version.h"

namespace {
// This program's own version information: what it is, who makes it, its
// licence (the LICENSE file).
const char* const kPartNumber = "tessik, a service utility for the Tessik grain meter";
const char* const kCompany = "The tessik developers";
const char* const kLegalNotice = "MIT License. Provided as is, without warranty of any kind.";

// Every line can be selected with the mouse so its text can be copied, and it gets an object name
// so it can be found by name.
QLabel* Line(const QString& name, const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(name);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}
}  // namespace

QString AboutVersionLine() {
  // Each part goes through QString::arg, so the numbers appear in plain decimal, for example
  // "Version 1.4.0".
  return QStringLiteral("Version %1.%2.%3").arg(TESSIK_VERSION_MAJOR).arg(TESSIK_VERSION_MINOR).arg(TESSIK_VERSION_PATCH);
}

frmAbout::frmAbout(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("About"));
  setModal(true);
  lblLine1 = Line(QStringLiteral("lblLine1"), AppTitle(), this);
  QFont title = lblLine1->font();
  title.setBold(true);
  lblLine1->setFont(title);
  lblLine2 = Line(QStringLiteral("lblLine2"), AboutVersionLine(), this);
  lblLine3 = Line(QStringLiteral("lblLine3"), QString::fromUtf8(kPartNumber), this);
  lblLine4 = Line(QStringLiteral("lblLine4"), QString::fromUtf8(kCompany), this);
  lblLine5 = Line(QStringLiteral("lblLine5"), QString::fromUtf8(kLegalNotice), this);
  cmdOK = MakeButton(QStringLiteral("cmdOK"), QStringLiteral("OK"), this);
  cmdOK->setDefault(true);
  connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  for (QLabel* line : {lblLine1, lblLine2, lblLine3, lblLine4, lblLine5}) layout->addWidget(line);
  // 120 twips of space separate the text from the button.
  layout->addSpacing(TwipsToPixels(120));
  layout->addWidget(cmdOK, 0, Qt::AlignRight);
}
