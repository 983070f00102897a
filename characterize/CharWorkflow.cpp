/*
 * Runs the Characterize page's operator steps without a window. Each collection builds its path
 * from the folder, the kind and the padded serial, checks the meter and, where masses or positions
 * are needed, the setup. It then prompts the operator, runs the CharCollect routines and hands the
 * result to Finish, which writes only a complete block. Setting a serial accepts letters and
 * digits only and confirms it by reading it back. Sending a normalization file is confirmed by
 * reading the file back and comparing it up to "<EOF>".
 */
#include "CharWorkflow.h"

#include <QFileInfo>

#include "CharCollect.h"
#include "CharCreateNorm.h"
#include "CharSetup.h"
#include "ErrHdlr.h"
#include "FileComIO.h"
#include "Latin1.h"
#include "LogFile.h"
#include "NumberFormat.h"
#include "Prompts.h"
#include "SimFollow.h"
#include "Sinks.h"
#include "USBcmds.h"
#include "ZelHID.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
// Grain in the measuring cell at the factory: anything outside is a typing slip.
constexpr double kMinGrainC = -40, kMaxGrainC = 60;

// Only ASCII letters and digits are allowed, which is stricter than the file-name check of the
// normalization creation.
bool IsSerialCharacter(QChar c) {
  return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
         (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
}

// The meter must be there before the operator is asked to do anything.
bool MeterReady() {
  if (DeviceConnected) return true;
  MsgBox(AppErrorText(ErrDeviceNotConnected) + QStringLiteral(".  No Data Collected."), MsgIcon::Exclamation,
         MsgButtons::Ok);
  return false;
}

void Opened(const QString& path) { MessageToData(QStringLiteral("Open: ") + path); }

// Writes a complete collection; otherwise says which file was not written.
bool Finish(const QString& path, const Collected& data, QString* collected) {
  // The shown lines go back to the caller even when nothing is written, so the caller keeps what
  // the operator saw.
  if (collected) *collected = data.shown;
  const QString name = QFileInfo(path).fileName();
  if (!data.complete) {
    MsgBox(QStringLiteral("Data Collection Incomplete.  ") + name + QStringLiteral(" Not Written."),
           MsgIcon::Exclamation, MsgButtons::Ok);
    return false;
  }
  if (!WriteDataFile(path, data.text)) {
    MessageToData(QStringLiteral("Error Writing ") + path);
    MsgBox(QStringLiteral("Error Writing ") + name, MsgIcon::Exclamation, MsgButtons::Ok);
    return false;
  }
  MessageToData(QStringLiteral("Close: ") + path);
  return true;
}

// A normalization file's text up to and including "<EOF>"; empty without one.
QString UpToEof(const QString& text) {
  const qsizetype at = text.indexOf(QStringLiteral("<EOF>"));
  // The 5 is the length of "<EOF>" itself: "ab<EOF>\r\n" gives "ab<EOF>", so anything after the
  // marker is left out of the comparison.
  return at < 0 ? QString() : text.left(at + 5);
}

// Asks for the grain temperature until it is plausible; false when cancelled.
bool AskGrainTemperature(float& celsius) {
  for (;;) {
    const QString answer =
        Prompts().input(GrainTemperaturePrompt(), GrainTemperatureTitle(), QStringLiteral("25.0"));
    // An empty answer ends the asking as a cancel. A non-empty but implausible answer shows the
    // allowed range and asks again.
    if (answer.isEmpty()) return false;
    if (ParseGrainTemperature(answer, celsius)) return true;
    MsgBox(QStringLiteral("Enter the Grain Temperature as a Number from ") + Format(kMinGrainC, QStringLiteral("0.0")) +
               QStringLiteral(" to ") + Format(kMaxGrainC, QStringLiteral("0.0")) + QStringLiteral(" Celsius."),
           MsgIcon::Exclamation, MsgButtons::Ok);
  }
}
}  // namespace

