#include "USBcmds.h"

#include <vector>

#include "ErrHdlr.h"
#include "FileComIO.h"
#include "HiResTimer.h"
#include "Latin1.h"
#include "MeterProtocol.h"
#include "NumberFormat.h"
#include "Sinks.h"
#include "ZelHID.h"

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// One request/answer exchange: command code and parameter bytes from byte 2.
// The read's time-out and the preset of byte 0 come from the protocol table.
struct Request {
  MeterCommand code;
  std::vector<qint64> params;
};

// Step runner of the "log and leave" style: an error goes on to the trap
// around the whole operation.
struct LeaveOnError {
  template <class Step>
  bool operator()(Step&& step) {
    step();
    return true;
  }
};

void RequireConnected() {
  if (!DeviceConnected) RaiseAppError(ErrDeviceNotConnected);
}

// The common exchange of every command with an answer, written once for both
// styles: `step` is LeaveOnError or a ResumeTrap. Tests the connection, fills
// and writes the request, reads the answer and, when testAnswer is set, tests
// the connection again (how a time-out shows at this level). Nothing is
// prepared or sent for a meter that is not connected (its report buffers may
// not even exist yet), nor for a parameter that does not fit its byte.
// Returns true when the answer arrived.
template <class Steps>
bool Exchange(Steps& step, const Request& request, bool testAnswer = true) {
  step(RequireConnected);
  if (DeviceConnected) {
    step([&] {
      ClearReport(0);
      PutOutByte(0, CommandReportId);
      PutOutByte(1, request.code);
    });
    // A parameter outside 0..255 raises an overflow. Nothing is sent then in
    // either style: a request with 0 in its place would be another request
    // (another product selected, the Vpp generator switched off).
    bool fits = true;
    for (size_t i = 0; i < request.params.size(); ++i)
      fits = step([&] { PutOutByte(int(2 + i), request.params[i]); }) && fits;
    if (!fits) return false;
    WriteReport();
    if (DeviceConnected) {  // a failed write closed the meter: nothing to read
      ClearReport(1);
      const CommandTiming timing = TimingOf(request.code);
      step([&] { PutInByte(0, timing.preset); });
      if (!step([&] { ReadReport(timing.timeoutMs); })) return false;  // an illegal answer: logged once
    }
  }
  if (!testAnswer) return DeviceConnected;
  return step(RequireConnected);
}

// Slot limits, checked before anything is sent.
void CheckProduct(qint16 prdIdx) {
  if (prdIdx >= ProductSlots) RaiseAppError(ErrPrdIdxOutOfBounds);
}
void CheckLanguage(qint16 lngIdx) {
  if (lngIdx >= LanguageSlots) RaiseAppError(ErrLngIdxOutOfBounds);
}

