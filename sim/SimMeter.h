#pragma once
// The simulated meter: the device side of every command of the meter's
// command set. It keeps its files in a folder on disk (seeded with a
// realistic set of products and languages on first use), answers at the byte
// offsets, status values and report IDs of the protocol table
// (MeterProtocol.h), produces sensor readings from a physical model, and
// offers fault injection.
//
// Its physical state (mass, attitude, temperature, keys, version, error log,
// switch states, last measurement, selection, faults) lives in the state file
// "State.txt" in its folder, so every program using the folder sees the same
// meter: a change made by one program is read by the others before their
// next report.
//
// Answers: report ID 1 in byte 0; byte 1 is 1 (acknowledge), 0xFF for a code
// the meter does not know (the code echoed in byte 2), and for SendText2Display
// 1 when the menu text exists in the current language. A request the meter
// refuses (an unknown channel, area or setting) answers 0xFF in byte 2. File
// texts carry their "$" values as 16-bit characters exactly as the transport
// decodes them (SimText.h); an empty slot answers "No Data", an empty name or
// description "$Name=" / "$Desc=" with an empty value. Deleting a language
// leaves its products in place (the host deletes them itself).
// Its own error log (AccessErrCode: action 0 reads, 1 adds a code, 2 clears)
// receives 21 for an upload without a valid slot and 22 for an upload whose
// type letter does not match its report ID; neither is stored.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

#include "SimFault.h"

class SimDevice;

class SimMeter {
 public:
  // Input and output reports, report-ID byte included.
  static constexpr int ReportLength = 4096;

  // The HID report descriptor the meter declares: one vendor-defined
  // application collection; report ID 1 input and output, and an output
  // report for each upload; each report `reportLength` bytes with its ID byte.
  static QByteArray ReportDescriptor(int reportLength = ReportLength);

  // Uses (and on first use seeds) the meter's files and state in folder.
  explicit SimMeter(const QString& folder);
  ~SimMeter();
  SimMeter(const SimMeter&) = delete;
  SimMeter& operator=(const SimMeter&) = delete;
  QString folder() const;

  // Handles one output report as the host wrote it (byte 0 = report ID).
  // Returns the input report the meter answers with (byte 0 = report ID), or
  // an empty array when it does not answer (uploads, or an injected fault).
  QByteArray handle(const QByteArray& outputReport);

  // ---- Fault injection ----
  using Fault = SimFault;
  // The fault applies to the next `exchanges` answered commands (-1: until
  // cleared). Uploads are never answered and do not count; OversizedFile
  // counts only the five file downloads, StaysBusy only the three polling
  // commands. Scripted answers come first.
  void injectFault(Fault fault, int exchanges = 1);
  // The meter handles `after` more reports (commands and uploads alike)
  // normally, then shows the fault until it is cleared.
  void armFault(Fault fault, int after);
  void clearFaults();
  // Back to a new meter's state (upright, empty, 22 °C, no fault, ...); the
  // files stay.
  void resetState();
  // The names sim-set and the state file use ("no-answer", "unplugged", ...).
  static QStringList faultNames();
  static QString faultName(Fault fault);
  static bool faultFromName(const QString& name, Fault& fault);

  // Unplugging is the Unplugged fault, shown at once; plugging in clears it.
  void setPluggedIn(bool plugged);
  bool pluggedIn();
  // Answers used instead of the meter's own, in order (a test scripts the
  // exact bytes, for example busy, busy, done). Each is padded with zeros to
  // the report length; an empty entry means no answer.
  void queueAnswer(const QByteArray& inputReport);

  // ---- Meter properties ----
  void setSoftwareVersion(const QString& version);  // item 1, "01.05" by default
  QString softwareVersion() const;
  // How many "busy" answers the polling commands give before "done".
  void setBusyPolls(int polls);

  // ---- Physical model ----
  // Mass on the load cell in grams.
  void setLoadCellMass(double grams);
  // The instrument's attitude for the accelerometer: 0 upright, 1..3 the
  // characterization positions.
  void setAttitude(int position);
  void setAmbientTemperature(double celsius);
  // Keys that are open (not pressed), one bit each: Home 1, Up 2, Enter 4, Down 8.
  void setKeysOpen(quint8 bits);

  // ---- Settings by name: sim-set, sim-show, the Simulated Meter window ----
  // Applies "key=value" settings (SimStateFile.cpp lists the keys). All or
  // nothing: returns what is wrong, or empty text when all were applied.
  QString applySettings(const QStringList& settings);
  // Every setting as "key=value" lines, in the state file's order.
  QStringList settings();
  // The keys with a short description each, for help texts.
  static QList<QPair<QString, QString>> settingKeys();

  // What the meter shows and keeps.
  QString displayedText() const;     // the last menu text shown by SendText2Display
  QList<quint8> errorCodes() const;  // the meter's error log, most recent first
  int currentLanguage() const;
  int currentProduct() const;

  // Every output report received while recording (tests). Recording is on
  // by default; the programs switch it off so a long session does not pile up
  // reports.
  const QList<QByteArray>& receivedReports() const { return received_; }
  void setRecordReports(bool on) {
    recordReports_ = on;
    if (!on) received_.clear();
  }

  // The files the meter holds, as stored (empty text for an empty slot).
  QString productFile(int lang, int prod) const;
  QString languageFile(int lang) const;
  QString userFile() const;
  QString normalizationFile() const;
  QString keyFile() const;

 private:
  QByteArray command(const QByteArray& outputReport);
  // Reads the state file when another program changed it; then `change`
  // runs and the state file is saved.
  template <class Change>
  void changeState(Change&& change);

  std::unique_ptr<SimDevice> device_;
  QList<QByteArray> received_;
  bool recordReports_ = true;
};
