/*
 * Builds the Characterize page and routes all eight buttons through cbCharButton_Click, which runs
 * the matching CharWorkflow action on the folder and box text read at the click. The plots sit in
 * a separate window owned by the page, placed beside the main window when the page is shown and
 * hidden with it. A collection refreshes its own tab from the lines it gathered, while a new
 * folder or serial reloads every tab from the files on disk. running_ and deviceEnabled_ together
 * decide which controls are enabled.
 */
#include "CharacterizePage.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

#include "BrowseFolder.h"
#include "CharChart.h"
#include "CharCreateNorm.h"
#include "CharPlotData.h"
#include "CharWorkflow.h"
#include "GuiWidgets.h"
#include "HiResTimer.h"
#include "ProgramFolder.h"
#include "Prompts.h"
#include "Sinks.h"

namespace {
// Indexed by button number; the switch in cbCharButton_Click and its timed (0 to 5) and
// serial-needing (all but 0 and 5) tests follow this order.
const char* const kCaptions[CharacterizePage::ButtonCount] = {
    "Set Serial Number",          "Collect Electrical Cell Data", "Collect Load Cell Data",
    "Collect Accelerometer Data", "Collect Temperature Data",     "Get Serial Number",
    "Create Normalization File",  "Send Normalization File"};
const char* const kFolderPrompt = "Select Destination Folder for Characterization Files";
const char* const kPlotTitles[CharKindCount] = {"Electrical Cell", "Load Cell", "Accelerometer", "Temperature"};

// The plot each collection button fills.
int PlotOfButton(int index) { return index >= 1 && index <= 4 ? index - 1 : -1; }

// A data file's text without side effects (no encoding panel, no deletion).
QString ReadDataFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened reads as empty text, so a serial with no file yet in the folder
  // gives its plot empty text.
  return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
}
}  // namespace

CharacterizePage::CharacterizePage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("CharacterizePage"));
  for (int i = 0; i < ButtonCount; ++i) {
    cbCharButton[i] =
        MakeButton(ArrayName(QStringLiteral("cbCharButton"), i), QString::fromLatin1(kCaptions[i]), this);
    connect(cbCharButton[i], &QPushButton::clicked, this, [this, i] { cbCharButton_Click(i); });
  }

  txtSN = new QLineEdit(this);
  txtSN->setObjectName(QStringLiteral("txtSN"));
  // The filter passes focus loss on this box to txtSN_LostFocus.
  txtSN->installEventFilter(this);
  QLabel* lblSN = BuddyLabel(QStringLiteral("lblSN"), QStringLiteral("Serial Number:"), txtSN, this);

  auto* fraCharPath = new QGroupBox(QStringLiteral("Characterization Folder"), this);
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

  auto* fraData = new ClickFrame(QStringLiteral("fraData"), QStringLiteral(" Data "), this);
  fraData->setToolTip(QStringLiteral("Click Frame to Clear Data Window"));
  auto* lstData = new MessageListView(QStringLiteral("lstData"), DataList(), fraData);
  lstData->setToolTip(fraData->toolTip());
  lstData->setAccessibleName(QStringLiteral("Data"));
  auto* data = new QVBoxLayout(fraData);
  data->addWidget(lstData);
  connect(fraData, &ClickFrame::clicked, this, [] { DataList().clear(); });

  // The plots need more room than the page's design size: they have a window
  // of their own beside the main window, shown while the page is.
  frmCharPlots = new QWidget(this, Qt::Window);
  frmCharPlots->setObjectName(QStringLiteral("frmCharPlots"));
  frmCharPlots->setWindowTitle(QStringLiteral("Characterization Plots"));
  tabCharPlots = new QTabWidget(frmCharPlots);
  tabCharPlots->setObjectName(QStringLiteral("tabCharPlots"));
  tabCharPlots->setAccessibleName(QStringLiteral("Plots"));
  // Tab k holds the chart of CharKind k, which showPlot relies on when it selects tab kind.
  for (int k = 0; k < CharKindCount; ++k) {
    chtCharPlot[k] = new CharChart(ArrayName(QStringLiteral("chtCharPlot"), k), QLatin1String(kPlotTitles[k]));
    tabCharPlots->addTab(chtCharPlot[k], QLatin1String(kPlotTitles[k]));
  }
  auto* plots = new QVBoxLayout(frmCharPlots);
  plots->addWidget(tabCharPlots);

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
  // Reloads all four plots for the serial in the box; if that serial is unusable, the plots keep
  // what they showed.
  showFolderPlots();
}

void CharacterizePage::CharPathCheck() {
  // Cancelling the chooser leaves the path unchanged, so the question is asked again; only No ends
  // the loop, and it takes the program folder without checking that it exists.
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
  if (running_) return;
  const QString chosen = BrowseForFolder(charPath_, QString::fromLatin1(kFolderPrompt));
  if (!chosen.isEmpty()) setCharPath(chosen);
}

void CharacterizePage::clearSerialNumber() { txtSN->clear(); }

void CharacterizePage::txtSN_LostFocus() {
  // Padding comes before the comparison, and plottedSerial_ is stored padded, so a short typed
  // serial and its padded form count as the same meter.
  txtSN->setText(PadSerialNumber(txtSN->text()));
  // Another meter's files; the same serial keeps the readings just collected.
  if (txtSN->text() != plottedSerial_) showFolderPlots();
}

