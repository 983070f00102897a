#pragma once
// Timing of repeated calls for the benchmark programs.
#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

struct Figures {
  double best = 0, median = 0;  // in the unit asked for
};

// Runs body `runs` times; the best and the median time of one call, in
// seconds times `unit` (1e6 for microseconds, 1e3 for milliseconds).
inline Figures TimeCalls(int runs, double unit, const std::function<void()>& body) {
  std::vector<double> times;
  times.reserve(size_t(runs));
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    body();
    times.push_back(double(t.nsecsElapsed()) * unit / 1e9);
  }
  std::sort(times.begin(), times.end());
  return {times.front(), times[times.size() / 2]};
}
