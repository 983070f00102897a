/*
 * Builds the File Transfer page: eight command buttons, the product and language index lists, and
 * the File View. The first five buttons read a single meter file into the File View, and Send File
 * sends the File View's text as it stands. Send Folder and Copy Device go through runLocked, which
 * turns DeviceTransfer's hooks into the File View, the debug log, progress signals and the Cancel
 * button. running_, cancelRequested_ and deviceEnabled_ together decide which controls are
 * enabled.
 */
#include "FileTransferPage.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "BrowseFolder.h"
#include "DeviceFiles.h"
#include "DeviceTransfer.h"
#include "GuiWidgets.h"
#include "HiResTimer.h"
#include "Prompts.h"
#include "Sinks.h"
#include "USBcmds.h"
#include "ZelHID.h"

namespace {
// The order is the button index that cbFTButton_Click and readFile switch on. Indices 0–4 read a
// file, and 5, 6 and 7 are Send Folder, Send File and Copy Device.
const char* const kCaptions[FileTransferPage::ButtonCount] = {
    "Get Key File",          "Get Normalization File", "Get Product File", "Get Language File",
    "Get User File",         "Send Folder to Device",  "Send File",        "Copy Device to Folder"};
}

FileTransferPage::FileTransferPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FileTransferPage"));
  for (int i = 0; i < ButtonCount; ++i) {
    cbFTButton[i] = MakeButton(ArrayName(QStringLiteral("cbFTButton"), i), QString::fromLatin1(kCaptions[i]), this);
    // Each lambda holds its own index, so one handler serves all eight buttons.
    connect(cbFTButton[i], &QPushButton::clicked, this, [this, i] { cbFTButton_Click(i); });
  }
  // Stops a copy or folder send between two files; shown only while one runs.
  cbFTCancel = MakeButton(QStringLiteral("cbFTCancel"), QStringLiteral("Cancel"), this);
  cbFTCancel->hide();
  // The click arrives while a run is going because the run calls processEvents between files. The
  // flag is read through hooks.cancelRequested.
  connect(cbFTCancel, &QPushButton::clicked, this, [this] { cancelRequested_ = true; });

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
  buttons->addWidget(cbFTCancel, 4, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(buttons);
  layout->addWidget(fraFileViewer, 1);
}

void FileTransferPage::FillIndexLists() {
  // The counts are MaxProductIdx and MaxLanguageIdx. readFile uses each list's current index
  // directly as the slot index, so item i must stand for index i.
  FillNumberList(cboProdIdx, 19);
  FillNumberList(cboLangIdx, 11);
}

void FileTransferPage::setDeviceControlsEnabled(bool enable) {
  deviceEnabled_ = enable;
  applyEnabled();
}

void FileTransferPage::applyEnabled() {
  // Every command button and both index lists are disabled while a run is going. The Cancel button
  // is not among them, so it stays clickable.
  const bool enable = deviceEnabled_ && !running_;
  for (QPushButton* button : cbFTButton) button->setEnabled(enable);
  for (QWidget* control : {static_cast<QWidget*>(cboProdIdx), static_cast<QWidget*>(cboLangIdx),
                           static_cast<QWidget*>(lblProdIdx), static_cast<QWidget*>(lblLangIdx)})
    control->setEnabled(enable);
}

void FileTransferPage::cbFTButton_Click(int index) {
  // Buttons are disabled during a run, but processEvents inside the run can still deliver a click.
  // This guard drops it, so a second run cannot start inside the first.
  if (running_ || index < 0 || index >= ButtonCount) return;  // a click while a copy or send runs
  Prompts().setBusyPointer(true);
  switch (index) {
    case 5: sendFolder(); break;
    case 6: sendFile(); break;
    case 7: copyDevice(); break;
    default: readFile(index); break;
  }
  Prompts().setBusyPointer(false);
}

void FileTransferPage::readFile(int index) {
  ExeTimer(0);
  UpdateExeTimePanel(0);
  QString text;
  switch (index) {
    case 0: text = GetKeyFile(); break;
    case 1: text = GetNormalizationFile(); break;
    // Product indices are passed before language indices, as GetProductFile takes them.
    case 2: text = GetProductFile(qint16(cboProdIdx->currentIndex()), qint16(cboLangIdx->currentIndex())); break;
    case 3: text = GetLanguageFile(qint16(cboLangIdx->currentIndex())); break;
    case 4: text = GetUserFile(); break;
  }
  // Cuts the report padding at the first code-0 character before the text is shown.
  FileViewShow(TextBeforeNul(text), 1);
  UpdateExeTimePanel(qint32(ExeTimer(1)));
}

