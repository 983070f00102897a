// Fault injection: how an armed fault counts the reports and changes the
// meter's answers.
#include "SimDevice.h"
#include "SimMeter.h"
#include "SimText.h"

namespace {
// A status byte no command expects (the UnexpectedStatus fault).
constexpr quint8 UnexpectedStatusByte = 0xEE;
// Bytes that arrive of a short answer.
constexpr int TruncatedLength = 5;

// Pairs one fault with the text name that sim-set and the state file use for it.
struct FaultName {
  SimMeter::Fault fault;
  const char* name;
};
// Each fault appears exactly once, so faultName and faultFromName are inverses; the order here is
// the order faultNames() lists them in.
constexpr FaultName kFaultNames[] = {
    {SimMeter::Fault::NoAnswer, "no-answer"},
    {SimMeter::Fault::Unplugged, "unplugged"},
    {SimMeter::Fault::TruncatedAnswer, "short-answer"},
    {SimMeter::Fault::GarbageAnswer, "garbled-answer"},
    {SimMeter::Fault::UnexpectedStatus, "unexpected-status"},
    {SimMeter::Fault::StaysBusy, "busy-forever"},
    {SimMeter::Fault::OversizedFile, "oversized-file"},
};

// The five file download commands, the only commands an OversizedFile fault changes.
bool IsFileDownload(quint8 code) {
  return code == CmdGetProductFile || code == CmdGetUserFile || code == CmdGetLanguageFile ||
         code == CmdGetNormalizationFile || code == CmdGetKeyFile;
}

// Where the text of a file answer starts.
int FileTextPosition(quint8 code) {
  // Product and language answers start their text at their own offsets; the user, normalization
  // and key files (and any other code) use FileTextStart.
  return code == CmdGetProductFile ? ProductTextStart : code == CmdGetLanguageFile ? LanguageTextStart : FileTextStart;
}
}  // namespace

QString SimMeter::faultName(Fault fault) {
  for (const FaultName& entry : kFaultNames)
    if (entry.fault == fault) return QString::fromLatin1(entry.name);
  // An empty name for a fault value missing from the table.
  return {};
}

QStringList SimMeter::faultNames() {
  QStringList names;
  for (const FaultName& entry : kFaultNames) names << QString::fromLatin1(entry.name);
  return names;
}

// An exact, case-sensitive match; on false `fault` is left untouched.
bool SimMeter::faultFromName(const QString& name, Fault& fault) {
  for (const FaultName& entry : kFaultNames) {
    if (name == QLatin1String(entry.name)) {
      fault = entry.fault;
      return true;
    }
  }
  return false;
}

// Runs once for every non-empty report, uploads included. A faultTimes of 0 means no fault, and -1
// (until cleared) counts as active. For example, armFault(f, 2) lets two reports pass as
// faultAfter goes 2→1→0; the third returns true.
bool FaultShowsNow(SimState& state) {
  if (state.faultTimes == 0) return false;
  if (state.faultAfter > 0) {
    --state.faultAfter;
    return false;
  }
  return true;
}

// Narrows which commands a showing fault changes; every other fault hits all commands.
bool FaultHits(const SimState& state, quint8 code) {
  switch (state.fault) {
    case SimMeter::Fault::OversizedFile: return IsFileDownload(code);
    case SimMeter::Fault::StaysBusy:
      return code == CmdGetCellADC || code == CmdAccessLoadCell || code == CmdAccessMeasSeq;
    default: return true;
  }
}

QByteArray ApplyFault(SimDevice& device, quint8 code, QByteArray answer) {
  SimState& s = device.state;
  // Only applied faults use up a count, so commands that FaultHits skips do not consume it; -1
  // stays -1.
  if (s.faultTimes > 0) --s.faultTimes;
  switch (s.fault) {
    case SimMeter::Fault::NoAnswer:
    case SimMeter::Fault::Unplugged:
      return {};
    case SimMeter::Fault::UnexpectedStatus:
      answer[2] = char(UnexpectedStatusByte);
      return answer;
    case SimMeter::Fault::TruncatedAnswer:
      return answer.left(TruncatedLength);
    case SimMeter::Fault::GarbageAnswer:
      for (char& byte : answer) {
        // A linear congruential step; the seed lives on the device, so successive garbled answers
        // differ. Only its top 8 bits become the byte.
        device.garbageSeed = device.garbageSeed * 1664525u + 1013904223u;
        byte = char(device.garbageSeed >> 24);
      }
      return answer;
    case SimMeter::Fault::StaysBusy:
      // The sequence poll gets its own busy value; the ADC and load cell polls get AdcBusy.
      answer[2] = char(code == CmdAccessMeasSeq ? SeqBusy : AdcBusy);
      return answer;
    case SimMeter::Fault::OversizedFile: {
      // The text without its "<EOF>" line, then one long line up to the end.
      const int start = FileTextPosition(code);
      QString text = CutAtEndOfFile(ReportText(answer, start));
      const qsizetype eof = text.lastIndexOf(QLatin1String("<EOF>"));
      // The last "<EOF>" goes, along with everything after it.
      if (eof >= 0) text.truncate(eof);
      // Guards against a negative size, which would start the fill at `start` itself.
      const int used = qMax(0, ReportTextSize(text));
      // Keeps the header bytes before the text, then zero-pads to the full report length.
      answer = answer.left(start).leftJustified(SimMeter::ReportLength, '\0');
      PutReportText(answer, start, text);
      // Fills every byte after the text with 'X', so the report is full and no end marker follows
      // the text.
      for (int i = start + used; i < SimMeter::ReportLength; ++i) answer[i] = 'X';
      return answer;
    }
  }
  // Reached only for a fault value outside the switch.
  return answer;
}
