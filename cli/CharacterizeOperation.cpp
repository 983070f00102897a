/*
 * Runs the whole characterization from the command line. Options are parsed and checked, and a
 * console prompter replaces the window's boxes. The four collections and the normalization file
 * then run in turn against the meter, and the previous prompter is put back. File lines the data
 * list gains are echoed to out while the run lasts.
 */
#include "CharacterizeOperation.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <utility>

#include "CharCreateNorm.h"
#include "CharSetup.h"
#include "CharWorkflow.h"
#include "CliCommon.h"
#include "ErrHdlr.h"
#include "Prompts.h"
#include "Sinks.h"
#include "ZelHID.h"

namespace {
// Prints every message; the operator's steps wait for Enter unless --yes.
class CharacterizePrompter : public Prompter {
 public:
  CharacterizePrompter(bool yes, bool force, const QString& grainTemperature, FILE* out)
      : yes_(yes), force_(force), grainTemperature_(grainTemperature), out_(out) {}

  MsgAnswer message(const MessageRequest& request) override {
    PrintMessage(out_, request.text);
    // Limit warnings end with this question: --force answers Yes, otherwise No, and the
    // normalization file is not written.
    if (request.text.endsWith(QStringLiteral(" Create File Anyway?"))) return force_ ? MsgAnswer::Yes : MsgAnswer::No;
    if (!operatorStep(request.text)) return request.preselected();
    if (yes_) return MsgAnswer::Ok;
    PrintLine(out_, QStringLiteral("(press Enter when done)"));
    char line[256];
    // No more input: nobody is there to do the step.
    return std::fgets(line, sizeof line, stdin) ? MsgAnswer::Ok : MsgAnswer::Cancel;
  }
  QString input(const QString& prompt, const QString&, const QString&) override {
    // Asked again only when the value was refused: then give up.
    PrintMessage(out_, prompt);
    // Hands out the --grain-temperature text once; a second request gets empty text, so a refused
    // value is not offered again.
    return std::exchange(grainTemperature_, QString());
  }
  QString openFileName(const FileDialogRequest&) override { return {}; }
  QString saveFileName(const FileDialogRequest&) override { return {}; }
  QString chooseFolder(const QString&, const QString&) override { return {}; }
  void processEvents() override { QCoreApplication::processEvents(); }

 private:
  static bool operatorStep(const QString& text) {
    // Matched by exact text against the prompts for emptying the cell, adding the mass and the
    // three positions; any other message is answered without waiting.
    if (text == EmptyCellPrompt() || text == AddMassPrompt(CharSetup().Mass[1])) return true;
    for (int p = 0; p < 3; ++p)
      if (text == PositionInstruction(p)) return true;
    return false;
  }

  bool yes_;
  bool force_;
  QString grainTemperature_;
  FILE* out_;
};

// The data window's file lines ("Open: ", "Close: ", "Error Writing ").
void EchoFileLine(FILE* out, const QString& line) {
  if (line.startsWith(QStringLiteral("Open: ")) || line.startsWith(QStringLiteral("Close: ")) ||
      line.startsWith(QStringLiteral("Error Writing ")))
    PrintLine(out, line);
}

// Prints the reason and the usage on err and gives exit code 2.
int Usage(FILE* err, const QString& why) {
  PrintLine(err, QStringLiteral("tessik-cli characterize: ") + why);
  PrintLine(err, CharacterizeUsage());
  return 2;
}
}  // namespace

QString CharacterizeUsage() {
  return QStringLiteral(
      "usage: tessik-cli [--simulated-meter[=FOLDER]] [--program-folder DIR] characterize --folder DIR --serial S\n"
      "                  [--setup FILE] [--grain-temperature T] [--yes] [--force]");
}

int RunCharacterizeCommand(const QStringList& args, FILE* out, FILE* err) {
  NamedOptions options;
  if (const QString problem = ParseNamedOptions(
          args,
          {QStringLiteral("--folder"), QStringLiteral("--serial"), QStringLiteral("--setup"),
           QStringLiteral("--grain-temperature")},
          {QStringLiteral("--yes"), QStringLiteral("--force")}, options);
      !problem.isEmpty())
    return Usage(err, problem);
  const QString folder = options.values.value(QStringLiteral("--folder"));
  const QString serialText = options.values.value(QStringLiteral("--serial"));
  const QString setup = options.values.value(QStringLiteral("--setup"));
  // Defaults to "25.0" when the option is absent; the text, not the parsed number, is what the
  // prompter later answers.
  const QString grain = options.values.value(QStringLiteral("--grain-temperature"), QStringLiteral("25.0"));
  const bool yes = options.flags.contains(QStringLiteral("--yes"));
  const bool force = options.flags.contains(QStringLiteral("--force"));
  const QStringList given = options.values.keys();
  if (!given.contains(QStringLiteral("--folder")) || !QFileInfo(folder).isDir())
    return Usage(err, QStringLiteral("--folder DIR must name an existing folder"));
  if (!given.contains(QStringLiteral("--serial"))) return Usage(err, QStringLiteral("--serial S is required"));
  QString padded;
  if (const QString wrong = SerialArgument(serialText, padded); !wrong.isEmpty()) return Usage(err, wrong);
  // The parsed value only decides whether the text is accepted, and is then dropped.
  if (float celsius; !ParseGrainTemperature(grain, celsius))
    return Usage(err, QStringLiteral("--grain-temperature must be a number of degrees Celsius from -40 to 60"));
  // An empty or absent --setup skips this check.
  if (!setup.isEmpty() && !QFileInfo(setup).isFile()) return Usage(err, QStringLiteral("no setup file ") + setup);

  CharacterizePrompter prompter(yes, force, grain, out);
  Prompter* previous = &Prompts();
  // From here to the end every message goes to this prompter. It lives on this stack frame, so the
  // previous one is restored before returning.
  SetPrompter(&prompter);
  // The connection captures out and lasts only for the run; it is disconnected before the function
  // returns.
  const auto echo = QObject::connect(&DataList(), &MessageList::lineAdded, [out](const QString& line) {
    EchoFileLine(out, line);
  });
  QString serial;
  // The setup is checked before anything is collected; each collection that
  // needs it reads it again.
  bool done = TakeSerialNumber(padded, serial) && ReadCharSetup(setup);
  if (done) {
    FindDevice();
    // Each step only after the one before it succeeded: a file left out
    // would be reported as a normalization failure later.
    done = CollectElectricalCell(folder, serial) && CollectLoadCell(folder, serial, setup) &&
           CollectAccelerometer(folder, serial, setup) && CollectTemperature(folder, serial) &&
           CreateNormalizationFile(folder, serial);
    // Closed whether or not the collections succeeded.
    CloseDevice();
  }
  QObject::disconnect(echo);
  SetPrompter(previous);
  // 0 only when every step returned true; any refusal or failure gives 1.
  return done ? 0 : 1;
}
