/*
 * Runs each Test Cmds catalogue command against the meter and turns its answer into response
 * window text. ExecuteTestCommand dispatches on the command number. For catalogue numbers it first
 * resets the time panel, and at the end it shows the ExeTimer(1) value unless the case cleared
 * showTime. The helpers read whole slot ranges, delete product or language files and stop at the
 * first failure, and sweep cell data channels while asking the halt and loop hooks for permission.
 * They also build the prototype report, which is shown and saved. A device call counts as a
 * success only when it returns true and DeviceConnected is still set afterwards.
 */
#include "TestCommands.h"

#include <QDir>

#include "DeviceFiles.h"
#include "FileComIO.h"
#include "HiResTimer.h"
#include "Prompts.h"
#include "Sinks.h"
#include "USBcmds.h"
#include "ZelHID.h"

namespace {
const QString kCrLf = QStringLiteral("\r\n");
// Slot counts, one more than the highest index: loops run from 0 up to and including the Max
// index.
constexpr int kLanguages = MaxLanguageIdx + 1;
constexpr int kProducts = MaxProductIdx + 1;

QString Num(qint64 value) { return QString::number(value); }

// ExeTimer(0) comes before any device traffic, so the time that ShowElapsed later reads with
// ExeTimer(1) covers only the command itself.
void StartStopwatch() {
  ExeTimer(0);
  UpdateExeTimePanel(0);
}

void ShowElapsed() { UpdateExeTimePanel(qint32(ExeTimer(1))); }

// A device operation succeeded only when the meter is still there afterwards
// (a time-out closes it without an error of its own).
bool StillConnected(bool ok) { return ok && DeviceConnected; }

// Only a Yes answer lets a delete go ahead; No, or any other answer the prompter returns, leaves
// the meter untouched.
bool ConfirmDelete() {
  return MsgBox(QStringLiteral("Proceed with Delete?"), MsgIcon::Question, MsgButtons::YesNo, 1) == MsgAnswer::Yes;
}

// The response window is emptied before the information box, so a finished delete leaves no stale
// text behind.
void Completed(const QString& text) {
  TestResponseShow(QString(), 1);
  MsgBox(text, MsgIcon::Information, MsgButtons::Ok);
}

QString ProductSlotText(int prod, int lang) { return QStringLiteral("Product P") + Num(prod) + QStringLiteral("_L") + Num(lang); }

// Deletes the products of the given languages, stopping at the first failure.
// Returns true when every delete succeeded.
bool DeleteProducts(const QList<int>& languages) {
  // Languages are the outer loop and products the inner one, so {0, 1} deletes P0_L0..P19_L0
  // before P0_L1. A failure at P3_L1 reports "Product P3_L1 Not Deleted, Delete Stopped" and
  // leaves P4_L1 onward in place.
  for (int lang : languages) {
    for (int prod = 0; prod < kProducts; ++prod) {
      if (!StillConnected(DeleteProductFile(qint16(prod), qint16(lang)))) {
        TestResponseShow(ProductSlotText(prod, lang) + QStringLiteral(" Not Deleted, Delete Stopped"), 1);
        return false;
      }
    }
  }
  return true;
}

// One line per slot, up to and including the first one read while the meter
// is no longer connected.
template <class Read>
QString SlotLines(int count, const QString& label, Read&& read) {
  QString text;
  for (int i = 0; i < count; ++i) {
    const QString value = read(i);
    text += label + Num(i) + QStringLiteral(": ") + value + kCrLf;
    if (!DeviceConnected) break;
  }
  return text;
}

QString SoftwareLines(const QString& usbLabel) {
  QStringList items;
  // Nine items are read in order 0..8 and printed in triples: boot uses items 3-5, main uses 0-2
  // and USB uses 6-8. Boot comes first even though it is read second.
  for (int item = 0; item <= 8; ++item) items.append(GetSoftwareInfo(item));
  const auto line = [&items](const QString& label, int first) {
    return label + items[first] + QLatin1Char(' ') + items[first + 1] + QLatin1Char(' ') + items[first + 2] + kCrLf;
  };
  return line(QStringLiteral("Boot S/W: "), 3) + line(QStringLiteral("Main S/W: "), 0) + line(usbLabel, 6);
}

// Numbers 22, 23 and 24 pick their own control call, and every other number, in practice 25, goes
// to the LCD test.
QString SwitchSetting(int number, qint32 setting) {
  switch (number) {
    case 22: return ControlVppGenerator(setting);
    case 23: return ControlBacklight(setting);
    case 24: return ControlFactoryTest(setting);
    default: return ControlLCDTest(setting);
  }
}

// Each sweep visits channels 0..21 in order but reads only the selected ones. An empty reading
// clears looping, yet the rest of the sweep still runs. Window events are pumped after every
// channel, selected or not, so Halt or a lost connection stops the loop at the next channel.
void CellDataLoop(const TestCmdParams& params, const TestCmdHooks& hooks) {
  if (params.channels.isEmpty()) {
    TestResponseShow(QStringLiteral("No Channel Selected"), 1);
    return;
  }
  // A missing halted hook counts as "not halted". A missing loopChecked hook means a single sweep.
  const auto halted = [&hooks] { return hooks.halted && hooks.halted(); };
  QStringList lines;  // what the response window shows, newest last
  TestResponseShow(QString(), 1);
  bool looping = true;
  while (looping) {
    for (int channel = 0; channel < CellChannelCount; ++channel) {
      if (params.channels.contains(channel)) {
        const QString result = GetCellADC(quint8(channel));
        if (result.isEmpty()) {
          looping = false;
        } else {
          lines.append(result);
          // In this loop, mode 1 redraws the window with the whole text and mode 0 adds just the
          // new line. Once 2001 lines are held, the newest 2000 * 9 / 10 = 1800 are kept and
          // redrawn. Full redraws therefore happen about once every 200 readings rather than on
          // every one.
          if (lines.size() > CellDataLineCap) {
            lines = lines.mid(lines.size() - CellDataLineCap * 9 / 10);
            TestResponseShow(lines.join(kCrLf) + kCrLf, 1);
          } else {
            TestResponseShow(result + kCrLf, 0);
          }
        }
      }
      Prompts().processEvents();
      if (halted() || !DeviceConnected) {
        looping = false;
        break;
      }
    }
    // Another sweep starts only when no halt was asked for and the loop box is still checked. Once
    // looping is false, this line cannot set it back to true.
    if (halted() || !(hooks.loopChecked && hooks.loopChecked())) looping = false;
  }
}

// The serial part of the assembly number of this key file text; empty when the
// key read failed or the text names none.
QString SerialOfKeyRead(const QString& keyText) {
  // The serial comes from its own GetSerialNumber call, made only after a key file text that
  // contains "AMSN". A failed key read gives an empty serial, and the report name becomes
  // "Proto_00000.txt".
  if (keyText.isEmpty() || !keyText.contains(QStringLiteral("AMSN"))) return {};
  return GetSerialNumber();
}

// Reads the key, software, battery and CBA values, user file, all language descriptions and the
// normalization file in that order. Each piece is appended to the report and to the window, and
// window events are pumped after each one so the text appears while the reads go on.
void PrototypeReport(const TestCmdHooks& hooks) {
  QString report;  // built here: the response window only shows it
  const auto step = [&report](const QString& text) {
    report += text;
    TestResponseShow(text, 0);
    Prompts().processEvents();
  };
  ExeTimer(0);
  // The key and serial are read before the window is cleared, so a slow key read leaves the
  // previous response on screen.
  const QString key = TextBeforeNul(GetKeyFile());
  const QString serial = SerialOfKeyRead(key);
  TestResponseShow(QString(), 1);
  step(key + kCrLf);
  step(SoftwareLines(QStringLiteral("USB  S/W: ")) + kCrLf);
  step(QStringLiteral("Battery Voltage = ") + GetAnalogValue(1) + kCrLf + QStringLiteral("CBA Revision Level = ") +
       GetAnalogValue(3) + kCrLf + kCrLf);
  step(TextBeforeNul(GetUserFile()) + kCrLf);
  for (int lang = 0; lang < kLanguages; ++lang) {
    step(QStringLiteral("LangIdx") + Num(lang) + QStringLiteral(": ") + GetLanguageDescription(qint16(lang)) + kCrLf + kCrLf);
    if (!DeviceConnected) break;
  }
  step(TextBeforeNul(GetNormalizationFile()));
  ExeTimer(1);
  // An empty report folder from the hook falls back to the process's current working folder.
  const QDir folder(hooks.reportFolder.isEmpty() ? QDir::currentPath() : hooks.reportFolder);
  const QString path = folder.absoluteFilePath(ProtoReportName(serial));
  if (SaveTextFile(path, report, true))
    MsgBox(QStringLiteral("Prototype Data Saved to ") + path, MsgIcon::Information, MsgButtons::Ok);
  else
    MsgBox(QStringLiteral("File Not Saved: ") + path, MsgIcon::Exclamation, MsgButtons::Ok);
}
}  // namespace

