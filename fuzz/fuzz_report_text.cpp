// The text carried in reports, both ways. A text that fits a report comes
// back unchanged; any report decodes to at most one character per byte.
#include "ErrHdlr.h"
#include "FuzzSupport.h"
#include "ReportText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Decoding any report from any start.
  const int start = int(data[0] % 8) - 1;  // -1 .. 6
  const QString decoded = ReportBytesToText(data, int(size), start);
  const int available = int(size) - qMax(start, 0);
  FUZZ_CHECK(decoded.size() <= qMax(available, 0), QStringLiteral("%1 characters from %2 bytes").arg(decoded.size()).arg(available));

  // Encoding a text, and reading it back from a report with room after it.
  FuzzInput in(data + 1, size - 1);
  const QString text = in.text();
  QByteArray bytes;
  try {
    bytes = TextToReportBytes(text);
  } catch (const AppError& e) {
    FUZZ_CHECK(e.number() == ErrNo8BitCode, e.description());
    return 0;
  }
  FUZZ_CHECK(bytes.size() <= 2 * text.size(), QStringLiteral("%1 bytes for %2 characters").arg(bytes.size()).arg(text.size()));
  QByteArray report = bytes + QByteArray(2, '\0');  // the report's padding after the text
  const QString back = ReportBytesToText(reinterpret_cast<const quint8*>(report.constData()), int(report.size()), 0);
  FUZZ_CHECK(back.startsWith(text), QStringLiteral("round trip changed the text"));
  return 0;
}
