// The auction grid's two message streams: WM_UI_MESSAGE (worker results and
// other windows' requests) and WM_GRID_COMMAND (the sub-codes 3..79).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>

#include "app/grid/AuctionGridCtrl.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionKey.h"
#include "auctions/AuctionList.h"
#include "auctions/AuctionNotice.h"
#include "auctions/AuctionNotifyCodes.h"
#include "auctions/GoneListing.h"
#include "auctions/RequestQueuePort.h"
#include "auctions/ResultCodes.h"
#include "base/EventLog.h"
#include "base/LogEntry.h"
#include "base/RequestCodes.h"
#include "base/SafeText.h"
#include "base/UiMessage.h"
#include "engine/workers/RequestThreadPool.h"
#include "settings/AppSettings.h"

namespace {

constexpr int kLogCategoryResults = 2;
constexpr int kNoticeIcon = 27;
constexpr int kResultPreparedOnly = 400;
constexpr uint32_t kGridSource = 0x80;

CAuctionItem* OutcomeAuction(void* data) {
  return data != nullptr ? static_cast<RequestOutcome*>(data)->Auction : nullptr;
}

int OutcomeResult(void* data) {
  return data != nullptr ? static_cast<RequestOutcome*>(data)->Result : 0;
}

// The refreshes of an auction's page: the plain and the new one, the one
// chained behind a bid and the ended auction's.
bool IsRefreshOutcome(void* data) {
  if (data == nullptr) return false;
  const int type = static_cast<RequestOutcome*>(data)->Type;
  return type == kRequestRefresh || type == kRequestRefreshNew || type == kRequestRefreshAfterBid ||
         type == kRequestRefreshClosed;
}

// A posted notice names its auction by number; by the time the grid reads
// it the auction may have been deleted. The find takes lock #1.
CAuctionItem* NoticeAuction(const RequestNotice* notice, int scope = kLookupCollection) {
  if (notice == nullptr || notice->ItemNumber.empty()) return nullptr;
  CAuctionItem* found = nullptr;
  WithAuction(notice->ItemNumber.c_str(), scope, [&found](CAuctionItem& auction) { found = &auction; });
  return found;
}

// Every WM_UI_MESSAGE code other windows and threads send the grid, and
// whether it acts on it or drops it on purpose (with the reason).
struct GridCodeEntry {
  int Code;
  GridCodeUse Use;
  const char* Why;
};

constexpr int kUiMoveSelection = 7;
constexpr int kUiSelectRecord = 18;
constexpr int kUiGroupLimitReached = 27;
constexpr int kUiClearDeletedHistory = 51;

constexpr GridCodeEntry kGridUiCodes[] = {
    {kUiFileOpened, GridCodeUse::kHandled, nullptr},
    {kUiRequestDone, GridCodeUse::kHandled, nullptr},
    {kUiRequestStarted, GridCodeUse::kHandled, nullptr},
    {kUiMoveSelection, GridCodeUse::kHandled, nullptr},
    {kUiAuctionsAdded, GridCodeUse::kHandled, nullptr},
    {kUiSelectRecord, GridCodeUse::kHandled, nullptr},
    {kUiBidFinished, GridCodeUse::kHandled, nullptr},
    {kUiRefreshed, GridCodeUse::kHandled, nullptr},
    {kUiGroupLimitReached, GridCodeUse::kHandled, nullptr},
    {kUiConditionCancelled, GridCodeUse::kHandled, nullptr},
    {kUiPreBidFinished, GridCodeUse::kHandled, nullptr},
    {kUiClearDeletedHistory, GridCodeUse::kHandled, nullptr},
    {kUiPictureLoaded, GridCodeUse::kHandled, nullptr},
    {kUiSelectAuction, GridCodeUse::kHandled, nullptr},
    {kUiSnipeCancelled, GridCodeUse::kHandled, nullptr},
    {kUiBatchRefreshed, GridCodeUse::kHandled, nullptr},
    {kUiResort, GridCodeUse::kHandled, nullptr},
};

// The sub-codes of WM_GRID_COMMAND (3..79) the grid acts on.
constexpr GridCodeEntry kGridCommandCodes[] = {
    {kNotifyRedrawRows, GridCodeUse::kHandled, nullptr},
    {kNotifyRemoveRows, GridCodeUse::kHandled, nullptr},
    {18, GridCodeUse::kHandled, nullptr},  // select the auction by item number
    {58, GridCodeUse::kHandled, nullptr},  // redraw the row of the auction a notice names
    {kNotifyResortRows, GridCodeUse::kHandled, nullptr},
    {61, GridCodeUse::kHandled, nullptr},  // delete (the selection or one item number)
    {62, GridCodeUse::kHandled, nullptr},  // refresh the selection
    {63, GridCodeUse::kHandled, nullptr},  // redraw the time columns
    {64, GridCodeUse::kHandled, nullptr},  // picture view
    {65, GridCodeUse::kHandled, nullptr},  // view mode
    {66, GridCodeUse::kHandled, nullptr},  // hand out the selection
    {67, GridCodeUse::kHandled, nullptr},  // cancel the listed auctions' bids
    {68, GridCodeUse::kHandled, nullptr},  // bug report
    {69, GridCodeUse::kHandled, nullptr},  // apply the view again
    {70, GridCodeUse::kHandled, nullptr},  // restore, or delete all deleted
    {71, GridCodeUse::kHandled, nullptr},  // ensure a row is visible
    {73, GridCodeUse::kHandled, nullptr},  // flag dialog
    {74, GridCodeUse::kHandled, nullptr},  // bid
    {75, GridCodeUse::kHandled, nullptr},  // cancel the selection's bids
    {76, GridCodeUse::kHandled, nullptr},  // note dialog
    {79, GridCodeUse::kHandled, nullptr},  // refresh all shown open auctions
};

template <size_t N>
GridCodeUse FindCodeUse(const GridCodeEntry (&table)[N], int code, const char** why) {
  for (const GridCodeEntry& entry : table) {
    if (entry.Code != code) continue;
    if (why != nullptr) *why = entry.Why;
    return entry.Use;
  }
  return GridCodeUse::kUnknown;
}

}  // namespace