// The list position is the command number that ExecuteTestCommand switches on. Its 38 entries must
// match TestCommandCount, and the TestCommand enum values (15, 20, 30, 35) must stay at these
// positions.
QStringList TestCommandCatalogue() {
  return {QStringLiteral("Get Key File"),
          QStringLiteral("Get Product File"),
          QStringLiteral("Get Product Name"),
          QStringLiteral("Get All Product Names for LangIdx"),
          QStringLiteral("Delete Product"),
          QStringLiteral("Delete All Products for LangIdx"),
          QStringLiteral("Delete All Products"),
          QStringLiteral("Get Language File"),
          QStringLiteral("Get Language Description"),
          QStringLiteral("List All Language Descriptions"),
          QStringLiteral("Delete Language"),
          QStringLiteral("Delete All Languages"),
          QStringLiteral("Get Selected ProdIdx and LangIdx"),
          QStringLiteral("Set ProdIdx and LangIdx"),
          QStringLiteral("Get User File"),
          QStringLiteral("Get All Cell Data"),
          QStringLiteral("Get Accelerometer PosXYZ"),
          QStringLiteral("Get Measured Values"),
          QStringLiteral("Get Normalized Temperatures"),
          QStringLiteral("Get Software Info"),
          QStringLiteral("Get Program Space Checksum"),
          QStringLiteral("Test NVM"),
          QStringLiteral("Control Vpp Generator"),
          QStringLiteral("Control Backlight"),
          QStringLiteral("Control Factory Test Mode"),
          QStringLiteral("Control LCD Test"),
          QStringLiteral("Get Switch Status"),
          QStringLiteral("Get Analog Values"),
          QStringLiteral("Ping Device"),
          QStringLiteral("Get Prototype Data"),
          QStringLiteral("Issue Error Code"),
          QStringLiteral("Get Error Code Buffer"),
          QStringLiteral("Get Max Number of Products"),
          QStringLiteral("Get Max Number of Languages"),
          QStringLiteral("Issue Unknown Command"),
          QStringLiteral("Send Text to Display"),
          QStringLiteral("Initiate Empty Cell Measurement"),
          QStringLiteral("Initiate Full Cell Measurement")};
}

