/*
 * Builds the rows of a trace view, each a type, a count and a message, as a snapshot of the eBay
 * clock, the request worker threads, the request queue and auction list sizes, two statistics
 * texts, and then one row per queued and running request. Empty rows separate the groups. Only the
 * request rows are gathered while holding the queue's lock. If that lock cannot be taken, those
 * rows are left out and the rest is still returned.
 */
#include "app/log/TraceRows.h"

#include <cstdio>
#include "auctions/AuctionList.h"
#include "base/SyncObjects.h"
#include "engine/requests/Request.h"
#include "engine/requests/RequestQueue.h"
#include "engine/workers/RequestThreadPool.h"
#include "settings/Statistics.h"
#include "site/EbayClock.h"

namespace {
constexpr const char* kStamp = "%Y.%m.%d %H:%M:%S";

std::string Number(long long value) {
  return std::to_string(value);
}

void Add(std::vector<TraceRow>& rows, const std::string& type, const std::string& count = "",
         const std::string& msg = "") {
  rows.push_back(TraceRow{type, count, msg});
}

std::string ClockText() {
  CEbayClock& clock = GetEbayClock();
  CTime ebay;
  clock.GetEbayTime(ebay);
  char text[400];
  // The Format temporaries live until snprintf returns, so their c_str pointers stay valid; text
  // longer than 399 characters is cut off by snprintf.
  std::snprintf(text, sizeof(text), "Curr=%s eBay=%s Sync=%d LastSync=%s Diftime=%d DayLight=%d, LastDiff=%d",
                clock.Now().Format(kStamp).c_str(), ebay.Format(kStamp).c_str(),
                clock.IsSynchronised() ? 1 : 0, clock.SyncLocalTime.Format(kStamp).c_str(),
                clock.TimeDifference, clock.PacificDaylight, clock.LastDifference);
  return text;
}

std::string RequestLine(const CObject* object) {
  char text[400];
  // Every element of the queue's lists is taken to be a CRequest; the formatted trace must fit the
  // 400-character buffer.
  CRequestQueue::FormatRequestTrace(static_cast<const CRequest*>(object), text, sizeof(text), 1);
  return text;
}
}  // namespace

std::vector<TraceRow> CollectTraceRows() {
  std::vector<TraceRow> rows;
  Add(rows, "eBay Time", "", ClockText());

  Add(rows, "");
  CRequestThreadPool& pool = GetRequestThreadPool();
  // Slots with no info are skipped; a thread that is not running gets a row with only its name and
  // index.
  for (int i = 0; i < pool.GetSize(); ++i) {
    CWorkerThreadInfo* info = pool.GetInfo(i);
    if (info == nullptr) continue;
    char name[32];
    std::snprintf(name, sizeof(name), "Thread %d", info->Index);
    std::string msg;
    if (info->Running.load() != 0) {
      char text[96];
      // For example "Req=<last poll>   3-1": the request count, a dash, then the IsBidThread
      // value.
      std::snprintf(text, sizeof(text), "Req=%s   %d-%d", info->LastPoll.Format(kStamp).c_str(),
                    info->Requests.load(), info->IsBidThread);
      msg = text;
    }
    Add(rows, name, Number(info->Index), msg);
  }

  // The counts are read without the lock: a glance, not a ledger.
  CRequestQueue& queue = GetRequestQueue();
  Add(rows, "");
  Add(rows, "Queue", Number(queue.GetPendingCount()));
  Add(rows, "Work", Number(queue.Running().GetSize()));
  Add(rows, "LastReq", Number(queue.RecentBids().GetSize()));
  Add(rows, "");
  CAuctionList& auctions = GetAuctionList();
  Add(rows, "Auction Temp", Number(auctions.GetRemovedCount()));
  Add(rows, "");
  Add(rows, "Auction", Number(auctions.GetCount()));
  Add(rows, "Auction deleted", Number(auctions.GetDeletedCount()));
  char statistics[512];
  // The same buffer serves both calls; each row's text is taken before the second call reuses it.
  Add(rows, "EVENT_CYCLE", "", FormatStatistics(740, statistics, sizeof(statistics)));
  Add(rows, "EVENT_CYCLE_AUCTIONS", "", FormatStatistics(741, statistics, sizeof(statistics)));
  Add(rows, "");

  // Under the lock the pending count is read again on every pass, so the loop stays within the
  // queue as it is while locked.
  if (queue.Lock(kLockRequestQueue)) {
    for (int i = 0; i < queue.GetPendingCount(); ++i)
      Add(rows, "Queue", Number(i), RequestLine(queue.GetAt(i)));
    const CObjectList& running = queue.Running();
    for (int i = 0; i < running.GetSize(); ++i)
      Add(rows, "Work Queue", Number(i), RequestLine(running.GetAt(i)));
    queue.Unlock(kLockRequestQueue);
  }
  return rows;
}
