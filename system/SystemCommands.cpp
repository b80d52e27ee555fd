/*
 * Runs only a fixed list of system tools, each by its full path in the system folder, matched by
 * exact command text. EnableWakeTimers sends the three powercfg lines through a runner, either the
 * real one or a test's, on Vista and later.
 */
#include "system/SystemCommands.h"

#include <cstring>

#include "framework/Win.h"
#include "system/ChildProcessCapture.h"
#include "system/OsVersionInfo.h"

const char* const kWakeTimerCommands[3] = {
    "powercfg -setacvalueindex SCHEME_CURRENT SUB_SLEEP bd3b718a-0680-4d9d-8ab2-e1d2b4ac806d 1",
    "powercfg -setdcvalueindex SCHEME_CURRENT SUB_SLEEP bd3b718a-0680-4d9d-8ab2-e1d2b4ac806d 1",
    "powercfg -setactive scheme_current",
};

namespace {

struct FixedCommand {
  const char* program;      // file in the system folder
  const char* commandLine;  // exactly as run
};

// The powercfg entries point at the kWakeTimerCommands texts, so the lines EnableWakeTimers sends
// are always found here.
const FixedCommand kFixedCommands[] = {
    {"ipconfig.exe", "ipconfig /renew"},     {"arp.exe", "arp -d *"},
    {"nbtstat.exe", "nbtstat -R"},           {"powercfg.exe", kWakeTimerCommands[0]},
    {"powercfg.exe", kWakeTimerCommands[1]}, {"powercfg.exe", kWakeTimerCommands[2]},
};

const FixedCommand* FindFixed(const char* commandLine) {
  if (!commandLine) return nullptr;
  for (const auto& c : kFixedCommands)
    if (std::strcmp(c.commandLine, commandLine) == 0) return &c;
  return nullptr;
}

}  // namespace

int IsFixedSystemCommand(const char* commandLine) {
  return FindFixed(commandLine) ? 1 : 0;
}

int RunCommandCapture(const char* commandLine, std::string& output) {
  output.clear();
  const FixedCommand* command = FindFixed(commandLine);
  if (!command) return 0;
  char folder[MAX_PATH];
  UINT n = ::GetSystemDirectoryA(folder, sizeof(folder));
  // A result equal to the buffer size or more means the path did not fit.
  if (n == 0 || n >= sizeof(folder)) return 0;
  std::string program = std::string(folder) + "\\" + command->program;
  return RunProgramCapture(program.c_str(), command->commandLine, output);
}

// Returns how many of the three commands started, 0 to 3; a failed one does not stop the rest, and
// all output is dropped.
int EnableWakeTimers(int vistaOrLater, CommandRunner run) {
  if (!vistaOrLater || !run) return 0;
  int started = 0;
  for (const char* line : kWakeTimerCommands) {
    std::string ignored;
    started += run(line, ignored) ? 1 : 0;
  }
  return started;
}

int EnableWakeTimers() {
  return EnableWakeTimers(IsVistaOrLater(nullptr), &RunCommandCapture);
}
