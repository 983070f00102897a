// Report lengths from any report descriptor: a descriptor accepted gives
// lengths a buffer can be sized from, and the meter's own descriptor gives
// back the length it was built for.
#include "FuzzSupport.h"
#include "ReportDescriptor.h"
#include "SimMeter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray descriptor(reinterpret_cast<const char*>(data), qsizetype(size));
  const ReportCaps caps = ParseReportDescriptor(descriptor);
  if (caps.valid) {
    FUZZ_CHECK(caps.usesReportIds || caps.inputReportId == 0, QStringLiteral("an input report ID without report IDs"));
    for (int length : {caps.inputLength, caps.outputLength, caps.featureLength})
      FUZZ_CHECK(length >= 0 && length <= 32768, QStringLiteral("report length %1").arg(length));
  } else {
    FUZZ_CHECK(caps.inputLength == 0 && caps.outputLength == 0, QStringLiteral("lengths from a refused descriptor"));
  }

  if (size >= 2) {
    const int length = 3 + (data[0] | data[1] << 8) % 4094;  // 3 .. 4096
    const ReportCaps meter = ParseReportDescriptor(SimMeter::ReportDescriptor(length));
    FUZZ_CHECK(meter.valid && meter.inputLength == length && meter.outputLength == length && meter.usesReportIds &&
                   meter.inputReportId == 1,
               QStringLiteral("meter descriptor for %1 bytes read as %2/%3").arg(length).arg(meter.inputLength).arg(meter.outputLength));
  }
  return 0;
}
