/*
 * Turns error codes and numbers into messages and records errors in a log. RaiseAppError and
 * RaiseRunTimeError look up a message and throw it, with its number, as one AppError. A trap that
 * catches it passes it to LogError, which builds the report "Err n, message, where". LogError
 * shows that report when ShowErrorMessages is set, appends it with a time stamp to Errors.Txt in
 * the program folder, and then passes it to the observer. ShowErrorMessages and the observer are
 * process-wide state, and ResetErrorHandling clears both.
 */
#include "ErrHdlr.h"

#include <QDateTime>

#include "AppTitle.h"
#include "LogFile.h"
#include "ProgramFolder.h"
#include "Prompts.h"

bool ShowErrorMessages = false;

namespace {
ErrorObserver g_observer = nullptr;

// Entry n is the text of code n in AppErrorCode, so this order must follow the enum: 28 texts for
// codes 0 to 27.
const char* const kAppErrorTexts[] = {
    "Unknown File Type",
    "Device Not Connected",
    "No Command Line Parameters Found",
    "Illegal Response from Device",
    "Cell Board ADC TimeOut",
    "File contains no Data",
    "No Input File Specified",
    "LngIdx Out of Bounds",
    "PrdIdx Out of Bounds",
    "MassIdx Out of Bounds",
    "Path or Filename Not Found",
    "Unknown Switch Command",
    "Unexpected File Type",
    "Charize.txt File Not Found",
    "Ambient Temperature Not Found",
    "Error Code Not Found",
    "Measurement Sequence Error",
    "Key File can only be changed at Factory",
    "2MHz Oscillator SW1 Open",
    "2MHz Oscillator Amplitude too Low",
    "2MHz Oscillator SW1 Problem",
    "2MHz Oscillator SW2 Problem",
    "2MHz Oscillator SW3 Problem",
    "5kHz Oscillator SW3 Open",
    "5kHz Oscillator Amplitude too Low",
    "5kHz Oscillator SW3 Problem",
    "5kHz LoadCell Power too Low",
    "5kHz LoadCell Output out of Bounds",
};
// Taken from the table itself, so AppErrorText's range check follows any text added here.
constexpr int kAppErrorCount = int(sizeof kAppErrorTexts / sizeof kAppErrorTexts[0]);

// Indexed by month minus one: month 3 gives "MAR".
const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                               "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The log is single-byte text; a character without an 8-bit code is written
// as an escape rather than dropped, so the line stays complete and readable.
QByteArray LogBytes(const QString& line) {
  QByteArray out;
  out.reserve(line.size());
  for (QChar c : line) {
    if (c.unicode() <= 0xFF) {
      out.append(char(c.unicode()));
    } else {
      out.append("\\u" + QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper());
    }
  }
  return out;
}
}  // namespace

AppError::AppError(qint32 number, QString description)
    : number_(number), description_(std::move(description)) {
  // Built once, so the pointer that what() returns stays valid for the life of the error object.
  what_ = ("Err " + QString::number(number_) + ", " + description_).toUtf8();
}

QString AppErrorText(qint32 code) {
  // Any code below 0 or from 28 up gets the fallback text.
  if (code >= 0 && code < kAppErrorCount) return QString::fromLatin1(kAppErrorTexts[code]);
  return QStringLiteral("Unknown User Defined Error");
}

QString RunTimeErrorText(qint32 number) {
  switch (number) {
    case ErrInvalidArgument: return QStringLiteral("Invalid procedure call or argument");
    case ErrOverflow: return QStringLiteral("Overflow");
    case ErrSubscriptOutOfRange: return QStringLiteral("Subscript out of range");
    case ErrDivisionByZero: return QStringLiteral("Division by zero");
    case ErrTypeMismatch: return QStringLiteral("Type mismatch");
    case ErrBadFileName: return QStringLiteral("Bad file name or number");
    case ErrFileNotFound: return QStringLiteral("File not found");
    case ErrDeviceIo: return QStringLiteral("Device I/O error");
    case ErrDiskFull: return QStringLiteral("Disk full");
    case ErrInputPastEndOfFile: return QStringLiteral("Input past end of file");
    case ErrPermissionDenied: return QStringLiteral("Permission denied");
    case ErrPathFileAccess: return QStringLiteral("Path/File access error");
    case ErrPathNotFound: return QStringLiteral("Path not found");
    case ErrNo8BitCode: return QStringLiteral("Character has no 8-bit code");
    default: return QStringLiteral("Application-defined or object-defined error");
  }
}

qint32 FileErrorNumber(QFileDevice::FileError error) {
  switch (error) {
    // Only these three file errors have numbers of their own; any other, open errors included,
    // becomes 75.
    case QFileDevice::PermissionsError: return ErrPermissionDenied;
    case QFileDevice::ResourceError: return ErrDiskFull;
    case QFileDevice::WriteError: return ErrDeviceIo;
    default: return ErrPathFileAccess;
  }
}

void RaiseError(qint32 number, const QString& description) {
  throw AppError(number, description);
}

// The code only chooses the text: code 1 is thrown as number 8 with "Device Not Connected".
void RaiseAppError(qint32 code) { RaiseError(AppErrorNumber, AppErrorText(code)); }

void RaiseRunTimeError(qint32 number) { RaiseError(number, RunTimeErrorText(number)); }

void SetErrorObserver(ErrorObserver observer) { g_observer = observer; }

void ResetErrorHandling() {
  ShowErrorMessages = false;
  g_observer = nullptr;
}

QString ErrorLogTimeStamp(const QDateTime& when) {
  const QDate d = when.date();
  const QTime t = when.time();
  // Example: day 7 at 9:05:00 gives "07, 09:05:00" after the year and the month's letters.
  return QStringLiteral("%1%2%3, %4:%5:%6")
      .arg(d.year(), 4, 10, QLatin1Char('0'))
      .arg(QLatin1String(kMonths[d.month() - 1]))
      .arg(d.day(), 2, 10, QLatin1Char('0'))
      .arg(t.hour(), 2, 10, QLatin1Char('0'))
      .arg(t.minute(), 2, 10, QLatin1Char('0'))
      .arg(t.second(), 2, 10, QLatin1Char('0'));
}

void LogError(const AppError& error, const QString& where) {
  const QString report = QStringLiteral("Err ") + QString::number(error.number()) + QStringLiteral(", ") +
                         error.description() + QStringLiteral(", ") + where;

  // The box waits for the user before anything is written.
  if (ShowErrorMessages) MsgBox(report, MsgIcon::Critical, MsgButtons::Ok);

  const QFileDevice::FileError written =
      AppendToLog(ProgramFilePath(QStringLiteral("Errors.Txt")),
                  LogBytes(ErrorLogTimeStamp(QDateTime::currentDateTime()) + QStringLiteral(", ") + report) + "\r\n");
  // A failed write is thrown from here, out past the caller's trap, and the observer is not told
  // of this error.
  if (written != QFileDevice::NoError) RaiseRunTimeError(FileErrorNumber(written));

  if (g_observer) g_observer(report);
}
