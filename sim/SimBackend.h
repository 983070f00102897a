#pragma once
// The transport backend that puts the simulated meter behind the transport,
// in process. A read that would time out returns at once and records the
// time-out it was given, so tests never sleep through a real time-out.

#include <memory>

#include "HidBackend.h"
#include "SimMeter.h"

class SimBackend : public HidBackend {
 public:
  explicit SimBackend(std::shared_ptr<SimMeter> meter);

  SimMeter& meter() { return *meter_; }

  // Other HID interfaces enumerated before the meter (a keyboard, a device of
  // the meter's vendor with another product), to exercise discovery.
  void setOtherDevices(const QList<HidDeviceEntry>& devices) { others_ = devices; }
  // Models USB full-speed timing (64 bytes per millisecond each way).
  void setUsbTiming(bool on) { usbTiming_ = on; }

  // The time-out of the last read that timed out, in ms (-1: none yet).
  int lastTimedOutRead() const { return lastTimedOut_; }
  // Counts of calls, for tests.
  int writeCount() const { return writes_; }
  int readCount() const { return reads_; }

  QString callName(HidCall call) const override;
  QList<HidDeviceEntry> enumerate() override;
  quintptr open(const QString& path) override;
  QByteArray reportDescriptor() override;
  int write(const quint8* data, int length) override;
  int read(quint8* buffer, int length, int timeoutMs) override;
  void close() override;
  int lastError() const override { return lastError_; }

  static QString meterPath() { return QStringLiteral("sim:/mini-tessik"); }

 private:
  std::shared_ptr<SimMeter> meter_;
  QList<HidDeviceEntry> others_;
  bool open_ = false;
  bool usbTiming_ = false;
  bool answerPending_ = false;
  QByteArray answer_;
  int lastError_ = 0;
  int lastTimedOut_ = -1;
  int writes_ = 0;
  int reads_ = 0;
};

// Installs a simulated meter keeping its files in folder (the per-user data
// folder's "simulated-meter" when empty) as the transport's backend.
// Returns the backend, owned by the transport.
SimBackend& UseSimulatedMeter(const QString& folder = QString());
QString DefaultSimulatedMeterFolder();