QString Hex2(quint8 value) { return QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0')); }

// Debug line "InReportBfr(n) = 0x.." for each answer byte from first to last.
void DebugAnswerBytes(int first, int last) {
  for (int n = first; n <= last; ++n)
    MessageToDebug(QStringLiteral("InReportBfr(") + QString::number(n) + QStringLiteral(") = 0x") + Hex2(InByte(n)));
}

qint16 AnswerInt(int highIndex) { return Bytes2Int(InByte(highIndex), InByte(highIndex + 1)); }
qint32 AnswerLong(int highIndex) { return Bytes2Long(InByte(highIndex), InByte(highIndex + 1)); }

// A file read: the exchange, then the answer as text from byte `start`.
QString ReadFileText(const QString& where, const Request& request, qint16 start) {
  QString result;
  Trap(where, [&] {
    LeaveOnError step;
    Exchange(step, request);
    result = CopyInReport2Str(start);
  });
  return result;
}

// Product name and language description: the text after the first "=" (the
// whole text without one), then the part before the first CR LF. Without a
// CR LF the first cut is kept and the second one fails.
void ExtractField(const QString& text, QString& result) {
  const qsizetype equals = text.indexOf(QLatin1Char('='));
  result = equals >= 0 ? text.mid(equals + 1) : text;
  const qsizetype crlf = result.indexOf(kCrLf);
  if (crlf < 0) RaiseRunTimeError(ErrInvalidArgument);
  result = result.left(crlf);
}

QString ReadField(const QString& where, const Request& request, qint16 start) {
  QString result;
  Trap(where, [&] {
    LeaveOnError step;
    Exchange(step, request);
    ExtractField(CopyInReport2Str(start), result);
  });
  return result;
}

// The value of a key file tag: between the next "=" after the tag and the
// next CR LF, trimmed of spaces. Returns false when the tag is absent (the
// remembered value is then kept).
bool KeyTagValue(const QString& text, const QString& tag, QString& value) {
  const qsizetype at = text.indexOf(tag);
  if (at < 0) return false;
  const qsizetype from = at + tag.size();
  const qsizetype equals = text.indexOf(QLatin1Char('='), from);
  const qsizetype crlf = text.indexOf(kCrLf, from);
  if (equals < 0 || crlf < equals) RaiseRunTimeError(ErrInvalidArgument);
  value = TrimBlanks(text.mid(equals + 1, crlf - equals - 1));
  return true;
}

QString g_amsnText;
QString g_modelText;

// The text up to its first character of code 0 (the report's padding).
QString BeforePadding(const QString& text) {
  const qsizetype zero = text.indexOf(QChar(u'\0'));
  return zero >= 0 ? text.left(zero) : text;
}

// Uploads: the connection test, the report filled by `fill`, the write. A
// write that failed closed the meter and is reported as not connected.
template <class Fill>
void Upload(Fill&& fill) {
  RequireConnected();
  fill();
  WriteReport();
  RequireConnected();
}

// The four switch commands share one decoding.
QString SwitchCommand(const QString& where, MeterCommand code, qint32 setting, const QString& offText, const QString& onText) {
  QString result;
  ResumeTrap step(where);
  if (Exchange(step, {code, {setting}})) {
    step([&] {
      switch (InByte(2)) {
        case 0: result = offText; break;
        case 1: result = onText; break;
        default: RaiseAppError(ErrIllegalResponse);
      }
    });
  }
  return result;
}

qint64 (*g_busyClock)() = TickCount;

// Start exchange (its answer is not examined), then polls while the meter
// answers busy. `decide` looks at the answer of each poll and returns true
// when polling is over; `giveUp` runs when the meter stays busy too long.
template <class Decide, class GiveUp>
void StartAndPoll(ResumeTrap& step, const Request& start, const Request& poll, Decide&& decide, GiveUp&& giveUp) {
  const bool wasConnected = DeviceConnected;
  Exchange(step, start, false);
  if (wasConnected && !DeviceConnected) {  // the start's write failed or its read timed out
    step(RequireConnected);                 // logged once, and nothing is polled
    return;
  }
  const qint64 started = g_busyClock();
  for (;;) {
    if (!Exchange(step, poll)) return;  // connection lost: logged, stop
    bool over = true;
    step([&] { over = decide(); });
    if (over) return;
    if (g_busyClock() - started >= BusyPollLimitMs) {
      step(giveUp);
      return;
    }
  }
}

// The ADC status of GetCellADC and AccessLoadCell.
template <class OnDone>
bool AdcStatus(OnDone&& onDone) {
  switch (InByte(2)) {
    case AdcDone: onDone(); return true;
    case AdcBusy: MessageToDebug(QStringLiteral("ADC is Busy")); return false;
    case AdcTimeOut: RaiseAppError(ErrCellBoardAdcTimeOut);
    default: RaiseAppError(ErrIllegalResponse);
  }
}

[[noreturn]] void AdcStaysBusy() { RaiseAppError(ErrCellBoardAdcTimeOut); }

// The analog value text chosen by byte 2 of the answer.
QString AnalogValueText(quint8 kind, qint16 value) {
  switch (kind) {
    case 0:
    case 4: return Format(value / 10.0, QStringLiteral("###0.0"));
    case 1:
    case 2: return Format(value / 1024.0, QStringLiteral("###0.0"));
    case 3: return QString::number(value);
    default: RaiseAppError(ErrIllegalResponse);
  }
}

}  // namespace

void SetBusyPollClock(qint64 (*clock)()) { g_busyClock = clock ? clock : TickCount; }

qint16 Bytes2Int(quint8 high, quint8 low) {
  qint32 value = high * 256 + low;
  if (value > 32767) value -= 65536;
  return qint16(value);
}

qint32 Bytes2Long(quint8 high, quint8 low) { return high * 256 + low; }

QString ErrCodeText(quint8 code) {
  QString kind;
  if (code == 0)
    kind = QStringLiteral(", Type: SysOK");
  else if (code < 127)
    kind = QStringLiteral(", Type: Info");
  else if (code == 127)
    kind = QStringLiteral(", Type: InfoAck");
  else if (code < 255)
    kind = QStringLiteral(", Type: Halt");
  else
    kind = QStringLiteral(", Type: HaltAck");
  return QString::number(code).rightJustified(3, QLatin1Char('0')) + kind;
}

