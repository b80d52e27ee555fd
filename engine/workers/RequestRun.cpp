// One request on a worker thread, from the activity mark to RequestDone.
#include <cstdint>
#include <string>

#include "engine/executor/EbayWorker.h"
#include "engine/executor/SignInRecord.h"
#include "engine/http/PageDump.h"
#include "engine/http/TransferMarks.h"
#include "engine/requests/Request.h"
#include "engine/requests/RequestQueue.h"
#include "engine/workers/BidConnectionCheck.h"
#include "engine/workers/RequestThreadPool.h"
#include "engine/workers/WorkerLogLines.h"
#include "settings/AppSettings.h"
#include "settings/EbayAccount.h"
#include "settings/Statistics.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionLine.h"
#include "auctions/ItemState.h"
#include "auctions/ResultCodes.h"
#include "site/EbayClock.h"
#include "base/EventLog.h"
#include "base/LockSwitch.h"
#include "base/LogEntry.h"
#include "base/PlaceholderTimes.h"
#include "base/RequestCodes.h"
#include "base/SyncObjects.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "settings/SettingsSaveNotice.h"

namespace {

bool IsRefreshType(int type) {
  return type == kRequestRefresh || type == kRequestRefreshNew || type == kRequestRefreshAfterBid ||
         type == kRequestRefreshClosed;
}

bool IsBidType(int type) {
  return type == kRequestBid || type == kRequestBuyItNow || type == kRequestReBid || type == kRequestPreBid;
}

// Types whose subject is an auction.
bool HasAuctionSubject(int type) {
  switch (type) {
    case kRequestRefresh:
    case kRequestRefreshNew:
    case kRequestPicture:
    case kRequestBid:
    case kRequestDelete:
    case kRequestBuyItNow:
    case kRequestReBid:
    case kRequestRefreshAfterBid:
    case kRequestDeleteBlocked:
    case kRequestPreBid:
    case kRequestRefreshClosed:
    case kRequestPause:
    case kRequestAddWatchList: return true;
    default: return false;
  }
}

bool WindowExists(HWND window) {
  return window != nullptr && ::IsWindow(window);
}

void FillSubject(int type, CObject* item, CAuctionItem* auction, WorkerLineSubject& s) {
  if (auction != nullptr) {
    CLockSwitch guard(auction, 1);
    if (guard.Held()) {
      s.hasAuction = true;
      s.itemNumber = auction->ItemNumber;
      s.title = auction->Title;
      s.seller = auction->Seller;
      s.maxBid = auction->MaxBid / 100.0;
      s.quantity = auction->BidQuantity;
      // Only a snipe has a bid time; a placeholder is no time to print.
      const CTime bidTime = auction->GetBidTime();
      if (IsTimeSet(bidTime)) s.bidTime = bidTime.Format("%d.%m.%Y %H:%M:%S");
    }
  }
  if (type == kRequestSignIn || type == kRequestBrowserSignIn || type == kRequestSignInCheck) {
    const CEbayAccount* account = nullptr;
    std::string accountName;
    if (auto* record = dynamic_cast<CSignInRecord*>(item)) {
      // A record that names its account keeps only the name: the account
      // itself may be gone.
      account = record->Account;
      accountName = record->AccountName;
      if (record->Auction != nullptr) {
        CLockSwitch guard(record->Auction, 1);
        if (guard.Held()) {
          s.hasAuction = true;
          s.itemNumber = record->Auction->ItemNumber;
        }
      }
    } else {
      account = dynamic_cast<CEbayAccount*>(item);
    }
    s.account = !accountName.empty() ? accountName
                : account != nullptr ? account->UserName
                                     : GetAppSettings().GetDefaultUserName();
  }
}

// A ready confirmation: the bid thread looks at its connections to the
// server the confirmation goes to shortly before the bid time
// (BidConnectionCheck).
void NoteBidConnection(CEbayWorker& worker, CAuctionItem* auction) {
  std::string number, url;
  long long msUntilBid = -1;
  {
    CLockSwitch guard(auction, 1);
    if (!guard.Held()) return;
    number = auction->ItemNumber;
    url = auction->PreparedFormUrl;
    const CEbayClock& clock = GetEbayClock();
    if (clock.IsSynchronised()) msUntilBid = auction->GetBidTime().GetTime() * 1000 - clock.GetEbayTimeMs();
  }
  // A form address without a server goes where the pre-bid went.
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) url = worker.Stream().url;
  if (msUntilBid > 0) BidConnectionCheck::Note(number, url, msUntilBid);
}

