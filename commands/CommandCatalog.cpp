/*
 * Builds the table of named meter operations once and turns typed text into their arguments.
 * BuildCatalog pairs each name with its argument kinds and a lambda that calls the command
 * function and turns its result into text through Shown. CommandCatalog keeps that list in a
 * function-local static, so FindCatalogOperation can hand out pointers into it. A front end finds
 * an operation by name, passes the typed strings through ConvertCatalogArgs, and only then calls
 * the operation's run with the filled values.
 */
#include "CommandCatalog.h"

#include <limits>

#include "FileComIO.h"
#include "USBcmds.h"

namespace {

using Args = QList<CatalogValue>;

// Each helper fixes an argument's kind, which decides both the range check in ConvertCatalogArgs
// and whether run reads the value's number or its text.
CatalogArg Byte(const char* name) { return {QString::fromLatin1(name), CatalogArgKind::Byte}; }
CatalogArg Int16(const char* name) { return {QString::fromLatin1(name), CatalogArgKind::Int16}; }
CatalogArg Int32(const char* name) { return {QString::fromLatin1(name), CatalogArgKind::Int32}; }
CatalogArg Text(const char* name) { return {QString::fromLatin1(name), CatalogArgKind::Text}; }
CatalogArg File(const char* name) { return {QString::fromLatin1(name), CatalogArgKind::File}; }

// The overload is chosen by the command function's return type: a bool gives "True" or "False", a
// qint16 gives its decimal, and text loses its trailing code-0 padding.
QString Shown(const QString& text) { return WithoutReportPadding(text); }
QString Shown(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }
QString Shown(qint16 value) { return QString::number(value); }

// These narrowing casts keep the value unchanged only because ConvertCatalogArgs has already
// checked it against its kind; a Byte of 300 is rejected there instead of wrapping to 44 here.
qint16 I16(const Args& a, int i) { return qint16(a[i].number); }
qint32 I32(const Args& a, int i) { return qint32(a[i].number); }
quint8 U8(const Args& a, int i) { return quint8(a[i].number); }

// Op marks the operation as having a result. NoResultOp wraps a void call so that run still
// returns text, an empty one, and hasResult is false so the caller prints nothing.
CatalogOperation Op(const char* name, QList<CatalogArg> args, std::function<QString(const Args&)> run) {
  return {QString::fromLatin1(name), std::move(args), true, std::move(run)};
}
CatalogOperation NoResultOp(const char* name, QList<CatalogArg> args, std::function<void(const Args&)> run) {
  return {QString::fromLatin1(name), std::move(args), false, [run = std::move(run)](const Args& a) {
            run(a);
            return QString();
          }};
}

// In the order of the meter's command table.
QList<CatalogOperation> BuildCatalog() {
  return {
      NoResultOp("PingDevice", {}, [](const Args&) { PingDevice(); }),
      Op("GetProductFile", {Int16("PrdIdx"), Int16("LngIdx")},
         [](const Args& a) { return Shown(GetProductFile(I16(a, 0), I16(a, 1))); }),
      Op("GetUserFile", {}, [](const Args&) { return Shown(GetUserFile()); }),
      Op("GetLanguageFile", {Int16("LngIdx")}, [](const Args& a) { return Shown(GetLanguageFile(I16(a, 0))); }),
      Op("GetNormalizationFile", {}, [](const Args&) { return Shown(GetNormalizationFile()); }),
      Op("GetKeyFile", {}, [](const Args&) { return Shown(GetKeyFile()); }),
      Op("GetProductName", {Int16("PrdIdx"), Int16("LngIdx")},
         [](const Args& a) { return Shown(GetProductName(I16(a, 0), I16(a, 1))); }),
      Op("GetLanguageDescription", {Int16("LngIdx")},
         [](const Args& a) { return Shown(GetLanguageDescription(I16(a, 0))); }),
      Op("SendText2Display", {Byte("b1"), Byte("b2"), Byte("b3"), Byte("b4")},
         [](const Args& a) { return Shown(SendText2Display(U8(a, 0), U8(a, 1), U8(a, 2), U8(a, 3))); }),
      Op("AccessLangIdxProdIdx", {Int16("set"), Int16("LangIdx"), Int16("ProdIdx")},
         [](const Args& a) {
           qint16 lang = I16(a, 1), prod = I16(a, 2);
           return Shown(AccessLangIdxProdIdx(I16(a, 0), lang, prod));
         }),
      Op("GetCellADC", {Byte("channel")}, [](const Args& a) { return Shown(GetCellADC(U8(a, 0))); }),
      Op("AccessAccelerometer", {Int32("mode")}, [](const Args& a) { return Shown(AccessAccelerometer(I32(a, 0))); }),
      Op("AccessLoadCell", {}, [](const Args&) { return Shown(AccessLoadCell()); }),
      Op("GetNrmlTemp", {Int32("sensor")}, [](const Args& a) { return Shown(GetNrmlTemp(I32(a, 0))); }),
      Op("DeleteProductFile", {Int16("PrdIdx"), Int16("LngIdx")},
         [](const Args& a) { return Shown(DeleteProductFile(I16(a, 0), I16(a, 1))); }),
      Op("DeleteLanguageFile", {Int16("LngIdx")}, [](const Args& a) { return Shown(DeleteLanguageFile(I16(a, 0))); }),
      Op("GetMeasValues", {}, [](const Args&) { return Shown(GetMeasValues()); }),
      Op("GetSoftwareInfo", {Int32("item")}, [](const Args& a) { return Shown(GetSoftwareInfo(I32(a, 0))); }),
      Op("GetPgmCkSum", {Int32("area")}, [](const Args& a) { return Shown(GetPgmCkSum(I32(a, 0))); }),
      Op("TestNVM", {}, [](const Args&) { return Shown(TestNVM()); }),
      Op("ControlBacklight", {Int32("setting")}, [](const Args& a) { return Shown(ControlBacklight(I32(a, 0))); }),
      Op("ControlFactoryTest", {Int32("setting")}, [](const Args& a) { return Shown(ControlFactoryTest(I32(a, 0))); }),
      Op("GetSwitchStatus", {}, [](const Args&) { return Shown(GetSwitchStatus()); }),
      Op("ControlVppGenerator", {Int32("setting")},
         [](const Args& a) { return Shown(ControlVppGenerator(I32(a, 0))); }),
      Op("ControlLCDTest", {Int32("setting")}, [](const Args& a) { return Shown(ControlLCDTest(I32(a, 0))); }),
      Op("GetAnalogValue", {Int32("channel")}, [](const Args& a) { return Shown(GetAnalogValue(I32(a, 0))); }),
      Op("AccessErrCode", {Int32("action"), Byte("code")},
         [](const Args& a) { return Shown(AccessErrCode(I32(a, 0), U8(a, 1))); }),
      Op("AccessMeasSeq", {Int32("which")}, [](const Args& a) { return Shown(AccessMeasSeq(I32(a, 0))); }),
      Op("GetMaxProducts", {}, [](const Args&) { return Shown(GetMaxProducts()); }),
      Op("GetMaxLanguages", {}, [](const Args&) { return Shown(GetMaxLanguages()); }),
      Op("IssueUnknownCmd", {}, [](const Args&) { return Shown(IssueUnknownCmd()); }),
      NoResultOp("SendConstKeyFile", {Text("serial")}, [](const Args& a) { SendConstKeyFile(a[0].text); }),
      Op("SendFileToDevice", {File("FILE"), Int32("type")},
         [](const Args& a) { return Shown(SendFileToDevice(a[0].text, I32(a, 1))); }),
  };
}

// Numbers arrive as 64-bit values, so "2147483648" parses but fails the Int32 check here. Text and
// File never reach this function, because ConvertCatalogArgs handles them in their own cases.
bool InRange(CatalogArgKind kind, qint64 value) {
  switch (kind) {
    case CatalogArgKind::Byte: return value >= 0 && value <= 255;
    case CatalogArgKind::Int16:
      return value >= std::numeric_limits<qint16>::min() && value <= std::numeric_limits<qint16>::max();
    case CatalogArgKind::Int32:
      return value >= std::numeric_limits<qint32>::min() && value <= std::numeric_limits<qint32>::max();
    default: return true;
  }
}

// In practice the default case serves only Int32, since Text and File never fail a range check.
QString RangeText(CatalogArgKind kind) {
  switch (kind) {
    case CatalogArgKind::Byte: return QStringLiteral("0..255");
    case CatalogArgKind::Int16: return QStringLiteral("-32768..32767");
    default: return QStringLiteral("a 32-bit integer");
  }
}

}  // namespace

