/*
 * Runs the simulated meter behind the transport, in process. Enumeration lists any extra devices
 * and then the meter while it is plugged in, and only the meter's path opens. A write hands the
 * report to the meter and keeps its answer for the next read. A read returns that answer once, or
 * else times out at once and records the time-out it was given. Every call sets lastError_ to an
 * errno value, which TraceApiResult reports.
 */
#include "SimBackend.h"

#include <QDir>
#include <QStandardPaths>
#include <QThread>
#include <cerrno>
#include <cstring>

#include "ZelHID.h"

namespace {
constexpr quintptr kHandle = 0x5173;

void UsbDelay(bool on, int bytes) {
  // 64 bytes per millisecond: for example, 64 bytes sleep 1000 µs and 32 bytes sleep 500 µs.
  if (on) QThread::usleep(quint64(bytes) * 1000 / 64);
}
}  // namespace

SimBackend::SimBackend(std::shared_ptr<SimMeter> meter) : meter_(std::move(meter)) {}

QString SimBackend::callName(HidCall call) const {
  switch (call) {
    case HidCall::Enumerate: return QStringLiteral("sim_enumerate");
    case HidCall::NextDevice: return QStringLiteral("sim_next_device");
    case HidCall::Open: return QStringLiteral("sim_open");
    case HidCall::ReportDescriptor: return QStringLiteral("sim_get_report_descriptor");
    case HidCall::Write: return QStringLiteral("sim_write");
    case HidCall::Read: return QStringLiteral("sim_read_timeout");
    case HidCall::Close: return QStringLiteral("sim_close");
    case HidCall::FreeEnumeration: return QStringLiteral("sim_free_enumeration");
  }
  return {};
}

QList<HidDeviceEntry> SimBackend::enumerate() {
  QList<HidDeviceEntry> list = others_;
  if (meter_->pluggedIn()) list.append({meterPath(), MeterVendorId, MeterProductId, 0x0100});
  lastError_ = 0;
  return list;
}

quintptr SimBackend::open(const QString& path) {
  // Opening first closes any open handle, which drops an answer still pending.
  close();
  for (const HidDeviceEntry& other : others_) {
    if (other.path == path) {
      // This is the EACCES that FindDevice records as a denied meter path.
      lastError_ = EACCES;  // other people's devices stay closed to us
      return 0;
    }
  }
  if (path != meterPath() || !meter_->pluggedIn()) {
    lastError_ = ENODEV;
    return 0;
  }
  open_ = true;
  lastError_ = 0;
  return kHandle;
}

QByteArray SimBackend::reportDescriptor() {
  lastError_ = open_ ? 0 : EBADF;
  return open_ ? SimMeter::ReportDescriptor() : QByteArray();
}

int SimBackend::write(const quint8* data, int length) {
  ++writes_;
  if (!open_ || !meter_->pluggedIn()) {
    lastError_ = open_ ? ENODEV : EBADF;
    return -1;
  }
  UsbDelay(usbTiming_, length);
  answer_ = meter_->handle(QByteArray(reinterpret_cast<const char*>(data), length));
  // An empty answer leaves nothing pending, so the next read times out.
  answerPending_ = !answer_.isEmpty();
  lastError_ = 0;
  return length;
}

int SimBackend::read(quint8* buffer, int length, int timeoutMs) {
  ++reads_;
  // An answer the meter sent before it was unplugged still arrives.
  if (!open_ || (!answerPending_ && !meter_->pluggedIn())) {
    lastError_ = open_ ? ENODEV : EBADF;
    return -1;
  }
  if (!answerPending_) {
    lastTimedOut_ = timeoutMs;
    lastError_ = ETIMEDOUT;
    return 0;
  }
  answerPending_ = false;
  // An answer longer than the caller's buffer is cut to the buffer's length, and the rest is lost.
  const int n = int(qMin<qsizetype>(answer_.size(), length));
  UsbDelay(usbTiming_, n);
  std::memcpy(buffer, answer_.constData(), size_t(n));
  lastError_ = 0;
  return n;
}

void SimBackend::close() {
  open_ = false;
  answerPending_ = false;
  lastError_ = 0;
}

QString DefaultSimulatedMeterFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/simulated-meter");
}

SimBackend& UseSimulatedMeter(const QString& folder) {
  const QString where = folder.isEmpty() ? DefaultSimulatedMeterFolder() : folder;
  // The folder is created first, so the meter's files can be written there.
  QDir().mkpath(where);
  auto backend = std::make_unique<SimBackend>(std::make_shared<SimMeter>(where));
  SimBackend& ref = *backend;
  // After the move the transport owns the backend; the returned reference stays valid until
  // another backend replaces it.
  SetHidBackend(std::move(backend));
  return ref;
}