GridCodeUse CAuctionGridCtrl::UiCodeUseOf(int code, const char** why) {
  return FindCodeUse(kGridUiCodes, code, why);
}

GridCodeUse CAuctionGridCtrl::CommandCodeUseOf(int code, const char** why) {
  return FindCodeUse(kGridCommandCodes, code, why);
}

void CAuctionGridCtrl::SendAlertText(CAuctionItem* auction, const char* text) {
  CLogEntry entry;
  entry.Fill(kLogCategoryResults, 0, auction, -1, kNoticeIcon, 0, text);
  SendAlertEntry(entry);
}

void CAuctionGridCtrl::SendAlertText(const std::string& itemNumber, const char* text) {
  CLogEntry entry;
  entry.Fill(kLogCategoryResults, 0, nullptr, -1, kNoticeIcon, 0, text);
  entry.ItemNumber[0] = '\0';
  SafeConcat(entry.ItemNumber, itemNumber.c_str(), sizeof(entry.ItemNumber));
  SendAlertEntry(entry);
}

void CAuctionGridCtrl::SendAlertEntry(CLogEntry& entry) {
  HWND window = GetAlertWindow();
  if (window == nullptr) return;
  CUiMessage message;
  SendUiMessage(&message, window, 3, &entry, 0);
}

