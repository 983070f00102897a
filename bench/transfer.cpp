// Copy Device to Folder of a fully loaded simulated meter (12 languages of
// 20 products) with USB full-speed timing: through the File Transfer page
// with the window's sinks attached, and through tessik-cli's copy-device,
// both against the time the wire needs for the same reports (64 bytes per
// millisecond each way).
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include "DeviceTransfer.h"
#include "ErrHdlr.h"
#include "ProgramFolder.h"
#include "Prompts.h"
#include "SimBackend.h"
#include "TransferOperations.h"
#include "USBcmds.h"
#include "ZelHID.h"
#include "frmMain.h"

namespace {
// Chooses the folder, says Yes and OK, and lets window events run as the window's prompter does.
class BenchPrompter : public DefaultPrompter {
 public:
  explicit BenchPrompter(QString folder) : folder_(std::move(folder)) {}
  MsgAnswer message(const MessageRequest& request) override {
    if (request.icon != MsgIcon::Question && request.icon != MsgIcon::Information)
      std::fprintf(stderr, "message: %s\n", qPrintable(request.text));
    return request.buttons == MsgButtons::YesNo ? MsgAnswer::Yes : request.preselected();
  }
  QString chooseFolder(const QString&, const QString&) override { return folder_; }
  void processEvents() override { QCoreApplication::processEvents(); }

 private:
  QString folder_;
};

QString ProductText(int lang, int prod) {
  return QStringLiteral("P\r\nPrdIdx=%1\r\nLngIdx=%2\r\n$Name=Grain %2-%1\r\nIssue=B1\r\nK1=1234\r\nK2=0009\r\n"
                        "K3=0000\r\nK4=0000\r\nK5=0000\r\nK6=0000\r\nK7=0000\r\nK8=0000\r\nK9=0000\r\n"
                        "TWBias=0.0\r\nMBias=0.0\r\nJmpMax=%1\r\nJmpMin=%1\r\n<EOF>\r\n")
      .arg(prod)
      .arg(lang);
}

QString LanguageText(int lang) {
  QString text = QStringLiteral("L\r\nLngIdx=%1\r\n$Desc=Language %1\r\n").arg(lang);
  for (int i = 1; i <= 40; ++i) text += QStringLiteral("$MT%1=Menu text %1\r\n").arg(i, 3, 10, QLatin1Char('0'));
  return text + QStringLiteral("<EOF>\r\n");
}

int Files(const QString& folder) { return int(QDir(folder).entryList(QDir::Files).size()); }

// CPU time of this process in milliseconds: the program's own work (and the
// simulated meter's), unaffected by the other programs sharing the machine.
double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

struct Run {
  double ms = 0;     // elapsed
  double cpuMs = 0;  // CPU
  int files = 0;
};

// The copy's reports written and read straight through the backend: the
// wire as the simulated meter paces it, with nothing of the program around it.
double BareCopyMs(SimBackend& backend) {
  std::vector<quint8> out(size_t(OutputReportByteLength), 0), in(size_t(InputReportByteLength), 0);
  out[0] = 1;
  out[1] = 0x02;  // a product file read
  QElapsedTimer timer;
  timer.start();
  for (int i = 0; i < CopySlotCount; ++i) {
    out[2] = quint8(i % 20);
    out[3] = quint8(i / 21 % 12);
    if (backend.write(out.data(), int(out.size())) != int(out.size())) qFatal("bare write failed");
    if (backend.read(in.data(), int(in.size()), 1000) <= 0) qFatal("bare read failed");
  }
  return double(timer.nsecsElapsed()) / 1e6;
}

// Copy Device to Folder through the page, as a click on its button.
Run PageCopy(const QString& folder) {
  BenchPrompter prompter(folder);
  SetPrompter(&prompter);
  frmMain window;
  window.Form_Load();
  auto* copy = window.findChild<QPushButton*>(QStringLiteral("cbFTButton_7"));
  if (!copy || !DeviceConnected) qFatal("no window or no meter");
  Run run;
  QElapsedTimer timer;
  timer.start();
  const double cpu = CpuMs();
  copy->click();
  run.cpuMs = CpuMs() - cpu;
  run.ms = double(timer.nsecsElapsed()) / 1e6;
  window.close();
  SetPrompter(nullptr);
  run.files = Files(folder);
  return run;
}

// tessik-cli's copy-device, in process on the same meter, its lines to /dev/null.
Run CliCopy(const QString& folder) {
  std::fflush(stdout);
  const int saved = dup(STDOUT_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  Run run;
  QElapsedTimer timer;
  timer.start();
  const double cpu = CpuMs();
  const int exitCode = RunCopyDevice({folder}, {});
  run.cpuMs = CpuMs() - cpu;
  run.ms = double(timer.nsecsElapsed()) / 1e6;
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(null);
  close(saved);
  if (exitCode != 0) qFatal("copy-device failed");
  run.files = Files(folder);
  return run;
}
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir program, meterFolder;
  SetProgramFolder(program.path());
  {
    QFile settings(QDir(program.path()).filePath(QStringLiteral("Settings.ini")));
    settings.open(QIODevice::WriteOnly);
    settings.write("TabSelect=1\r\nCharPath=" + program.path().toLatin1() + "\r\n");
  }
  SimBackend& backend = UseSimulatedMeter(meterFolder.path());
  backend.meter().setRecordReports(false);
  FindDevice();
  for (int lang = 0; lang < 12; ++lang) {
    for (int prod = 0; prod < 20; ++prod)
      if (!SendFileToDevice(ProductText(lang, prod), FileTypeProduct)) qFatal("product %d %d not sent", lang, prod);
    if (!SendFileToDevice(LanguageText(lang), FileTypeLanguage)) qFatal("language %d not sent", lang);
  }
  CloseDevice();
  backend.setUsbTiming(true);

  const double wireMs = CopySlotCount * double(OutputReportByteLength + InputReportByteLength) / 64.0;
  std::printf("fully loaded meter: %d reads of %d + %d bytes each way; wire time %.0f ms at 64 bytes/ms\n", CopySlotCount,
              OutputReportByteLength, InputReportByteLength, wireMs);
  FindDevice();
  const double bareMs = BareCopyMs(backend);
  CloseDevice();
  std::printf("the same reports straight through the paced backend: %.0f ms (ratio to wire %.3f)\n", bareMs, bareMs / wireMs);

  backend.setUsbTiming(true);
  const auto report = [wireMs, bareMs](const char* what, const Run& run) {
    std::printf("%-36s %8.0f ms elapsed (%.3f x wire, %.3f x paced backend)  CPU %6.0f ms: wire + CPU = %.3f x wire  %d files\n",
                what, run.ms, run.ms / wireMs, run.ms / bareMs, run.cpuMs, (wireMs + run.cpuMs) / wireMs, run.files);
  };
  QTemporaryDir pageCopy, cliCopy;
  report("page, window sinks attached:", PageCopy(pageCopy.path()));
  report("tessik-cli copy-device:", CliCopy(cliCopy.path()));
  std::printf("(elapsed includes waiting for the processor on a shared machine; CPU is the program's own work,\n"
              " the simulated meter's included)\n");
  return 0;
}
