/*
 * Reaches the real meter through hidapi, turning each call's outcome into an errno-style
 * lastError. The open device and its path are kept between calls: open records the path,
 * reportDescriptor reads the descriptor of that path, and close clears both. Write and read refuse
 * with EBADF until open succeeds. The descriptor is read from sysfs first and from the hidraw
 * ioctls after that, and the way it was read becomes the name that callName gives for that call.
 */
#include "HidapiBackend.h"

#include <hidapi/hidapi.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <unistd.h>

HidapiBackend::HidapiBackend() { hid_init(); }

HidapiBackend::~HidapiBackend() {
  close();
  // close runs first so that any open device is released before hidapi is shut down.
  hid_exit();
}

QString HidapiBackend::callName(HidCall call) const {
  switch (call) {
    case HidCall::Enumerate: return QStringLiteral("hid_enumerate");
    case HidCall::NextDevice: return QStringLiteral("hid_device_info next");
    case HidCall::Open: return QStringLiteral("hid_open_path");
    case HidCall::ReportDescriptor: return descriptorCall_;
    case HidCall::Write: return QStringLiteral("hid_write");
    case HidCall::Read: return QStringLiteral("hid_read_timeout");
    case HidCall::Close: return QStringLiteral("hid_close");
    case HidCall::FreeEnumeration: return QStringLiteral("hid_free_enumeration");
  }
  return {};
}

QList<HidDeviceEntry> HidapiBackend::enumerate() {
  // errno is cleared so that a value left over from an earlier call is not reported; a null list
  // with errno still 0 gives lastError 0.
  errno = 0;
  QList<HidDeviceEntry> list;
  hid_device_info* all = hid_enumerate(0, 0);
  lastError_ = all ? 0 : errno;
  for (hid_device_info* d = all; d; d = d->next) {
    list.append({QString::fromLocal8Bit(d->path), d->vendor_id, d->product_id, d->release_number});
  }
  hid_free_enumeration(all);
  return list;
}

quintptr HidapiBackend::open(const QString& path) {
  // Closing first keeps at most one device open and resets lastError before this attempt sets it.
  close();
  errno = 0;
  const QByteArray node = path.toLocal8Bit();
  device_ = hid_open_path(node.constData());
  // When hidapi fails without setting errno, ENODEV is reported, so a failed open never leaves
  // lastError at 0.
  lastError_ = device_ ? 0 : (errno ? errno : ENODEV);
  // hidapi's clean-up after a failed open may overwrite errno: a node closed
  // to this user is told apart by asking the kernel again.
  if (!device_ && ::access(node.constData(), R_OK | W_OK) != 0 && (errno == EACCES || errno == EPERM)) lastError_ = errno;
  if (device_) path_ = path;
  return quintptr(device_);
}

QByteArray HidapiBackend::reportDescriptor() { return HidrawReportDescriptor(path_, lastError_, descriptorCall_); }

int HidapiBackend::write(const quint8* data, int length) {
  if (!device_) {
    lastError_ = EBADF;
    return -1;
  }
  errno = 0;
  const int n = hid_write(device_, data, size_t(length));
  lastError_ = n < 0 ? (errno ? errno : EIO) : 0;
  return n;
}

int HidapiBackend::read(quint8* buffer, int length, int timeoutMs) {
  if (!device_) {
    lastError_ = EBADF;
    return -1;
  }
  errno = 0;
  const int n = hid_read_timeout(device_, buffer, size_t(length), timeoutMs);
  // A time-out returns 0 yet sets ETIMEDOUT, so lastError is non-zero whenever no bytes arrived.
  lastError_ = n > 0 ? 0 : n == 0 ? ETIMEDOUT : (errno ? errno : EIO);
  return n;
}

void HidapiBackend::close() {
  if (device_) hid_close(device_);
  device_ = nullptr;
  path_.clear();
  lastError_ = 0;
}

QByteArray HidrawReportDescriptor(const QString& devicePath, int& error, QString& call) {
  // Only the node's name is kept, for example "/dev/hidraw3" gives "hidraw3" and so
  // "/sys/class/hidraw/hidraw3/device/report_descriptor".
  const QString node = QFileInfo(devicePath).fileName();
  QFile sysfs(QStringLiteral("/sys/class/hidraw/") + node + QStringLiteral("/device/report_descriptor"));
  call = QStringLiteral("read ") + sysfs.fileName();
  // A name not starting with "hidraw", a sysfs file that cannot be opened, or an empty one all
  // fall through to the ioctl path.
  if (node.startsWith(QLatin1String("hidraw")) && sysfs.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = sysfs.readAll();
    if (!bytes.isEmpty()) {
      error = 0;
      return bytes;
    }
  }
  call = QStringLiteral("HIDIOCGRDESC");
  const int fd = ::open(devicePath.toLocal8Bit().constData(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) {
    error = errno;
    return {};
  }
  QByteArray bytes;
  int size = 0;
  hidraw_report_descriptor descriptor{};
  // The size must be positive and no larger than HID_MAX_DESCRIPTOR_SIZE, the capacity of
  // descriptor.value, so the copy stays inside the buffer.
  if (ioctl(fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0 && size <= HID_MAX_DESCRIPTOR_SIZE) {
    descriptor.size = quint32(size);
    if (ioctl(fd, HIDIOCGRDESC, &descriptor) == 0) bytes = QByteArray(reinterpret_cast<char*>(descriptor.value), size);
  }
  // An empty result takes errno from the failing ioctl, or EIO when none was set, as when the
  // reported size is out of range.
  error = bytes.isEmpty() ? (errno ? errno : EIO) : 0;
  ::close(fd);
  return bytes;
}