QString EmptyCellPrompt() { return QStringLiteral("Ensure that Grain Cell is Empty with No Weights"); }
QString AddMassPrompt(float grams) {
  return QStringLiteral("Add ") + QLatin1Char(' ') + MassText(grams) + QStringLiteral("gm Mass to Grain Cell");
}
QString GrainTemperaturePrompt() {
  return QStringLiteral("Measure the Temperature of the Grain in the Cell and Enter Value Below.");
}
QString GrainTemperatureTitle() { return QStringLiteral("Enter Grain Temperature in Celsius"); }

bool ParseGrainTemperature(const QString& text, float& celsius) {
  const double value = DecimalOrNaN(TrimBlanks(text));
  // NaN fails both comparisons, so text that is not a number is refused along with out-of-range
  // values. -40 and 60 themselves pass, and celsius is left untouched on a refusal.
  if (!(value >= kMinGrainC && value <= kMaxGrainC)) return false;
  celsius = float(value);
  return true;
}

bool SerialNumberUsable(const QString& boxText) {
  // The padded text is checked, so "A-12" becomes "0A-12" and fails on the hyphen; characters cut
  // off by the padding (those before the last five) are not checked.
  for (QChar c : PadSerialNumber(boxText))
    if (!IsSerialCharacter(c)) return false;
  return true;
}

bool TakeSerialNumber(const QString& boxText, QString& serial) {
  const QString padded = PadSerialNumber(boxText);
  if (!SerialNumberUsable(boxText)) {
    MsgBox(QStringLiteral("Serial Number ") + padded + QStringLiteral(" Refused: Use Letters and Digits Only."),
           MsgIcon::Exclamation, MsgButtons::Ok);
    return false;
  }
  serial = padded;
  return true;
}

bool WriteDataFile(const QString& path, const QString& text) {
  return Trap(path, [&] {
    // Through the one replacing writer: a full disk keeps the previous file.
    const QFileDevice::FileError error = ReplaceFile(path, ToLatin1Checked(text + kCrLf));
    if (error != QFileDevice::NoError) RaiseRunTimeError(FileErrorNumber(error));
  });
}

bool CollectElectricalCell(const QString& folder, const QString& serial, QString* collected) {
  const QString path = CharFilePath(folder, QStringLiteral("Ecell"), PadSerialNumber(serial));
  // The meter check comes before "Open:" is shown, so no open line appears when nothing is
  // collected.
  if (!MeterReady()) return false;
  Opened(path);
  return Finish(path, CollectEcellData(), collected);
}

bool CollectLoadCell(const QString& folder, const QString& serial, const QString& setupPath, QString* collected) {
  const QString path = CharFilePath(folder, QStringLiteral("Lcell"), PadSerialNumber(serial));
  // The setup is read first because the block headers and the mass prompt use its masses.
  if (!ReadCharSetup(setupPath) || !MeterReady()) return false;
  if (MsgBox(EmptyCellPrompt(), MsgIcon::None, MsgButtons::OkCancel) != MsgAnswer::Ok) return false;
  SimFollowEmptyCell();
  Opened(path);
  Collected data = CollectLcellData(0);
  data.text += kCrLf;
  if (data.complete && DeviceConnected) {
    const float grams = CharSetup().Mass[1];
    if (MsgBox(AddMassPrompt(grams), MsgIcon::None, MsgButtons::OkCancel) == MsgAnswer::Ok) {
      SimFollowMassAdded(grams);
      const Collected loaded = CollectLcellData(1);
      data.text += loaded.text;
      data.shown += loaded.shown;
      // This is reached only when the empty-cell block was complete, so the loaded block's
      // completeness decides the whole file.
      data.complete = loaded.complete;
    } else {
      // Cancelling the mass prompt marks the file incomplete, so the empty-cell block alone is
      // never written.
      data.complete = false;
    }
  } else {
    data.complete = false;
  }
  return Finish(path, data, collected);
}

