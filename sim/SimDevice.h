#pragma once
// The inside of the simulated meter, shared by its command handlers (files,
// measurements, information and control), its fault injection and its state
// file. Only sim/ includes this header; everyone else uses SimMeter.h.

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <span>

#include "MeterProtocol.h"
#include "SimFault.h"
#include "SimPhysics.h"

// Codes the meter's own error log keeps.
inline constexpr int SimErrorLogSize = 5;

// What the meter keeps between calls of the programs: the state file holds
// every field (SimStateFile.cpp).
struct SimState {
  SimPhysics physics;  // mass, attitude and ambient temperature
  QString version = QStringLiteral("01.05");
  quint8 keysOpen = 0x0F;  // one bit per key, set = open (not pressed)
  QList<quint8> errorLog;  // most recent first, at most SimErrorLogSize codes
  bool backlight = false, factoryTest = false, vpp = false, lcdTest = false, accelerometer = false;
  std::array<qint16, 8> values{};  // last measurement: D1..D4, Mass, PosXYZ, Moisture, TestWeight
  int language = 0, product = 0;   // the current selection
  int busyPolls = 2;               // busy answers of a polling command before "done"
  // The injected fault: shown once `faultAfter` more reports were handled
  // normally, for `faultTimes` answers (-1: until cleared, 0: no fault).
  SimFault fault = SimFault::NoAnswer;
  int faultAfter = 0;
  int faultTimes = 0;
};

class SimDevice {
 public:
  explicit SimDevice(const QString& folder);

  QString folder;
  SimState state;

  // Within one process only: polling progress, scripted answers, the display.
  int adcChannel = -1;
  int adcBusyLeft = -1;
  int loadCellBusyLeft = -1;
  enum class Seq { Idle, Running, Done } seq = Seq::Idle;
  int seqWhich = 0;
  int seqBusyLeft = 0;
  QList<QByteArray> queued;
  quint32 garbageSeed = 0x6A5D39u;
  QString displayed;

  // The meter's files in its folder.
  QString readFile(const QString& name) const;
  bool writeFile(const QString& name, const QString& text);
  void removeFile(const QString& name);
  QString productFile(int lang, int prod) const;
  QString languageFile(int lang) const;

  // Adds a code to the meter's own error log (the newest first, five kept).
  void logMeterError(quint8 code);

  // The state file: loaded when another program changed it, saved after
  // every change.
  void loadStateIfChanged();
  void saveState();

 private:
  QString stateText_;  // the state file as last read or written
};

// ---- Files (SimFiles.cpp) ----
QString ProductFileName(int lang, int prod);
QString LanguageFileName(int lang);
extern const QString kUserFileName, kNormFileName, kKeyFileName;
void SeedMeterFiles(SimDevice& device);
void HandleUpload(SimDevice& device, quint8 reportId, const QByteArray& report);
// The value of the first "Tag=value" line of text, trimmed; null when absent.
QString TagValue(const QString& text, const QString& tag);
// A slot number as the host's product parser reads it, or -1.
int SlotNumber(const QString& value, int limit);

// ---- Command handlers ----
// A command report as received, with its bytes read safely.
struct SimRequest {
  const QByteArray& report;
  quint8 arg(int i) const { return i < report.size() ? quint8(report[i]) : quint8(0); }
  quint8 code() const { return arg(1); }
};

// The answer under construction: report ID 1, acknowledge in byte 1, zeros.
struct SimAnswer {
  QByteArray bytes = Initial();
  void put(int i, int value) { bytes[i] = char(quint8(value)); }
  void put16(int i, int value);  // signed 16-bit, high byte first
  // The text from byte `position` on; "No Data" when it cannot be written.
  void putText(int position, const QString& text);
  static QByteArray Initial();
};

// Byte 2 of an answer that rejects its request (an unknown channel, area, setting).
inline constexpr quint8 Rejected = 0xFF;
// Byte 1 of the answer to a code the meter does not know.
inline constexpr quint8 NotAcknowledged = 0xFF;

using SimHandler = void (*)(SimDevice&, const SimRequest&, SimAnswer&);
struct SimRoute {
  MeterCommand code;
  SimHandler handler;
};
std::span<const SimRoute> FileRoutes();         // SimFiles.cpp
std::span<const SimRoute> MeasurementRoutes();  // SimMeasure.cpp
std::span<const SimRoute> ControlRoutes();      // SimControl.cpp
QString SoftwareInfo(const SimState& state, int item);
// Measures the cell, empty or full, as a finished measurement sequence does,
// leaving the values for GetMeasValues.
void MeasureSample(SimDevice& device, bool full);

// ---- Faults (SimFaults.cpp) ----
// Counts one received report against the armed fault. Returns true when the
// fault shows on this report.
bool FaultShowsNow(SimState& state);
// The answer as the active fault changes it (empty: no answer).
QByteArray ApplyFault(SimDevice& device, quint8 code, QByteArray answer);
// True when the active fault applies to an answer of this command.
bool FaultHits(const SimState& state, quint8 code);
