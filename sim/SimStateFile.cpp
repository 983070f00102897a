// The simulated meter's state file and its settings by name: one table of
// keys serves the state file, sim-set, sim-show and the Simulated Meter
// window.
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <functional>

#include "SimDevice.h"
#include "SimMeter.h"

namespace {
// Read from and written to folder. Each line is one key=value setting from the Keys() table.
const QString kStateFileName = QStringLiteral("State.txt");
// The current selection as older meter folders kept it.
const QString kOldSelectionFileName = QStringLiteral("Selection.txt");

// In keysOpen a set bit means the key is up and a cleared bit means it is held down;
// kKeyNames[bit] names bit 1 << bit.
const char* const kKeyNames[4] = {"home", "up", "enter", "down"};  // bits 1, 2, 4, 8

// Trims, parses and checks the range. On any failure value is left unchanged, so a rejected text
// keeps the old setting.
bool ToInt(const QString& text, int low, int high, int& value) {
  bool ok = false;
  const int v = text.trimmed().toInt(&ok);
  if (!ok || v < low || v > high) return false;
  value = v;
  return true;
}

bool ToDouble(const QString& text, double low, double high, double& value) {
  bool ok = false;
  const double v = text.trimmed().toDouble(&ok);
  // Written as a negated range test so that NaN, for which both comparisons are false, is rejected
  // too.
  if (!ok || !(v >= low && v <= high)) return false;
  value = v;
  return true;
}

bool ToSwitch(const QString& text, bool& on) {
  int v = 0;
  if (!ToInt(text, 0, 1, v)) return false;
  on = v == 1;
  return true;
}

QString Number(double v) { return QString::number(v, 'g', 10); }

// Lists the keys whose bits are cleared. keysOpen 0x0A has bits 1 and 4 cleared and gives
// "home,enter"; 0x0F gives "none".
QString PressedText(quint8 keysOpen) {
  QStringList pressed;
  for (int bit = 0; bit < 4; ++bit)
    if (!(keysOpen & (1 << bit))) pressed << QString::fromLatin1(kKeyNames[bit]);
  return pressed.isEmpty() ? QStringLiteral("none") : pressed.join(QLatin1Char(','));
}

// Starts with all keys up and clears one bit per name. Names are trimmed and case-insensitive, and
// repeats do no harm. An empty text fails, because splitting it yields one empty name that matches
// no key. Any unknown name fails without touching keysOpen.
bool ToPressed(const QString& text, quint8& keysOpen) {
  quint8 open = 0x0F;
  if (text.trimmed() != QLatin1String("none")) {
    for (const QString& part : text.split(QLatin1Char(','))) {
      int bit = 0;
      while (bit < 4 && part.trimmed().toLower() != QLatin1String(kKeyNames[bit])) ++bit;
      if (bit == 4) return false;
      open &= quint8(~(1 << bit));
    }
  }
  keysOpen = open;
  return true;
}

// All codes are parsed before the count is checked against SimErrorLogSize. The log is replaced
// only if both checks pass, and "none" clears it.
bool ToErrorLog(const QString& text, QList<quint8>& log) {
  QList<quint8> codes;
  if (text.trimmed() != QLatin1String("none")) {
    for (const QString& part : text.split(QLatin1Char(','))) {
      int code = 0;
      if (!ToInt(part, 0, 255, code)) return false;
      codes << quint8(code);
    }
  }
  if (codes.size() > SimErrorLogSize) return false;
  log = codes;
  return true;
}

// Needs exactly eight comma-separated numbers, each within qint16. values changes only when all
// eight parse.
bool ToValues(const QString& text, std::array<qint16, 8>& values) {
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != int(values.size())) return false;
  std::array<qint16, 8> read{};
  for (int i = 0; i < parts.size(); ++i) {
    int v = 0;
    if (!ToInt(parts[i], -32768, 32767, v)) return false;
    read[size_t(i)] = qint16(v);
  }
  values = read;
  return true;
}

// A version text as the meter sends it: one line of 8-bit characters.
bool ToVersion(const QString& text, QString& version) {
  // At most 32 characters, none below 0x20 or above 0xFF; an empty text is accepted.
  if (text.size() > 32) return false;
  for (QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() > 0xFF) return false;
  version = text;
  return true;
}

// One named setting. get turns its field into text, and set parses text back into the state,
// returning false when it rejects the text.
struct SimKey {
  const char* name;
  const char* description;
  std::function<QString(const SimState&)> get;
  std::function<bool(SimState&, const QString&)> set;
};

// Builds the get and set pair for a bool field through a pointer to member; the field is written
// as 0 or 1.
SimKey SwitchKey(const char* name, const char* description, bool SimState::*field) {
  return {name, description, [field](const SimState& s) { return QString::number(s.*field ? 1 : 0); },
          [field](SimState& s, const QString& v) { return ToSwitch(v, s.*field); }};
}