void FileTransferPage::sendFile() {
  ExeTimer(0);
  UpdateExeTimePanel(0);
  // A text starting with 'N' that is not a No Data answer is treated as a normalization file and
  // needs a Yes before it is sent.
  const QString text = FileViewWindow().text();  // sent exactly as it stands
  // An empty slot's answer starts with N: sent, it would wipe the meter's characterization.
  if (IsNoDataAnswer(text)) {
    MsgBox(QStringLiteral("The File View holds the device's \"No Data\" answer for an empty slot; it is not sent."),
           MsgIcon::Exclamation, MsgButtons::Ok);
    return;
  }
  if (text.startsWith(QLatin1Char('N')) &&
      MsgBox(QStringLiteral("Send this Normalization File to the Device?  It replaces the device's characterization."),
             MsgIcon::Question, MsgButtons::YesNo, 1) != MsgAnswer::Yes)
    return;
  // Success is reported only when the send returns true and the meter is still connected
  // afterwards. Otherwise no message is shown here.
  if (SendFileToDevice(text, FileTypeAny) && DeviceConnected) {
    UpdateExeTimePanel(qint32(ExeTimer(1)));
    MsgBox(QStringLiteral("File Sent to Device"), MsgIcon::Information, MsgButtons::Ok);
  }
}

QString FileTransferPage::chooseFolder(const QString& prompt, const QString& question) {
  // DataPath is updated as soon as a folder is picked, even if the user then answers No. An empty
  // return tells the caller to abort.
  const QString folder = BrowseForFolder(DataPath, prompt);
  if (folder.isEmpty()) return {};
  DataPath = folder;
  if (MsgBox(folder + question, MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes) return {};
  return folder;
}

TransferResult FileTransferPage::runLocked(const WholeMeterAction& action, const QString& folder, const FileReport& fileDone) {
  TransferHooks hooks;
  hooks.show = [](const QString& text) { FileViewShow(text, 1); };
  hooks.progress = [this](int done, int total) { emit progressChanged(done, total); };
  hooks.cancelRequested = [this] { return cancelRequested_; };
  // The per-file callback gets only the name and outcome. The detail text goes only into the debug
  // log line.
  hooks.fileDone = [fileDone](const QString& name, FileOutcome outcome, const QString& detail) {
    MessageToDebug(OutcomeLine(name, outcome, detail));
    fileDone(name, outcome);
  };
  setRunning(true);
  // The action runs on this thread. Only processEvents inside it keeps the page responsive, which
  // lets Cancel be clicked.
  const TransferResult result = action(folder, hooks);
  setRunning(false);
  return result;
}

void FileTransferPage::setRunning(bool running) {
  running_ = running;
  // Cleared at both start and end, so a Cancel click left over from an earlier run cannot stop the
  // next one.
  cancelRequested_ = false;
  cbFTCancel->setVisible(running);
  applyEnabled();
  emit wholeMeterActionRunning(running);
  // Sending 0 of 0 tells listeners that no run is in progress any more.
  if (!running) emit progressChanged(0, 0);
}

void FileTransferPage::sendFolder() {
  ExeTimer(0);
  UpdateExeTimePanel(0);
  const QString folder = chooseFolder(QStringLiteral("Select Source Folder Containing Files to Download to Device."),
                                      QStringLiteral(" Folder Selected, Proceed to Transfer Folder Contents?"));
  if (folder.isEmpty()) return;
  const TransferResult result = runLocked(SendFolderToDevice, folder, [](const QString&, FileOutcome outcome) {
    // Key and normalization files are skipped by the send, and each one also gets a message box
    // while the run goes on.
    if (outcome == FileOutcome::KeyFile) MsgBox(KeyFileRefusedText(), MsgIcon::Exclamation, MsgButtons::Ok);
    if (outcome == FileOutcome::Normalization) MsgBox(NormalizationFileRefusedText(), MsgIcon::Exclamation, MsgButtons::Ok);
  });
  // A complete result needs no failures, no stop and no cancel. Anything else shows
  // SendFailureText's summary with the failed files.
  if (result.complete()) {
    UpdateExeTimePanel(qint32(ExeTimer(1)));
    MsgBox(folder + QStringLiteral(" Folder Contents Sent to Device."), MsgIcon::Information, MsgButtons::Ok);
  } else {
    MsgBox(SendFailureText(result), MsgIcon::Exclamation, MsgButtons::Ok);
  }
}

void FileTransferPage::copyDevice() {
  const QString folder = chooseFolder(QStringLiteral("Select Destination Folder for Files Uploaded from Device."),
                                      QStringLiteral(" Folder Selected, Proceed to Transfer Device Contents to Folder?"));
  if (folder.isEmpty()) return;
  const TransferResult result = runLocked(CopyDeviceToFolder, folder, [folder](const QString& name, FileOutcome outcome) {
    // Reports each file that was not saved as soon as it happens, with its full path.
    if (outcome == FileOutcome::NotSaved)
      MsgBox(QDir(folder).filePath(name) + QStringLiteral(" Not Saved"), MsgIcon::Exclamation, MsgButtons::Ok);
  });
  if (result.complete())
    MsgBox(QStringLiteral(" Device Contents Sent to ") + folder, MsgIcon::Information, MsgButtons::Ok);
  else
    MsgBox(CopyFailureText(result), MsgIcon::Exclamation, MsgButtons::Ok);
}
