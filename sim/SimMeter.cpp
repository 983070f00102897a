/*
 * Dispatches each output report either to an upload handler or, for report ID 1, to the command
 * handler that the route tables name, then lets an active fault alter the answer. The shared state
 * is reloaded before every report and saved after it, so several programs using one folder act on
 * the same meter. The setters change that state through changeState, which reads the state first,
 * then writes it. Scripted answers queued by a test replace the meter's own answer and are never
 * altered by a fault. The answer helpers build full-length reports with acknowledge preset.
 */
#include "SimMeter.h"

#include <QDir>
#include <array>

#include "SimDevice.h"
#include "SimText.h"

namespace {
// The handler of every command code, from the three groups' route tables.
using HandlerTable = std::array<SimHandler, 256>;

// Built once, on first use. If two groups route the same code, the later group in the list (file,
// measurement, control) wins. Codes with no route stay null and fall to UnknownCommand.
const HandlerTable& Handlers() {
  static const HandlerTable table = [] {
    HandlerTable t{};
    for (const auto routes : {FileRoutes(), MeasurementRoutes(), ControlRoutes()})
      for (const SimRoute& route : routes) t[route.code] = route.handler;
    return t;
  }();
  return table;
}

// Not a command of this meter: a negative acknowledge with the code echoed.
void UnknownCommand(SimDevice&, const SimRequest& request, SimAnswer& answer) {
  // Overwrites the acknowledge that SimAnswer presets in byte 1.
  answer.put(1, NotAcknowledged);
  answer.put(2, request.code());
}
}  // namespace

// Each short item's low two bits encode its data size (0, 1, 2, or 3 for four bytes), and the
// value follows little-endian. For example, Report Count for 4096 is 4095, which is emitted as
// 0x96 0xFF 0x0F.
QByteArray SimMeter::ReportDescriptor(int reportLength) {
  const int count = reportLength - 1;  // data bytes after the ID byte
  QByteArray d;
  auto item = [&](quint8 prefix, quint32 value, int size) {
    const quint8 sizeCode = size == 4 ? 3 : quint8(size);
    d.append(char((prefix & 0xFC) | sizeCode));
    for (int k = 0; k < size; ++k) d.append(char((value >> (8 * k)) & 0xFF));
  };
  item(0x06, 0xFF00, 2);  // Usage Page (vendor defined 0xFF00)
  item(0x09, 0x01, 1);    // Usage (1)
  item(0xA1, 0x01, 1);    // Collection (Application)
  item(0x15, 0x00, 1);    // Logical Minimum (0)
  item(0x26, 0xFF, 2);    // Logical Maximum (255)
  item(0x75, 0x08, 1);    // Report Size (8)
  item(0x96, quint32(count), 2);  // Report Count
  item(0x85, CommandReportId, 1);
  item(0x09, 0x01, 1);
  item(0x81, 0x02, 1);    // Input (Data, Variable, Absolute)
  item(0x09, 0x01, 1);
  item(0x91, 0x02, 1);    // Output
  // Each upload ID becomes an output-only report of the same length as the command report.
  for (quint32 id : {UploadProduct, UploadUser, UploadLanguage, UploadNormalization, UploadKey}) {
    item(0x85, id, 1);
    item(0x09, 0x01, 1);
    item(0x91, 0x02, 1);
  }
  item(0xC0, 0, 0);       // End Collection
  return d;
}

SimMeter::SimMeter(const QString& folder) : device_(std::make_unique<SimDevice>(folder)) {}

SimMeter::~SimMeter() = default;

QString SimMeter::folder() const { return device_->folder; }

template <class Change>
void SimMeter::changeState(Change&& change) {
  // Reading first keeps a change made by another program from being overwritten by the save.
  device_->loadStateIfChanged();
  change(device_->state);
  device_->saveState();
}

QByteArray SimMeter::handle(const QByteArray& outputReport) {
  // Records even an empty report, before it is rejected.
  if (recordReports_) received_.append(outputReport);
  if (outputReport.isEmpty()) return {};
  SimDevice& d = *device_;
  d.loadStateIfChanged();
  // Evaluated before the report type is known, so armFault's countdown counts uploads as well as
  // commands.
  const bool faulty = FaultShowsNow(d.state);
  const quint8 id = quint8(outputReport[0]);
  QByteArray answer;
  if (id != CommandReportId) {
    // Uploads are never answered; an unplugged meter receives nothing.
    if (!(faulty && d.state.fault == Fault::Unplugged)) HandleUpload(d, id, outputReport);
  } else if (!d.queued.isEmpty()) {
    // The command still runs, so its side effects on the device happen, but its answer is
    // replaced. Fault counts are not used up here.
    command(outputReport);
    answer = d.queued.takeFirst();
    // Padded or cut to exactly ReportLength; an empty entry stays empty, meaning no answer.
    if (!answer.isEmpty()) answer = answer.leftJustified(ReportLength, '\0', true);
  } else {
    answer = command(outputReport);
    // Code 0 when the report holds only its ID byte.
    const quint8 code = outputReport.size() > 1 ? quint8(outputReport[1]) : 0;
    if (faulty && FaultHits(d.state, code)) answer = ApplyFault(d, code, answer);
  }
  // Saved after every non-empty report, uploads included.
  d.saveState();
  return answer;
}