QString CatalogOperation::usage() const {
  QString text = name;
  for (const CatalogArg& arg : args) text += QLatin1Char(' ') + arg.name;
  return text;
}

// The list is built on the first call and never changed, so the pointers FindCatalogOperation
// returns stay valid for the whole run.
const QList<CatalogOperation>& CommandCatalog() {
  static const QList<CatalogOperation> catalog = BuildCatalog();
  return catalog;
}

// A linear scan with an exact, case-sensitive comparison: "getproductfile" gives nullptr.
const CatalogOperation* FindCatalogOperation(const QString& name) {
  for (const CatalogOperation& operation : CommandCatalog())
    if (operation.name == name) return &operation;
  return nullptr;
}

// The count is checked first. For example, "GetProductName 3" fails with "GetProductName takes 2
// argument(s): GetProductName PrdIdx LngIdx".
QString ConvertCatalogArgs(const CatalogOperation& operation, const QStringList& typed, QList<CatalogValue>& values) {
  if (typed.size() != operation.args.size())
    return QStringLiteral("%1 takes %2 argument(s): %3").arg(operation.name).arg(operation.args.size()).arg(operation.usage());
  // On a failure part-way through, values keeps the arguments converted before the bad one.
  values.clear();
  for (qsizetype i = 0; i < typed.size(); ++i) {
    const CatalogArg& arg = operation.args[i];
    CatalogValue value;
    switch (arg.kind) {
      case CatalogArgKind::Text:
        value.text = typed[i];
        break;
      case CatalogArgKind::File:
        // The file's text is read here, during conversion, so a missing or empty file is reported
        // before any command is sent.
        if (!OpenFile(typed[i], value.text))
          return QStringLiteral("%1: cannot read the file \"%2\" (missing or empty)").arg(arg.name, typed[i]);
        break;
      default: {
        bool ok = false;
        // Only base 10 is accepted, so "0x10" fails. "-5" passes as Int16 but fails as Byte.
        value.number = typed[i].toLongLong(&ok, 10);
        if (!ok || !InRange(arg.kind, value.number))
          return QStringLiteral("%1: \"%2\" is not a number in %3").arg(arg.name, typed[i], RangeText(arg.kind));
      }
    }
    values.append(value);
  }
  return {};
}

// Only trailing code-0 characters are removed, so one in the middle stays. A text made only of
// them becomes empty.
QString WithoutReportPadding(const QString& text) {
  qsizetype end = text.size();
  while (end > 0 && text[end - 1] == QChar(u'\0')) --end;
  return text.left(end);
}