void CAuctionGridCtrl::ShowResultNotice(CAuctionItem* auction) {
  if (auction == nullptr || auction->NoticeCode == 0) return;
  const int code = auction->NoticeCode;
  const int flags = auction->NoticeFlags;
  const std::string text = FormatResultMessage(auction, nullptr, code);
  if (flags & 2) SendAlertText(auction, text.c_str());
  if (flags & 1) LogEvent(kLogCategoryResults, 0, auction, -1, kNoticeIcon, 0, "%s", text.c_str());
  auction->SetNotice(0, 0, 1);
}

bool CAuctionGridCtrl::LeaveWhenGone(CAuctionItem* auction, int result) {
  if (auction == nullptr) return false;
  if ((auction->GetStatusFlags(1) & kStatusSellerBlocked) != 0) {
    // The seller's delete request names the record while it is still
    // listed (and drops its other requests); then the record leaves for
    // good the one way out, which tells every window before it can be
    // freed.
    PortAddRequest(kGridSource, kRequestDeleteBlocked, auction, m_hWnd, kPriorityNormal, -1, nullptr, 0, 0, 0,
                   1);
    CObjectList one(auction, false);
    GetAuctionList().RemoveForGood(one, 0);
    DropRows(one, true);
    return true;
  }
  const GoneListingAnswer answer = TakeGoneListingAnswer(auction, result, GoneAnswerPath::kRefreshMayRemove);
  TellGoneListing(auction, answer.Tell);
  if (!answer.Left) return false;
  DropRows(CObjectList(auction, false), true);
  return true;
}

void CAuctionGridCtrl::TellWhenGone(CAuctionItem* auction, int result, GoneAnswerPath path) {
  TellGoneListing(auction, TakeGoneListingAnswer(auction, result, path).Tell);
}

void CAuctionGridCtrl::HandleRefreshed(int code, CAuctionItem* auction, int result) {
  if (auction == nullptr || LeaveWhenGone(auction, result)) return;
  if (code == kUiRefreshed) {
    CAuctionItem* before = GetRowAuction(-1);
    if (GetFirstSelectedItem() < 0) before = nullptr;
    if (GetAppSettings().ResortAfterAdd) ResortRows(nullptr, 1);
    SelectAuction(GetAppSettings().SelectAuctionAfterAdd ? auction : before);
  } else {
    RedrawAuctionRow(auction);
  }
}

LRESULT CAuctionGridCtrl::RedrawNoticedAuction(void* data) {
  // The model (after a cancel) and the alert engine post the notice and
  // name the auction by number: by now it may have been deleted and freed.
  // Only a record still in the collection has its row redrawn, found under
  // lock #1.
  const std::unique_ptr<AuctionNotice> notice = TakeAuctionNotice(data);
  if (notice == nullptr) return kAuctionGone;
  return WithAuction(notice->ItemNumber.c_str(), kLookupCollection,
                     [this](CAuctionItem& found) { RedrawAuctionRow(&found); });
}

