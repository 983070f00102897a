// The number formats: any pattern on any value formats or raises "Overflow";
// a value written with 15 significant digits reads back as the same value to
// those digits; any text reads as a finite number or raises the documented error.
#include <QtEndian>
#include <cmath>
#include <limits>
#include <cstring>

#include "ErrHdlr.h"
#include "FuzzSupport.h"
#include "NumberFormat.h"

namespace {
double DoubleOf(FuzzInput& in) {
  const QByteArray b = in.bytes(8) + QByteArray(8, '\0');
  double value;
  std::memcpy(&value, b.constData(), sizeof value);
  return value;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  const double value = DoubleOf(in);
  const QString pattern = QString::fromLatin1(in.shortRun());
  const QString text = QString::fromLatin1(in.rest());

  try {
    const QString shown = Format(value, pattern);
    FUZZ_CHECK(std::isfinite(value), QStringLiteral("a value that is not finite was shown as ") + shown);
    FormatSingle(float(value), pattern);
  } catch (const AppError& e) {
    FUZZ_CHECK(e.number() == ErrOverflow, e.description());
  }

  // Beyond 1e308 the 15 digits can round past the largest double.
  if (std::isfinite(value) && std::abs(value) < 1e308) {
    const QString written = Format(value, QStringLiteral("0.00000000000000E+000"));
    const double back = NumberFromText(written);
    const double tolerance = std::abs(value) * 1e-14 + std::numeric_limits<double>::denorm_min();
    FUZZ_CHECK(std::abs(back - value) <= tolerance,
               QStringLiteral("%1 written as %2 read back as %3").arg(value, 0, 'g', 17).arg(written).arg(back, 0, 'g', 17));
  }

  for (auto read : {NumberFromText, LeadingNumber}) {
    try {
      const double number = read(text);
      FUZZ_CHECK(std::isfinite(number), QStringLiteral("\"%1\" read as %2").arg(text).arg(number));
    } catch (const AppError& e) {
      FUZZ_CHECK(e.number() == ErrOverflow || (read == NumberFromText && e.number() == ErrTypeMismatch), e.description());
    }
  }
  return 0;
}
