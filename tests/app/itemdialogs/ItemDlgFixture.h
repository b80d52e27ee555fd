// What the item dialog's tests stand on: the site table, a default account
// "sniper", an eBay clock in step with this computer and a 15 s spine time,
// each put back afterwards; and auctions listed in the collection, as every
// auction the dialog shows is (it finds the shown one again by its number
// when it stores a bid).
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "app/itemdialogs/ItemDlg.h"
#include "auctions/AuctionList.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "site/EbayClock.h"
#include "site/SiteTable.h"
#include "tests/app/grid/GridFixture.h"
#include "tests/support/AppSettingsAccess.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/RealInput.h"

// Pumps for a while with a dialog's own keyboard handling, as its modal loop
// does (a null or closed dialog: plain dispatch).
inline void PumpWithDialogKeys(HWND dialog, DWORD ms) {
  const DWORD start = ::GetTickCount();
  do {
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (dialog != nullptr && ::IsDialogMessageA(dialog, &msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  } while (::GetTickCount() - start < ms);
}

// Digits typed as real key strokes into the focus, each handled as the
// dialog's modal loop would.
inline void TypeDigitKeys(HWND dialog, const char* digits) {
  for (const char* p = digits; *p != '\0'; ++p) {
    real_input::KeyDown(static_cast<WORD>(*p));
    real_input::KeyUp(static_cast<WORD>(*p));
    PumpWithDialogKeys(dialog, 40);
  }
}

class ItemDlgFixture : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureGridTestLocks();
    CAppSettings& settings = GetAppSettings();
    if (settings.Sites.IsEmpty()) FillSiteTable(settings.Sites);
    savedSpine = settings.SpineTime;
    settings.SpineTime = 15;
    account = new CEbayAccount();
    account->SetUserName("sniper");
    account->SetPassword("hunter2");
    account->IsDefault = 1;
    AccountsOf(settings).Add(account);
    CEbayClock& clock = GetEbayClock();
    clock.SyncLocalTime = CurrentTime();
    clock.SyncEbayTime = clock.SyncLocalTime;
  }
  // After the test's own tear-down, which destroys the dialog first when
  // it must do something after that.
  void TearDown() override {
    if (dialog.m_hWnd != nullptr) dialog.DestroyWindow();
    CAppSettings& settings = GetAppSettings();
    AccountsOf(settings).Remove(account);  // the list deletes it
    settings.SpineTime = savedSpine;
    // The collection owns what it holds; the test's set owns these.
    for (CAuctionItem* a : listed) {
      const int at = ListedOf(GetAuctionList()).IndexOf(a);
      if (at >= 0) ListedOf(GetAuctionList()).DetachAt(at);
    }
  }
  // An open auction with a bid form, listed in the collection.
  CAuctionItem* Make(const char* number, int price, int quantity = 1) {
    CAuctionItem* a = set.Add(MakeAuction(number, "Leica lens"));
    ListedOf(GetAuctionList()).Add(a);
    listed.push_back(a);
    a->CurrentPrice = price;
    a->ActionFlags = kActionBidForm;
    a->BidQuantity = 1;
    a->Quantity = quantity;
    a->BidCount = 0;
    return a;
  }

  AuctionSet set;
  CItemDlg dialog{nullptr};
  CEbayAccount* account = nullptr;
  int savedSpine = 0;
  std::vector<CAuctionItem*> listed;
};
