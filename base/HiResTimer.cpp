/*
 * Measures elapsed milliseconds on a steady clock, with one start tick that mode 0 stores and mode
 * 1 subtracts.
 */
#include "HiResTimer.h"

#include <chrono>

namespace {
qint64 g_start = 0;
}

qint64 TickCount() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

qint64 ExeTimer(int mode) {
  if (mode == 0) {
    g_start = TickCount();
    return 0;
  }
  if (mode == 1) return TickCount() - g_start;
  return 0;
}
