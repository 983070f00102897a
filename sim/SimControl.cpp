// The simulated meter's information and control commands.
#include <QStringList>
#include <cmath>

#include "SimDevice.h"
#include "SimSeed.h"

namespace {

// The answer stays the initial one: report ID 1 with the acknowledge byte.
void PingDevice(SimDevice&, const SimRequest&, SimAnswer&) {}

// Byte 2 numbers the menu text ("$MT" and three digits) of the current language.
void SendText2Display(SimDevice& d, const SimRequest& r, SimAnswer& a) {
  // Example: byte 2 = 7 gives the tag "$MT007".
  const QString tag = QStringLiteral("$MT%1").arg(r.arg(2), 3, 10, QLatin1Char('0'));
  const QString text = TagValue(d.languageFile(d.state.language), tag);
  // TagValue gives null only for a missing tag, so a tag with an empty value still answers 1 and
  // clears the display.
  a.put(1, text.isNull() ? 0 : 1);
  if (!text.isNull()) d.displayed = text;
}

void AccessLangIdxProdIdx(SimDevice& d, const SimRequest& r, SimAnswer& a) {
  SimState& s = d.state;
  // The selection changes only for action 1 with both slots in range; otherwise the answer just
  // reports the current one.
  if (r.arg(2) == 1 && r.arg(3) < LanguageSlots && r.arg(4) < ProductSlots) {
    s.language = r.arg(3);
    s.product = r.arg(4);
  }
  a.put(2, s.language);
  a.put(3, s.product);
  const QString product = d.productFile(s.language, s.product);
  QStringList k;
  for (int i = 1; i <= 9; ++i) k << TagValue(product, QStringLiteral("K%1").arg(i));
  // Byte 4 is 1 only when the product file exists and the checksum of its K1..K9 values is "55".
  a.put(4, !product.isEmpty() && ConstantsCheckSum(k) == QLatin1String("55") ? 1 : 0);
}

void GetSoftwareInfo(SimDevice& d, const SimRequest& r, SimAnswer& a) {
  a.put(2, r.arg(2));
  a.putText(SoftwareInfoStart, SoftwareInfo(d.state, r.arg(2)));
}

void GetPgmCkSum(SimDevice& d, const SimRequest& r, SimAnswer& a) {
  const int area = r.arg(2);
  // Only areas 0 and 1 exist; area 1 sums the boot name and version (items 3 and 4), and area 0
  // the main name and the state's version.
  if (area > 1) {
    a.put(2, Rejected);
    return;
  }
  // An 8-bit checksum of the program image, here of its name and version.
  quint8 sum = 0;
  for (const QChar c : SoftwareInfo(d.state, area == 1 ? 3 : 0) + SoftwareInfo(d.state, area == 1 ? 4 : 1))
    sum = quint8(sum + c.unicode());
  a.put(2, area);
  // The sum wraps modulo 256 and is sent as its one's complement.
  a.put(3, quint8(~sum));
}

// The meter's memory is its folder: the test passes while files can be written.
void TestNVM(SimDevice& d, const SimRequest&, SimAnswer& a) {
  const bool ok = d.writeFile(QStringLiteral("NvmTest.tmp"), QStringLiteral("NVM"));
  // The file is removed whether or not the write succeeded; only the write result is answered.
  d.removeFile(QStringLiteral("NvmTest.tmp"));
  a.put(2, ok ? 1 : 0);
}

// The switch family: 0 off, 1 on, 2 reads; anything else is refused.
void Switch(bool& on, const SimRequest& r, SimAnswer& a) {
  switch (r.arg(2)) {
    case 0: on = false; a.put(2, 0); break;
    case 1: on = true; a.put(2, 1); break;
    case 2: a.put(2, on ? 1 : 0); break;
    default: a.put(2, Rejected); break;
  }
}

void ControlBacklight(SimDevice& d, const SimRequest& r, SimAnswer& a) { Switch(d.state.backlight, r, a); }
void ControlVppGenerator(SimDevice& d, const SimRequest& r, SimAnswer& a) { Switch(d.state.vpp, r, a); }
void ControlLCDTest(SimDevice& d, const SimRequest& r, SimAnswer& a) { Switch(d.state.lcdTest, r, a); }

void ControlFactoryTest(SimDevice& d, const SimRequest& r, SimAnswer& a) {
  SimState& s = d.state;
  // Action 9 also turns off the accelerometer, which has no switch command of its own here.
  if (r.arg(2) == 9) {  // power down: every function off
    s.factoryTest = s.backlight = s.vpp = s.lcdTest = s.accelerometer = false;
    a.put(2, 0);
  } else {
    Switch(s.factoryTest, r, a);
  }
}

// A bit mask with one bit per key; 0x0F with all four keys open.
void GetSwitchStatus(SimDevice& d, const SimRequest&, SimAnswer& a) { a.put(2, d.state.keysOpen); }

void GetAnalogValue(SimDevice& d, const SimRequest& r, SimAnswer& a) {
  SimPhysics& p = d.state.physics;
  const int channel = r.arg(2);
  int value = 0;
  switch (channel) {
    case 0: value = p.cellTempTenths(); break;
    // Volts are sent scaled by 1024 with noise added. Channel 3 sends the fixed revision. An
    // unknown channel answers Rejected in byte 2 and no value.
    case 1: value = int(std::lround(SimModel::BatteryVolts * 1024)) + p.noise(8); break;
    case 2: value = d.state.vpp ? int(std::lround(SimModel::VppVolts * 1024)) + p.noise(8) : 0; break;
    case 3: value = SimModel::CbaRevision; break;
    case 4: value = p.unitTempTenths(); break;
    default: a.put(2, Rejected); return;
  }
  a.put(2, channel);
  a.put16(3, value);
}

// Action 0 reads the list, 1 adds a code, 2 clears the list.
void AccessErrCode(SimDevice& d, const SimRequest& r, SimAnswer& a) {
  // The action is echoed in byte 2. Bytes 3 to 7 carry the log, newest first, with zeros past its
  // end.
  if (r.arg(2) == 1) d.logMeterError(r.arg(3));
  else if (r.arg(2) == 2) d.state.errorLog.clear();
  a.put(2, r.arg(2));
  for (int i = 0; i < SimErrorLogSize; ++i) a.put(3 + i, d.state.errorLog.value(i, 0));
}

void GetMaxProdLang(SimDevice&, const SimRequest&, SimAnswer& a) {
  a.put(2, ProductSlots);
  a.put(3, LanguageSlots);
}

// Maps each control command code to its handler; ControlRoutes returns it as a span.
constexpr SimRoute kRoutes[] = {
    {CmdPingDevice, PingDevice},
    {CmdSendText2Display, SendText2Display},
    {CmdAccessLangIdxProdIdx, AccessLangIdxProdIdx},
    {CmdGetSoftwareInfo, GetSoftwareInfo},
    {CmdGetPgmCkSum, GetPgmCkSum},
    {CmdTestNVM, TestNVM},
    {CmdControlBacklight, ControlBacklight},
    {CmdControlFactoryTest, ControlFactoryTest},
    {CmdGetSwitchStatus, GetSwitchStatus},
    {CmdControlVppGenerator, ControlVppGenerator},
    {CmdControlLCDTest, ControlLCDTest},
    {CmdGetAnalogValue, GetAnalogValue},
    {CmdAccessErrCode, AccessErrCode},
    {CmdGetMaxProdLang, GetMaxProdLang},
};
}  // namespace

std::span<const SimRoute> ControlRoutes() { return kRoutes; }

// Items 0 to 8 come in three groups of name, version and date; only item 1 comes from the state.
// Any other item answers "Invalid Item".
QString SoftwareInfo(const SimState& state, int item) {
  switch (item) {
    case 0: return QStringLiteral("Tessik Main");
    case 1: return state.version;
    case 2: return QStringLiteral("2024-03-18");
    case 3: return QStringLiteral("Tessik Boot");
    case 4: return QStringLiteral("00.91");
    case 5: return QStringLiteral("2023-06-02");
    case 6: return QStringLiteral("Tessik USB");
    case 7: return QStringLiteral("01.02");
    case 8: return QStringLiteral("2023-11-27");
    default: return QStringLiteral("Invalid Item");
  }
}
