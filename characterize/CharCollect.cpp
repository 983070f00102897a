#include "CharCollect.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <cmath>

#include "CharSetup.h"
#include "ErrHdlr.h"
#include "FileComIO.h"
#include "NumberFormat.h"
#include "Prompts.h"
#include "Sinks.h"
#include "USBcmds.h"
#include "ZelHID.h"

bool CmdDelayWait = false;

namespace {
const QString kCrLf = QStringLiteral("\r\n");
constexpr int kRuns = 5, kChannels = 22, kSamples = 30, kTempReadings = 10;
// A tick of the pacing timer later than this past its interval ends the wait:
// the timer was stopped (the window closed) or the program hangs elsewhere.
constexpr int kTickSlackMs = 2000;

QTimer* g_timer = nullptr;
int g_interval = 500;
bool g_cancelled = false;

// Shows a line in the data window.
void Show(Collected& out, const QString& line) {
  out.shown += line + kCrLf;
  MessageToData(line);
}

// Adds one line to the block and shows it in the data window.
void Line(Collected& out, const QString& line) {
  out.text += line + kCrLf;
  Show(out, line);
}

// Lets window events run; false once the meter is gone or the collection
// was cancelled.
bool Yield() {
  Prompts().processEvents();
  return DeviceConnected && !g_cancelled;
}

bool IsInteger(const QString& text) {
  if (text.isEmpty()) return false;
  bool ok = false;
  text.toLongLong(&ok);
  return ok && text.front() != QLatin1Char('+');
}

// A reply of exactly `count` comma-separated integers.
bool IntegerFields(const QString& reply, int count) {
  QStringList fields;
  if (SplitFields(reply, QStringLiteral(","), fields) != count) return false;
  for (const QString& f : fields)
    if (!IsInteger(f)) return false;
  return true;
}

// "ALL_CELL<channel>, <count>" for the channel asked for.
bool EchoesChannel(const QString& reply, int channel) {
  QStringList fields;
  if (SplitFields(reply, QStringLiteral(","), fields) != 2 || !fields[0].startsWith(QLatin1String("ALL_CELL")))
    return false;
  const QString echoed = fields[0].mid(8);
  return IsInteger(echoed) && echoed.toInt() == channel && IsInteger(fields[1]);
}

// Waits for the next tick of the pacing timer while window events run.
// False when the wait ended otherwise: meter gone, cancelled, or no tick in time.
bool PacedWait(QTimer* timer) {
  timer->setInterval(g_interval);
  timer->start();
  CmdDelayWait = true;
  const QDeadlineTimer deadline(g_interval + kTickSlackMs);
  QTimer wake;  // keeps the wait checking its deadline while no event comes
  wake.start(50);
  while (CmdDelayWait) {
    if (g_cancelled || !DeviceConnected || deadline.hasExpired()) {
      CmdDelayWait = false;
      return false;
    }
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  return DeviceConnected && !g_cancelled;
}
}  // namespace

void SetPacingTimer(QTimer* timer) { g_timer = timer; }
void CmdDelayTick() { CmdDelayWait = false; }
void SetPacingInterval(int ms) { g_interval = qMax(1, ms); }
int PacingInterval() { return g_interval; }
void CancelCollection() { g_cancelled = true; }

void ResetCharCollect() {
  g_timer = nullptr;
  g_interval = 500;
  g_cancelled = false;
  CmdDelayWait = false;
}

Collected CollectEcellData() {
  Collected out;
  int readings = 0;
  const bool ok = Trap(QStringLiteral("CollectEcellData()"), [&] {
    bool stop = false;
    for (int r = 1; r <= kRuns && !stop; ++r) {
      Line(out, QStringLiteral("Run") + QString::number(r) + QStringLiteral(", ADC"));
      for (int c = 0; c < kChannels; ++c) {
        const QString reply = GetCellADC(quint8(c));
        if (!EchoesChannel(reply, c)) {
          // A missing or shifted reading would put later channels in the wrong slots.
          if (!reply.isEmpty()) Show(out, reply);
          stop = true;
          break;
        }
        Line(out, reply);
        ++readings;
        if (!Yield()) {
          stop = true;
          break;
        }
      }
      out.text += kCrLf;
    }
  });
  out.complete = ok && readings == kRuns * kChannels;
  return out;
}

Collected CollectLcellData(qint16 massIdx) {
  Collected out;
  int readings = 0;
  const bool ok = Trap(QStringLiteral("CollectLcellData()"), [&] {
    if (massIdx < 0 || massIdx > 2) RaiseAppError(ErrMassIdxOutOfBounds);
    float sum = 0;
    for (int m = 0; m <= massIdx; ++m) sum += CharSetup().Mass[m];
    Line(out, MassText(sum) + QStringLiteral(", LoadCellOut, LoadCellIn"));
    for (int k = 1; k <= kSamples; ++k) {
      const QString reply = AccessLoadCell();
      Line(out, QString::number(k) + QStringLiteral(", ") + reply);
      if (!IntegerFields(reply, 2)) break;
      ++readings;
      if (!Yield()) break;
    }
  });
  out.complete = ok && readings == kSamples;
  return out;
}

Collected CollectAccelerometerData(qint16 position) {
  Collected out;
  int readings = 0;
  const bool known = position >= 0 && position <= 2;
  const bool ok = Trap(QStringLiteral("CollectAccelerometerData()"), [&] {
    if (known) {
      Line(out, CharSetup().BodyAxis[position]);
    } else {
      out.text += QStringLiteral("Undefined Device Position");
      Show(out, QStringLiteral("Undefined Device Position"));
    }
    AccessAccelerometer(1);
    for (int k = 1; k <= kSamples; ++k) {
      const QString reply = AccessAccelerometer(2);
      Line(out, QString::number(k) + QStringLiteral(", ") + reply);
      if (!IntegerFields(reply, 3)) break;
      ++readings;
      if (!Yield()) break;
    }
    if (DeviceConnected) AccessAccelerometer(0);
  });
  out.complete = ok && known && readings == kSamples;
  return out;
}

Collected CollectTempData(float grainTemperature) {
  Collected out;
  double sums[2] = {0, 0};  // unit, cell
  int counts[2] = {0, 0};
  QTimer own;
  QObject::connect(&own, &QTimer::timeout, &CmdDelayTick);
  QTimer* timer = g_timer ? g_timer : &own;
  const bool ok = Trap(QStringLiteral("CollectTempData()"), [&] {
    bool stopped = false;
    const struct {
      qint32 channel;
      const char* label;
    } kinds[2] = {{4, "Tunit("}, {0, "Tcell("}};
    for (int kind = 0; kind < 2 && !stopped; ++kind) {
      for (int n = 0; n < kTempReadings && !stopped; ++n) {
        const QString reply = GetAnalogValue(kinds[kind].channel);
        const double value = DecimalOrNaN(reply);
        const bool number = std::isfinite(value);
        Show(out, QLatin1String(kinds[kind].label) + QString::number(n) + QStringLiteral(")=") +
                      (number ? Format(value, QStringLiteral("###0.0")) : reply));
        if (number) {
          sums[kind] += value;
          ++counts[kind];
        }
        if (!PacedWait(timer)) stopped = true;
      }
    }
    timer->stop();
    // An average over no readings is no temperature: the line stays without a value.
    auto average = [&](int kind) {
      return counts[kind] ? Format(sums[kind] / counts[kind], QStringLiteral("###0.0")) : QString();
    };
    const QString lines[3] = {QStringLiteral("Tcell, ") + average(1),
                              QStringLiteral("Tamb, ") + FormatSingle(grainTemperature, QStringLiteral("###0.0")),
                              QStringLiteral("Tunit, ") + average(0)};
    out.text = lines[0] + kCrLf + lines[1] + kCrLf + lines[2];
    for (const QString& line : lines) Show(out, line);
  });
  timer->stop();
  out.complete = ok && counts[0] == kTempReadings && counts[1] == kTempReadings;
  return out;
}
