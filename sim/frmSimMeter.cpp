/*
 * Builds a dialog over a SimMeter with one line edit per setting key except fault, after and
 * times, plus a fault choice, an after-count and four fault buttons. reload reads
 * meter_.settings() into shown_ and fills the controls from it. Every change goes back as
 * "key=value" lines through apply, which reports a refused setting and reloads either way.
 * applyFields finds changes by comparing against shown_, which is why the constructor ends by
 * calling reload. SimMeterMenuAction makes the dialog once per owner and reuses it.
 */
#include "frmSimMeter.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "GuiWidgets.h"
#include "Prompts.h"
#include "SimBackend.h"
#include "ZelHID.h"
#include "SimMeter.h"

namespace {
// The fault settings have controls of their own; every other key is a field.
bool IsFaultKey(const QString& key) {
  return key == QLatin1String("fault") || key == QLatin1String("after") || key == QLatin1String("times");
}

// Returns the text after "key=" in the first line with that prefix, or an empty string when none
// has it; the '=' keeps "after" from matching a longer key that only starts with it.
QString ValueOf(const QStringList& settings, const QString& key) {
  for (const QString& line : settings)
    if (line.startsWith(key + QLatin1Char('='))) return line.mid(key.size() + 1);
  return {};
}

// "busy-polls" -> "txtSim_busy_polls"
QString FieldName(const QString& key) { return QStringLiteral("txtSim_") + QString(key).replace(QLatin1Char('-'), QLatin1Char('_')); }
}  // namespace

frmSimMeter::frmSimMeter(SimMeter& meter, QWidget* parent) : QDialog(parent), meter_(meter) {
  setObjectName(QStringLiteral("frmSimMeter"));
  setWindowTitle(QStringLiteral("Simulated Meter"));

  auto* state = new QGroupBox(QStringLiteral("Meter State"), this);
  state->setObjectName(QStringLiteral("FraSimState"));
  auto* form = new QFormLayout(state);
  for (const auto& [key, description] : SimMeter::settingKeys()) {
    if (IsFaultKey(key)) continue;
    auto* field = new QLineEdit(state);
    field->setObjectName(FieldName(key));
    field->setToolTip(description);
    // The label's name drops the field's "txt": key "busy-polls" gives field "txtSim_busy_polls"
    // and label "lblSim_busy_polls".
    form->addRow(BuddyLabel(QStringLiteral("lbl") + FieldName(key).mid(3), key + QLatin1Char(':'), field, state), field);
    fields_.insert(key, field);
  }
  auto* cmdApply = MakeButton(QStringLiteral("cmdSimApply"), QStringLiteral("Apply"), state);
  auto* cmdReload = MakeButton(QStringLiteral("cmdSimReload"), QStringLiteral("Reload"), state);
  auto* stateButtons = new QHBoxLayout;
  stateButtons->addStretch(1);
  stateButtons->addWidget(cmdReload);
  stateButtons->addWidget(cmdApply);
  form->addRow(stateButtons);

  auto* faults = new QGroupBox(QStringLiteral("Faults"), this);
  faults->setObjectName(QStringLiteral("FraSimFaults"));
  auto* faultForm = new QFormLayout(faults);
  cboFault_ = new QComboBox(faults);
  cboFault_->setObjectName(QStringLiteral("cboSimFault"));
  // "none" is item 0, ahead of the meter's fault names; Set Fault sends whatever text is current,
  // "none" included.
  cboFault_->addItem(QStringLiteral("none"));
  cboFault_->addItems(SimMeter::faultNames());
  txtFaultAfter_ = new QSpinBox(faults);
  txtFaultAfter_->setObjectName(QStringLiteral("txtSimFaultAfter"));
  txtFaultAfter_->setRange(0, 1000000);
  txtFaultAfter_->setToolTip(QStringLiteral("Reports the meter still handles normally before the fault shows"));
  faultForm->addRow(BuddyLabel(QStringLiteral("lblSimFault"), QStringLiteral("Fault:"), cboFault_, faults), cboFault_);
  faultForm->addRow(BuddyLabel(QStringLiteral("lblSimFaultAfter"), QStringLiteral("After reports:"), txtFaultAfter_, faults),
                    txtFaultAfter_);
  auto* cmdFault = MakeButton(QStringLiteral("cmdSimFault"), QStringLiteral("Set Fault"), faults);
  auto* cmdUnplug = MakeButton(QStringLiteral("cmdSimUnplug"), QStringLiteral("Unplug"), faults);
  auto* cmdSilent = MakeButton(QStringLiteral("cmdSimStopAnswering"), QStringLiteral("Stop Answering"), faults);
  auto* cmdHealthy = MakeButton(QStringLiteral("cmdSimClearFault"), QStringLiteral("Clear Fault"), faults);
  auto* faultButtons = new QHBoxLayout;
  for (QPushButton* button : {cmdFault, cmdUnplug, cmdSilent, cmdHealthy}) faultButtons->addWidget(button);
  faultForm->addRow(faultButtons);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(state);
  layout->addWidget(faults);

  connect(cmdApply, &QPushButton::clicked, this, &frmSimMeter::applyFields);
  connect(cmdReload, &QPushButton::clicked, this, &frmSimMeter::reload);
  connect(cmdFault, &QPushButton::clicked, this, [this] { applyFault(cboFault_->currentText(), txtFaultAfter_->value()); });
  // The three shortcut buttons send fixed fault names with after=0, so by the spin box's own
  // meaning no further reports are handled normally first; the spin box value is not used.
  connect(cmdUnplug, &QPushButton::clicked, this, [this] { applyFault(QStringLiteral("unplugged"), 0); });
  connect(cmdSilent, &QPushButton::clicked, this, [this] { applyFault(QStringLiteral("no-answer"), 0); });
  connect(cmdHealthy, &QPushButton::clicked, this, [this] { applyFault(QStringLiteral("none"), 0); });
  reload();
}

