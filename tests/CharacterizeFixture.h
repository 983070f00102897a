#pragma once
// What the characterization tests share: a program folder with the shipped
// setup, constants and limits, a simulated meter in its own folder, a folder
// for the data files, and a scripted prompter that also runs a hook whenever
// window events would run. Every module starts from its reset state.
#include <QTemporaryDir>
#include <functional>

#include "CharCollect.h"
#include "CharSetup.h"
#include "ErrHdlr.h"
#include "Normalize.h"
#include "SimBackend.h"
#include "Sinks.h"
#include "TestSupport.h"
#include "USBcmds.h"
#include "ZelHID.h"

inline QString ShippedCharFile(const QString& name) { return QStringLiteral(TESSIK_CHAR_DATA_DIR "/") + name; }

class HookedPrompter : public ScriptedPrompter {
 public:
  std::function<void()> onEvents;
  void processEvents() override {
    if (onEvents) onEvents();
  }
};

struct CharFixture {
  TempProgramFolder program;
  QTemporaryDir meterFolder;
  QTemporaryDir data;
  SimBackend& sim = UseSimulatedMeter(meterFolder.path());
  HookedPrompter prompter;

  CharFixture() {
    for (const char* name : {"Charize.txt", "NormConst.txt", "NormLims.txt"})
      WriteAll(program.file(name), ReadAll(ShippedCharFile(name)));
    ResetErrorHandling();
    ResetSinks();
    ResetMeterIdentity();
    ResetCharCollect();
    ResetCharSetup();
    ResetNormalization();
    ResetNormLimits();
    SetPacingInterval(1);
    ShowErrorMessages = true;  // logged errors are shown, as in the window
    FindDevice();
  }
  ~CharFixture() {
    CloseDevice();
    ResetCharCollect();
  }
  // Output reports of a command, or of one of its steps (byte 2).
  int reports(quint8 command, int step = -1) const {
    int n = 0;
    for (const QByteArray& r : sim.meter().receivedReports())
      if (r.size() > 2 && quint8(r[1]) == command && (step < 0 || quint8(r[2]) == step)) ++n;
    return n;
  }
};
