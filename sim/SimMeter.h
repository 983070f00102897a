#pragma once
// The simulated meter: the device side of every command of the meter's
// command set. It keeps its files in a folder on disk (seeded with a
// realistic set of products and languages on first use), answers at the byte
// offsets, status values and report IDs the command layer decodes, produces
// sensor readings from a physical model, and offers fault injection.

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
    UnexpectedStatus,  // the status byte of the next answer is one no command expects
    TruncatedAnswer,   // the next answer is cut short (only a few bytes arrive)
    GarbageAnswer,     // the next answer is random bytes
    OversizedFile,     // the next file answer fills the whole report without "<EOF>"
  };
  // The fault applies to the next `exchanges` answered commands (-1: until cleared).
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

  // The last command code handled and every output report received (tests).
  const QList<QByteArray>& receivedReports() const { return received_; }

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
};