// ---------------------------------------------------------------- files

QString GetProductFile(qint16 prdIdx, qint16 lngIdx) {
  const QString where = QStringLiteral("GetProductFile()");
  if (!Trap(where, [&] { CheckProduct(prdIdx); CheckLanguage(lngIdx); })) return {};
  return ReadFileText(where, {CmdGetProductFile, {prdIdx, lngIdx}}, ProductTextStart);
}

QString GetUserFile() { return ReadFileText(QStringLiteral("GetUserFile()"), {CmdGetUserFile, {}}, FileTextStart); }

QString GetLanguageFile(qint16 lngIdx) {
  const QString where = QStringLiteral("GetLanguageFile()");
  if (!Trap(where, [&] { CheckLanguage(lngIdx); })) return {};
  return ReadFileText(where, {CmdGetLanguageFile, {lngIdx}}, LanguageTextStart);
}

QString GetNormalizationFile() {
  return ReadFileText(QStringLiteral("GetNormalizationFile()"), {CmdGetNormalizationFile, {}}, FileTextStart);
}

QString GetProductName(qint16 prdIdx, qint16 lngIdx) {
  const QString where = QStringLiteral("GetProductName()");
  if (!Trap(where, [&] { CheckProduct(prdIdx); CheckLanguage(lngIdx); })) return {};
  return ReadField(where, {CmdGetProductName, {prdIdx, lngIdx}}, ProductNameStart);
}

QString GetLanguageDescription(qint16 lngIdx) {
  const QString where = QStringLiteral("GetLanguageDescription()");
  if (!Trap(where, [&] { CheckLanguage(lngIdx); })) return {};
  return ReadField(where, {CmdGetLanguageDescription, {lngIdx}}, LanguageDescriptionStart);
}

QString GetKeyFile() {
  QString result;
  Trap(QStringLiteral("GetKeyFile()"), [&] {
    LeaveOnError step;
    Exchange(step, {CmdGetKeyFile, {}});
    const QString text = CopyInReport2Str(FileTextStart);
    MessageToDebug(text);
    MessageToDebug(QStringLiteral("File Length = ") + QString::number(text.size()));
    // The text always runs to the end of the report; a key file that is
    // nothing but padding holds no data.
    if (BeforePadding(text).isEmpty()) RaiseAppError(ErrFileContainsNoData);
    result = text;
    KeyTagValue(text, QStringLiteral("AMSN"), g_amsnText);
    MessageToDebug(QStringLiteral("AMSN = ") + g_amsnText);
    KeyTagValue(text, QStringLiteral("Model"), g_modelText);
    MessageToDebug(QStringLiteral("Model = ") + g_modelText);
  });
  return result;
}

void ResetMeterIdentity() {
  g_amsnText.clear();
  g_modelText.clear();
}

const QString& AmsnText() { return g_amsnText; }
const QString& ModelText() { return g_modelText; }

QString GetSerialNumber() {
  QStringList pieces;
  SplitFields(g_amsnText, QStringLiteral("-"), pieces);
  for (const QString& piece : pieces) MessageToDebug(piece);
  return pieces.size() >= 3 ? pieces[2] : QString();
}

bool IsNoDataAnswer(const QString& text) {
  int position = 1;
  return TrimBlanks(NextLine(text, position)) == QLatin1String("No Data");
}

bool SendFileToDevice(const QString& text, qint32 expectedType) {
  return Trap(QStringLiteral("SendFileToDevice()"), [&] {
    Upload([&] {
      if (text.isEmpty()) RaiseRunTimeError(ErrInvalidArgument);
      if (IsNoDataAnswer(text)) RaiseAppError(ErrFileContainsNoData);
      const QChar type = text.front();
      if (type.unicode() != expectedType && expectedType != FileTypeAny) RaiseAppError(ErrUnexpectedFileType);
      qint16 position = 0;
      ClearReport(0);
      switch (type.unicode()) {
        case FileTypeKey: RaiseAppError(ErrKeyFileFactoryOnly);
        case FileTypeLanguage: PutOutByte(0, UploadLanguage); position = LanguageTextStart; break;
        case FileTypeNormalization: PutOutByte(0, UploadNormalization); position = FileTextStart; break;
        case FileTypeProduct: PutOutByte(0, UploadProduct); position = ProductTextStart; break;
        case FileTypeUser: PutOutByte(0, UploadUser); position = FileTextStart; break;
        default: RaiseAppError(ErrUnknownFileType);
      }
      // Raises for a text that does not fit or has a character without an
      // 8-bit code; the report is then never written.
      CopyStr2OutReport(text, position);
    });
  });
}

