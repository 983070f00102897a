#pragma once
// The meter's protocol in one table: command codes, report IDs, the status
// values of the polling commands, file type letters, where texts start in a
// report, the slot counts and each command's read time-out and input-report
// preset. The command layer, the simulated meter and the tests all use it.

#include <QtGlobal>

// Report ID of every command and of every answer.
inline constexpr quint8 CommandReportId = 1;

// Report IDs of the file uploads (sent without an answer).
enum UploadReportId : quint8 {
  UploadProduct = 2,
  UploadUser = 3,
  UploadLanguage = 5,
  UploadNormalization = 6,
  UploadKey = 7,
};

// Command codes (byte 1 of a command report).
enum MeterCommand : quint8 {
  CmdPingDevice = 0x01,
  CmdGetProductFile = 0x02,
  CmdGetUserFile = 0x03,
  CmdGetLanguageFile = 0x05,
  CmdGetNormalizationFile = 0x06,
  CmdGetKeyFile = 0x07,
  CmdGetProductName = 0x12,
  CmdGetLanguageDescription = 0x14,
  CmdSendText2Display = 0x15,
  CmdAccessLangIdxProdIdx = 0x16,
  CmdGetCellADC = 0x1A,
  CmdAccessAccelerometer = 0x1B,
  CmdAccessLoadCell = 0x1C,
  CmdGetNrmlTemp = 0x1D,
  CmdDeleteProductFile = 0x20,
  CmdDeleteLanguageFile = 0x21,
  CmdGetMeasValues = 0x30,
  CmdGetSoftwareInfo = 0x40,
  CmdGetPgmCkSum = 0x41,
  CmdTestNVM = 0x42,
  CmdControlBacklight = 0x43,
  CmdControlFactoryTest = 0x44,
  CmdGetSwitchStatus = 0x45,
  CmdControlVppGenerator = 0x46,
  CmdControlLCDTest = 0x47,
  CmdGetAnalogValue = 0x48,
  CmdAccessErrCode = 0x49,
  CmdAccessMeasSeq = 0x4A,
  CmdGetMaxProdLang = 0x50,  // GetMaxProducts and GetMaxLanguages
  CmdUnknown = 0xF0,         // a code the meter does not implement (IssueUnknownCmd)
};

// Byte 2 of the polling requests.
inline constexpr quint8 AdcStart = 0, AdcPoll = 1;                          // GetCellADC, AccessLoadCell
inline constexpr quint8 SeqPoll = 0, SeqStartEmpty = 1, SeqStartFull = 2;  // AccessMeasSeq

// Byte 2 of the polling answers.
inline constexpr quint8 AdcBusy = 2, AdcDone = 3, AdcTimeOut = 4;
inline constexpr quint8 SeqBusy = 3, SeqDone = 4, SeqError = 5;

// A meter that keeps answering "busy" would hold the program for ever: after
// this long of busy answers a polling command gives up as if the meter had
// reported its own failure (ADC time-out, measurement sequence error). Far
// beyond any real conversion or measurement sequence, which take well under a
// second.
inline constexpr qint64 BusyPollLimitMs = 30000;

// File type letters: the first character of every device file.
inline constexpr qint32 FileTypeProduct = 'P';
inline constexpr qint32 FileTypeLanguage = 'L';
inline constexpr qint32 FileTypeNormalization = 'N';
inline constexpr qint32 FileTypeUser = 'U';
inline constexpr qint32 FileTypeKey = 'K';
// SendFileToDevice's expected type that accepts any file.
inline constexpr qint32 FileTypeAny = 86;

// Where a file's text starts in its answer and in its upload report (after
// the report ID and, for products and languages, their index bytes).
inline constexpr int ProductTextStart = 3;
inline constexpr int LanguageTextStart = 2;
inline constexpr int FileTextStart = 1;  // user, normalization and key file
// Where the text of GetProductName, GetLanguageDescription and GetSoftwareInfo starts.
inline constexpr int ProductNameStart = 4;
inline constexpr int LanguageDescriptionStart = 3;
inline constexpr int SoftwareInfoStart = 3;

// Slots of the meter's file store.
inline constexpr int ProductSlots = 20;
inline constexpr int LanguageSlots = 12;

// Each command's read time-out (milliseconds) and the value set into byte 0
// of the input report before the read.
struct CommandTiming {
  qint32 timeoutMs;
  quint8 preset;
};

constexpr CommandTiming TimingOf(MeterCommand command) {
  switch (command) {
    case CmdPingDevice: return {1000, 0x20};
    case CmdGetProductFile: return {3000, 0x02};
    case CmdGetUserFile: return {1000, 0x03};
    case CmdGetLanguageFile: return {6000, 0x05};
    case CmdGetNormalizationFile: return {3000, 0x06};
    case CmdGetKeyFile: return {1000, 0x07};
    case CmdGetProductName: return {2000, 0x10};
    case CmdGetLanguageDescription: return {1000, 0x10};
    case CmdSendText2Display: return {1000, 0x20};
    case CmdAccessLangIdxProdIdx: return {2000, 0x10};
    case CmdGetCellADC: return {2000, 0x10};
    case CmdAccessAccelerometer: return {2000, 0x10};
    case CmdAccessLoadCell: return {2000, 0x10};
    case CmdGetNrmlTemp: return {3000, 0x10};
    case CmdDeleteProductFile: return {3000, 0x20};
    case CmdDeleteLanguageFile: return {3000, 0x20};
    case CmdGetMeasValues: return {2000, 0x10};
    case CmdGetSoftwareInfo: return {3000, 0x10};
    case CmdGetPgmCkSum: return {2000, 0x10};
    case CmdTestNVM: return {2000, 0x10};
    case CmdControlBacklight: return {1000, 0x10};
    case CmdControlFactoryTest: return {1000, 0x10};
    case CmdGetSwitchStatus: return {1000, 0x10};
    case CmdControlVppGenerator: return {1000, 0x10};
    case CmdControlLCDTest: return {1000, 0x10};
    case CmdGetAnalogValue: return {3000, 0x10};
    case CmdAccessErrCode: return {2000, 0x10};
    case CmdAccessMeasSeq: return {1000, 0x10};
    case CmdGetMaxProdLang: return {1000, 0x10};
    case CmdUnknown: return {1000, 0x10};
  }
  return {1000, 0x10};
}
