/*
 * Keeps per-thread request marks, timed in microseconds from the performance counter.
 */
#include "engine/http/TransferMarks.h"

#include "framework/Win.h"

namespace {
thread_local TransferMarks::RequestMoments t_moments;

long long Frequency() {
  static const long long frequency = [] {
    LARGE_INTEGER f;
    ::QueryPerformanceFrequency(&f);
    // A non-positive frequency becomes 1, so NowUs never divides by zero.
    return f.QuadPart > 0 ? f.QuadPart : 1;
  }();
  return frequency;
}
}  // namespace

namespace TransferMarks {

long long NowUs() {
  LARGE_INTEGER now;
  ::QueryPerformanceCounter(&now);
  const long long f = Frequency();
  // Seconds and remainder are scaled apart so now×1000000 cannot overflow: f=10,000,000 and
  // now=25,000,003 give 2,000,000 + 500,000 µs.
  return now.QuadPart / f * 1000000 + now.QuadPart % f * 1000000 / f;
}

void BeginRequest(long long queuedUs) {
  t_moments = RequestMoments();
  t_moments.queuedUs = queuedUs;
  t_moments.takenUs = NowUs();
}

void MarkExecute() {
  t_moments.executeUs = NowUs();
}

RequestMoments Current() {
  return t_moments;
}

}  // namespace TransferMarks
