// The one place where the program links its lower folders to the windows
// and engines above them. The auction model, the core, the import runs, the
// options pages, the alert engine and the grid call upward only through
// records of functions; the root sets their members here. Each record
// registers itself with the census where it is defined (base/HookCensus.h),
// naming for every member who sets it or why it stays empty; the census
// reads the records without calling anything, for the tests and for the
// diagnostic dump of a running program.
#pragma once
#include <string>
#include <vector>

#include "base/HookCensus.h"

struct MainWindowSeams;

// Links every record at start-up, before the main window is made: the alert
// engine's links and the windows' links. UI thread.
void ComposeProgram();
// The alert engine's answers to the model, the core and the settings.
void LinkAlertEngine();
// The windows of this folder that the lower folders open.
void LinkProgramWindows();
// The main window's own dialogs: the options, the quick start wizard and the
// previous version's settings import.
void ComposeMainWindow(MainWindowSeams& seams);

// Every member of every registered record, read as it stands now, and the
// main window's seams when there is one.
std::vector<HookCensusRow> TakeHookCensus(const MainWindowSeams* seams);
// One line a member: "Record.Member<TAB>filled|empty<TAB>root|owner|default
// <TAB>why".
std::string FormatHookCensus(const std::vector<HookCensusRow>& rows);
// With the environment value TARNWICK_HOOK_CENSUS set to a file name,
// writes the census there (the program calls it once its start-up is done).
void WriteHookCensusWhenAsked(const MainWindowSeams& seams);