void FillResult(CAuctionItem* auction, int result, WorkerLineSubject& s) {
  if (auction == nullptr) return;
  CLockSwitch guard(auction, 1);
  if (!guard.Held()) return;
  s.resultMessage = FormatResultMessage(auction, nullptr, result);
  s.preparedSignIn = auction->GetPreparedSignIn() != 0;
}

// The page dump's name and header: the request's type, result, auction and
// trace (the dump blanks credentials when it writes the archive).
void MakeRequestResultRecord(CPageDump& dump, CRequest& request, int result, CAuctionItem* auction, int index,
                             const std::string& dumpName) {
  std::string letter;
  CPageDump::TypeName(request.Type, &letter);
  std::string number;
  std::string line;
  if (auction != nullptr) {
    CLockSwitch guard(auction, 1);
    if (guard.Held()) {
      number = auction->ItemNumber;
      WriteAuctionLine(line, *auction, 0);
    }
  }
  dump.SetError(result);
  dump.SetName(CPageDump::MakeDumpName(dumpName, index, number, request.Type, result));
  if (!line.empty()) dump.AppendExtra(line + "\r\n");
  request.Describe(dump.AddStream());
}

// After the refresh that was to tell how an ended auction went: when its page
// could not tell (it could not be read or the listing is gone), and the end
// is the state's grace behind (the last the pass asks once a second) or the
// page failed in a way asking again at once does not mend, the outcome is
// marked unread. The verdict and its alert wait: the pass asks again on its
// schedule, and only after that settles the auction with what is known.
// When this was the last ask of the schedule, the verdict is given now, from
// the last page read before the end, saying so.
void NoteUnreadEnd(CAuctionItem* auction, int source) {
  bool settle = false;
  {
    CLockSwitch guard(auction, 1);
    if (!guard.Held() || !IsOpenState(auction->State)) return;
    // The same request type checks a condition shortly before the bid: an
    // auction whose end is ahead is never marked here.
    long long left = 0;
    if (!IsTimeSet(auction->EndTime) || !GetEbayClock().GetTimeLeftSeconds(auction->EndTime, &left) ||
        left >= 0)
      return;
    if (left <= -kEndedGraceSeconds || auction->ParseResult != 0) {
      // The first unread answer after the moment of the schedule's first ask
      // comes from a run (or a file) that began after the end: the asks
      // count from now, as the run knows nothing of any made before it.
      if (auction->EndOutcomeUnread == 0 && auction->EndReasks == 0 && !IsTimeSet(auction->EndReaskFrom) &&
          -left >= EndReaskAfterSeconds(0))
        auction->EndReaskFrom = auction->EndTime + CTimeSpan(-left);
      auction->EndOutcomeUnread = 1;
    }
    settle = auction->EndOutcomeUnread != 0 && auction->EndReasks >= kEndReaskCount;
  }
  if (settle) SettleUnreadEnd(auction, source);
}

// A refresh that read the auction's page: what it read is the outcome, so
// an earlier unread end asks nothing more; and a "not found" that another
// refresh stored after this one's page was read is over too, unless an
// answer since counted the listing gone again.
void ForgetUnreadEnd(CAuctionItem* auction) {
  CLockSwitch guard(auction, 1);
  if (!guard.Held()) return;
  auction->EndOutcomeUnread = 0;
  auction->EndReasks = 0;
  auction->EndReaskFrom = TimeNotSet;
  if (auction->LastResult == kResultItemNotFound && auction->NotFoundCount == 0) auction->LastResult = 0;
}

// The bid's or purchase's answers that say the site placed it: the high
// bidder (or bought), outbid, or not won.
bool SiteTookBid(int result) {
  return result == kResultBidHighBidder || result == kResultBidLostOutbid || result == kResultBidLostNotWon;
}

// A notice the window owns once posted; dropped when the window is gone.
void PostRequestNotice(HWND window, int code, const RequestOutcome& outcome, const WorkerLineSubject& subject,
                       GoneLine goneTell = GoneLine::kNone) {
  if (!WindowExists(window)) return;
  auto* notice = new RequestNotice;
  notice->GoneTell = goneTell;
  notice->Result = outcome.Result;
  notice->Type = outcome.Type;
  notice->Worker = outcome.Worker;
  notice->ItemNumber = subject.itemNumber;
  notice->ResultText = subject.resultMessage;
  if (!PostUiMessageTo(window, code, notice, 0)) delete notice;
}

}  // namespace

