#pragma once
// Sensor data collection: the meter's electrical cell, load cell,
// accelerometer and temperatures read through the measurement commands into
// the text blocks of the characterization data files (the format the
// normalization reads back).
//
// Every header and sample line is also shown in the data window. After each
// sample pending window events run; once the meter is no longer connected
// (or the collection was cancelled) sampling stops and the block gathered so
// far is returned, marked incomplete. An error inside a routine is logged
// under its trace name ("CollectEcellData()", ...) and ends it.
#include <QString>

class QTimer;

struct Collected {
  QString text;
  // Every reading the block needs is there and well formed: only a complete
  // block may replace a data file.
  bool complete = false;
  // Every line shown in the data window while collecting (the temperature
  // readings are shown but are not part of the block).
  QString shown;
};

// Five runs of channels 0..21, each run a header line "Run<r>, ADC", the 22
// replies and an empty line. Stops at the first empty reply or a reply that
// echoes another channel than the one asked for.
Collected CollectEcellData();
// The header (the masses 0..massIdx summed, ", LoadCellOut, LoadCellIn") and
// 30 numbered load-cell readings. massIdx beyond 2 is an error.
Collected CollectLcellData(qint16 massIdx);
// Position 0..2: the setup's position line, then 30 numbered accelerometer
// readings (x, y, z). Any other position starts with "Undefined Device Position".
Collected CollectAccelerometerData(qint16 position);
// Ten unit and ten cell temperature readings, one per tick of the pacing
// timer, then "Tcell, ", "Tamb, " (the grain temperature) and "Tunit, "
// lines with the averages of the readings that were numbers.
Collected CollectTempData(float grainTemperature);

// ---- Pacing of the temperature readings ----
// Set during a paced wait; cleared by the pacing timer's tick.
extern bool CmdDelayWait;
// The timer that paces the readings (the window's tmrCmdDelay); without one
// the module uses a timer of its own. Its tick must call CmdDelayTick.
void SetPacingTimer(QTimer* timer);
void CmdDelayTick();
// The pause between readings in ms (500; tests shorten it).
void SetPacingInterval(int ms);
int PacingInterval();
// Ends a running collection at its next sample or wait (the window closes).
void CancelCollection();
// Back to the start: no pacing timer of the window, 500 ms, not cancelled.
void ResetCharCollect();
