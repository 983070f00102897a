// tessik-uhid-bridge: puts the simulated meter behind a kernel HID node.
//
// Creates a virtual HID device through /dev/uhid with the meter's vendor and
// product IDs and the report descriptor the simulated meter declares, then
// answers every output report the host writes (through hidraw, hidapi, ...)
// with the simulated meter's input report. The report ID is the first data
// byte both ways, as on the wire. Runs until SIGTERM/SIGINT or until the
// kernel destroys the device.
//
//   tessik-uhid-bridge [--silent] [--verbose] FOLDER
//
// --silent: never answer, so that a host's read time-out can be tried on the
// real stack.

#include <fcntl.h>
#include <linux/uhid.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "SimMeter.h"
#include "ZelHID.h"

namespace {

volatile sig_atomic_t g_stop = 0;
void OnStopSignal(int) { g_stop = 1; }

bool g_verbose = false;

void Say(const char* format, auto... args) {
  std::fprintf(stderr, "tessik-uhid-bridge: ");
  std::fprintf(stderr, format, args...);
  std::fputc('\n', stderr);
}

// Writes one event; uhid takes each event in a single write.
bool SendEvent(int fd, const uhid_event& event) {
  for (;;) {
    const ssize_t n = ::write(fd, &event, sizeof event);
    if (n == ssize_t(sizeof event)) return true;
    if (n < 0 && errno == EINTR) continue;
    Say("write to /dev/uhid failed: %s", std::strerror(n < 0 ? errno : EIO));
    return false;
  }
}

bool CreateDevice(int fd) {
  const QByteArray descriptor = SimMeter::ReportDescriptor();
  uhid_event event{};
  event.type = UHID_CREATE2;
  auto& create = event.u.create2;
  std::snprintf(reinterpret_cast<char*>(create.name), sizeof create.name, "voze mini Tessik (simulated)");
  std::snprintf(reinterpret_cast<char*>(create.phys), sizeof create.phys, "tessik-uhid-bridge");
  if (descriptor.isEmpty() || descriptor.size() > qsizetype(sizeof create.rd_data)) {
    Say("report descriptor of %d bytes does not fit", int(descriptor.size()));
    return false;
  }
  std::memcpy(create.rd_data, descriptor.constData(), size_t(descriptor.size()));
  create.rd_size = quint16(descriptor.size());
  create.bus = 0x03;  // BUS_USB: the real meter hangs on USB
  create.vendor = MeterVendorId;
  create.product = MeterProductId;
  create.version = 0x0100;
  return SendEvent(fd, event);
}

// Sends the meter's answer as one input report. uhid carries at most
// UHID_DATA_MAX bytes; the meter never declares more.
bool SendAnswer(int fd, const QByteArray& answer) {
  uhid_event event{};
  event.type = UHID_INPUT2;
  const size_t size = qMin<size_t>(size_t(answer.size()), sizeof event.u.input2.data);
  if (size < size_t(answer.size())) Say("answer of %d bytes cut to %d", int(answer.size()), int(size));
  std::memcpy(event.u.input2.data, answer.constData(), size);
  event.u.input2.size = quint16(size);
  return SendEvent(fd, event);
}

// Requests the meter has no use for are refused, so the kernel never waits
// for an answer that does not come.
bool RefuseGetReport(int fd, quint32 id) {
  uhid_event event{};
  event.type = UHID_GET_REPORT_REPLY;
  event.u.get_report_reply.id = id;
  event.u.get_report_reply.err = EIO;
  return SendEvent(fd, event);
}

bool RefuseSetReport(int fd, quint32 id) {
  uhid_event event{};
  event.type = UHID_SET_REPORT_REPLY;
  event.u.set_report_reply.id = id;
  event.u.set_report_reply.err = EIO;
  return SendEvent(fd, event);
}

int Usage(const char* program) {
  std::fprintf(stderr, "usage: %s [--silent] [--verbose] FOLDER\n", program);
  std::fprintf(stderr, "  FOLDER     the simulated meter's files (seeded on first use)\n");
  std::fprintf(stderr, "  --silent   never answer (the host's reads time out)\n");
  std::fprintf(stderr, "  --verbose  one line per uhid event on stderr\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool silent = false;
  QString folder;
  for (int i = 1; i < argc; ++i) {
    const QString arg = QString::fromLocal8Bit(argv[i]);
    if (arg == QLatin1String("--silent")) {
      silent = true;
    } else if (arg == QLatin1String("--verbose")) {
      g_verbose = true;
    } else if (arg.startsWith(QLatin1Char('-')) || !folder.isEmpty()) {
      return Usage(argv[0]);
    } else {
      folder = arg;
    }
  }
  if (folder.isEmpty()) return Usage(argv[0]);

  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;  // no SA_RESTART: poll returns EINTR
  sigaction(SIGTERM, &stop, nullptr);
  sigaction(SIGINT, &stop, nullptr);

  SimMeter meter(folder);

  const int fd = ::open("/dev/uhid", O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    Say("cannot open /dev/uhid: %s", std::strerror(errno));
    return 1;
  }
  if (!CreateDevice(fd)) {
    ::close(fd);
    return 1;
  }
  Say("meter %04x:%04x created, %d-byte reports%s", MeterVendorId, MeterProductId, SimMeter::ReportLength,
      silent ? ", silent" : "");

  int status = 0;
  // Large (4 KiB+) and reused: one event at a time.
  auto event = std::make_unique<uhid_event>();
  while (!g_stop) {
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      Say("poll failed: %s", std::strerror(errno));
      status = 1;
      break;
    }
    if (p.revents & (POLLHUP | POLLERR)) {
      Say("%s", "/dev/uhid closed");
      status = 1;
      break;
    }
    std::memset(event.get(), 0, sizeof *event);
    const ssize_t n = ::read(fd, event.get(), sizeof *event);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      Say("read from /dev/uhid failed: %s", std::strerror(errno));
      status = 1;
      break;
    }
    if (n < ssize_t(sizeof event->type)) continue;

    bool sent = true;
    switch (event->type) {
      case UHID_START:  // a driver (hid-generic) bound the device
      case UHID_STOP:
      case UHID_OPEN:  // the first reader opened the hidraw node
      case UHID_CLOSE:
        if (g_verbose) Say("%s", event->type == UHID_START  ? "start"
                                 : event->type == UHID_STOP ? "stop"
                                 : event->type == UHID_OPEN ? "open"
                                                            : "close");
        break;
      case UHID_OUTPUT: {
        const auto& out = event->u.output;
        const size_t size = qMin<size_t>(out.size, sizeof out.data);
        const QByteArray report(reinterpret_cast<const char*>(out.data), qsizetype(size));
        if (g_verbose)
          Say("output report id %d, %d bytes, command %d", size ? int(out.data[0]) : -1, int(size),
              size > 1 ? int(out.data[1]) : -1);
        const QByteArray answer = meter.handle(report);
        if (silent || answer.isEmpty()) break;
        if (g_verbose) Say("input report id %d, %d bytes", int(quint8(answer[0])), int(answer.size()));
        sent = SendAnswer(fd, answer);
        break;
      }
      case UHID_GET_REPORT:
        sent = RefuseGetReport(fd, event->u.get_report.id);
        break;
      case UHID_SET_REPORT:
        sent = RefuseSetReport(fd, event->u.set_report.id);
        break;
      default:
        if (g_verbose) Say("event %u ignored", unsigned(event->type));
        break;
    }
    if (!sent) {
      status = 1;
      break;
    }
  }

  uhid_event destroy{};
  destroy.type = UHID_DESTROY;
  SendEvent(fd, destroy);
  ::close(fd);
  return status;
}
