/*
 * Reads and applies the global meter options. TakeMeterOption consumes one argument at a time
 * while the caller scans the command line. ApplyMeterOptions then checks every folder named before
 * it switches the program folder or starts the simulated meter.
 */
#include "ProgramOptions.h"

#include <QDir>
#include <QFileInfo>

#include "ProgramFolder.h"
#include "SimBackend.h"

// Returns true when the argument at i was a meter option, even when error was set for a missing
// folder; false leaves it for the caller. i is moved past a separate folder argument.
bool TakeMeterOption(const QStringList& args, qsizetype& i, MeterOptions& options, QString& error) {
  const QString& arg = args[i];
  if (arg == QStringLiteral("--simulated-meter")) {
    options.simulated = true;
  } else if (arg.startsWith(QStringLiteral("--simulated-meter="))) {
    options.simulated = true;
    // Everything after the first '='. "--simulated-meter=" leaves the folder empty, the same as
    // giving no folder.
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
  // Example: a path that names a file is refused, and a missing path is created with its parents
  // before the writability test.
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
  // Both folders were checked above before either is applied, so a refused simulated-meter folder
  // leaves the program folder unchanged.
  if (!options.programFolder.isEmpty()) SetProgramFolder(options.programFolder);
  // An empty meterFolder was checked above as the default folder but is passed on unchanged here;
  // the simulated meter's report recording is turned off.
  if (options.simulated) UseSimulatedMeter(options.meterFolder).meter().setRecordReports(false);
  return {};
}

QString MeterOptionsHelp() {
  return QStringLiteral(
      "  --simulated-meter[=FOLDER]  use the simulated meter, keeping its files in FOLDER\n"
      "                              (default: ~/.local/share/tessik/simulated-meter);\n"
      "                              without it only the real meter is looked for\n"
      "  --program-folder DIR        keep Settings.ini, Errors.Txt and the reports in DIR\n"
      "                              (created when missing), and look for the data files\n"
      "                              there first\n");
}

QString ProgramFilesHelp() {
  // %1 is filled with the build's TESSIK_INSTALLED_DATA path.
  return QStringLiteral(
             "  Settings.ini, Errors.Txt, NormWarn.Txt, NormStat.Txt\n"
             "      in the program's folder; for an installed program, or when that folder\n"
             "      is not writable, in the per-user data folder ~/.local/share/tessik\n"
             "  NormConst.txt, NormLims.txt\n"
             "      and the other data files: the first found beside the program (or in the\n"
             "      --program-folder), in ~/.local/share/tessik (the user's own copy), in\n"
             "      %1 (the installed one)\n")
      .arg(QStringLiteral(TESSIK_INSTALLED_DATA));
}
