// The normalization's input files (the four characterization data files,
// NormConst.txt, NormLims.txt) with any content: no error escapes, a routine
// that reports no fault leaves only finite results, a limits file read as
// complete holds ten finite limits, and the normalization text stays whole.
#include <QFile>
#include <cmath>

#include "ErrHdlr.h"
#include "FuzzSupport.h"
#include "Normalize.h"

namespace {
// The file goes into the fuzz program folder; if it cannot be opened, nothing is written and the
// path is still returned.
QString WriteFile(const QString& name, const QByteArray& bytes) {
  const QString path = FuzzProgramFolder() + QLatin1Char('/') + name;
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
  return path;
}

// A faulted run is skipped; otherwise each of the NormLimitCount result values must be finite, so
// a NaN or infinity left by a routine that reported no fault stops the run.
void CheckResultsFinite(const char* routine) {
  if (NormDataFaulted()) return;
  const std::array<double, NormLimitCount> values = NormLimitValues(NormResultsNow());
  for (int i = 0; i < NormLimitCount; ++i)
    FUZZ_CHECK(std::isfinite(values[size_t(i)]),
               QStringLiteral("%1 reported no fault but left %2 = %3").arg(QLatin1String(routine), QLatin1String(NormLimitKeys[size_t(i)])).arg(values[size_t(i)]));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte chooses the routine and the rest is the file content, for example a first byte
  // of 10 gives 10 % 6 = 4, the limits file.
  const QByteArray content(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  try {
    switch (data[0] % 6) {
      case 0: NormAccelerometer(WriteFile(QStringLiteral("Accel.txt"), content)); CheckResultsFinite("NormAccelerometer"); break;
      case 1: NormLoadCell(WriteFile(QStringLiteral("LoadCell.txt"), content)); CheckResultsFinite("NormLoadCell"); break;
      case 2: NormElecricalCell(WriteFile(QStringLiteral("Cell.txt"), content)); CheckResultsFinite("NormElecricalCell"); break;
      case 3: NormTemperature(WriteFile(QStringLiteral("Temp.txt"), content)); CheckResultsFinite("NormTemperature"); break;
      case 4: {
        WriteFile(QStringLiteral("NormLims.txt"), content);
        // Any return other than 0 counts as an incomplete read and ends the case; only a complete
        // read must leave every slot found with finite minimum and maximum.
        if (FileParseNormLims(QStringLiteral("NormLims.txt")) != 0) break;
        for (const NormLimitSlot& slot : NormLimit())
          FUZZ_CHECK(slot.found && std::isfinite(slot.min) && std::isfinite(slot.max), slot.name + QStringLiteral(" limits not finite"));
        break;
      }
      case 5: {
        // Whatever the content, the built text must keep its fixed frame: "N\r\n" at the start and
        // "\r\n<EOF>" at the end.
        const QString text = NormFileText(QString::fromLatin1(content));
        FUZZ_CHECK(text.startsWith(QStringLiteral("N\r\n")) && text.endsWith(QStringLiteral("\r\n<EOF>")),
                   QStringLiteral("the normalization text is not whole"));
        break;
      }
    }
  } catch (const std::exception& e) {
    // Any std::exception reaching here fails the run, since the routines must report faults rather
    // than throw out of them.
    FUZZ_CHECK(false, QStringLiteral("escaped: ") + QString::fromLocal8Bit(e.what()));
  }
  return 0;
}
