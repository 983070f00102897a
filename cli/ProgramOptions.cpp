#include "ProgramOptions.h"

#include <QDir>
#include <QFileInfo>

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

namespace {
// A folder the program writes into: created when missing, then it must be a
// writable folder. Returns why not, or empty text.
QString UsableFolder(const QString& what, const QString& path) {
  const QFileInfo info(path);
  if (info.exists() && !info.isDir()) return what + QStringLiteral(" ") + path + QStringLiteral(" is not a folder");
  if (!info.exists() && !QDir().mkpath(path)) return QStringLiteral("cannot create ") + what + QStringLiteral(" ") + path;
  if (!QFileInfo(path).isWritable()) return what + QStringLiteral(" ") + path + QStringLiteral(" is not writable");
  return {};
}
}  // namespace

QString ApplyMeterOptions(const MeterOptions& options) {
  if (!options.programFolder.isEmpty()) {
    if (QString why = UsableFolder(QStringLiteral("the program folder"), options.programFolder); !why.isEmpty())
      return why;
  }
  if (options.simulated) {
    const QString folder = options.meterFolder.isEmpty() ? DefaultSimulatedMeterFolder() : options.meterFolder;
    if (QString why = UsableFolder(QStringLiteral("the simulated meter's folder"), folder); !why.isEmpty()) return why;
  }
  if (!options.programFolder.isEmpty()) SetProgramFolder(options.programFolder);
  if (options.simulated) UseSimulatedMeter(options.meterFolder).meter().setRecordReports(false);
  return {};
}
