// The settings reader on any Settings.ini: no error escapes, and what it read
// survives a write and a second read unchanged.
#include <QFile>

#include "ErrHdlr.h"
#include "FileIni.h"
#include "FuzzSupport.h"

namespace {
class Host : public SettingsHost {
 public:
  double top = 0, left = 0;
  int page = 0;
  QString charPathValue, dataPathValue;

  double windowTop() const override { return top; }
  double windowLeft() const override { return left; }
  void setWindowTop(double twips) override { top = twips; }
  void setWindowLeft(double twips) override { left = twips; }
  int selectedPage() const override { return page; }
  void setSelectedPage(int p) override {
    if (p < 0 || p > 3) RaiseRunTimeError(ErrInvalidArgument);
    page = p;
  }
  void restoreNormalState() override {}
  QString charPath() const override { return charPathValue; }
  void setCharPath(const QString& path) override { charPathValue = path; }
  QString dataPath() const override { return dataPathValue; }
  void setDataPath(const QString& path) override { dataPathValue = path; }
};

// A folder whose name holds a key would be read as that key as well (keys are
// found anywhere in a line); such values cannot round-trip by design.
bool HoldsAKey(const QString& value) {
  for (const char* key : {"PosMainTop=", "PosMainLeft=", "TabSelect=", "CharPath=", "DataPath="})
    if (value.contains(QLatin1String(key))) return true;
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzProgramFolder();
  const QString path = SettingsFilePath();
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), qint64(size));
  }
  Host first;  // the window's folders before the file is read
  first.charPathValue = QStringLiteral("/before/char");
  first.dataPathValue = QStringLiteral("/before/data");
  try {
    ReadWriteSettings(SettingsRead, first);
    ReadWriteSettings(SettingsWrite, first);
    FUZZ_CHECK(QFile(path).size() > 0, QStringLiteral("the written settings file is empty"));
    if (HoldsAKey(first.charPathValue) || HoldsAKey(first.dataPathValue)) return 0;
    Host second;
    second.top = second.left = -1;
    second.page = 3 - first.page;
    ReadWriteSettings(SettingsRead, second);
    FUZZ_CHECK(second.top == first.top && second.left == first.left && second.page == first.page,
               QStringLiteral("window %1,%2 page %3 read back as %4,%5 page %6")
                   .arg(first.top).arg(first.left).arg(first.page).arg(second.top).arg(second.left).arg(second.page));
    FUZZ_CHECK(second.charPathValue == first.charPathValue && second.dataPathValue == first.dataPathValue,
               QStringLiteral("folders \"%1\", \"%2\" read back as \"%3\", \"%4\"")
                   .arg(first.charPathValue, first.dataPathValue, second.charPathValue, second.dataPathValue));
  } catch (const std::exception& e) {
    FUZZ_CHECK(false, QStringLiteral("escaped: ") + QString::fromLocal8Bit(e.what()));
  }
  return 0;
}
