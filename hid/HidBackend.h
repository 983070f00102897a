#pragma once
// The interface below the transport: one implementation per way of reaching
// the meter (hidapi for the real meter, the simulated meter).

#include <QByteArray>
#include <QList>
#include <QString>

// One HID interface found by the enumeration.
struct HidDeviceEntry {
  QString path;
  quint16 vendorId = 0;
  quint16 productId = 0;
  quint16 version = 0;
};

// The backend calls the transport makes, named in the diagnostics trace by
// HidBackend::callName.
enum class HidCall { Enumerate, NextDevice, Open, ReportDescriptor, Write, Read, Close, FreeEnumeration };

class HidBackend {
 public:
  virtual ~HidBackend() = default;

  // The name of a call as the diagnostics trace shows it ("hid_write", ...).
  virtual QString callName(HidCall call) const = 0;

  // All HID interfaces present, in enumeration order. Sets lastError.
  virtual QList<HidDeviceEntry> enumerate() = 0;
  // Opens one interface; returns an opaque non-zero handle, or 0 on failure.
  // Only one device is open at a time; opening another closes the first.
  virtual quintptr open(const QString& path) = 0;
  // The open device's HID report descriptor; empty on failure.
  virtual QByteArray reportDescriptor() = 0;
  // Writes one output report (byte 0 is the report ID). Returns the number of
  // bytes written, or -1 on failure.
  virtual int write(const quint8* data, int length) = 0;
  // Reads one input report (byte 0 is the report ID) into buffer, at most
  // length bytes, waiting at most timeoutMs. Returns the number of bytes read,
  // 0 on a time-out, -1 on failure (for example an unplugged device).
  virtual int read(quint8* buffer, int length, int timeoutMs) = 0;
  virtual void close() = 0;

  // The error number of the last call (errno values; 0 after success).
  virtual int lastError() const = 0;
};