LRESULT CAuctionGridCtrl::OnUiMessage(int code, void* data, CUiMessage* message) {
  (void)message;
  // Only the codes of the table are acted on; the message goes back to its
  // pool with the caller in every case.
  if (UiCodeUseOf(code, nullptr) != GridCodeUse::kHandled) return 0;
  switch (code) {
    case kUiFileOpened: {
      if (data == nullptr) return 0;
      const ViewRecord view = *static_cast<ViewRecord*>(data);
      if (m_notify != nullptr) {
        CUiMessage forward;
        SendUiMessage(&forward, m_notify, kUiFileOpened, data, 0);
      }
      ApplyView(view);
      return 0;
    }
    case kUiRequestStarted: {
      const std::unique_ptr<RequestNotice> notice = TakeRequestNotice(data);
      CAuctionItem* auction = NoticeAuction(notice.get());
      if (auction == nullptr) return 0;
      RedrawAuctionRow(auction);
      CObjectList one(false);
      one.Add(auction);
      TellDetailWindows(one);
      return 0;
    }
    case kUiRequestDone:
    case kUiPictureLoaded: {
      CAuctionItem* auction = OutcomeAuction(data);
      if (auction == nullptr) return 0;
      if (code == kUiRequestDone) {
        RaiseAlert(auction);
        OnBugReportRefreshed(auction);
        ShowResultNotice(auction);
        // Every refresh but an add's and the wake-up's comes back here: a
        // listing it found gone stays, marked, and is told once.
        if (IsRefreshOutcome(data)) TellWhenGone(auction, OutcomeResult(data), GoneAnswerPath::kRefreshKeeps);
      }
      RedrawAuctionRow(auction);
      CObjectList one(false);
      one.Add(auction);
      TellDetailWindows(one);
      if (code == kUiRequestDone) RecountViewsSoon();
      return 0;
    }
    case kUiMoveSelection: return reinterpret_cast<LRESULT>(MoveSelection(data != nullptr ? 1 : 0));
    case kUiAuctionsAdded: {
      if (data == nullptr) return 0;
      const CObjectList& added = *static_cast<CObjectList*>(data);
      // Only what is still listed becomes a row: an auction that left since
      // it was added (a file switch meanwhile) is not shown.
      CObjectList source(false);
      if (!CopySourceRows(source))
        GetAuctionList().CollectAuctions(source, kFilterEvery, 0, 0, nullptr, nullptr, nullptr);
      const std::unordered_set<const CObject*> listed(source.begin(), source.end());
      BeginUpdate();
      for (CObject* object : added) {
        if (listed.count(object) == 0) continue;
        m_viewRows.Add(object);
        m_shown.Add(object);
      }
      EndUpdate();
      SetRowCount(true);
      RedrawAll();
      return 0;
    }
    case kUiSelectRecord: return SelectAuction(static_cast<CAuctionItem*>(data));
    case kUiBidFinished:
    case kUiPreBidFinished: {
      const std::unique_ptr<RequestNotice> notice = TakeRequestNotice(data);
      CAuctionItem* auction = NoticeAuction(notice.get(), kLookupWithDeleted);
      if (auction == nullptr) {
        // The auction left while its bid ran: what the bid came to is still
        // the user's to know.
        if (notice != nullptr && notice->Result != 0 && notice->Result != kResultPreparedOnly &&
            !notice->ResultText.empty())
          SendAlertText(notice->ItemNumber, notice->ResultText.c_str());
        return 0;
      }
      RaiseAlert(auction);
      RedrawAuctionRow(auction);
      RecountViewsSoon();
      if (notice->Result == kResultItemNotFound) {
        // The pre-bid, bid or purchase met the listing gone: the worker
        // said what that means for the snipe, and that is the one message
        // (the refresh chained behind it adds none); the pre-bid only
        // prepares, and the bid tries at its time.
        TellGoneListing(auction, notice->GoneTell);
        if (notice->GoneTell != GoneLine::kNone || notice->Type == kRequestPreBid) return 0;
      }
      if (notice->Result != 0 && notice->Result != kResultPreparedOnly) {
        const char* result = auction->GetResultMessage(nullptr, 0);
        if (result != nullptr && result[0] != '\0')
          SendAlertText(auction, FormatResultMessage(auction, nullptr, notice->Result));
      }
      return 0;
    }
    case kUiRefreshed:
    case kUiBatchRefreshed:
      HandleRefreshed(code, OutcomeAuction(data), OutcomeResult(data));
      RecountViewsSoon();
      return 0;
    case kUiGroupLimitReached:
    case kUiConditionCancelled: return RedrawNoticedAuction(data);
    case kUiClearDeletedHistory: RunHook(kGridCmdDeleteAllDeleted, nullptr); return 0;
    case kUiSelectAuction: return SelectAuctionByNumber(static_cast<const char*>(data));
    case kUiSnipeCancelled: {
      RecountViewsSoon();
      HWND window = GetAlertWindow();
      if (window != nullptr && data != nullptr) {
        CUiMessage forward;
        SendUiMessage(&forward, window, 3, data, 0);
      }
      return 0;
    }
    case kUiResort:
      if (GetAppSettings().ResortAfterAdd) ResortRows(nullptr, 1);
      return 0;
    default: return 0;
  }
}

