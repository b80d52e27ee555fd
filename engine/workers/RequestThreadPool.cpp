/*
 * Creates, runs and stops the pool's threads. StartThreads adds one info record per thread, the
 * last being the bid thread; each thread starts suspended so the bid thread's priority is raised
 * before it runs. Each thread procedure owns its page dump and worker, publishes the worker under
 * WorkerMutex so StopThreads can cancel its transfer, and loops taking requests until program
 * exit. StopThreads cancels, waits within one shared bound, terminates what is left, then deletes
 * the records and drops the bid connection notes.
 */
#include "engine/workers/RequestThreadPool.h"

#include "base/HookCensus.h"
#include <string>
#include <vector>

#include "engine/executor/EbayWorker.h"
#include "engine/http/PageDump.h"
#include "engine/requests/RequestQueue.h"
#include "engine/workers/BidConnectionCheck.h"
#include "engine/workers/ThreadWaits.h"
#include "settings/AppSettings.h"
#include "base/SyncObjects.h"
#include "resources/version.h"

CRequestThreadPool::CRequestThreadPool() : CLockableList() {}

CRequestThreadPool::~CRequestThreadPool() {
  for (CObject* object : *this) delete object;
  RemoveAll();
}

CRequestThreadPool& GetRequestThreadPool() {
  static CRequestThreadPool pool;
  return pool;
}

CWorkerThreadInfo* CRequestThreadPool::GetInfo(int index) const {
  return index >= 0 && index < GetSize() ? static_cast<CWorkerThreadInfo*>(GetAt(index)) : nullptr;
}

int CRequestThreadPool::StartThreads() {
  int count = GetAppSettings().WorkingThreads;
  if (count < 1) count = 4;
  m_workerCount = count;
  // The loop runs to count inclusive: with count 4 there are five threads, index 4 being the bid
  // thread.
  for (int index = 0; index <= count; ++index) {
    auto* info = new CWorkerThreadInfo;
    info->Index = index;
    info->IsBidThread = index == count ? 1 : 0;
    info->Pool = this;
    Add(info);
    info->Running.store(1);
    info->Thread =
        ::CreateThread(nullptr, 0, &CRequestThreadPool::RequestThreadProc, info, CREATE_SUSPENDED, nullptr);
    // The failed record stays in the list with a null handle, which StopThreads skips; threads
    // started before keep running.
    if (info->Thread == nullptr) {
      info->Running.store(0);
      return 211;
    }
    // The bid thread goes first when the processors are busy: the workers'
    // page parsing must not delay the moment its request goes out.
    if (info->IsBidThread) ::SetThreadPriority(info->Thread, THREAD_PRIORITY_ABOVE_NORMAL);
    ::ResumeThread(info->Thread);
  }
  return 0;
}

int CRequestThreadPool::StopThreads() {
  // The exit event ends every wait for work; the stop flag ends a transfer
  // under way at once, even one that receives nothing.
  for (CObject* object : *this) {
    auto* info = static_cast<CWorkerThreadInfo*>(object);
    std::lock_guard<std::mutex> guard(info->WorkerMutex);
    if (info->Worker != nullptr) info->Worker->Cancel();
  }
  // All waits share one bound: after 5000 ms spent, the next thread gets 3000 ms, and after 9000
  // ms it gets 0.
  const DWORD start = ::GetTickCount();
  for (CObject* object : *this) {
    auto* info = static_cast<CWorkerThreadInfo*>(object);
    if (info->Thread == nullptr) continue;
    // Unsigned subtraction stays right across the tick counter's wrap.
    const DWORD spent = ::GetTickCount() - start;
    const DWORD left = spent >= kStopWaitMs ? 0 : kStopWaitMs - spent;
    if (!WaitLettingSentMessagesThrough(info->Thread, left)) {
      ::TerminateThread(info->Thread, 1);
      m_terminated.fetch_add(1);
    }
    ::CloseHandle(info->Thread);
    info->Thread = nullptr;
  }
  // Records are deleted only once every thread has ended or been terminated, as each thread reads
  // its own record to the end.
  for (CObject* object : *this) delete object;
  RemoveAll();
  BidConnectionCheck::Clear();
  return 0;
}

namespace {
void CheckBidConnections(CEbayWorker& worker) {
  for (const BidConnectionCheck::Entry& entry : BidConnectionCheck::TakeDue()) {
    worker.PutAsideClosedConnections(entry.url);
    worker.ResolveAhead(entry.url);
  }
}
}  // namespace

DWORD WINAPI CRequestThreadPool::RequestThreadProc(void* param) {
  auto* info = static_cast<CWorkerThreadInfo*>(param);
  CRequestThreadPool* pool = info->Pool;
  CPageDump dump;
  dump.SetTarget(GetAppSettings().GetTempFolder(), TW_VERSION_TEXT);
  CEbayWorker worker(info->Index, &dump);
  {
    std::lock_guard<std::mutex> guard(info->WorkerMutex);
    info->Worker = &worker;
  }
  CRequestQueue& queue = GetRequestQueue();
  DWORD lastPoll = ::GetTickCount();
  for (;;) {
    if (WaitForProgramExit(0)) break;
    // The bid thread waits no longer than until its connections are due to
    // be looked at ahead of a bid; a bid queued meanwhile goes first.
    const int wait = info->IsBidThread ? GetSyncObjects().WaitForRequest(
                                             1, BidConnectionCheck::WaitLimit(CSyncObjects::kWorkerWaitMs))
                                       : WaitForQueuedRequest(0);
    if (wait == kWaitExit) break;
    // A wake that is not a queued request, such as the timeout at the next noted moment, lets the
    // bid thread look at its connections.
    if (info->IsBidThread && wait != kWaitSignalled) CheckBidConnections(worker);
    // Without a queued request the queue is polled only once kPollMs has passed since the last
    // look.
    if (wait != kWaitSignalled && ::GetTickCount() - lastPoll < kPollMs) continue;
    lastPoll = ::GetTickCount();
    CRequest* request = queue.GetNextRequest(info->Index, wait == kWaitSignalled ? 1 : 0, info->IsBidThread);
    info->LastPoll = CTime::GetCurrentTime();
    if (request == nullptr) continue;
    pool->RunRequest(*info, worker, request);
    info->Requests.fetch_add(1);
  }
  {
    // Cleared before the worker on this stack is destroyed, so StopThreads never cancels a worker
    // that is gone.
    std::lock_guard<std::mutex> guard(info->WorkerMutex);
    info->Worker = nullptr;
  }
  info->Running.store(0);
  return 0;
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("CRequestThreadPool", [](CHookCensus& census) {
  TW_HOOK_ROW_MIXED(census, "CRequestThreadPool", GetRequestThreadPool(), SaveImportLists, LinkSource::kOwner,
                    "the core at its start: it holds the import lists' changed flag");
});
}  // namespace
