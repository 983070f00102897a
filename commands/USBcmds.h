#pragma once
// The meter's command set: one operation per meter command. Every operation
// fills one output report, writes it and (except the two uploads) reads one
// input report back with its own time-out, then decodes fixed byte positions.
//
// No operation throws: a failure is logged under the operation's name + "()"
// and the operation returns its default (empty text, false, or the stated
// number). Two styles exist: the file commands and GetSoftwareInfo leave at
// the first error; all others log each failing step and go on with the next.

#include <QString>

#include "MeterProtocol.h"

// 16-bit big-endian values from two report bytes.
qint16 Bytes2Int(quint8 high, quint8 low);   // signed, -32768..32767
qint32 Bytes2Long(quint8 high, quint8 low);  // unsigned, 0..65535

// A meter error code as three digits and its class, e.g. "007, Type: Info".
QString ErrCodeText(quint8 code);

// ---- File transfer ----
QString GetProductFile(qint16 prdIdx, qint16 lngIdx);
QString GetProductName(qint16 prdIdx, qint16 lngIdx);
QString GetLanguageFile(qint16 lngIdx);
QString GetLanguageDescription(qint16 lngIdx);
QString GetUserFile();
QString GetNormalizationFile();
// Also remembers the key file's AMSN and Model values.
QString GetKeyFile();
// The values remembered by the last GetKeyFile that found them.
const QString& AmsnText();
const QString& ModelText();
// Forgets both (no key file read yet).
void ResetMeterIdentity();
// The third "-" field of AmsnText, or empty text.
QString GetSerialNumber();

// True when the first line of text is the meter's empty-slot answer "No Data".
bool IsNoDataAnswer(const QString& text);
// expectedType: a file type letter (MeterProtocol.h) or FileTypeAny.
// True when the report was written. The empty-slot answer is refused.
bool SendFileToDevice(const QString& text, qint32 expectedType);
// Refuses (logs "Invalid procedure call or argument") an empty serial or one
// holding CR or LF; nothing is sent then.
void SendConstKeyFile(const QString& serial);
bool DeleteProductFile(qint16 prdIdx, qint16 lngIdx);
bool DeleteLanguageFile(qint16 lngIdx);

// ---- Measurements ----
// The polling commands give up after BusyPollLimitMs (MeterProtocol.h) of
// busy answers, measured with this millisecond clock: the system's tick count
// unless a test installs its own (nullptr restores the system's).
void SetBusyPollClock(qint64 (*clock)());
QString GetCellADC(quint8 channel);
QString AccessLoadCell();
QString AccessAccelerometer(qint32 mode);
QString GetNrmlTemp(qint32 sensor);
QString GetMeasValues();
// which: 1 = empty cell, any other value = full cell.
QString AccessMeasSeq(qint32 which);

// ---- Device information and control ----
void PingDevice();
QString GetSoftwareInfo(qint32 item);
QString GetPgmCkSum(qint32 area);
QString TestNVM();
QString ControlBacklight(qint32 setting);
QString ControlFactoryTest(qint32 setting);
QString ControlVppGenerator(qint32 setting);
QString ControlLCDTest(qint32 setting);
QString GetSwitchStatus();
QString GetAnalogValue(qint32 channel);
QString AccessErrCode(qint32 action, quint8 code);
// set: any non-zero value sets the meter's indices to langIdx/prodIdx; both
// are replaced by the meter's values when an answer arrived.
QString AccessLangIdxProdIdx(qint16 set, qint16& langIdx, qint16& prodIdx);
qint16 GetMaxProducts();
qint16 GetMaxLanguages();
qint16 IssueUnknownCmd();
bool SendText2Display(quint8 b1, quint8 b2, quint8 b3, quint8 b4);
