// What the core needs from the alert engine and the main window, handed in
// as plain functions so that the core does not reach into them (they live
// in higher folders). The program's start-up fills the record on the UI
// thread before CAppCore::Start; until then each answers as a program
// without that part would: no alert settings, no alert thread, no alert
// kinds, and no not-in-view popup (answers 0, shows nothing).
#pragma once
#include "framework/Win.h"

class CWinApp;

// One row of the alert kind table as the housekeeping thread reads it.
struct AlertKindRecord {
  int Kind = 0;
  const char* Caption = "";
  int Flags = 0;
  int MinutesBeforeEnd = 0;  // 10 for the ending-soon kinds, 0 for the others
};

struct CoreServices {
  // CAlertManager::Initialize: keeps the main window, loads "Options\Alerts".
  void (*InitializeAlerts)(CWinApp* app, HWND mainWindow) = nullptr;
  // 0, or 211 when the alert thread cannot be created.
  int (*StartAlertThread)() = nullptr;
  // Waits for the alert thread (bounded) and closes it; 1 when the thread
  // had to be terminated, else 0.
  int (*StopAlertThread)() = nullptr;
  // The row of an alert kind, or null when the kind is not in the table.
  const AlertKindRecord* (*FindAlertKind)(int kind) = nullptr;
  // The main window's popup for an auction the current view hides; -1 when
  // it cannot be shown in its first form (then shown again with
  // secondForm 1).
  int (*ShowNotInViewPopup)(int x, int y, HWND mainWindow, const char* itemNumber, int source,
                            int secondForm) = nullptr;
};

CoreServices& GetCoreServices();

// The services with their defaults when unset.
void CoreInitializeAlerts(CWinApp* app, HWND mainWindow);
int CoreStartAlertThread();
int CoreStopAlertThread();
const AlertKindRecord* CoreFindAlertKind(int kind);
int CoreShowNotInViewPopup(int x, int y, HWND mainWindow, const char* itemNumber, int source, int secondForm);
