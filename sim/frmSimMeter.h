#pragma once
// The "Simulated Meter" window: the simulated meter's settings (mass,
// attitude, temperature, keys, version, error log, switches, last values,
// selection) and its faults, for a person trying the programs without a
// meter. The settings are the same as tessik-cli sim-set's, kept in the
// meter's state file.
#include <QDialog>
#include <QMap>

class QAction;
class QComboBox;
class QLineEdit;
class QSpinBox;
class SimMeter;

class frmSimMeter : public QDialog {
  Q_OBJECT
 public:
  frmSimMeter(SimMeter& meter, QWidget* parent = nullptr);

  // Shows the meter's settings as they are now (another program may have
  // changed them).
  void reload();

 private:
  // Applies "key=value" settings; a refused one is reported and nothing changes.
  bool apply(const QStringList& settings);
  void applyFields();
  // Shows the named fault (or none) after `after` more reports.
  void applyFault(const QString& name, int after);

  SimMeter& meter_;
  QMap<QString, QLineEdit*> fields_;  // by setting key
  QStringList shown_;                 // the settings as last shown
  QComboBox* cboFault_ = nullptr;
  QSpinBox* txtFaultAfter_ = nullptr;
};

// The Tools menu's "Simulated Meter..." entry: shown only while the simulated
// meter is in use; opens its window (one per owner) or brings it forward.
QAction* SimMeterMenuAction(QWidget* owner);
