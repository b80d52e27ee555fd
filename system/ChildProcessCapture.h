// Runs one program as a hidden child process and collects what it writes to
// its standard output and error. It takes the program's full path, never
// searches for it and never goes through a shell, so the text of the command
// line cannot choose another program. Callers outside the system-command list
// (SystemCommands.h) have no business here. Any thread; runs are serialised so
// that no child inherits another run's pipe.
#pragma once
#include <string>

// Starts programPath with commandLine (whose first word is the program name,
// as Windows expects) and reads its output until the pipe closes. Returns 1
// when the process started, else 0 with an empty output.
int RunProgramCapture(const char* programPath, const char* commandLine, std::string& output);
