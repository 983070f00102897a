#include "ProgramOptions.h"

#include "ProgramFolder.h"
#include "SimBackend.h"

bool TakeMeterOption(const QStringList& args, qsizetype& i, MeterOptions& options, QString& error) {
  const QString& arg = args[i];
  if (arg == QStringLiteral("--simulated-meter")) {
    options.simulated = true;
  } else if (arg.startsWith(QStringLiteral("--simulated-meter="))) {
    options.simulated = true;
    options.meterFolder = arg.section(QLatin1Char('='), 1);
  } else if (arg == QStringLiteral("--program-folder")) {
    if (i + 1 >= args.size()) {
      error = QStringLiteral("--program-folder needs a folder");
      return true;
    }
    options.programFolder = args[++i];
  } else if (arg.startsWith(QStringLiteral("--program-folder="))) {
    options.programFolder = arg.section(QLatin1Char('='), 1);
  } else {
    return false;
  }
  return true;
}

void ApplyMeterOptions(const MeterOptions& options) {
  if (!options.programFolder.isEmpty()) SetProgramFolder(options.programFolder);
  if (options.simulated) UseSimulatedMeter(options.meterFolder).meter().setRecordReports(false);
}
