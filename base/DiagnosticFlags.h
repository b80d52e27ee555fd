// The program's diagnostic switches, set from the trace dialog and read by
// the parts that write extra trace lines: "Wake UP" (the wake-up timer's
// lines), "Show NextRefrsh" (the next refresh times) and "Show DST" (the
// daylight-saving decisions). Process-wide; any thread may read or set them.
#pragma once

enum DiagnosticFlag : int {
  kTraceWakeUp = 0,
  kTraceNextRefresh = 1,
  kTraceDaylight = 2,
  kDiagnosticFlagCount = 3,
};

// The caption of the switch as the trace dialog lists it.
const char* DiagnosticFlagName(DiagnosticFlag flag);
int GetDiagnosticFlag(DiagnosticFlag flag);
void SetDiagnosticFlag(DiagnosticFlag flag, int value);
