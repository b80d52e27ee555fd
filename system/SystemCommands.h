// The Windows command-line tools the program runs: the network repairs before
// a bid and the powercfg commands that allow wake timers. Only the command
// lines listed here ever run, each from the system folder, so nothing read
// from a page, a file or a setting can change what is started. Any thread.
#pragma once
#include <string>

// Runs one of the fixed command lines ("ipconfig /renew", "arp -d *",
// "nbtstat -R" and the three powercfg lines of EnableWakeTimers), exactly as
// written, collecting its output. Returns 1 when the process started; 0 with
// an empty output when it did not, or when the line is not one of them.
int RunCommandCapture(const char* commandLine, std::string& output);
int IsFixedSystemCommand(const char* commandLine);

// The powercfg lines that allow wake timers on the current power scheme.
extern const char* const kWakeTimerCommands[3];

// Allows wake timers on Windows Vista and later (nothing to do before). Returns
// the number of commands that started.
int EnableWakeTimers();
// The same with the version decision and the runner given (for tests).
using CommandRunner = int (*)(const char* commandLine, std::string& output);
int EnableWakeTimers(int vistaOrLater, CommandRunner run);
