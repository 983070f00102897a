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

QString MeterOptionsHelp() {
  return QStringLiteral(
      "  --simulated-meter[=FOLDER]  use the simulated meter, keeping its files in FOLDER\n"
      "                              (default: ~/.local/share/tessik/simulated-meter);\n"
      "                              without it only the real meter is looked for\n"
      "  --program-folder DIR        keep Settings.ini, Errors.Txt and the reports in DIR,\n"
      "                              and look for the data files there first\n");
}

QString ProgramFilesHelp() {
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
