// How the program's windows reach each other across folders. Lower folders
// (features/, the group dialogs, the core) reach the windows that sit above
// them through hooks; the program fills those hooks once at start-up, and
// hands the main window the dialogs of the options folder. Tests call the
// same functions to run the windows as the program does. UI thread only.
#pragma once
#include "framework/Win.h"

struct MainWindowSeams;

// The process-wide hooks: the sign-in test's result window, the options
// pages' grid and column dialog, the not-in-view popup of the core, the bid
// group dialogs (the model's properties hook, the Alerts page, "Group Bid"),
// the import runs' windows (InstallImportWindowHooks).
void InstallProgramWindows();
// The import runs' progress, message and selection windows, and the bid
// group and flag dialogs that the import windows borrow from this folder.
void InstallImportWindowHooks();
// The main window's options and quick start wizard (the commands that need
// them are disabled while these are unset).
void SetProgramDialogs(MainWindowSeams& seams);

// The options dialog on a start page; 1 when it asks for a restart.
int RunOptionsDialog(HWND owner, int startPage);
void RunQuickStartWizard(HWND owner);