// "Desc" is followed by numbered series such as "MTA01".."MTA12" and "MTE01". Counted up,
// 1+12+1+5+5+6+3+4+3+4 gives 44 identifiers, and list positions 0..43 match DisplayMenuText's
// accepted range.
QStringList MenuTextIdentifiers() {
  QStringList ids{QStringLiteral("Desc")};
  const auto series = [&ids](const char* prefix, int count) {
    for (int i = 1; i <= count; ++i) ids.append(QString::fromLatin1(prefix) + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')));
  };
  series("MTA", 12);
  series("MTB", 1);
  series("MTC", 5);
  series("MTD", 5);
  for (const char* single : {"MTE", "MTF", "MTG", "MTH", "MTJ", "MTK"}) series(single, 1);
  series("MTL", 3);
  series("MTM", 4);
  series("MTN", 3);
  series("MTP", 4);
  return ids;
}

// Sends text number position + 2, with the second and fourth arguments chosen by position band.
// Examples: 0 sends (2, 0, 3, 10); 5 sends (7, 0, 3, 255); 22 sends (24, 0, 3, 2); 15 sends (17,
// 1, 3, 10). A failed send gives the same text as an out-of-range index.
QString DisplayMenuText(int position) {
  const QString outOfRange = QStringLiteral("Error Index Out-of-Range");
  if (position < 0 || position > 43) return outOfRange;
  const auto in = [position](int first, int last) { return position >= first && position <= last; };
  quint8 second = 0, fourth = 10;
  if (position == 0) {
    fourth = 10;
  } else if (in(1, 12) || in(31, 32) || in(40, 43)) {
    fourth = 255;
  } else if (in(22, 23)) {
    fourth = 2;
  } else {
    second = 1;  // 13..21, 24..30, 33..39
  }
  return SendText2Display(quint8(position + 2), second, 3, fourth) ? QStringLiteral("MenuText Displayed") : outOfRange;
}

// Padding before taking the right five characters means short serials keep leading zeros. Example:
// "7/A" becomes "000007/A", then "007/A", then "Proto_007_A.txt"; a long serial keeps only its
// last five characters.
QString ProtoReportName(const QString& serial) {
  QString part = (QStringLiteral("00000") + serial).right(5);
  for (QChar& c : part) {
    const char16_t u = c.unicode();
    const bool kept = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-';
    if (!kept) c = QLatin1Char('_');
  }
  return QStringLiteral("Proto_") + part + QStringLiteral(".txt");
}

// Empty text gives 0 even when halt is set. The digits-only check rejects signed text such as "+5"
// or "-1", which toInt alone would accept. Example: "5" with halt gives 133, and "128" fails. On
// failure, code is left unchanged.
bool ErrorCodeByte(const QString& text, bool halt, quint8& code) {
  if (text.isEmpty()) {
    code = 0;
    return true;
  }
  bool ok = false;
  const int value = text.toInt(&ok);
  const bool digitsOnly = std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
  if (!ok || !digitsOnly || value > 127) return false;
  code = quint8(value + (halt ? 128 : 0));
  return true;
}

void ExecuteTestCommand(int number, const TestCmdParams& p, const TestCmdHooks& hooks) {
  // These are local copies because AccessLangIdxProdIdx (cases 12 and 13) takes them as arguments.
  qint16 lang = p.lang, prod = p.prod;
  bool showTime = true;
  // Numbers outside the catalogue skip the stopwatch, and the default case also clears showTime,
  // so no time is shown for them.
  if (number >= 0 && number < TestCommandCount) StartStopwatch();
  switch (number) {
    case 0: TestResponseShow(TextBeforeNul(GetKeyFile()), 1); break;
    case 1: TestResponseShow(TextBeforeNul(GetProductFile(prod, lang)), 1); break;
    case 2: TestResponseShow(GetProductName(prod, lang), 1); break;
    case 3:
      TestResponseShow(SlotLines(kProducts, QStringLiteral("ProdIdx"), [lang](int i) { return GetProductName(qint16(i), lang); }), 1);
      break;
    case 4:
      showTime = false;
      if (!ConfirmDelete()) break;
      if (StillConnected(DeleteProductFile(prod, lang)))
        Completed(ProductSlotText(prod, lang) + QStringLiteral(" Deleted"));
      else
        TestResponseShow(ProductSlotText(prod, lang) + QStringLiteral(" Not Deleted"), 1);
      break;
    case 5:
      // Short-circuit order: without a Yes, DeleteProducts never runs. If a delete fails,
      // DeleteProducts has already shown the stop message and no completion box follows.
      if (ConfirmDelete() && DeleteProducts({lang})) Completed(QStringLiteral("All Products for LangIdx ") + Num(lang) + QStringLiteral(" Deleted"));
      break;
    case 6:
      if (ConfirmDelete() && DeleteProducts({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}))
        Completed(QStringLiteral("All Products for All Languages Deleted"));
      break;
    case 7: TestResponseShow(TextBeforeNul(GetLanguageFile(lang)), 1); break;
    case 8: TestResponseShow(QStringLiteral("LangIdx") + Num(lang) + QStringLiteral(": ") + GetLanguageDescription(lang) + kCrLf, 1); break;
    case 9:
      TestResponseShow(SlotLines(kLanguages, QStringLiteral("LngIdx"), [](int i) { return GetLanguageDescription(qint16(i)); }), 1);
      break;
    case 10:
      if (!ConfirmDelete()) break;
      if (StillConnected(DeleteLanguageFile(lang)))
        Completed(QStringLiteral("LangIdx") + Num(lang) + QStringLiteral(" Deleted"));
      else
        TestResponseShow(QStringLiteral("LangIdx") + Num(lang) + QStringLiteral(" Not Deleted"), 1);
      break;
    case 11: {
      if (!ConfirmDelete()) break;
      bool all = true;
      // The loop condition ends the sweep at the first failed language, so later languages stay on
      // the meter.
      for (int l = 0; l < kLanguages && all; ++l) {
        all = StillConnected(DeleteLanguageFile(qint16(l)));
        if (!all) TestResponseShow(QStringLiteral("LangIdx") + Num(l) + QStringLiteral(" Not Deleted, Delete Stopped"), 1);
      }
      if (all) Completed(QStringLiteral("All Languages Deleted"));
      break;
    }
    case 12: TestResponseShow(AccessLangIdxProdIdx(0, lang, prod), 1); break;
    case 13: TestResponseShow(AccessLangIdxProdIdx(1, lang, prod), 1); break;
    case 14: TestResponseShow(TextBeforeNul(GetUserFile()), 1); break;
    case TestCmdGetAllCellData: CellDataLoop(p, hooks); break;
    case 16: {
      // The position is taken from the third call, which falls between calls 1 and 2 and the
      // closing call 0. The other calls' results are not shown.
      AccessAccelerometer(1);
      AccessAccelerometer(2);
      const QString position = AccessAccelerometer(3);
      AccessAccelerometer(0);
      TestResponseShow(position, 1);
      break;
    }
    case 17: TestResponseShow(GetMeasValues(), 1); break;
    case 18: {
      // All four temperatures are read in order 0..3 before the text is put together.
      const QString tc = GetNrmlTemp(0), tu = GetNrmlTemp(1), te = GetNrmlTemp(2), tf = GetNrmlTemp(3);
      TestResponseShow(QStringLiteral("Tc: ") + tc + kCrLf + QStringLiteral("Tu: ") + tu + kCrLf + QStringLiteral("Te: ") + te +
                           kCrLf + QStringLiteral("Tf: ") + tf,
                       1);
      break;
    }
    case 19: TestResponseShow(SoftwareLines(QStringLiteral("USB S/W: ")), 1); break;
    case TestCmdGetProgramChecksum:
      // The BootBlock panel choice (0) reads GetPgmCkSum(1) and Main (1) reads GetPgmCkSum(0).
      // With neither chosen, nothing is shown but the time still is.
      if (p.ckSum == 0) TestResponseShow(QStringLiteral("Boot CkSum: ") + GetPgmCkSum(1), 1);
      else if (p.ckSum == 1) TestResponseShow(QStringLiteral("Main CkSum: ") + GetPgmCkSum(0), 1);
      break;
    case 21: TestResponseShow(TestNVM(), 1); break;
    case 22:
    case 23:
    case 24:
    // The panel's eds value maps as 0 "Enable" → setting 1, 1 "Disable" → 0, and anything else
    // ("Status") → 2.
    case 25: TestResponseShow(SwitchSetting(number, p.eds == 0 ? 1 : p.eds == 1 ? 0 : 2), 1); break;
    case 26: TestResponseShow(GetSwitchStatus(), 1); break;
    case 27: {
      QStringList values;
      for (int channel = 0; channel <= 4; ++channel) values.append(GetAnalogValue(channel));
      TestResponseShow(QStringLiteral("CellTemp = ") + values[0] + kCrLf + QStringLiteral("Battery Voltage = ") + values[1] + kCrLf +
                           QStringLiteral("Vpp Gen Voltage = ") + values[2] + kCrLf + QStringLiteral("CBA Revision Level = ") +
                           values[3] + kCrLf + QStringLiteral("UnitTemp = ") + values[4],
                       1);
      break;
    }
    case 28:
      PingDevice();
      // After a ping, an empty window means the meter dropped out.
      TestResponseShow(DeviceConnected ? QStringLiteral("Device Pinged") : QString(), 1);
      break;
    case 29:
      showTime = false;
      // The report shows its own save or failure box and runs its own timer, so no elapsed time is
      // shown for it.
      PrototypeReport(hooks);
      break;
    case TestCmdIssueErrorCode: {
      quint8 code = 0;
      // Invalid text sends nothing to the meter, and the warning box replaces the time display.
      if (!ErrorCodeByte(p.errCode, p.errHalt, code)) {
        showTime = false;
        MsgBox(QStringLiteral("Error Code must be a number from 0 to 127"), MsgIcon::Exclamation, MsgButtons::Ok);
        break;
      }
      TestResponseShow(AccessErrCode(1, code), 1);
      break;
    }
    case 31: TestResponseShow(AccessErrCode(0, 0), 1); break;
    case 32: TestResponseShow(QStringLiteral("Max Products = ") + Num(GetMaxProducts()), 1); break;
    case 33: TestResponseShow(QStringLiteral("Max Languages = ") + Num(GetMaxLanguages()), 1); break;
    case 34: {
      // The 16-bit result is shown as its last two uppercase hex digits. Examples: 10 → "0A",
      // 0x1A5 → "A5", -1 → "FF".
      const QString hex = QString::number(quint16(IssueUnknownCmd()), 16).toUpper().rightJustified(2, QLatin1Char('0')).right(2);
      TestResponseShow(QStringLiteral("StatusReport = 0x") + hex, 1);
      break;
    }
    case TestCmdSendTextToDisplay: TestResponseShow(DisplayMenuText(p.menuText), 1); break;
    case 36: TestResponseShow(AccessMeasSeq(1), 1); break;
    case 37: TestResponseShow(AccessMeasSeq(2), 1); break;
    default:
      showTime = false;
      TestResponseShow(QStringLiteral("Unknown Command"), 1);
      break;
  }
  if (showTime) ShowElapsed();
}
