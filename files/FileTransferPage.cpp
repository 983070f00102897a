#include "FileTransferPage.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "GuiWidgets.h"
#include "Sinks.h"

namespace {
const char* const kCaptions[FileTransferPage::ButtonCount] = {
    "Get Key File",          "Get Normalization File", "Get Product File", "Get Language File",
    "Get User File",         "Send Folder to Device",  "Send File",        "Copy Device to Folder"};
}

FileTransferPage::FileTransferPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FileTransferPage"));
  for (int i = 0; i < ButtonCount; ++i)
    cbFTButton[i] = MakeButton(ArrayName(QStringLiteral("cbFTButton"), i), QString::fromLatin1(kCaptions[i]), this);

  // Buttons 2 and 3 with the two index lists they read.
  fraProduct = new QGroupBox(this);
  fraProduct->setObjectName(QStringLiteral("fraProduct"));
  cboProdIdx = new QComboBox(fraProduct);
  cboProdIdx->setObjectName(QStringLiteral("cboProdIdx"));
  cboLangIdx = new QComboBox(fraProduct);
  cboLangIdx->setObjectName(QStringLiteral("cboLangIdx"));
  lblProdIdx = BuddyLabel(QStringLiteral("lblProdIdx"), QStringLiteral("ProdIdx"), cboProdIdx, fraProduct);
  lblLangIdx = BuddyLabel(QStringLiteral("lblLangIdx"), QStringLiteral("LangIdx"), cboLangIdx, fraProduct);
  auto* product = new QGridLayout(fraProduct);
  product->addWidget(cbFTButton[2], 0, 0);
  product->addWidget(lblProdIdx, 0, 1);
  product->addWidget(cboProdIdx, 0, 2);
  product->addWidget(cbFTButton[3], 1, 0);
  product->addWidget(lblLangIdx, 1, 1);
  product->addWidget(cboLangIdx, 1, 2);
  product->setColumnStretch(0, 1);

  fraFileViewer = new ClickFrame(QStringLiteral("fraFileViewer"), QStringLiteral("File View"), this);
  fraFileViewer->setToolTip(QStringLiteral("Click Frame to Clear File View Window"));
  utxtFileView = new TextWindowView(QStringLiteral("utxtFileView"), FileViewWindow(), fraFileViewer);
  utxtFileView->setAccessibleName(QStringLiteral("File View"));
  auto* viewer = new QVBoxLayout(fraFileViewer);
  viewer->addWidget(utxtFileView);
  connect(fraFileViewer, &ClickFrame::clicked, this, [] { FileViewWindow().clear(); });

  auto* buttons = new QGridLayout;
  buttons->addWidget(cbFTButton[0], 0, 0);
  buttons->addWidget(cbFTButton[1], 0, 1);
  buttons->addWidget(fraProduct, 1, 0, 1, 2);
  buttons->addWidget(cbFTButton[4], 2, 0);
  buttons->addWidget(cbFTButton[6], 2, 1);
  buttons->addWidget(cbFTButton[5], 3, 0);
  buttons->addWidget(cbFTButton[7], 3, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(fraFileViewer, 1);
}

void FileTransferPage::FillIndexLists() {
  FillNumberList(cboProdIdx, 19);
  FillNumberList(cboLangIdx, 11);
}

void FileTransferPage::setDeviceControlsEnabled(bool enable) {
  for (QPushButton* button : cbFTButton) button->setEnabled(enable);
  for (QWidget* control : {static_cast<QWidget*>(cboProdIdx), static_cast<QWidget*>(cboLangIdx),
                           static_cast<QWidget*>(lblProdIdx), static_cast<QWidget*>(lblLangIdx)})
    control->setEnabled(enable);
}