QByteArray SimMeter::command(const QByteArray& outputReport) {
  const SimRequest request{outputReport};
  SimAnswer answer;
  const SimHandler handler = Handlers()[request.code()];
  (handler ? handler : UnknownCommand)(*device_, request, answer);
  return answer.bytes;
}

void SimMeter::injectFault(Fault fault, int exchanges) {
  changeState([&](SimState& s) {
    s.fault = fault;
    s.faultAfter = 0;
    // Any negative count becomes -1, until cleared.
    s.faultTimes = exchanges < 0 ? -1 : exchanges;
  });
}

void SimMeter::armFault(Fault fault, int after) {
  changeState([&](SimState& s) {
    s.fault = fault;
    s.faultAfter = qMax(0, after);
    // The fault lasts until cleared once it starts to show.
    s.faultTimes = -1;
  });
}

void SimMeter::clearFaults() {
  changeState([](SimState& s) {
    s.faultAfter = 0;
    // The fault value stays, but a faultTimes of 0 switches it off.
    s.faultTimes = 0;
  });
}

void SimMeter::resetState() {
  changeState([](SimState& s) { s = SimState(); });
}

void SimMeter::setPluggedIn(bool plugged) {
  if (plugged) {
    changeState([](SimState& s) {
      // Only an Unplugged fault is cleared; any other armed fault stays as it is.
      if (s.fault == Fault::Unplugged) s.faultTimes = 0;
    });
  } else {
    injectFault(Fault::Unplugged, -1);
  }
}

bool SimMeter::pluggedIn() {
  device_->loadStateIfChanged();
  const SimState& s = device_->state;
  // An Unplugged fault that is still counting down its `after` reports leaves the meter reported
  // as plugged in.
  return !(s.fault == Fault::Unplugged && s.faultTimes != 0 && s.faultAfter == 0);
}

void SimMeter::queueAnswer(const QByteArray& inputReport) { device_->queued.append(inputReport); }

void SimMeter::setSoftwareVersion(const QString& version) {
  changeState([&](SimState& s) { s.version = version; });
}
// Like the other const getters, this returns the state last loaded and does not reread the state
// file.
QString SimMeter::softwareVersion() const { return device_->state.version; }
void SimMeter::setBusyPolls(int polls) {
  changeState([&](SimState& s) { s.busyPolls = qMax(0, polls); });
}
void SimMeter::setLoadCellMass(double grams) {
  changeState([&](SimState& s) { s.physics.mass = qMax(0.0, grams); });
}
void SimMeter::setAttitude(int position) {
  changeState([&](SimState& s) { s.physics.attitude = position; });
}
void SimMeter::setAmbientTemperature(double celsius) {
  changeState([&](SimState& s) { s.physics.ambient = celsius; });
}
void SimMeter::setKeysOpen(quint8 bits) {
  // Only the four key bits are kept.
  changeState([&](SimState& s) { s.keysOpen = bits & 0x0F; });
}

QString SimMeter::displayedText() const { return device_->displayed; }
QList<quint8> SimMeter::errorCodes() const { return device_->state.errorLog; }
int SimMeter::currentLanguage() const { return device_->state.language; }
int SimMeter::currentProduct() const { return device_->state.product; }

QString SimMeter::productFile(int lang, int prod) const { return device_->productFile(lang, prod); }
QString SimMeter::languageFile(int lang) const { return device_->languageFile(lang); }
QString SimMeter::userFile() const { return device_->readFile(kUserFileName); }
QString SimMeter::normalizationFile() const { return device_->readFile(kNormFileName); }
QString SimMeter::keyFile() const { return device_->readFile(kKeyFileName); }

// ---------------------------------------------------------------- answers

QByteArray SimAnswer::Initial() {
  // A full-length, zeroed report with ID and acknowledge set, which handlers then fill in.
  QByteArray a(SimMeter::ReportLength, '\0');
  a[0] = char(CommandReportId);
  a[1] = 1;  // acknowledge
  return a;
}

void SimAnswer::put16(int i, int value) {
  // Clamped to the 16-bit signed range, then sent high byte first. For example, -1 gives 0xFF 0xFF
  // and 40000 gives 0x7F 0xFF.
  const quint16 u = quint16(qint16(qBound(-32768, value, 32767)));
  put(i, u >> 8);
  put(i + 1, u & 0xFF);
}

void SimAnswer::putText(int position, const QString& text) {
  // When PutReportText reports failure, the answer carries "No Data" instead.
  if (!PutReportText(bytes, position, text)) PutReportText(bytes, position, QStringLiteral("No Data"));
}
