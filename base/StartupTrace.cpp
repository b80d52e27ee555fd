/*
 * Appends timed start-up marks to a file named by an environment value read once. Each mark opens,
 * writes and closes the file under one process-wide mutex, so lines from different threads do not
 * interleave. Each line is on disk before the mark returns.
 */
#include "base/StartupTrace.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "framework/Win.h"

namespace {

// The trace file's name, or empty when tracing is off.
const std::string& TraceFile() {
  static const std::string file = [] {
    const char* value = std::getenv(kStartupTraceVariable);
    return std::string(value != nullptr ? value : "");
  }();
  return file;
}

ULONGLONG FileTimeValue(const FILETIME& time) {
  return (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

}  // namespace

double MillisecondsSinceProcessStart() {
  FILETIME created = {}, exited = {}, kernel = {}, user = {}, now = {};
  if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0;
  ::GetSystemTimeAsFileTime(&now);
  const ULONGLONG from = FileTimeValue(created), to = FileTimeValue(now);
  // FILETIME counts 100-nanosecond units, so 10000 of them make one millisecond; a clock reading
  // before the creation time gives 0.
  return to > from ? static_cast<double>(to - from) / 10000.0 : 0;
}

void StartupMark(const char* step) {
  const std::string& file = TraceFile();
  if (file.empty() || step == nullptr) return;
  static std::mutex mutex;
  std::lock_guard<std::mutex> hold(mutex);
  if (FILE* out = std::fopen(file.c_str(), "a"); out != nullptr) {
    std::fprintf(out, "%9.1f %s\n", MillisecondsSinceProcessStart(), step);
    std::fclose(out);
  }
}
