// What the import windows need of the windows above them (the bid group
// and flag dialogs of the main window) and of the user (message boxes, the
// browser), as one record of plain functions that the program fills at
// start-up and tests replace; null members use the defaults given with
// each. The progress, message and selection windows of this folder answer
// the import runs' hooks; the program links them at start-up. UI thread only.
#pragma once
#include "engine/imports/ImportServices.h"
#include "framework/Win.h"

struct ImportWindowServices {
  // MessageBoxA.
  int (*ShowMessage)(HWND owner, const char* text, const char* caption, UINT type) = nullptr;
  // The add-bid-group dialog: refills the combo selecting the new group;
  // the new group's id, 0 when cancelled (default: nothing, 0).
  int (*AddBidGroup)(HWND parent, HWND combo) = nullptr;
  // The flag dialog on a flag id: 1 on OK with *flag changed (default:
  // nothing, 0).
  int (*ChooseFlag)(HWND parent, int* flag) = nullptr;
  // Opens an address (default: OpenInBrowser with the internal-browser
  // setting).
  void (*OpenAddress)(const char* address) = nullptr;
};
ImportWindowServices& GetImportWindowServices();

int ImportMessageBox(HWND owner, const char* text, UINT type);
int ImportAddBidGroup(HWND parent, HWND combo);
int ImportChooseFlag(HWND parent, int* flag);
// Only http and https addresses are opened; 0 for any other.
int ImportOpenAddress(const char* address);

// The import runs' windows: interactive runs get the progress dialog, its
// message box and the selection dialog; scheduled runs keep the engine's
// own answers (the job's text window or its log).
int RunImportProgressWindow(ImportWorkFunction work, CImportTask& job, int show);
void ShowImportProgressWindowText(CImportTask& job, const char* text);
void ShowImportProgressMessage(CImportTask& job, const char* text);
int RunImportSelectWindow(CImportTask& job);
