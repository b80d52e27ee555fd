/*
 * Runs look-ups on one background thread fed by a single job slot. Submit overwrites g_job and
 * wakes the thread, which copies the job out under g_mutex and runs it on its own long-lived
 * CHttpStream. A job submitted while another is running therefore replaces any job still waiting.
 * Stop sets g_stop, waits for the loop to report its end, then joins or detaches the thread.
 */
#include "engine/http/LookAhead.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "base/HookCensus.h"
#include "engine/http/HttpStream.h"

namespace {
std::mutex g_mutex;
std::condition_variable g_wake;
std::condition_variable g_ended;
std::unique_ptr<std::thread> g_thread;
bool g_running = false;  // the thread's loop runs (under g_mutex)
bool g_stop = false;
bool g_pending = false;
LookAhead::Job g_job;
// Atomic because it is read without g_mutex from other threads.
std::atomic<int> g_done{0};
std::atomic<void (*)()> g_seam{nullptr};

void Run() {
  // One stream for the thread's whole life, so its handle carries over between jobs.
  CHttpStream stream;
  for (;;) {
    LookAhead::Job job;
    {
      std::unique_lock<std::mutex> lock(g_mutex);
      g_wake.wait(lock, [] { return g_stop || g_pending; });
      // A stop wins over a pending job.
      if (g_stop) break;
      job = g_job;
      g_pending = false;
    }
    stream.SetOptions(job.options);
    stream.SetProxy(job.useProxy, job.proxyHost.c_str(), job.proxyPort, job.proxyType);
    stream.ResolveOnly(job.url);
    g_done.fetch_add(1);
  }
  // The handle goes before libcurl's global clean-up.
  stream.ReleaseHandle();
  std::lock_guard<std::mutex> lock(g_mutex);
  g_running = false;
  g_ended.notify_all();
}
}  // namespace

void LookAhead::Submit(const Job& job) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_job = job;
  g_pending = true;
  if (!g_running) {
    // A joinable std::thread is detached before it is replaced, since destroying a joinable thread
    // terminates the process.
    if (g_thread) g_thread->detach();
    g_stop = false;
    g_running = true;
    g_thread = std::make_unique<std::thread>(&Run);
  }
  g_wake.notify_one();
}

void LookAhead::Stop() {
  std::unique_lock<std::mutex> lock(g_mutex);
  if (!g_thread) return;
  g_stop = true;
  g_pending = false;
  g_wake.notify_one();
  // Waits up to the look-up time-out plus a second (6000 ms with kTimeoutMs 5000) for Run to clear
  // g_running.
  const bool ended =
      g_ended.wait_for(lock, std::chrono::milliseconds(kTimeoutMs + 1000), [] { return !g_running; });
  std::unique_ptr<std::thread> thread = std::move(g_thread);
  // Unlocked before join, because Run takes g_mutex on its way out; a thread that did not end in
  // time is detached and left running.
  lock.unlock();
  if (ended)
    thread->join();
  else
    thread->detach();
}

int LookAhead::Done() {
  return g_done.load();
}

void LookAhead::SetResolveSeam(void (*seam)()) {
  g_seam = seam;
}

void (*LookAhead::ResolveSeam())() {
  return g_seam.load();
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("LookAhead", [](CHookCensus& census) {
  TW_HOOK_VAR(census, "LookAhead", g_seam, LinkSource::kDefault, "a test's seam; empty in the program");
});
}  // namespace