const QList<SimKey>& Keys() {
  // Built once, on first use. StateText writes the keys in this order, and that matters on reload:
  // setting fault resets after and times, so fault must come before them for a state file written
  // from this table to restore all three.
  static const QList<SimKey> keys = {
      {"mass", "grams on the load cell (0 to 100000)",
       [](const SimState& s) { return Number(s.physics.mass); },
       [](SimState& s, const QString& v) { return ToDouble(v, 0, 100000, s.physics.mass); }},
      {"attitude", "0 upright in the hand; 1, 2, 3 the characterization positions",
       [](const SimState& s) { return QString::number(s.physics.attitude); },
       [](SimState& s, const QString& v) { return ToInt(v, 0, 3, s.physics.attitude); }},
      {"ambient", "ambient temperature in degrees Celsius (-40 to 85)",
       [](const SimState& s) { return Number(s.physics.ambient); },
       [](SimState& s, const QString& v) { return ToDouble(v, -40, 85, s.physics.ambient); }},
      {"pressed", "keys held down: none, or some of home,up,enter,down",
       [](const SimState& s) { return PressedText(s.keysOpen); },
       [](SimState& s, const QString& v) { return ToPressed(v, s.keysOpen); }},
      {"version", "firmware version (software information item 1)",
       [](const SimState& s) { return s.version; },
       [](SimState& s, const QString& v) { return ToVersion(v, s.version); }},
      {"errors", "the meter's error log, newest first: none, or up to five codes 0 to 255",
       [](const SimState& s) {
         QStringList codes;
         for (quint8 c : s.errorLog) codes << QString::number(c);
         return codes.isEmpty() ? QStringLiteral("none") : codes.join(QLatin1Char(','));
       },
       [](SimState& s, const QString& v) { return ToErrorLog(v, s.errorLog); }},
      SwitchKey("backlight", "backlight switched on (0 or 1)", &SimState::backlight),
      SwitchKey("factory-test", "factory test mode (0 or 1)", &SimState::factoryTest),
      SwitchKey("vpp", "Vpp generator switched on (0 or 1)", &SimState::vpp),
      SwitchKey("lcd-test", "display test pattern (0 or 1)", &SimState::lcdTest),
      SwitchKey("accelerometer", "accelerometer switched on (0 or 1)", &SimState::accelerometer),
      {"values", "last measurement as sent: D1,D2,D3,D4,Mass,PosXYZ,Moisture,TestWeight",
       [](const SimState& s) {
         QStringList parts;
         for (qint16 v : s.values) parts << QString::number(v);
         return parts.join(QLatin1Char(','));
       },
       [](SimState& s, const QString& v) { return ToValues(v, s.values); }},
      {"language", "current language slot (0 to 11)",
       [](const SimState& s) { return QString::number(s.language); },
       [](SimState& s, const QString& v) { return ToInt(v, 0, LanguageSlots - 1, s.language); }},
      {"product", "current product slot (0 to 19)",
       [](const SimState& s) { return QString::number(s.product); },
       [](SimState& s, const QString& v) { return ToInt(v, 0, ProductSlots - 1, s.product); }},
      {"busy-polls", "busy answers of a polling command before done (0 to 1000)",
       [](const SimState& s) { return QString::number(s.busyPolls); },
       [](SimState& s, const QString& v) { return ToInt(v, 0, 1000, s.busyPolls); }},
      {"fault", "none, or a fault shown until fault=none (see the fault names)",
       [](const SimState& s) { return s.faultTimes == 0 ? QStringLiteral("none") : SimMeter::faultName(s.fault); },
       [](SimState& s, const QString& v) {
         // Starts from the current fault so that "none" keeps it. An unknown name returns false
         // before anything changes.
         SimMeter::Fault fault = s.fault;
         if (v != QLatin1String("none") && !SimMeter::faultFromName(v, fault)) return false;
         s.fault = fault;
         s.faultAfter = 0;
         // A named fault gets faultAfter 0 and faultTimes -1, which the times key writes as ever.
         // "none" sets faultTimes 0, which is what the getter reads as none.
         s.faultTimes = v == QLatin1String("none") ? 0 : -1;
         return true;
       }},
      {"after", "reports (commands and uploads) still handled normally before the fault shows",
       [](const SimState& s) { return QString::number(s.faultAfter); },
       [](SimState& s, const QString& v) { return ToInt(v, 0, 1000000000, s.faultAfter); }},
      {"times", "answers the fault spoils before it ends by itself, or ever",
       [](const SimState& s) { return s.faultTimes < 0 ? QStringLiteral("ever") : QString::number(s.faultTimes); },
       [](SimState& s, const QString& v) {
         if (v == QLatin1String("ever")) {
           s.faultTimes = -1;
           return true;
         }
         // Negative numbers are refused here; only the word ever gives -1.
         return ToInt(v, 0, 1000000000, s.faultTimes);
       }},
  };
  return keys;
}

