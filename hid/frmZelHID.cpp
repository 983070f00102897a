/*
 * Builds the HID diagnostics window: a monospace list view bound to the shared HidDiagList, so
 * every traced transport line appears in it. Closing the window emits closedByUser.
 */
#include "frmZelHID.h"

#include <QCloseEvent>
#include <QVBoxLayout>

#include "GuiWidgets.h"
#include "Sinks.h"

frmZelHID::frmZelHID(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("frmZelHID"));
  setWindowTitle(QStringLiteral("HID Diagnostics"));
  lstResults = new MessageListView(QStringLiteral("lstResults"), HidDiagList(), this);
  lstResults->setAccessibleName(QStringLiteral("HID Diagnostics"));
  QFont mono(QStringLiteral("monospace"));
  mono.setStyleHint(QFont::TypeWriter);
  lstResults->setFont(mono);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lstResults);
  resize(TwipsToPixels(7200), TwipsToPixels(6000));
}

void frmZelHID::closeEvent(QCloseEvent* event) {
  event->accept();
  emit closedByUser();
}
