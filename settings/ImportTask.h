// CImportTask: an import job — the run-time entry of a scheduled import in
// the settings object's scheduled list, and the job that an import run takes
// from the import pages and hands back with its counters. Owned by whoever
// made it (the scheduled list, or the page for the length of one run); one
// run uses it at a time.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "framework/Win.h"
#include "settings/ImportDefinition.h"
#include "base/ObjectList.h"

class CImportTask : public CImportDefinition {
public:
  static constexpr int kMaxTexts = 5;

  CImportTask() : Items(true) {}

  // Zeroes the six result counters and forgets the rows not checked.
  void ResetCounters();
  // Appends the text and CR LF to the run log, when the task has one.
  void AppendLog(const char* text);
  // Keeps at most five texts: 1 when the text was taken, else 0.
  int AddText(const char* text);
  // Clears the log link, the page state and the run word; with all also the
  // item totals and the found items.
  void ResetRun(int all);

  std::string Address;      // the address the run builds; used instead of Url when set
  int AllAuctions = 0;      // rows seen on all pages
  int LoadedAuctions = 0;   // rows already in the auction list
  int DeletedAuctions = 0;  // rows in the deleted-items list
  int DublicateAuctions = 0;
  int FixedAuctions = 0;        // rows left out as fixed-price offers
  int AddedAuctions = 0;        // auctions added at the end
  int ItemTotal = 0;            // items the list says it holds
  int PageTotal = 0;            // pages the list says it holds
  CObjectList Items;            // found rows (owned)
  HWND ProgressText = nullptr;  // where the run writes its progress
  HWND TargetWindow = nullptr;  // receives the new auctions; the grid when none
  std::string* Log = nullptr;   // the run log, owned by the run
  void* PageRequest = nullptr;  // the run's page state, owned by the run
  std::vector<std::string> Texts;
  int RunWord = 0;
  // What made the last run fail (a fetch or a sign-in), as it was shown;
  // empty when it did not fail.
  std::string Failure;
  // 1 when a Cancel ended the last run before its end.
  int EndedCancelled = 0;
  // The item numbers of the rows that could not be checked against the
  // auction list (it was busy): neither counted as loaded nor collected.
  std::vector<std::string> UncheckedAuctions;
  // For the length of a run: the window its own windows are owned by (the
  // one active when it began), and the auction list's clear count then
  // (none when the merge was not begun by a run).
  HWND OwnerWindow = nullptr;
  std::optional<uint64_t> ListClears;
};

// Counts the stamps that the scheduled imports' runner puts on the tasks of
// the scheduled list (their last run), so that a window that shows them
// knows when to read them again. Any thread.
unsigned long ScheduledStampCount();
void NoteScheduledStamp();
