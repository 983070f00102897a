// tessik-cli sim-set KEY=VALUE ... and sim-show: the simulated meter's state
// (mass, attitude, temperature, keys, faults, ...) from scripts. Both need
// --simulated-meter; the state is kept in the meter's folder, so the next
// call of either program sees it.
#include "SimOperations.h"

#include "CliCommon.h"
#include "SimBackend.h"
#include "ZelHID.h"

namespace {
// The simulated meter the global options installed, or nullptr.
SimMeter* SimulatedMeter(const CliContext& context) {
  if (!context.meter.simulated) return nullptr;
  auto* backend = dynamic_cast<SimBackend*>(&HidBackendInUse());
  return backend ? &backend->meter() : nullptr;
}
}  // namespace

QString SimSettingsHelp() {
  QString text = QStringLiteral("Settings of sim-set (sim-show prints them all):\n");
  for (const auto& [key, description] : SimMeter::settingKeys())
    text += QStringLiteral("  %1 %2\n").arg(key, -14).arg(description);
  return text + QStringLiteral("Fault names: ") + SimMeter::faultNames().join(QStringLiteral(", ")) + QLatin1Char('\n');
}

int RunSimSet(const QStringList& args, const CliContext& context) {
  SimMeter* meter = SimulatedMeter(context);
  if (!meter) return UsageError(QStringLiteral("sim-set needs --simulated-meter"));
  const QString wrong = args.isEmpty() ? QStringLiteral("no KEY=VALUE setting given") : meter->applySettings(args);
  if (wrong.isEmpty()) return 0;
  Print(stderr, SimSettingsHelp());
  return UsageError(QStringLiteral("sim-set: ") + wrong);
}

int RunSimShow(const QStringList& args, const CliContext& context) {
  SimMeter* meter = SimulatedMeter(context);
  if (!meter) return UsageError(QStringLiteral("sim-show needs --simulated-meter"));
  if (!args.isEmpty()) return UsageError(QStringLiteral("sim-show takes no arguments"));
  for (const QString& line : meter->settings()) PrintLine(stdout, line);
  PrintLine(stdout, QStringLiteral("fault names: ") + SimMeter::faultNames().join(QLatin1Char(' ')));
  return 0;
}