bool CollectAccelerometer(const QString& folder, const QString& serial, const QString& setupPath,
                          QString* collected) {
  const QString path = CharFilePath(folder, QStringLiteral("Accel"), PadSerialNumber(serial));
  if (!ReadCharSetup(setupPath) || !MeterReady()) return false;
  Collected data;
  // Completeness starts true so the loop only has to clear it; the file is written only when all
  // three positions were gathered.
  data.complete = true;
  for (qint16 p = 0; p < 3; ++p) {
    if (!DeviceConnected) {
      data.complete = false;
      break;
    }
    if (MsgBox(PositionInstruction(p), MsgIcon::None, MsgButtons::OkCancel) != MsgAnswer::Ok) {
      if (p == 0) return false;  // nothing collected yet
      // A cancel after some positions were gathered is incomplete: Finish reports the file as not
      // written but still passes back the shown lines.
      data.complete = false;
      break;
    }
    SimFollowPosition(PositionAngles(p));
    if (p == 0) Opened(path);
    const Collected position = CollectAccelerometerData(p);
    data.text += position.text + kCrLf;
    data.shown += position.shown;
    if (!position.complete) {
      data.complete = false;
      break;
    }
  }
  return Finish(path, data, collected);
}

bool CollectTemperature(const QString& folder, const QString& serial, QString* collected) {
  const QString path = CharFilePath(folder, QStringLiteral("Temp"), PadSerialNumber(serial));
  if (!MeterReady()) return false;
  float celsius = 0;
  // The grain temperature is asked before the file is announced as open, so cancelling here leaves
  // nothing in the data window.
  if (!AskGrainTemperature(celsius)) return false;
  Opened(path);
  return Finish(path, CollectTempData(celsius), collected);
}

QString ReadSerialNumber() {
  const QString key = GetKeyFile();
  // GetSerialNumber keeps the last key file's value: a failed read or a key
  // file without one must not show the previous meter's serial.
  if (key.isEmpty() || !key.contains(QStringLiteral("AMSN"))) return {};
  return GetSerialNumber();
}

bool SetSerialNumber(const QString& boxText) {
  // The blank check comes before padding, because padding would turn a blank box into "00000".
  if (TrimBlanks(boxText).isEmpty()) {
    MsgBox(QStringLiteral("Enter a Serial Number First."), MsgIcon::Exclamation, MsgButtons::Ok);
    return false;
  }
  QString serial;
  if (!TakeSerialNumber(boxText, serial)) return false;
  SendConstKeyFile(serial);
  // After sending, the serial is read back through ReadSerialNumber; it counts as set only when it
  // equals the serial that was sent.
  const QString held = ReadSerialNumber();
  if (held == serial) {
    MsgBox(QStringLiteral("Serial Number ") + serial + QStringLiteral(" Set."), MsgIcon::Information, MsgButtons::Ok);
    return true;
  }
  MsgBox(QStringLiteral("Serial Number Not Set.  The Meter Holds ") +
             (held.isEmpty() ? QStringLiteral("No Serial Number") : held) + QLatin1Char('.'),
         MsgIcon::Exclamation, MsgButtons::Ok);
  return false;
}

bool SendNormalizationFile(const QString& folder, const QString& serial) {
  const QString padded = PadSerialNumber(serial);
  const QString path = CharFilePath(folder, QStringLiteral("Norm"), padded);
  const QString name = CharFileName(QStringLiteral("Norm"), padded);
  QString text;
  if (!OpenFile(path, text)) {
    MsgBox(QStringLiteral("Error Opening ") + path, MsgIcon::Information, MsgButtons::Ok);
    return false;
  }
  Prompts().setBusyPointer(true);
  const bool sent = SendFileToDevice(text, FileTypeNormalization);
  const QString back = sent ? GetNormalizationFile() : QString();
  Prompts().setBusyPointer(false);
  if (!sent) {
    MsgBox(QStringLiteral("Error Occured During Transfer of ") + name, MsgIcon::Exclamation, MsgButtons::Ok);
    return false;
  }
  const QString expected = UpToEof(text);
  // A local file without "<EOF>" can never be confirmed, because an empty expected text is refused
  // outright.
  if (expected.isEmpty() || UpToEof(back) != expected) {
    MsgBox(name + QStringLiteral(" Not Confirmed: the Normalization File Read Back from the Device Differs."),
           MsgIcon::Exclamation, MsgButtons::Ok);
    return false;
  }
  MsgBox(QStringLiteral("Normalization File ") + name + QStringLiteral(" Sent to Device."), MsgIcon::None,
         MsgButtons::OkCancel);
  return true;
}