void SendConstKeyFile(const QString& serial) {
  Trap(QStringLiteral("SendConstKeyFile()"), [&] {
    // The serial ends the key file's AMSN line: a line break in it would add
    // lines of its own to the meter's key file.
    if (serial.isEmpty() || serial.contains(QLatin1Char('\r')) || serial.contains(QLatin1Char('\n')))
      RaiseRunTimeError(ErrInvalidArgument);
    Upload([&] {
      const QString text = QStringLiteral("K") + kCrLf + QStringLiteral("AMSN=Q52817-3000-") + serial + kCrLf;
      ClearReport(0);
      PutOutByte(0, UploadKey);
      for (qsizetype k = 0; k < text.size(); ++k) PutOutByte(int(k + 1), Latin1Code(text[k]));
    });
  });
}

bool DeleteProductFile(qint16 prdIdx, qint16 lngIdx) {
  // The answer is not examined: a time-out leaves the meter closed but logs nothing.
  return Trap(QStringLiteral("DeleteProductFile()"), [&] {
    CheckProduct(prdIdx);
    CheckLanguage(lngIdx);
    LeaveOnError step;
    Exchange(step, {CmdDeleteProductFile, {prdIdx, lngIdx}}, false);
  });
}

bool DeleteLanguageFile(qint16 lngIdx) {
  return Trap(QStringLiteral("DeleteLanguageFile()"), [&] {
    CheckLanguage(lngIdx);
    LeaveOnError step;
    Exchange(step, {CmdDeleteLanguageFile, {lngIdx}}, false);
  });
}

// ---------------------------------------------------------- measurements

QString GetCellADC(quint8 channel) {
  QString result;
  ResumeTrap step(QStringLiteral("GetCellADC()"));
  StartAndPoll(
      step, {CmdGetCellADC, {AdcStart, channel}}, {CmdGetCellADC, {AdcPoll, channel}},
      [&] {
        return AdcStatus([&] {
          result = QStringLiteral("ALL_CELL") + QString::number(InByte(3)) + QStringLiteral(", ") +
                   QString::number(AnswerLong(4));
        });
      },
      AdcStaysBusy);
  return result;
}

QString AccessLoadCell() {
  QString result;
  ResumeTrap step(QStringLiteral("AccessLoadCell()"));
  StartAndPoll(
      step, {CmdAccessLoadCell, {AdcStart}}, {CmdAccessLoadCell, {AdcPoll}},
      [&] {
        return AdcStatus([&] {
          DebugAnswerBytes(3, 6);
          result = QString::number(AnswerLong(3)) + QStringLiteral(", ") + QString::number(AnswerLong(5));
        });
      },
      AdcStaysBusy);
  return result;
}

QString AccessAccelerometer(qint32 mode) {
  QString result;
  ResumeTrap step(QStringLiteral("AccessAccelerometer()"));
  if (Exchange(step, {CmdAccessAccelerometer, {mode}})) {
    step([&] {
      const quint8 kind = InByte(2);
      if (kind != 2 && kind != 3) return;  // an answer kind of another firmware: nothing to show
      DebugAnswerBytes(3, 8);
      const QString xyz = QString::number(AnswerInt(3)) + QStringLiteral(", ") + QString::number(AnswerInt(5)) +
                          QStringLiteral(", ") + QString::number(AnswerInt(7));
      if (kind == 2)
        result = xyz;
      else
        result = QStringLiteral("PosXYZ, ") + xyz + QStringLiteral(", ") +
                 Format(AnswerInt(9) / 1024.0, QStringLiteral("0.00000"));
    });
  }
  return result;
}

QString GetNrmlTemp(qint32 sensor) {
  QString result;
  ResumeTrap step(QStringLiteral("GetNrmlTemp()"));
  if (Exchange(step, {CmdGetNrmlTemp, {sensor}})) {
    step([&] {
      DebugAnswerBytes(3, 4);
      result = Format(AnswerInt(3) / 10.0, QStringLiteral("###0.0"));
    });
  }
  return result;
}

