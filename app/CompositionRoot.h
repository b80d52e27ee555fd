// The one place where the program links its lower folders to the windows
// and engines above them. The auction model, the core, the import runs, the
// options pages, the alert engine and the grid call upward only through
// records of functions; every member of every such record is set here, or
// listed here with the reason it stays empty (or who else sets it). The
// census reads the records without calling anything, for the tests and for
// the diagnostic dump of a running program.
#pragma once
#include <string>
#include <vector>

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

// Who fills a member.
enum class LinkSource {
  kRoot,     // set by ComposeProgram / ComposeMainWindow
  kOwner,    // set by the object it points at, for that object's life
  kDefault,  // stays empty on purpose: empty means the real call
};

struct HookCensusRow {
  const char* Record;
  const char* Member;
  bool Filled;
  LinkSource Source;
  // kOwner: who sets it and when; kDefault: why it stays empty.
  const char* Why;
  // The member's and the record's sizes, so that a test sees a member that
  // has no row.
  size_t MemberSize;
  size_t RecordSize;
};

// Every member of every record, read as it stands now (seams: the main
// window's, when there is one).
std::vector<HookCensusRow> TakeHookCensus(const MainWindowSeams* seams);
// One line a member: "Record.Member<TAB>filled|empty<TAB>root|owner|default
// <TAB>why".
std::string FormatHookCensus(const std::vector<HookCensusRow>& rows);
// With the environment value TARNWICK_HOOK_CENSUS set to a file name,
// writes the census there (the program calls it once its start-up is done).
void WriteHookCensusWhenAsked(const MainWindowSeams& seams);