void frmSimMeter::reload() {
  // A missing key shows as an empty field, and a missing after shows as 0, since toInt on empty
  // text gives 0.
  shown_ = meter_.settings();
  for (auto it = fields_.begin(); it != fields_.end(); ++it) it.value()->setText(ValueOf(shown_, it.key()));
  cboFault_->setCurrentText(ValueOf(shown_, QStringLiteral("fault")));
  txtFaultAfter_->setValue(ValueOf(shown_, QStringLiteral("after")).toInt());
}

bool frmSimMeter::apply(const QStringList& settings) {
  const QString wrong = meter_.applySettings(settings);
  if (!wrong.isEmpty()) {
    MessageRequest request;
    request.text = QStringLiteral("Not applied: ") + wrong;
    request.icon = MsgIcon::Exclamation;
    request.title = windowTitle();
    Prompts().message(request);
  }
  // Reloads even after a refusal, so the fields show what the meter holds rather than the refused
  // text.
  reload();
  return wrong.isEmpty();
}

// Only the fields the person changed: the rest may have been changed by
// another program meanwhile.
void frmSimMeter::applyFields() {
  QStringList settings;
  for (auto it = fields_.begin(); it != fields_.end(); ++it)
    if (it.value()->text() != ValueOf(shown_, it.key())) settings << it.key() + QLatin1Char('=') + it.value()->text();
  apply(settings);
}

void frmSimMeter::applyFault(const QString& name, int after) {
  apply({QStringLiteral("fault=") + name, QStringLiteral("after=") + QString::number(after)});
}

QAction* SimMeterMenuAction(QWidget* owner) {
  auto* action = new QAction(QStringLiteral("Simulated Meter..."), owner);
  action->setObjectName(QStringLiteral("mnuToolsSimMeter"));
  auto* backend = dynamic_cast<SimBackend*>(&HidBackendInUse());
  // Visibility is decided once, when the action is made; the trigger checks the backend again and
  // does nothing unless it is a SimBackend.
  action->setVisible(backend != nullptr);
  QObject::connect(action, &QAction::triggered, owner, [owner] {
    auto* sim = dynamic_cast<SimBackend*>(&HidBackendInUse());
    if (!sim) return;
    // The object name set in the constructor lets an existing window be found among owner's direct
    // children and reused; reload then picks up changes made while it was hidden.
    auto* window = owner->findChild<frmSimMeter*>(QStringLiteral("frmSimMeter"), Qt::FindDirectChildrenOnly);
    if (!window) window = new frmSimMeter(sim->meter(), owner);
    window->reload();
    window->show();
    window->raise();
    window->activateWindow();
  });
  return action;
}
