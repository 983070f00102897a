// Exchange cost: one command through USBcmds and ZelHID over the simulated
// backend, beside the bare backend write + read of the same report; the same
// for a whole language file read. Also shows how much of the transport's
// cost is its diagnostics trace.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "Timing.h"
#include "ErrHdlr.h"
#include "ProgramFolder.h"
#include "SimBackend.h"
#include "Sinks.h"
#include "USBcmds.h"
#include "ZelHID.h"

namespace {

// Median time of one call in microseconds, over `runs` calls.
double MedianMicros(int runs, const std::function<void()>& body) { return TimeCalls(runs, 1e6, body).median; }

// The bare backend exchange: the request report written, one answer read.
double BareExchange(SimBackend& backend, int runs, std::initializer_list<quint8> request) {
  std::vector<quint8> out(size_t(OutputReportByteLength), 0), in(size_t(InputReportByteLength), 0);
  std::copy(request.begin(), request.end(), out.begin());
  return MedianMicros(runs, [&] {
    if (backend.write(out.data(), int(out.size())) != int(out.size())) qFatal("bare write failed");
    if (backend.read(in.data(), int(in.size()), 1000) <= 0) qFatal("bare read failed");
  });
}

// How many diagnostics lines one call adds.
int TraceLinesOf(const std::function<void()>& body) {
  int lines = 0;
  const auto connection = QObject::connect(&HidDiagList(), &MessageList::lineAdded, [&] { ++lines; });
  body();
  QObject::disconnect(connection);
  return lines;
}

// A language file that fills the report: 16-bit menu texts up to the end.
QString FullLanguage(int reportLength) {
  QString text = QStringLiteral("L\r\nLngIdx=0\r\n$Desc=Benchmark\r\n");
  const auto bytes = [](const QString& t) {  // report bytes: "$" values count twice
    int n = 0;
    for (const QString& line : t.split(QStringLiteral("\r\n"))) {
      const int eq = int(line.indexOf(QLatin1Char('=')));
      n += line.startsWith(QLatin1Char('$')) && eq >= 0 ? eq + 1 + 2 * (int(line.size()) - eq - 1) + 4 : int(line.size()) + 2;
    }
    return n;
  };
  for (int i = 1;; ++i) {
    const QString entry = QStringLiteral("$MT%1=Menu text number %1 of the meter\r\n").arg(i, 3, 10, QLatin1Char('0'));
    if (2 + bytes(text + entry + QStringLiteral("<EOF>\r\n")) > reportLength) break;
    text += entry;
  }
  return text + QStringLiteral("<EOF>\r\n");
}

void Line(const char* what, double commandUs, double bareUs) {
  std::printf("%-36s %10.2f us   bare backend %8.2f us   ratio %7.1f\n", what, commandUs, bareUs, commandUs / bareUs);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir program, meterFolder;
  SetProgramFolder(program.path());
  ShowErrorMessages = false;
  SimBackend& backend = UseSimulatedMeter(meterFolder.path());
  backend.meter().setRecordReports(false);
  FindDevice();
  if (!DeviceConnected) qFatal("the simulated meter was not found");
  std::printf("reports: input %d bytes, output %d bytes (report ID included)\n", InputReportByteLength,
              OutputReportByteLength);

  // One command exchange: GetSwitchStatus (request 1, 0x45; one answer).
  const int runs = 5000;
  const double command = MedianMicros(runs, [] { GetSwitchStatus(); });
  const double bare = BareExchange(backend, runs, {1, 0x45});
  Line("GetSwitchStatus", command, bare);

  // A whole file: a language that fills the report.
  const QString language = FullLanguage(InputReportByteLength);
  if (!SendFileToDevice(language, FileTypeLanguage)) qFatal("the language file was not sent");
  if (!GetLanguageFile(0).startsWith(language)) qFatal("the language file did not come back unchanged");
  const int fileRuns = 1000;
  const double file = MedianMicros(fileRuns, [] { GetLanguageFile(0); });
  const double bareFile = BareExchange(backend, fileRuns, {1, 0x05, 0});
  std::printf("(language file of %d characters)\n", int(language.size()));
  Line("GetLanguageFile (full language)", file, bareFile);

  // The diagnostics trace inside one exchange: its lines, added on their own.
  const int lines = TraceLinesOf([] { GetSwitchStatus(); });
  const double trace = MedianMicros(runs, [lines] {
    for (int i = 0; i < lines; ++i) HidDiagLine(QStringLiteral(" NumberOfBytesRead: 4096"));
  });
  std::printf("%-36s %10.2f us   (%d diagnostics lines per exchange, %.0f%% of GetSwitchStatus)\n",
              "trace lines alone", trace, lines, 100.0 * trace / command);
  const double traceText = MedianMicros(runs, [] { TraceApiResult(QStringLiteral("sim_read_timeout")); });
  std::printf("%-36s %10.2f us   (three lines with the system error text)\n", "one TraceApiResult", traceText);

  CloseDevice();
  return 0;
}
