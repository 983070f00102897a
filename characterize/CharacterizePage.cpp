#include "CharacterizePage.h"

#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "BrowseFolder.h"
#include "GuiWidgets.h"
#include "ProgramFolder.h"
#include "Prompts.h"
#include "Sinks.h"

namespace {
const char* const kCaptions[CharacterizePage::ButtonCount] = {
    "Set Serial Number",          "Collect Electrical Cell Data", "Collect Load Cell Data",
    "Collect Accelerometer Data", "Collect Temperature Data",     "Get Serial Number",
    "Create Normalization File",  "Send Normalization File"};
const char* const kFolderPrompt = "Select Destination Folder for Characterization Files";
}  // namespace

CharacterizePage::CharacterizePage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CharacterizePage"));
  for (int i = 0; i < ButtonCount; ++i)
    cbCharButton[i] =
        MakeButton(ArrayName(QStringLiteral("cbCharButton"), i), QString::fromLatin1(kCaptions[i]), this);

  txtSN = new QLineEdit(this);
  txtSN->setObjectName(QStringLiteral("txtSN"));
  lblSN = BuddyLabel(QStringLiteral("lblSN"), QStringLiteral("Serial Number:"), txtSN, this);

  fraCharPath = new QGroupBox(QStringLiteral("Characterization Folder"), this);
  fraCharPath->setObjectName(QStringLiteral("fraCharPath"));
  fraCharPath->setToolTip(QStringLiteral("Double Click to Browse to Folder"));
  txtCharPath = new QLineEdit(fraCharPath);
  txtCharPath->setObjectName(QStringLiteral("txtCharPath"));
  txtCharPath->setAccessibleName(QStringLiteral("Characterization Folder"));
  txtCharPath->setToolTip(fraCharPath->toolTip());
  txtCharPath->setReadOnly(true);  // chosen with the folder chooser
  txtCharPath->installEventFilter(this);
  auto* folder = new QVBoxLayout(fraCharPath);
  folder->addWidget(txtCharPath);

  fraData = new ClickFrame(QStringLiteral("fraData"), QStringLiteral(" Data "), this);
  fraData->setToolTip(QStringLiteral("Click Frame to Clear Data Window"));
  lstData = new MessageListView(QStringLiteral("lstData"), DataList(), fraData);
  lstData->setToolTip(fraData->toolTip());
  lstData->setAccessibleName(QStringLiteral("Data"));
  auto* data = new QVBoxLayout(fraData);
  data->addWidget(lstData);
  connect(fraData, &ClickFrame::clicked, this, [] { DataList().clear(); });

  auto* serial = new QHBoxLayout;
  serial->addWidget(lblSN);
  serial->addWidget(txtSN, 1);
  serial->addWidget(cbCharButton[0]);
  serial->addWidget(cbCharButton[5]);
  auto* buttons = new QGridLayout;
  buttons->addWidget(cbCharButton[1], 0, 0);
  buttons->addWidget(cbCharButton[2], 0, 1);
  buttons->addWidget(cbCharButton[3], 1, 0);
  buttons->addWidget(cbCharButton[4], 1, 1);
  buttons->addWidget(cbCharButton[6], 2, 0);
  buttons->addWidget(cbCharButton[7], 2, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(serial);
  layout->addWidget(fraCharPath);
  layout->addLayout(buttons);
  layout->addWidget(fraData, 1);
}

void CharacterizePage::setCharPath(const QString& path) {
  charPath_ = path;
  txtCharPath->setText(path);
}

void CharacterizePage::CharPathCheck() {
  while (!QFileInfo(charPath_).isDir()) {
    if (MsgBox(QStringLiteral("Characterization Path Not Found, Choose New Path?"), MsgIcon::Exclamation,
               MsgButtons::YesNo) != MsgAnswer::Yes) {
      setCharPath(ProgramFolder());
      return;
    }
    const QString chosen = BrowseForFolder(charPath_, QString::fromLatin1(kFolderPrompt));
    if (!chosen.isEmpty()) setCharPath(chosen);
  }
}

void CharacterizePage::txtCharPath_DblClick() {
  const QString chosen = BrowseForFolder(charPath_, QString::fromLatin1(kFolderPrompt));
  if (!chosen.isEmpty()) setCharPath(chosen);
}

bool CharacterizePage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtCharPath && event->type() == QEvent::MouseButtonDblClick) {
    txtCharPath_DblClick();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void CharacterizePage::setDeviceControlsEnabled(bool enable) {
  for (QPushButton* button : cbCharButton) button->setEnabled(enable);
}

void CharacterizePage::clearSerialNumber() { txtSN->clear(); }
