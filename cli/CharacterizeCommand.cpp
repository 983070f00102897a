/*
 * Holds a console prompter for the characterization, which prints each message and answers it, and
 * a filter that echoes the data list's file lines. Print turns CR LF into LF and adds a line end.
 * It writes in the local 8-bit encoding and flushes, so output keeps its order with the prompts.
 */
#include "CharacterizeCommand.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "CharCreateNorm.h"
#include "CharSetup.h"
#include "CharWorkflow.h"
#include "ErrHdlr.h"
#include "Prompts.h"
#include "Sinks.h"
#include "ZelHID.h"

namespace {
void Print(FILE* stream, const QString& text) {
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  const QByteArray bytes = t.toLocal8Bit() + '\n';
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
  std::fflush(stream);
}

// Prints every message; the operator's steps wait for Enter unless --yes.
class CharacterizePrompter : public Prompter {
 public:
  CharacterizePrompter(bool yes, bool force, const QString& grainTemperature, FILE* out)
      : yes_(yes), force_(force), grainTemperature_(grainTemperature), out_(out) {}

  MsgAnswer message(const MessageRequest& request) override {
    Print(out_, request.text);
    // A limit warning ends in this question; --force answers Yes, otherwise No refuses the
    // normalization file.
    if (request.text.endsWith(QStringLiteral(" Create File Anyway?"))) return force_ ? MsgAnswer::Yes : MsgAnswer::No;
    // A message that is not an operator step takes the box's preselected answer, so no other
    // message waits for input.
    if (!operatorStep(request.text)) return request.preselected();
    if (yes_) return MsgAnswer::Ok;
    Print(out_, QStringLiteral("(press Enter when done)"));
    char line[256];
    // No more input: nobody is there to do the step.
    return std::fgets(line, sizeof line, stdin) ? MsgAnswer::Ok : MsgAnswer::Cancel;
  }
  QString input(const QString& prompt, const QString&, const QString&) override {
    // Asked again only when the value was refused: then give up.
    Print(out_, prompt);
    // The first call returns the temperature given and later calls return empty text, so a refused
    // value is not offered again.
    return std::exchange(grainTemperature_, QString());
  }
  QString openFileName(const FileDialogRequest&) override { return {}; }
  QString saveFileName(const FileDialogRequest&) override { return {}; }
  QString chooseFolder(const QString&, const QString&) override { return {}; }
  void processEvents() override { QCoreApplication::processEvents(); }

 private:
  static bool operatorStep(const QString& text) {
    // Steps are recognized by exact text, so a prompt whose wording differs is answered without
    // waiting.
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
    Print(out, line);
}
}  // namespace

QString CharacterizeUsage() {
  return QStringLiteral(
      "usage: tessik-cli [--simulated-meter[=FOLDER]] [--program-folder DIR] characterize --folder DIR --serial S\n"
      "                  [--setup FILE] [--grain-temperature T] [--yes] [--force]");
}