void CharacterizePage::setDeviceControlsEnabled(bool enable) {
  deviceEnabled_ = enable;
  applyEnabled();
}

void CharacterizePage::applyEnabled() {
  // Buttons need both an open meter and no running action; the folder box depends only on
  // running_, so it stays usable while the meter is closed.
  for (QPushButton* button : cbCharButton) button->setEnabled(deviceEnabled_ && !running_);
  txtCharPath->setEnabled(!running_);
}

void CharacterizePage::cbCharButton_Click(int index) {
  if (running_ || index < 0 || index >= ButtonCount) return;
  // The action works on the folder and serial number it started with.
  const QString folder = charPath_;
  const QString boxText = txtSN->text();
  running_ = true;
  applyEnabled();
  const bool timed = index <= 5;
  if (timed) ExeTimer(0);
  QString serial, collected;
  // Set Serial Number gets the raw box text and Get needs no serial; for the others a rejected
  // serial skips the action, but buttons 1 to 4 still emit their timing.
  const bool serialNeeded = index >= 1 && index != 5;
  if (!serialNeeded || TakeSerialNumber(boxText, serial)) {
    switch (index) {
      case 0: SetSerialNumber(boxText); break;
      case 1: CollectElectricalCell(folder, serial, &collected); break;
      case 2: CollectLoadCell(folder, serial, {}, &collected); break;
      case 3: CollectAccelerometer(folder, serial, {}, &collected); break;
      case 4: CollectTemperature(folder, serial, &collected); break;
      // setText raises no focus-out, so the plots are not reloaded for the serial read back until
      // the box next loses focus or the folder is set.
      case 5: txtSN->setText(ReadSerialNumber()); break;
      case 6: CreateNormalizationFile(folder, serial); break;
      case 7: SendNormalizationFile(folder, serial); break;
    }
  }
  // collected holds the lines shown even when the file was not written, so an incomplete
  // collection is still plotted; an empty one leaves the plot as it was.
  if (PlotOfButton(index) >= 0 && !collected.isEmpty()) showPlot(PlotOfButton(index), collected);
  if (timed) emit executionTimed(qint32(ExeTimer(1)));
  running_ = false;
  applyEnabled();
}

void CharacterizePage::showOpenedText(const QString& path, const QString& text) {
  QString t = text;
  // Folding CR LF and dropping one trailing newline keeps an empty last line out of the data
  // window; the plot still gets the unaltered text.
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (t.endsWith(QLatin1Char('\n'))) t.chop(1);
  for (const QString& line : t.split(QLatin1Char('\n'))) MessageToData(line);
  CharKind kind;
  if (CharKindOfFileName(QFileInfo(path).fileName(), kind)) showPlot(int(kind), text);
}

bool CharacterizePage::saveChartImage(const QString& path) const {
  // With no tab the current widget is null and the result is false; grab() renders the chart at
  // its current size.
  auto* chart = qobject_cast<CharChart*>(tabCharPlots->currentWidget());
  return chart && chart->grab().save(path, "PNG");
}

void CharacterizePage::showPlot(int kind, const QString& text) {
  chtCharPlot[kind]->showPlot(CharPlotOf(CharKind(kind), text));
  tabCharPlots->setCurrentIndex(kind);
}

void CharacterizePage::showFolderPlots() {
  if (!SerialNumberUsable(txtSN->text())) return;
  const QString serial = PadSerialNumber(txtSN->text());
  plottedSerial_ = serial;
  for (int k = 0; k < CharKindCount; ++k) {
    // Each file name is built from the folder, the kind's word and the padded serial.
    const QString path = CharFilePath(charPath_, CharKindWord(CharKind(k)), serial);
    chtCharPlot[k]->showPlot(CharPlotOf(CharKind(k), ReadDataFile(path)));
  }
}

void CharacterizePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Beside the main window, as high as it, within the screen.
  const QRect main = window()->frameGeometry();
  // Example: a main frame from x 0 to 999 that is 700 high gives a window starting at x 1003, 820
  // wide and 700 high; a frame 500 high still gets 600.
  QRect place(main.topRight() + QPoint(4, 0), QSize(820, qMax(main.height(), 600)));
  if (const QScreen* shown = window()->screen()) {
    const QRect room = shown->availableGeometry();
    place.setSize(place.size().boundedTo(room.size()));
    // Too far right, the window slides left to the screen edge and may then overlap the main
    // window; its top stays level with the main window's.
    if (place.right() > room.right()) place.moveRight(room.right());
  }
  frmCharPlots->setGeometry(place);
  frmCharPlots->show();
}

void CharacterizePage::hideEvent(QHideEvent* event) {
  frmCharPlots->hide();
  QWidget::hideEvent(event);
}

bool CharacterizePage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtCharPath && event->type() == QEvent::MouseButtonDblClick) {
    txtCharPath_DblClick();
    // Consumed, so the line edit does not also handle the double click; the focus loss below is
    // passed on, and the line edit still gets it.
    return true;
  }
  if (watched == txtSN && event->type() == QEvent::FocusOut) txtSN_LostFocus();
  return QWidget::eventFilter(watched, event);
}
