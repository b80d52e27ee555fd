// The main window's commands on the grid's selection that it carries out
// itself: moving auctions to another file, the diagnostics menu's test mark
// and its test bid.
#include "framework/Win.h"

#include <string>
#include <vector>

#include "app/program/MainDlg.h"
#include "auctions/AuctionFile.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionKey.h"
#include "auctions/AuctionList.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "site/EbayClock.h"

namespace {
// The item flag the diagnostics menu's "Test" sets on an auction.
constexpr int kItemTestMark = 0x800;
// Deletes made by the main window carry the grid's delete mode.
constexpr uint32_t kMoveDeleteMode = 0x100000;
// A test bid fires this long before the auction's end.
constexpr long long kTestBidMargin = 60;
}  // namespace

int CMainDlg::GetGridSelection(CObjectList& selected) const {
  if (m_grid == nullptr) return 0;
  ::SendMessageA(m_grid, WM_GRID_COMMAND, kGridGetSelection, reinterpret_cast<LPARAM>(&selected));
  return selected.GetSize();
}

void CMainDlg::MoveSelectionToFile() {
  CObjectList selected(false);
  if (GetGridSelection(selected) == 0) return;
  // Kept by number across the file dialog, whose wait lets the UI thread's
  // messages run: an auction may leave meanwhile.
  const std::vector<std::string> numbers = AuctionNumbers(selected);
  const int result = Seams.MoveAuctionsToFile ? Seams.MoveAuctionsToFile(numbers, m_hWnd)
                                              : GetAuctionFile().MoveAuctionsToFile(numbers, m_hWnd).Code();
  // Only a finished move may take them out of this file, and only what is
  // still there: one that left meanwhile is gone already.
  if (result != kMoveDone) return;
  CObjectList moved(false);
  std::vector<std::string> gone;
  // The auctions are in the other file now: one that is not taken out of
  // this one, for whatever kept it, is told the same way.
  const int found = FindListedAuctions(numbers, kLookupWithDeleted, moved, &gone);
  for (const std::string& number : gone) LogAuctionGone(number.c_str());
  const AuctionDeleteResult deleted =
      found == kAuctionFound ? GetAuctionList().DeleteAuctions(kMoveDeleteMode, m_hWnd, moved, 0, 0, 1, 1)
                             : AuctionDeleteResult::DataBusy();
  if (!deleted.Done()) {
    const std::string told =
        "The auctions were moved to the other file, but they were not taken out of this "
        "one: " +
        deleted.Reason() + ". Delete them here once it is done, or they stay in both files.";
    Ask(told.c_str(), "Tarnwick", MB_OK | MB_ICONWARNING);
  }
  SendGrid(kGridReload, 0);
}

void CMainDlg::MarkFirstSelectedForTest() {
  CObjectList selected(false);
  if (GetGridSelection(selected) == 0) return;
  static_cast<CAuctionItem*>(selected.GetAt(0))->ModifyItemFlags(kItemTestMark, 0, 1);
}

int CMainDlg::PlaceTestBids() {
  CObjectList selected(false);
  if (GetGridSelection(selected) == 0) return 0;
  const CEbayAccount* account = GetAppSettings().ReadAccountsOnUiThread().GetDefaultAccount(1);
  if (account == nullptr) return 0;
  CTime now;
  GetEbayClock().EbayNow(now);
  CAuctionList& list = GetAuctionList();
  int placed = 0;
  for (CObject* object : selected) {
    auto* auction = static_cast<CAuctionItem*>(object);
    if (auction->IsFixedPrice() || auction->CurrentPrice < 1) continue;
    const long long lead = (auction->GetEndTime() - now).GetTotalSeconds() - kTestBidMargin;
    // One cent under the lowest acceptable bid: the bid runs the whole way
    // to eBay, which refuses it, so a test never buys anything.
    const int minimum = auction->GetMinimumBid(1);
    const int amount = (minimum > 0 ? minimum : auction->CurrentPrice) - 1;
    if (amount < 1 || lead <= 0) continue;
    if (list.PlacePendingBid(auction, kSnipeAtBidTime, 1, 0, amount, 1, static_cast<int>(lead),
                             account->UserName, account->Password, m_hWnd, 1, 0, 0) == 0)
      ++placed;
  }
  SendGrid(kGridTestBidDone, reinterpret_cast<LPARAM>(&selected));
  return placed;
}