LRESULT CAuctionGridCtrl::OnAuctionNotify(int code, LPARAM data) {
  if (code < 3 || code > 79 || CommandCodeUseOf(code, nullptr) != GridCodeUse::kHandled) return 0;
  auto* list = reinterpret_cast<CObjectList*>(data);
  switch (code) {
    case 3:
      if (list == nullptr) {
        RedrawAll();
      } else {
        for (CObject* object : *list) RedrawAuctionRow(static_cast<CAuctionItem*>(object));
      }
      return 0;
    // Posted by the alert engine with an AuctionNotice (the item number).
    case 58: return RedrawNoticedAuction(reinterpret_cast<void*>(data));
    case 9:
      if (list == nullptr) return 0;
      DropRows(*list, false);
      return 0;
    case 18: return SelectAuctionByNumber(reinterpret_cast<const char*>(data));
    case 60:
      if (list != nullptr) UpdateAuctionRows(*list);
      return 0;
    case 61:
      // With an item number (the item dialog's Delete) only that auction
      // goes, not the selection.
      if (data != 0) return DeleteAuctionByNumber(reinterpret_cast<const char*>(data));
      RunHook(kGridCmdDelete, nullptr);
      return 0;
    case 62: RefreshAuctions(0, 0, data != 0 ? 1 : 0); return 0;
    case 63:
      for (int position : m_timeColumns)
        if (position >= 0) RedrawColumn(PositionToColumn(position));
      return 0;
    case 64: {
      SetPictureMode(data != 0 ? 1 : 0);
      const int row = GetFirstSelectedItem();
      if (row >= 0) EnsureVisible(row, true);
      return 0;
    }
    case 65: SetViewMode(static_cast<int>(data), 0); return 0;
    case 66:
      if (list == nullptr) return 0;
      return GetSelectedAuctions(*list);
    case 67:
      if (list == nullptr || list->IsEmpty()) return 0;
      GetAuctionList().CancelPendingBids(kGridSource, *list, 1, 0, 0, 0, nullptr);
      UpdateAuctionRows(*list);
      return 0;
    case 68: StartBugReport(SW_SHOW); return 0;
    case 69: RefreshView(); return 0;
    case 70: RunHook(data == 0 ? kGridCmdRestore : kGridCmdDeleteAllDeleted, nullptr); return 0;
    case 71: {
      int row = static_cast<int>(data);
      if (row == -1) row = GetFirstSelectedItem();
      if (row >= 0 && row < m_shown.GetSize()) EnsureVisible(row, true);
      return 0;
    }
    case 73: RunHook(kGridCmdFlag, nullptr); return 0;
    case 74: {
      // Another window's "Bid" names its auction by item number (sent, so the
      // text lives for the call); 0 bids on the selection.
      CAuctionItem* auction = nullptr;
      if (data != 0 && WithAuctionOrLog(reinterpret_cast<const char*>(data), kLookupCollection, "bid on it",
                                        [&](CAuctionItem& found) { auction = &found; }) != kAuctionFound)
        return 0;
      RunHook(kGridCmdBid, auction);
      return 0;
    }
    case 75: {
      CObjectList selected(false);
      if (GetSelectedAuctions(selected) == 0) return 0;
      GetAuctionList().CancelPendingBids(kGridSource, selected, 1, 0, 0, 0, nullptr);
      UpdateAuctionRows(selected);
      return 0;
    }
    case 76: RunHook(kGridCmdNotes, nullptr); return 0;
    case 79: RefreshAuctions(0, 1, data != 0 ? 1 : 0); return 0;
    default: return 0;
  }
}
