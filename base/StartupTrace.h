// Start-up timing marks, for finding where the program's start goes. With
// the environment value TARNWICK_STARTUP_TRACE naming a file, every mark
// appends a line "<milliseconds since the process was created> <step>" to
// it; without the value a mark does nothing. The value is read once, at the
// first mark. Any thread.
#pragma once

constexpr char kStartupTraceVariable[] = "TARNWICK_STARTUP_TRACE";

void StartupMark(const char* step);
// Milliseconds from the creation of this process to now.
double MillisecondsSinceProcessStart();
