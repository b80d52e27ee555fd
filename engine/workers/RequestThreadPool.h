// CRequestThreadPool: the threads that run the request queue against eBay:
// "WorkingThreads" ordinary workers that take every request type and one bid
// thread that takes only bids (713, 724, 727) and notices (788), so that a
// bid never waits behind refreshes. Each thread owns a CEbayWorker, a page
// dump, a log entry and a message; around every request it keeps the
// auction's activity, writes the start and end lines of the event log, times
// the request, stores the result, re-derives the state after a refresh,
// keeps the page dump when it is worth keeping and tells the requesting
// window: the start of a request and the end of a bid or pre-bid are posted
// (RequestNotice), so that a busy window never holds a bid back; the end of
// every other request is sent, waiting until the window handled it
// (RequestOutcome).
//
// Start and stop run on the UI thread; stopping relies on the exit event,
// which ends each thread's wait and cancels its transfer; a thread is
// terminated only when it does not end within the stop's bound, and the
// pool counts such terminations.
#pragma once
#include <atomic>
#include <memory>
#include <string>
#include <mutex>

#include "framework/Time.h"
#include "framework/Win.h"
#include "auctions/GoneListing.h"
#include "base/LockableList.h"
#include "base/ThreadControl.h"

class CAuctionItem;
class CEbayWorker;
class CRequest;

// WM_UI_MESSAGE's data when a worker tells a window of a request.
struct RequestOutcome {
  CAuctionItem* Auction = nullptr;  // the auction, or null for other subjects
  int Result = 0;                   // the request's result code (0 before it ran)
  int Type = 0;                     // the request type
  CObject* Item = nullptr;          // the request's subject
  int Worker = -1;                  // the index of the thread that ran it
};

// WM_UI_MESSAGE's data for the notices a worker posts and never waits for:
// code 6 (a request started) and codes 19 and 41 (a bid or pre-bid ended).
// It names the auction by its number, because the auction may be gone when
// the window gets round to it; the receiving window owns the notice and
// deletes it (TakeRequestNotice).
struct RequestNotice {
  int Result = 0;
  int Type = 0;
  int Worker = -1;
  std::string ItemNumber;  // empty when the request has no auction
  // The result's message as the worker made it from the auction: the window
  // still tells it when the auction has left meanwhile. Empty for result 0.
  std::string ResultText;
  // A pre-bid, bid or purchase that met the listing gone from the site:
  // what the user is told of it, decided (and marked told) by the worker
  // before the refresh chained behind it runs, so that the refresh adds
  // nothing whichever notice the window reads first.
  GoneLine GoneTell = GoneLine::kNone;
};

// Whether a worker posts this notice code with a RequestNotice.
bool IsPostedRequestNotice(int code);
// Takes ownership of a posted notice's data (null stays null).
inline std::unique_ptr<RequestNotice> TakeRequestNotice(void* data) {
  return std::unique_ptr<RequestNotice>(static_cast<RequestNotice*>(data));
}

class CRequestThreadPool;

class CWorkerThreadInfo : public CObject {
public:
  CRequestThreadPool* Pool = nullptr;
  HANDLE Thread = nullptr;
  int Index = 0;
  int IsBidThread = 0;
  CTime LastPoll;                 // written by the thread after every look at the queue
  std::atomic<int> Running{0};    // 1 from the thread's start to its end
  std::atomic<int> Requests{0};   // requests this thread ran
  std::mutex WorkerMutex;         // guards Worker
  CEbayWorker* Worker = nullptr;  // the thread's worker while it runs
};

class CRequestThreadPool : public CLockableList, public CThreadControl {
public:
  // How long StopThreads waits for all threads together before it
  // terminates what is left.
  static constexpr DWORD kStopWaitMs = 8000;
  // An idle thread looks at the queue at least this often.
  static constexpr DWORD kPollMs = 40000;

  CRequestThreadPool();
  ~CRequestThreadPool() override;

  // "WorkingThreads" workers (4 when below 1) plus the bid thread. 0, or
  // 211 when a thread cannot be created (those started before stay).
  int StartThreads() override;
  // Cancels the transfers under way (the exit event is set by the caller),
  // waits for the threads, terminates the ones left; returns 0.
  int StopThreads() override;

  int GetWorkerCount() const { return m_workerCount; }
  CWorkerThreadInfo* GetInfo(int index) const;
  int GetTerminatedCount() const { return m_terminated.load(); }

  // Saves the import lists when they changed (request 738); set by the
  // core, which holds the "changed" flags. Null: nothing is saved.
  int (*SaveImportLists)() = nullptr;

  // Runs one request the way a thread does (taken from the queue by the
  // caller); the thread procedure's body, open to tests.
  void RunRequest(CWorkerThreadInfo& info, CEbayWorker& worker, CRequest* request);

private:
  static DWORD WINAPI RequestThreadProc(void* param);

  int m_workerCount = 0;
  std::atomic<int> m_terminated{0};
};

CRequestThreadPool& GetRequestThreadPool();
