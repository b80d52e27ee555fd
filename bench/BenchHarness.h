// A minimal timing harness for the benchmark programs: runs a body a number
// of times and prints the best and mean wall-clock time of one run.
#pragma once
#include <cstdio>
#include <functional>
#include "framework/Win.h"

inline double NowMs() {
  static LARGE_INTEGER freq = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER t;
  ::QueryPerformanceCounter(&t);
  return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(freq.QuadPart);
}

// Prints "<name>: best X ms, mean Y ms over N runs" and returns the best time.
inline double RunBenchmark(const char* name, int runs, const std::function<void()>& body) {
  double best = 1e300, total = 0;
  for (int i = 0; i < runs; ++i) {
    double start = NowMs();
    body();
    double ms = NowMs() - start;
    total += ms;
    if (ms < best) best = ms;
  }
  std::printf("%s: best %.3f ms, mean %.3f ms over %d runs\n", name, best, total / runs, runs);
  std::fflush(stdout);
  return best;
}