bool IsPostedRequestNotice(int code) {
  return code == kUiRequestStarted || code == kUiBidFinished || code == kUiPreBidFinished;
}

void CRequestThreadPool::RunRequest(CWorkerThreadInfo& info, CEbayWorker& worker, CRequest* request) {
  TransferMarks::BeginRequest(request->QueuedUs);
  CRequestQueue& queue = GetRequestQueue();
  const int index = info.Index;
  const int type = request->Type;
  HWND window = request->Window;
  CObject* item = request->Item;
  CAuctionItem* auction = HasAuctionSubject(type) ? static_cast<CAuctionItem*>(item) : nullptr;
  CUiMessage message;

  if (type == kRequestNotifyOnly) {
    if (WindowExists(window))
      SendUiMessage(&message, window, kRequestNotifyOnly,
                    reinterpret_cast<void*>(static_cast<intptr_t>(index)), 0);
    queue.RequestDone(index, request, -1, 1);
    return;
  }

  CPageDump* dump = worker.Dump();
  if (dump != nullptr) dump->Reset(type);
  std::string dumpName;
  int execute = 1;
  int queueNext = 1;
  int saveDump = 0;
  int result = 0;
  RequestOutcome outcome;
  outcome.Auction = auction;
  outcome.Type = type;
  outcome.Item = item;
  outcome.Worker = index;

  if (auction != nullptr && (IsRefreshType(type) || type == kRequestPause)) {
    auction->SetActivity(kActivityRefreshing, 1);
  } else if (auction != nullptr && IsBidType(type)) {
    auction->SetActivity(kActivityBidding, 1);
  }
  if (type == kRequestDelete || type == kRequestDeleteBlocked || type == kRequestSaveFavorites ||
      type == kRequestSaveSettings || type == kRequestResortGrid)
    execute = 0;

  WorkerLineSubject subject;
  FillSubject(type, item, auction, subject);
  // Posted: the request, a bid above all, goes on whether or not the
  // window is free to look.
  if (auction != nullptr && (IsRefreshType(type) || type == kRequestPause || IsBidType(type)))
    PostRequestNotice(window, kUiRequestStarted, outcome, subject);
  std::string line;
  int category = 0;
  CLogEntry* startEntry = nullptr;
  if (BuildStartLine(type, subject, line, &category)) {
    CLogEntry entry;
    entry.Fill(category, 0, auction, index, 0, 0, line.c_str());
    startEntry = AddLogEntry(entry, 0);
  }

  request->SetBegin();
  TransferMarks::MarkExecute();
  if (execute) {
    result = worker.ExecuteRequest(window, type, item, request->Source, request->Param, request->Extra);
  } else if (type == kRequestSaveFavorites) {
    if (SaveImportLists != nullptr) SaveImportLists();
  } else if (type == kRequestSaveSettings) {
    // A worker has no window: what was not saved, now or once the settings
    // are free, the main window's balloon tells.
    SaveSettingsTellingUser(GetAppSettings(), 1, 1, nullptr);
  }
  request->SetEnd();
  const int64_t elapsed = request->GetElapsedMs();
  if (execute) GetStatistics().AddSample(type, elapsed, 1, GetEbayClock().TimeDifference);

  bool endLine = result != 0;
  bool resultRecord = true;
  GoneLine goneTell = GoneLine::kNone;
  switch (type) {
    case kRequestClockSync:
      if (result == 204) saveDump = 1;
      break;
    case kRequestRefreshClosed:
      dumpName = "Closed";
      saveDump = 1;
      [[fallthrough]];
    case kRequestRefresh:
    case kRequestRefreshNew:
    case kRequestRefreshAfterBid:
      if (auction == nullptr) break;
      auction->SetActivity(kActivityIdle, 1);
      if ((auction->GetStatusFlags(1) & kStatusSellerBlocked) != 0) {
        // The follow-up may be dropped by a delete at the same time: both
        // change the request under the queue's lock.
        if (LockRequestQueue()) {
          delete request->TakeNext();
          UnlockRequestQueue();
        }
      }
      {
        int outcomeBits = 0;
        {
          CLockSwitch guard(auction, 1);
          if (guard.Held()) outcomeBits = auction->BidResultBits;
        }
        // The state this refresh's page showed (open or ended), stored by
        // the page's reading: read now, not before the refresh ran.
        if (result == 0 || result == 261) ForgetUnreadEnd(auction);
        if (result == 0 || result == 261 || outcomeBits != 0)
          DeriveItemState(auction, 1, 1, auction->GetStateBeforeRefresh(1),
                          static_cast<int>(request->Source & ~CRequest::kSourceTaken), 1);
      }
      if (type == kRequestRefreshClosed)
        NoteUnreadEnd(auction, static_cast<int>(request->Source & ~CRequest::kSourceTaken));
      if (result == 220) queueNext = 0;
      if (result != 0) {
        if (result != 261 && result != 279 && result != 260 && result != 219 && result < 7000) saveDump = 1;
        auction->SetLastResult(type, result, 1, 0);
      }
      break;
    case kRequestSignIn:
      if (result == 0) {
        saveDump = 1;
        dumpName = "SignIn";
      }
      if (result > 7000) saveDump = 0;
      break;
    case kRequestBid:
    case kRequestBuyItNow:
    case kRequestReBid:
    case kRequestPreBid:
      if (auction == nullptr) break;
      auction->SetActivity(kActivityIdle, 1);
      saveDump = result < 7000 ? 1 : 0;
      if (result != 480 && result != 490 && result != 443 && result != 580 && result != 590)
        dumpName = type == kRequestBid ? "Bid" : type == kRequestBuyItNow ? "BuyItNow" : "PreBid";
      // A transport failure is stored too, so that a failed bid never
      // leaves the pre-bid's "ready" standing.
      if (result == 400 || result == 500 || (result >= 7000 && type != kRequestPreBid))
        auction->SetLastResult(type, result, 1, 0);
      if (type == kRequestPreBid && result == 400) NoteBidConnection(worker, auction);
      // The site took the bid or purchase: the record keeps it (the auction
      // file too), so that no refresh takes the record out, after a
      // restart as well.
      if (type != kRequestPreBid && SiteTookBid(result)) auction->ModifyItemFlags(kItemBidSent, 0, 1);
      if (result == kResultItemNotFound)
        goneTell = TakeGoneListingAnswer(
                       auction, result,
                       type == kRequestPreBid ? GoneAnswerPath::kPreBid : GoneAnswerPath::kBidOrPurchase)
                       .Tell;
      break;
    case kRequestPause:
      if (auction != nullptr) auction->SetActivity(kActivityIdle, 1);
      break;
    case kRequestSaveFavorites:
    case kRequestSaveSettings:
    case kRequestResortGrid:
      saveDump = 0;
      resultRecord = false;
      break;
    case kRequestAddWatchList:
      saveDump = 1;
      dumpName = "SendToWatchList";
      break;
    default: break;
  }

  if (endLine) {
    FillResult(auction, result, subject);
    if (BuildEndLine(type, result, subject, line, &category)) {
      CLogEntry entry;
      entry.Fill(category, 0, auction, index, 0, 0, line.c_str());
      AddLogEntry(entry, 0);
    }
  }

  if (resultRecord && dump != nullptr)
    MakeRequestResultRecord(*dump, *request, result, auction, index, dumpName);
  if (dump != nullptr) {
    const int flags = auction != nullptr ? auction->GetStatusFlags(1) : 0;
    if ((flags & (kStatusDumpRequested | kStatusKeepDump)) != 0) {
      auction->ClearStatusFlags(kStatusDumpRequested, 1);
      dump->SavePageDump();
    } else if (saveDump) {
      dump->SavePageDump();
    }
  }

  outcome.Result = result;
  if (IsPostedRequestNotice(request->Message))
    PostRequestNotice(window, request->Message, outcome, subject, goneTell);
  else if (WindowExists(window))
    SendUiMessage(&message, window, request->Message, &outcome, 0);
  if (startEntry != nullptr)
    GetEventLog().AppendLogResult(startEntry, result, "res=%d (%.2f sec.)", result,
                                  static_cast<double>(elapsed) * 0.001);

  if (type == kRequestSignIn || type == kRequestBrowserSignIn) {
    auto* record = dynamic_cast<CSignInRecord*>(item);
    if (record != nullptr && record->FreeAfterRequest) delete record;
  }
  queue.RequestDone(index, request, execute ? result : -1, queueNext);
}
