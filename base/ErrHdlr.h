#pragma once
// Error codes and the error log.
//
// A procedure that can fail traps errors; its trap calls LogError with a short
// place text. Application conditions are raised with RaiseAppError(code) and
// always carry the error number 8; run-time faults carry numbers of their own.

#include <QFileDevice>
#include <QString>
#include <exception>
#include <utility>

// The error number of every application error.
inline constexpr qint32 AppErrorNumber = 8;

// Application error codes (the message of each is in AppErrorText).
enum AppErrorCode : qint32 {
  ErrUnknownFileType = 0,
  ErrDeviceNotConnected = 1,
  ErrNoCommandLineParameters = 2,
  ErrIllegalResponse = 3,
  ErrCellBoardAdcTimeOut = 4,
  ErrFileContainsNoData = 5,
  ErrNoInputFile = 6,
  ErrLngIdxOutOfBounds = 7,
  ErrPrdIdxOutOfBounds = 8,
  ErrMassIdxOutOfBounds = 9,
  ErrPathOrFilenameNotFound = 10,
  ErrUnknownSwitchCommand = 11,
  ErrUnexpectedFileType = 12,
  ErrCharizeNotFound = 13,
  ErrAmbientTemperatureNotFound = 14,
  ErrErrorCodeNotFound = 15,
  ErrMeasurementSequence = 16,
  ErrKeyFileFactoryOnly = 17,
  Err2MHzSw1Open = 18,
  Err2MHzAmplitudeTooLow = 19,
  Err2MHzSw1Problem = 20,
  Err2MHzSw2Problem = 21,
  Err2MHzSw3Problem = 22,
  Err5kHzSw3Open = 23,
  Err5kHzAmplitudeTooLow = 24,
  Err5kHzSw3Problem = 25,
  Err5kHzLoadCellPowerTooLow = 26,
  Err5kHzLoadCellOutputOutOfBounds = 27,
};

// Run-time faults: fixed numbers and messages of their own.
enum RunTimeError : qint32 {
  ErrInvalidArgument = 5,      // "Invalid procedure call or argument"
  ErrOverflow = 6,             // "Overflow"
  ErrSubscriptOutOfRange = 9,  // "Subscript out of range"
  ErrDivisionByZero = 11,      // "Division by zero"
  ErrTypeMismatch = 13,        // "Type mismatch"
  ErrBadFileName = 52,         // "Bad file name or number"
  ErrFileNotFound = 53,        // "File not found"
  ErrDeviceIo = 57,            // "Device I/O error"
  ErrDiskFull = 61,            // "Disk full"
  ErrInputPastEndOfFile = 62,  // "Input past end of file"
  ErrPermissionDenied = 70,    // "Permission denied"
  ErrPathFileAccess = 75,      // "Path/File access error"
  ErrPathNotFound = 76,        // "Path not found"
  ErrNo8BitCode = 93,          // "Character has no 8-bit code"
};

// The one exception type of the system: an error number and its description.
class AppError : public std::exception {
 public:
  AppError(qint32 number, QString description);
  qint32 number() const { return number_; }
  const QString& description() const { return description_; }
  const char* what() const noexcept override { return what_.constData(); }

 private:
  qint32 number_;
  QString description_;
  QByteArray what_;
};

// The message of an application error code; "Unknown User Defined Error"
// for any code outside the table.
QString AppErrorText(qint32 code);
// The message of a run-time error number.
QString RunTimeErrorText(qint32 number);

// The run-time error number for a failed file operation.
qint32 FileErrorNumber(QFileDevice::FileError error);
inline qint32 FileErrorNumber(const QFileDevice& file) { return FileErrorNumber(file.error()); }

[[noreturn]] void RaiseAppError(qint32 code);
[[noreturn]] void RaiseRunTimeError(qint32 number);
[[noreturn]] void RaiseError(qint32 number, const QString& description);

// When set, LogError also shows the error in a message box.
extern bool ShowErrorMessages;

// Back to the start-up state: no message boxes, no observer.
void ResetErrorHandling();

// Records an error: message box (when ShowErrorMessages is set) and
// one line appended to "Errors.Txt" in the program's folder. When the log
// itself cannot be written, that error is raised and leaves the caller's trap.
void LogError(const AppError& error, const QString& where);

// The time stamp of a log line: "yyyymmmdd, hh:nn:ss" in upper case.
QString ErrorLogTimeStamp(const class QDateTime& when);

// Called for every logged error with its report text ("Err n, message, where"),
// after the line was written; the command-line tool echoes it.
using ErrorObserver = void (*)(const QString& report);
void SetErrorObserver(ErrorObserver observer);

// Runs body; an error inside it is logged under `where`. Returns false when an
// error was logged. Used by both trap styles: "log and leave" wraps the whole
// procedure, "log and resume" wraps each step (see ResumeTrap).
template <class Body>
bool Trap(const QString& where, Body&& body) {
  try {
    std::forward<Body>(body)();
    return true;
  } catch (const AppError& e) {
    LogError(e, where);
    return false;
  }
}

// "Log and resume with the next step": each step is run through the trap, so
// a failing step is logged and the procedure goes on with the next one.
class ResumeTrap {
 public:
  explicit ResumeTrap(QString where) : where_(std::move(where)) {}
  template <class Step>
  bool operator()(Step&& step) {
    const bool ok = Trap(where_, std::forward<Step>(step));
    failed_ = failed_ || !ok;
    return ok;
  }
  // True when any step logged an error.
  bool anyFailed() const { return failed_; }

 private:
  QString where_;
  bool failed_ = false;
};
