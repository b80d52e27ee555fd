// What the main window does to the world outside its own windows, as
// replaceable functions: message boxes, the power and wake-up services,
// elevated starts, browsing, and the dialogs that other parts of the program
// provide. The program leaves them unset and gets the real calls; tests set
// them to watch and answer without touching the machine.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "framework/Time.h"
#include "framework/Win.h"

class CObjectList;

struct MainWindowSeams {
  // A message box; answers as MessageBox does (IDYES, IDNO, IDOK ...).
  std::function<int(HWND owner, const char* text, const char* caption, UINT type)> MessageBox;
  // The start-up of the engine's threads (housekeeping, workers, alerts);
  // false in tests that drive the window alone.
  bool StartEngineThreads = true;
  // ShellExecuteEx "runas" on the program's own file; 1 when started.
  std::function<int(HWND owner, const char* file, const char* parameters)> RunElevated;
  // Keep-awake on or off; 1 when the state changed.
  std::function<int(int on)> SetKeepAwake;
  // Arms the wake timer for a local time (1 when armed) and cancels it.
  std::function<int(HWND owner, CTime localTime)> ArmWakeTimer;
  std::function<void()> CancelWakeTimer;
  // The computer's local time now.
  std::function<CTime()> LocalNow;
  // SetSuspendState(FALSE, FALSE, FALSE); called only when the suspend
  // query was not refused.
  std::function<void()> Suspend;
  // A tray balloon with a text and a title (unset: the tray icon's).
  std::function<void(const char* text, const char* title)> ShowBalloon;
  // Opens an address in the browser.
  std::function<void(const std::string& address)> OpenAddress;
  // The quick-start wizard; the options dialog on a start page (answers
  // whether the options asked for a restart: 1). Unset: not available in
  // this build, and the commands that need them are disabled.
  std::function<void(HWND owner)> RunWizard;
  std::function<int(HWND owner, int startPage)> RunOptions;
  // The previous version's settings import (template 190); unset: the
  // program's own dialog.
  std::function<void(HWND owner)> RunImportOldSettings;
  // The file import dialog for a file kind and bid group; unset: the
  // program's own dialog.
  std::function<void(HWND owner, int kind, int groupId)> RunFileImport;
  // How long each of the session's end messages (WM_QUERYENDSESSION,
  // WM_ENDSESSION) waits for a web snipe exchange under way: within the
  // few seconds Windows gives an answering window before it offers to end
  // it.
  DWORD SessionEndExchangeWaitMs = 4000;
  // Moves the auctions of the item numbers into another auction file chosen
  // by the user (a kMove... answer); unset: the auction file's own dialog.
  std::function<int(const std::vector<std::string>& numbers, HWND owner)> MoveAuctionsToFile;
};