QString GetMeasValues() {
  QString result;
  ResumeTrap step(QStringLiteral("GetMeasValues()"));
  if (Exchange(step, {CmdGetMeasValues, {0}})) {
    step([&] {
      const auto fourChars = [](qint16 v) { return (QStringLiteral("0000") + QString::number(v)).right(4); };
      QStringList lines;
      for (int d = 0; d < 4; ++d)
        lines << QStringLiteral("D") + QString::number(d + 1) + QStringLiteral(" = ") + fourChars(AnswerInt(2 + 2 * d));
      lines << QStringLiteral("Mass = ") + QString::number(AnswerInt(10)) + QStringLiteral(" gms");
      lines << QStringLiteral("PosXYZ = ") + FormatSingle(float(AnswerInt(12)) / 1024.0f, QStringLiteral("#0.000"));
      lines << QStringLiteral("Moisture = ") + FormatSingle(float(AnswerInt(14)) / 10.0f, QStringLiteral("#0.0"));
      lines << QStringLiteral("TestWeight = ") + FormatSingle(float(AnswerInt(16)) / 10.0f, QStringLiteral("#0.0"));
      result = lines.join(kCrLf);
    });
  }
  return result;
}

QString AccessMeasSeq(qint32 which) {
  const QString complete = which == 1 ? QStringLiteral("Empty Cell Measurement Complete")
                                      : QStringLiteral("Full Cell Measurement Complete");
  const QString failed = QStringLiteral("Cell Measurement Error");
  QString result;
  ResumeTrap step(QStringLiteral("AccessMeasSeq()"));
  // The completion text only once the meter reported the sequence done: a
  // lost connection or an unexpected answer leaves the result empty.
  StartAndPoll(
      step, {CmdAccessMeasSeq, {which == 1 ? SeqStartEmpty : SeqStartFull}}, {CmdAccessMeasSeq, {SeqPoll}},
      [&] {
        switch (InByte(2)) {
          case SeqDone:
            MessageToDebug(QStringLiteral("MeasSeq is Done"));
            result = complete;
            return true;
          case SeqBusy:
            MessageToDebug(QStringLiteral("MeasSeq is Busy"));
            return false;
          case SeqError:
            MessageToDebug(QStringLiteral("MeasSeq Error"));
            result = failed;
            RaiseAppError(ErrMeasurementSequence);
          default:
            RaiseAppError(ErrIllegalResponse);
        }
      },
      [&] {
        result = failed;
        RaiseAppError(ErrMeasurementSequence);
      });
  return result;
}

// ------------------------------------------------ information and control

void PingDevice() {
  ResumeTrap step(QStringLiteral("PingDevice()"));
  Exchange(step, {CmdPingDevice, {}}, false);  // the answer is not examined
}

QString GetSoftwareInfo(qint32 item) {
  QString result;
  Trap(QStringLiteral("GetSoftwareInfo()"), [&] {
    LeaveOnError step;
    Exchange(step, {CmdGetSoftwareInfo, {item}});
    result = BeforePadding(CopyInReport2Str(SoftwareInfoStart));
  });
  return result;
}

QString GetPgmCkSum(qint32 area) {
  QString result;
  ResumeTrap step(QStringLiteral("GetPgmCkSum()"));
  if (Exchange(step, {CmdGetPgmCkSum, {area}})) {
    step([&] {
      const quint8 kind = InByte(2);
      if (kind != 0 && kind != 1) RaiseAppError(ErrIllegalResponse);
      result = QStringLiteral("0x") + Hex2(InByte(3));
    });
  }
  return result;
}

QString TestNVM() {
  QString result;
  ResumeTrap step(QStringLiteral("TestNVM()"));
  if (Exchange(step, {CmdTestNVM, {}})) {
    step([&] {
      switch (InByte(2)) {
        case 0: result = QStringLiteral("NVM Test Fail"); break;
        case 1: result = QStringLiteral("NVM Test Pass"); break;
        default: RaiseAppError(ErrIllegalResponse);
      }
    });
  }
  return result;
}

QString ControlBacklight(qint32 setting) {
  return SwitchCommand(QStringLiteral("ControlBacklight()"), CmdControlBacklight, setting, QStringLiteral("BackLight Off"),
                       QStringLiteral("Backlight On"));
}

QString ControlFactoryTest(qint32 setting) {
  return SwitchCommand(QStringLiteral("ControlFactoryTest()"), CmdControlFactoryTest, setting, QStringLiteral("Factory Test Disabled"),
                       QStringLiteral("Factory Test Enabled"));
}