const SimKey* FindKey(const QString& name) {
  for (const SimKey& key : Keys())
    if (name == QLatin1String(key.name)) return &key;
  return nullptr;
}

// Applies one "key=value" setting; returns what is wrong, or empty text.
QString ApplySetting(SimState& state, const QString& setting) {
  const qsizetype eq = setting.indexOf(QLatin1Char('='));
  // eq is -1 when there is no equals sign and 0 when the name is empty, and both are refused. Only
  // the first = splits the text, so a value may itself contain =.
  if (eq <= 0) return QStringLiteral("not a KEY=VALUE setting: ") + setting;
  const QString name = setting.left(eq).trimmed();
  const SimKey* key = FindKey(name);
  if (!key) return QStringLiteral("unknown setting ") + name;
  const QString value = setting.mid(eq + 1).trimmed();
  if (!key->set(state, value)) return QStringLiteral("invalid value for ") + name + QStringLiteral(": ") + value;
  return {};
}

QString StateText(const SimState& state) {
  QString text;
  // One line per key in table order, each ended by a newline, so two states give equal texts
  // exactly when every key's text matches.
  for (const SimKey& key : Keys()) text += QLatin1String(key.name) + QLatin1Char('=') + key.get(state) + QLatin1Char('\n');
  return text;
}

QString ReadText(const QString& path) {
  QFile file(path);
  // An unreadable file and an empty one both give empty text, and loadStateIfChanged treats them
  // alike.
  if (!file.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(file.readAll());
}
}  // namespace

void SimDevice::loadStateIfChanged() {
  QString text = ReadText(QDir(folder).filePath(kStateFileName));
  if (text.isEmpty()) {
    // A folder from before the state file: its selection only.
    const QString old = readFile(kOldSelectionFileName);
    // The old selection is used only while nothing has been loaded or saved yet. qMax turns a
    // negative slot number from SlotNumber into 0.
    if (!old.isEmpty() && stateText_.isEmpty()) {
      state.language = qMax(0, SlotNumber(TagValue(old, QStringLiteral("LngIdx")), LanguageSlots));
      state.product = qMax(0, SlotNumber(TagValue(old, QStringLiteral("PrdIdx")), ProductSlots));
    }
    return;
  }
  // Unchanged text is not applied again, so changes made in memory since the last load or save
  // survive until the file itself changes.
  if (text == stateText_) return;
  // Lines are applied one by one over the current state. A bad line is reported and skipped while
  // the others still take effect, and keys missing from the file keep their values.
  for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    const QString wrong = ApplySetting(state, line.trimmed());
    if (!wrong.isEmpty()) qWarning("%s: %s", qPrintable(QDir(folder).filePath(kStateFileName)), qPrintable(wrong));
  }
  // Remembered even when some lines were refused, so the same faulty file is not warned about
  // again.
  stateText_ = text;
}

void SimDevice::saveState() {
  const QString text = StateText(state);
  // Nothing is written when the text matches what was last loaded or saved.
  if (text == stateText_) return;
  // Replaced whole or not at all, so another program never reads half a file.
  QSaveFile file(QDir(folder).filePath(kStateFileName));
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(text.toUtf8());
  // stateText_ changes only after a successful commit. A failed write is therefore tried again on
  // the next save, and the next load does not re-apply what was just written.
  if (file.commit()) stateText_ = text;
}

QString SimMeter::applySettings(const QStringList& settings) {
  // Reads in outside edits to the state file first, so the save below does not overwrite them.
  device_->loadStateIfChanged();
  SimState changed = device_->state;
  bool valuesGiven = false;
  for (const QString& setting : settings) {
    const QString wrong = ApplySetting(changed, setting);
    // The settings act on a copy, and the first bad one returns its message, so a rejected command
    // changes nothing.
    if (!wrong.isEmpty()) return wrong;
    valuesGiven = valuesGiven || setting.trimmed().startsWith(QLatin1String("values="));
  }
  // Only a change of mass counts as a new load. A values= setting in the same command keeps the
  // given values instead of a new measurement.
  const bool loadChanged = changed.physics.mass != device_->state.physics.mass;
  device_->state = changed;
  // The meter measures a sample as soon as it is loaded (and the empty cell
  // when it is emptied), so GetMeasValues shows the load at hand.
  if (loadChanged && !valuesGiven) MeasureSample(*device_, changed.physics.mass > 0);
  device_->saveState();
  return {};
}

QStringList SimMeter::settings() {
  device_->loadStateIfChanged();
  return StateText(device_->state).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QList<QPair<QString, QString>> SimMeter::settingKeys() {
  QList<QPair<QString, QString>> list;
  for (const SimKey& key : Keys()) list.append({QString::fromLatin1(key.name), QString::fromLatin1(key.description)});
  return list;
}
