// The program's command line: the tagged hand-over blocks ("<ADD_TW_ATEM>",
// "<ADD_TW_AAL_ITEM>", "<SYNHRO_TIME>") and the "/MINIMIZE" switch, read
// into one InstanceMessage. Anything else on the line is ignored. Pure.
#pragma once
#include <string>

struct InstanceMessage;

// Fills record (which the caller zeroed) and *minimize from commandLine and
// the program's own path and folder (folder without the last backslash).
// Always 1.
int ParseCommandLine(std::string& programFolder, std::string& programPath, const char* commandLine,
                     int* minimize, InstanceMessage* record);

// The command-line part alone (no module look-up), for callers that already
// know the program's path.
void ReadCommandLineTags(const char* commandLine, int* minimize, InstanceMessage* record);

// The parameters of the clock-setting start: the "<SYNHRO_TIME>" block with
// the last synchronisation time and the clock's offset.
std::string FormatClockSetParameters(long lastSync, long offset);