QString ControlVppGenerator(qint32 setting) {
  return SwitchCommand(QStringLiteral("ControlVppGenerator()"), CmdControlVppGenerator, setting, QStringLiteral("Vpp Disabled"),
                       QStringLiteral("Vpp Enabled"));
}

QString ControlLCDTest(qint32 setting) {
  return SwitchCommand(QStringLiteral("ControlLCDTest()"), CmdControlLCDTest, setting, QStringLiteral("LCD Test Disabled"),
                       QStringLiteral("LCD Test Enabled"));
}

QString GetSwitchStatus() {
  QString result;
  ResumeTrap step(QStringLiteral("GetSwitchStatus()"));
  if (Exchange(step, {CmdGetSwitchStatus, {}})) {
    step([&] {
      const quint8 keys = InByte(2);
      const char* const names[] = {"Home", "Up", "Enter", "Down"};
      QString text;
      for (int bit = 0; bit < 4; ++bit)
        text += QLatin1String(names[bit]) + (keys & (1 << bit) ? QStringLiteral("( Open ) ") : QStringLiteral("(Closed) "));
      result = text;
    });
  }
  return result;
}

QString GetAnalogValue(qint32 channel) {
  QString result;
  ResumeTrap step(QStringLiteral("GetAnalogValue()"));
  if (Exchange(step, {CmdGetAnalogValue, {channel}})) {
    step([&] { result = AnalogValueText(InByte(2), AnswerInt(3)); });
  }
  return result;
}

QString AccessErrCode(qint32 action, quint8 code) {
  QString result;
  ResumeTrap step(QStringLiteral("AccessErrCode()"));
  if (Exchange(step, {CmdAccessErrCode, {action, code}})) {
    step([&] {
      QString text;
      for (int n = 3; n <= 7; ++n) text += ErrCodeText(InByte(n)) + kCrLf;
      result = text;
    });
  }
  return result;
}

QString AccessLangIdxProdIdx(qint16 set, qint16& langIdx, qint16& prodIdx) {
  QString result;
  ResumeTrap step(QStringLiteral("AccessLangIdxProdIdx()"));
  const Request request = set != 0 ? Request{CmdAccessLangIdxProdIdx, {1, langIdx, prodIdx}} : Request{CmdAccessLangIdxProdIdx, {0, 0, 0}};
  if (Exchange(step, request)) {
    step([&] {
      const quint8 lang = InByte(2), prod = InByte(3), sum = InByte(4);
      const qint16 newLang = lang < LanguageSlots ? lang : 0;
      const qint16 newProd = prod < ProductSlots ? prod : 0;
      const QString state = sum == 0   ? QStringLiteral("Fail")
                            : sum == 1 ? QStringLiteral("Pass")
                                       : QStringLiteral("Invalid Response");
      langIdx = newLang;
      prodIdx = newProd;
      result = QStringLiteral("LangIdx=") + QString::number(newLang) + kCrLf + QStringLiteral("ProdIdx=") +
               QString::number(newProd) + kCrLf + QStringLiteral("CkSum=") + state + kCrLf;
    });
  }
  return result;
}

namespace {
// GetMaxProducts and GetMaxLanguages: the same command, different answer bytes.
qint16 MaxCount(const QString& where, int answerByte, qint16 unanswered) {
  qint16 result = unanswered;
  ResumeTrap step(where);
  if (Exchange(step, {CmdGetMaxProdLang, {}})) step([&] { result = InByte(answerByte); });
  return result;
}
}  // namespace

qint16 GetMaxProducts() { return MaxCount(QStringLiteral("GetMaxProducts()"), 2, ProductSlots); }
qint16 GetMaxLanguages() { return MaxCount(QStringLiteral("GetMaxLanguages()"), 3, LanguageSlots); }

qint16 IssueUnknownCmd() {
  qint16 result = 0;
  ResumeTrap step(QStringLiteral("IssueUnknownCmd()"));
  if (Exchange(step, {CmdUnknown, {}})) step([&] { result = InByte(1); });
  return result;
}

bool SendText2Display(quint8 b1, quint8 b2, quint8 b3, quint8 b4) {
  bool result = false;
  ResumeTrap step(QStringLiteral("SendText2Display()"));
  if (Exchange(step, {CmdSendText2Display, {b1, b2, b3, b4}})) step([&] { result = InByte(1) == 1; });
  return result;
}
