// Every operation of the command catalogue against a meter that answers
// anything: short, long or foreign answers, then the same answer for ever.
// No error escapes, no operation reads without end, and no result is longer
// than the answer it was decoded from allows.
#include <memory>

#include "CommandCatalog.h"
#include "ErrHdlr.h"
#include "FuzzSupport.h"
#include "MeterProtocol.h"
#include "ReportDescriptor.h"
#include "SimMeter.h"
#include "USBcmds.h"
#include "ZelHID.h"

namespace {
// The meter as the fuzzer plays it: each read answers the next run of the
// input; once the input is used up the last answer repeats, as a meter stuck
// in one state would.
class FuzzMeter : public HidBackend {
 public:
  FuzzMeter(FuzzInput& in, int reportLength) : in_(in), reportLength_(reportLength) {}
  int reads = 0;

  QString callName(HidCall) const override { return QStringLiteral("fuzz"); }
  QList<HidDeviceEntry> enumerate() override { return {{QStringLiteral("fuzz:meter"), MeterVendorId, MeterProductId, 1}}; }
  quintptr open(const QString&) override { return 1; }
  QByteArray reportDescriptor() override { return SimMeter::ReportDescriptor(reportLength_); }
  int write(const quint8*, int length) override { return length; }
  int read(quint8* buffer, int length, int) override {
    ++reads;
    if (!in_.empty()) {
      // Length 0 is a time-out, 1 a read error, else that many bytes.
      const int wanted = in_.word() % (reportLength_ + 3);
      last_ = wanted == 0 ? 0 : wanted == 1 ? -1 : wanted - 1;
      answer_ = in_.bytes(size_t(qMax(last_, 0)));
      last_ = last_ > 0 ? int(answer_.size()) : last_;
    }
    if (last_ <= 0) return last_;
    const int n = qMin(length, int(answer_.size()));
    std::copy_n(answer_.constData(), n, reinterpret_cast<char*>(buffer));
    return n;
  }
  void close() override {}
  int lastError() const override { return 0; }

 private:
  FuzzInput& in_;
  int reportLength_;
  int last_ = 0;
  QByteArray answer_;
};

// The polling commands' clock: 100 ms pass with every look at it, so a meter
// stuck at "busy" costs BusyPollLimitMs / 100 polls, not 30 s.
constexpr qint64 kPollStepMs = 100;
qint64 StepClock() {
  static qint64 now = 0;
  return now += kPollStepMs;
}

CatalogValue ArgumentOf(CatalogArgKind kind, FuzzInput& in) {
  CatalogValue v;
  switch (kind) {
    case CatalogArgKind::Byte: v.number = in.byte(); break;
    case CatalogArgKind::Int16: v.number = qint16(in.word()); break;
    case CatalogArgKind::Int32: v.number = qint32(in.word() | quint32(in.word()) << 16); break;
    case CatalogArgKind::Text:
    case CatalogArgKind::File: v.text = QString::fromLatin1(in.shortRun()); break;
  }
  return v;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzProgramFolder();
  SetBusyPollClock(StepClock);
  FuzzInput in(data, size);
  const QList<CatalogOperation>& catalog = CommandCatalog();
  const CatalogOperation& op = catalog[in.byte() % catalog.size()];
  static const int kLengths[] = {3, 9, 64, 4096};
  const int reportLength = kLengths[in.byte() % 4];
  QList<CatalogValue> values;
  for (const CatalogArg& arg : op.args) values << ArgumentOf(arg.kind, in);

  auto owned = std::make_unique<FuzzMeter>(in, reportLength);
  FuzzMeter& meter = *owned;
  SetHidBackend(std::move(owned));
  FindDevice();
  FUZZ_CHECK(DeviceConnected, QStringLiteral("the meter was not found"));
  QString result;
  try {
    result = op.run(values);
  } catch (const std::exception& e) {
    FUZZ_CHECK(false, op.name + QStringLiteral(": escaped: ") + QString::fromLocal8Bit(e.what()));
  }
  FUZZ_CHECK(meter.reads <= BusyPollLimitMs / kPollStepMs + 3, op.name + QStringLiteral(": %1 reads").arg(meter.reads));
  // A text result comes from one answer; the fixed texts around numbers are short.
  FUZZ_CHECK(result.size() <= reportLength + 160, op.name + QStringLiteral(": %1 characters from %2-byte reports").arg(result.size()).arg(reportLength));
  CloseDevice();
  return 0;
}
