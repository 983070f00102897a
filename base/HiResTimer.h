#pragma once
// The millisecond stopwatch of the pages.
#include <QtGlobal>

// The system's millisecond tick counter (monotonic, since an arbitrary start).
qint64 TickCount();
// Mode 0 stores the current tick count and returns 0; mode 1 returns the
// milliseconds since the stored tick (the tick count itself when nothing was
// stored); any other mode returns 0. One start is shared by all pages.
qint64 ExeTimer(int mode);
