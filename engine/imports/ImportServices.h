// What an import run needs from the import dialogs and the program core,
// handed in as plain functions so that the run does not reach into them:
// the progress dialog, its message box, the selection dialog, the core's
// adding of auctions and its save. The program's start-up sets them on the
// UI thread before any import runs. Until set, each answers as a program
// without those windows would (the scheduled path): the work runs at once on
// the calling thread, texts go only to the run log (or a text window the
// job names), every collected row is taken as ticked, and auctions are added
// through the auction collection's own AddAuctionEntries.
#pragma once
#include <cstdint>

#include "framework/Win.h"
#include "auctions/AuctionAddResult.h"

class CImportTask;
class CObjectList;

using ImportWorkFunction = int (*)(CImportTask& job);

struct ImportServices {
  // CImportProgressDlg (limit) with Run (work, job, show): the work's result
  // when run at once, 1 after a shown dialog.
  int (*RunProgress)(ImportWorkFunction work, CImportTask& job, int show) = nullptr;
  // The progress dialog's text line; the text is printf-style ("%%" for %).
  void (*ShowProgressText)(CImportTask& job, const char* text) = nullptr;
  // The progress dialog shown as a message box with an "OK" button.
  void (*ShowMessage)(CImportTask& job, const char* text) = nullptr;
  // CImportSelectDlg over the job's rows: 1 (OK) to import the ticked rows.
  int (*RunSelectDialog)(CImportTask& job) = nullptr;
  // CAppCore::AddAuctionEntries.
  AuctionAddResult (*AddAuctionEntries)(uint32_t source, HWND window, const CObjectList& entries,
                                        const char* user) = nullptr;
  // CAppCore::SaveSettingsAndAuctions.
  void (*SaveSettingsAndAuctions)() = nullptr;
};

ImportServices& GetImportServices();

// The services' answers, with the defaults above when a hook is not set.
int RunImportProgress(ImportWorkFunction work, CImportTask& job, int show);
// Shows a progress text: the hook, else the job's text window (when it has
// one), else the run log. "%%" stands for %.
void ShowImportText(CImportTask& job, const char* text);
// A text that is shown and logged: logged once when there is nowhere to
// show it.
void ShowAndLogImportText(CImportTask& job, const char* text);
void ShowImportMessage(CImportTask& job, const char* text);
int RunImportSelectDialog(CImportTask& job);
// The add of the chosen auctions for the account user (busy, adding none,
// when the auction file's gate, lock #1 or the accounts' lock #5 was not
// had).
AuctionAddResult AddImportedAuctions(uint32_t source, HWND window, const CObjectList& entries,
                                     const char* user);
void SaveImportSettingsAndAuctions();
