/*
 * Keeps the switches as atomics indexed by flag, so any thread reads or sets them without a lock.
 */
#include "base/DiagnosticFlags.h"

#include <atomic>

namespace {
std::atomic<int> g_flags[kDiagnosticFlagCount];
constexpr const char* kNames[kDiagnosticFlagCount] = {"Wake UP", "Show NextRefrsh", "Show DST"};

// An out-of-range flag has an empty name and reads as 0, and setting it does nothing.
bool Valid(DiagnosticFlag flag) {
  return flag >= 0 && flag < kDiagnosticFlagCount;
}
}  // namespace

const char* DiagnosticFlagName(DiagnosticFlag flag) {
  return Valid(flag) ? kNames[flag] : "";
}

int GetDiagnosticFlag(DiagnosticFlag flag) {
  return Valid(flag) ? g_flags[flag].load() : 0;
}

void SetDiagnosticFlag(DiagnosticFlag flag, int value) {
  if (Valid(flag)) g_flags[flag].store(value);
}
