// Soak: 100 000 exchanges with the simulated meter, mixed commands, a fault
// every 1000 exchanges (each kind in turn, and the meter unplugged and plugged
// in again). Prints resident memory and open file descriptors at the start,
// every 20 000 exchanges and at the end: a leak shows as a column that grows.
//   soak_bench [EXCHANGES]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <unistd.h>

#include "CommandCatalog.h"
#include "ErrHdlr.h"
#include "ProgramFolder.h"
#include "SimBackend.h"
#include "USBcmds.h"
#include "ZelHID.h"

namespace {
long ResidentKiB() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return -1;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

long OpenDescriptors() { return long(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size()); }

void PrintFigures(const char* when, int exchanges) {
  std::printf("%-8s %7d exchanges  resident %7ld KiB  open descriptors %3ld\n", when, exchanges, ResidentKiB(),
              OpenDescriptors());
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int total = argc > 1 ? std::atoi(argv[1]) : 100000;
  QTemporaryDir program, meterFolder;
  SetProgramFolder(program.path());
  SimBackend& backend = UseSimulatedMeter(meterFolder.path());
  SimMeter& meter = backend.meter();
  meter.setRecordReports(false);  // as the programs run it: the record is for tests
  FindDevice();
  if (!DeviceConnected) qFatal("the simulated meter was not found");

  // Mixed commands: reads of every size, polling commands, an upload.
  const QString product = WithoutReportPadding(GetProductFile(0, 0));
  const std::function<void()> commands[] = {
      [] { GetSwitchStatus(); },
      [] { GetProductName(3, 0); },
      [] { GetLanguageFile(1); },
      [] { GetCellADC(5); },
      [] { AccessLoadCell(); },
      [] { GetMeasValues(); },
      [] { GetNrmlTemp(1); },
      [] { AccessErrCode(0, 0); },
      [&] { SendFileToDevice(product, FileTypeProduct); },
      [] { PingDevice(); },
  };
  const SimMeter::Fault faults[] = {SimMeter::Fault::NoAnswer,      SimMeter::Fault::UnexpectedStatus,
                                    SimMeter::Fault::TruncatedAnswer, SimMeter::Fault::GarbageAnswer,
                                    SimMeter::Fault::OversizedFile,   SimMeter::Fault::StaysBusy};
  const int faultKinds = int(std::size(faults)) + 1;  // and unplugged

  // A first round so that everything allocated once (seeded files, caches) is in place.
  for (const auto& command : commands) command();
  PrintFigures("start", 0);
  QElapsedTimer timer;
  timer.start();
  const int startWrites = backend.writeCount();
  int nextFault = 1000, faultNo = 0, step = 0, nextFigures = 20000;
  for (int done = 0; done < total; done = backend.writeCount() - startWrites) {
    if (done >= nextFault) {
      const int kind = faultNo++ % faultKinds;
      if (kind < int(std::size(faults))) {
        meter.injectFault(faults[kind]);
      } else {
        meter.setPluggedIn(false);
        GetSwitchStatus();
        meter.setPluggedIn(true);
      }
      nextFault += 1000;
    }
    if (done >= nextFigures && done < total) {
      PrintFigures("", done);
      nextFigures += 20000;
    }
    if (!DeviceConnected) FindDevice();  // a fault closed the meter: plugged in again
    commands[step++ % std::size(commands)]();
  }
  const double seconds = double(timer.nsecsElapsed()) / 1e9;
  const int done = backend.writeCount() - startWrites;
  PrintFigures("end", done);
  std::printf("%d exchanges, %d faults, in %.1f s (%.0f exchanges/s); Errors.Txt %lld bytes\n", done, faultNo,
              seconds, done / seconds, QFile(program.filePath(QStringLiteral("Errors.Txt"))).size());
  CloseDevice();
  return 0;
}
