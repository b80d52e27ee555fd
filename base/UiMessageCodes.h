// The window messages that carry news between threads and windows, and the
// codes the model and the engine send with them. The receiving window
// decides what each code makes it do.
#pragma once
#include "framework/Win.h"

// wParam: a UiCode; lParam: the CUiMessage.
constexpr UINT WM_UI_MESSAGE = WM_APP + 1;
// To the main window; wParam: an AppEventCode; lParam: an AppEventText or 0.
constexpr UINT WM_APP_EVENT = 0xA000;
// To the log pane; wParam: kLogNewEntry or kLogResultAdded; lParam: the
// CLogEntry.
constexpr UINT WM_LOG_ENTRY = WM_APP + 0x16;

enum UiCode : int {
  kUiFileOpened = 1,           // data: record of five ints (2, 0, -1, 0, 0)
  kUiRequestDone = 5,          // data: the auction; redraw its row
  kUiRequestStarted = 6,       // data: the auction
  kUiAuctionsAdded = 8,        // data: the list of auctions added
  kUiDataReceived = 10,        // data: byte count
  kUiNoSnipeLeft = 11,         // start the shut-down countdown
  kUiBidFinished = 19,         // data: the auction
  kUiRefreshed = 21,           // data: the auction
  kUiConditionCancelled = 29,  // data: an AuctionNotice (the item number)
  kUiPreBidFinished = 41,      // data: the auction
  kUiReloadAll = 43,           // data: record of six ints (1, 65535, 0, 0, 0, 0)
  kUiPictureLoaded = 54,       // data: the auction
  kUiSelectAuction = 56,       // data: the item number
  kUiSnipeCancelled = 57,      // data: the log entry
  kUiRearmWakeUp = 59,
  kUiBatchRefreshed = 77,  // data: the auction
  kUiResort = 78,
};

enum AppEventCode : int {
  kAppCollectionChanged = 44,
  kAppEngineStarted = 701,
  kAppEngineStopped = 702,
  kAppAskShowAuction = 709,  // a non-zero answer: the main window showed it
  kAppTrayBalloon = 710,     // AppEventText (0, 0, the text): a balloon, never a message box
  kAppShowBalloon = 712,     // AppEventText (a = 18, b = the item number text, or 0, 0)
  kAppAuctionAlreadyLoaded = 713,
  kAppUpdateCheckDue = 714,
  kAppWebSnipeActionWaiting = 715,
  kAppSettingsFileRefused = 717,  // posted, lParam 0: TakeRefusedProfileFilesNotice has news
};

enum LogEntryNotice : int {
  kLogNewEntry = 8,
  kLogResultAdded = 55,
};
