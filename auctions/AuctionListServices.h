// What the auction collection and its bid pass need from the windows, the
// alert engine and the web snipe settings, handed in as plain functions so
// that the model does not reach into them. The program's start-up sets them
// on the UI thread before any worker runs; readers on any thread read the
// pointers without locking. Until set, each answers as a program without
// those parts would: questions are asked with a plain message box, no group
// dialog opens and no ending-soon alert is on; the web snipe question is
// answered from the web snipe settings.
#pragma once
#include "framework/Win.h"
#include "settings/WebSnipeSettings.h"

class CAuctionItem;

struct AuctionListServices {
  // A message box on the UI thread (MessageBoxA when null); answers IDOK,
  // IDCANCEL, IDYES or IDNO.
  int (*AskUser)(HWND parent, const char* text, const char* caption, UINT type) = nullptr;
  // The bid group's properties dialog; 1 unless it was cancelled.
  int (*RunGroupPropertiesDialog)(int groupId, HWND parent) = nullptr;
  // Whether a web snipe user name and password are both set; the web snipe
  // settings answer unless replaced.
  bool (*HasWebSnipeCredentials)() = &HasWebSnipeLogin;
  // The alert engine: the effective setting of an alert kind for an auction
  // (0 off), the minutes before the end of an ending-soon kind, and raising
  // the alert.
  int (*GetAlertSetting)(int kind, CAuctionItem* auction) = nullptr;
  int (*GetAlertMinutes)(int kind) = nullptr;
  void (*FormatAlertText)(int kind, CAuctionItem* auction) = nullptr;
  // Posts the collection's notices to its window (PostMessageA when null);
  // tests hand in one that fails as a full queue does.
  BOOL (*PostNotice)(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = nullptr;
  // Called between two holds of a long queueing of requests (neither lock
  // #2 nor lock #1 held), with the number of the list's auctions dealt with
  // so far; tests meet the gap with it. Nothing when null.
  void (*BetweenQueueHolds)(int done) = nullptr;
  // Called by DeleteAuctions (on its caller's thread, no lock held by it)
  // before it takes lock #1; tests make the lock busy at that moment with
  // it. Nothing when null.
  void (*BeforeDelete)() = nullptr;
};

AuctionListServices& GetAuctionListServices();
// AskUser of the services, or MessageBoxA.
int AskAuctionListUser(HWND parent, const char* text, const char* caption, UINT type);
