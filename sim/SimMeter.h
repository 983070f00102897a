#pragma once
// The simulated meter: the device side of every command of the meter's
// command set. It keeps its files in a folder on disk (seeded with a
// realistic set of products and languages on first use), answers at the byte
// offsets, status values and report IDs the command layer decodes, produces
// sensor readings from a physical model, and offers fault injection.
//
// Answers: report ID 1 in byte 0; byte 1 is 1 (acknowledge), 0xFF for a code
// the meter does not know (the code echoed in byte 2), and for SendText2Display
// 1 when the menu text exists in the current language. A request the meter
// refuses (an unknown channel, area or setting) answers 0xFF in byte 2. File
// texts carry their "$" values as 16-bit characters exactly as the transport
// decodes them (SimText.h); an empty slot answers "No Data", an empty name or
// description "$Name=" / "$Desc=" with an empty value.
// Its own error log (AccessErrCode: action 0 reads, 1 adds a code, 2 clears)
// receives 21 for an upload without a valid slot and 22 for an upload whose
// type letter does not match its report ID; neither is stored.

#include <QByteArray>
#include <QList>
#include <QString>

class SimMeter {
 public:
  // Input and output reports, report-ID byte included.
  static constexpr int ReportLength = 4096;

  // Uses (and on first use seeds) the meter's files in folder.
  explicit SimMeter(const QString& folder);
  ~SimMeter();
  QString folder() const { return folder_; }

  // Handles one output report as the host wrote it (byte 0 = report ID).
  // Returns the input report the meter answers with (byte 0 = report ID), or
  // an empty array when it does not answer (uploads, or an injected fault).
  QByteArray handle(const QByteArray& outputReport);

  // ---- Fault injection (tests) ----
  enum class Fault {
    NoAnswer,          // the next command gets no answer (the host times out)
    UnexpectedStatus,  // byte 2 of the next answer is 0xEE, a value no command expects
    TruncatedAnswer,   // only the first 5 bytes of the next answer arrive
    GarbageAnswer,     // the next answer is a full report of pseudo-random bytes
    OversizedFile,     // the next file answer fills the whole report without "<EOF>"
  };
  // The fault applies to the next `exchanges` answered commands (-1: until
  // cleared). Uploads are never answered and do not count; OversizedFile
  // counts only the five file downloads. Scripted answers come first.
  void injectFault(Fault fault, int exchanges = 1);
  void clearFaults();
  // An unplugged meter is not enumerated and every write to it fails.
  void setPluggedIn(bool plugged) { pluggedIn_ = plugged; }
  bool pluggedIn() const { return pluggedIn_; }
  // Answers used instead of the meter's own, in order (a test scripts the
  // exact bytes, for example busy, busy, done). Each is padded with zeros to
  // the report length; an empty entry means no answer.
  void queueAnswer(const QByteArray& inputReport);

  // ---- Meter properties ----
  void setSoftwareVersion(const QString& version);  // item 1, "01.05" by default
  QString softwareVersion() const;
  // How many "busy" answers the polling commands give before "done".
  void setBusyPolls(int polls);

  // ---- Physical model (characterization) ----
  // Mass on the load cell in grams.
  void setLoadCellMass(double grams);
  // The instrument's attitude for the accelerometer: 0 upright, 1..3 the
  // characterization positions.
  void setAttitude(int position);
  void setAmbientTemperature(double celsius);
  // Keys that are open (not pressed), one bit each: Home 1, Up 2, Enter 4, Down 8.
  void setKeysOpen(quint8 bits);

  // What the meter shows and keeps (tests).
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
  QByteArray applyFault(quint8 code, QByteArray answer);
  void measurementSequence(quint8 which, QByteArray& answer);
  void saveSelection();
  void logMeterError(quint8 code);
  void upload(quint8 reportId, const QByteArray& report);
  QString softwareInfo(int item) const;
  void seed();
  QString readFile(const QString& name) const;
  bool writeFile(const QString& name, const QString& text);
  void removeFile(const QString& name);

  struct State;
  State* state_;
  QString folder_;
  bool pluggedIn_ = true;
  QList<QByteArray> received_;
  bool recordReports_ = true;
};
