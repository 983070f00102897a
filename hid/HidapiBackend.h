#pragma once
// The real meter through hidapi (the kernel's hidraw nodes on Linux).
#include "HidBackend.h"

struct hid_device_;

class HidapiBackend : public HidBackend {
 public:
  HidapiBackend();
  ~HidapiBackend() override;

  QString callName(HidCall call) const override;
  QList<HidDeviceEntry> enumerate() override;
  quintptr open(const QString& path) override;
  QByteArray reportDescriptor() override;
  int write(const quint8* data, int length) override;
  int read(quint8* buffer, int length, int timeoutMs) override;
  void close() override;
  int lastError() const override { return lastError_; }

 private:
  hid_device_* device_ = nullptr;
  QString path_;
  int lastError_ = 0;
  QString descriptorCall_ = QStringLiteral("HIDIOCGRDESC");  // how the last descriptor was read
};

// Reads the report descriptor of a hidraw node ("/dev/hidraw3"): from sysfs,
// else with the HIDIOCGRDESC ioctl. Empty on failure; sets error (errno) and
// call (the name of the way it was read, for the trace).
QByteArray HidrawReportDescriptor(const QString& devicePath, int& error, QString& call);
