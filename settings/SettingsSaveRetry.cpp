/*
 * Keeps one queue of saves that wait for lock #5, and one thread that works through it. Ask merges
 * each request into the entry of its settings object and starts the thread when none is running.
 * Run takes the front entry and saves it outside the mutex. A busy answer goes back into the
 * queue; any other answer goes to the entry's handlers. m_running, guarded by m_mutex, is what
 * Pending and Wait report. The thread clears it and notifies m_idle as it ends.
 */
#include "settings/SettingsSaveRetry.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "base/SyncObjects.h"
#include "settings/AppSettings.h"

namespace {

// Flags are or'ed over every request for the object, and Done gathers every handler waiting on its
// answer.
struct PendingSave {
  CAppSettings* Settings = nullptr;
  int SavePasswords = 0;
  int SaveLists = 0;
  std::vector<SettingsSavedHandler> Done;
};

class CSettingsRetry {
public:
  ~CSettingsRetry() {
    // The program's end: a try under way finishes within lock #5's wait.
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      // Run sees this at its next check and ends, dropping the queue without calling any handler.
      m_stopping = true;
    }
    if (m_thread.joinable()) m_thread.join();
  }

  void Ask(CAppSettings& settings, int savePasswords, int saveLists, SettingsSavedHandler done) {
    std::lock_guard<std::mutex> hold(m_mutex);
    // There is at most one entry per object. A request of 1,0 and then one of 0,1 leave a single
    // entry of 1,1.
    auto found = std::find_if(m_pending.begin(), m_pending.end(),
                              [&settings](const PendingSave& save) { return save.Settings == &settings; });
    if (found == m_pending.end()) {
      m_pending.push_back(PendingSave{&settings, 0, 0, {}});
      found = m_pending.end() - 1;
    }
    found->SavePasswords |= savePasswords;
    found->SaveLists |= saveLists;
    if (done) found->Done.push_back(std::move(done));
    // A running thread reaches the new entry by itself.
    if (m_running) return;
    // m_running is false only once Run has returned, so this join does not wait long. Assigning to
    // a std::thread that is still joinable would call std::terminate.
    if (m_thread.joinable()) m_thread.join();  // the last one has ended
    m_running = true;
    m_thread = std::thread([this] { Run(); });
  }

  bool Pending() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_running;
  }

  bool Wait(DWORD timeoutMs) {
    std::unique_lock<std::mutex> hold(m_mutex);
    return m_idle.wait_for(hold, std::chrono::milliseconds(timeoutMs), [this] { return !m_running; });
  }

private:
  void Run() {
    for (;;) {
      PendingSave save;
      {
        std::lock_guard<std::mutex> hold(m_mutex);
        // Clearing m_running under the same lock as this check means an Ask that comes later sees
        // it false and starts a new thread. No request is left in a queue that nothing drains.
        if (m_pending.empty() || m_stopping || WaitForProgramExit(0)) {
          m_pending.clear();
          m_running = false;
          m_idle.notify_all();
          return;
        }
        save = std::move(m_pending.front());
        m_pending.erase(m_pending.begin());
      }
      // The save waits for lock #5 within its own bound; a busy answer
      // goes back in line for the next try.
      const SettingsSaveResult result = save.Settings->SaveSettings(save.SavePasswords, save.SaveLists);
      if (result.Busy()) {
        std::lock_guard<std::mutex> hold(m_mutex);
        auto found = std::find_if(m_pending.begin(), m_pending.end(), [&save](const PendingSave& other) {
          return other.Settings == save.Settings;
        });
        // A request made during the try may already have its own entry. The busy entry then joins
        // that one, and its handlers come along.
        if (found == m_pending.end()) {
          m_pending.push_back(std::move(save));
        } else {
          found->SavePasswords |= save.SavePasswords;
          found->SaveLists |= save.SaveLists;
          found->Done.insert(found->Done.end(), save.Done.begin(), save.Done.end());
        }
      }
      if (result.Busy()) {
        // A lock that answers busy at once (its objects gone) is not asked
        // again in a tight loop.
        WaitForProgramExit(100);
        continue;
      }
      // Handlers run on this thread without the mutex, so a handler may call SaveSettingsWhenFree
      // again.
      for (const SettingsSavedHandler& done : save.Done) done(result);
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_idle;
  std::vector<PendingSave> m_pending;
  std::thread m_thread;
  bool m_running = false;
  bool m_stopping = false;
};

// A function-local static is built on first use. It is destroyed at the program's end, when its
// destructor joins the thread.
CSettingsRetry& Retry() {
  static CSettingsRetry retry;
  return retry;
}

}  // namespace

void SaveSettingsWhenFree(CAppSettings& settings, int savePasswords, int saveLists,
                          SettingsSavedHandler done) {
  Retry().Ask(settings, savePasswords, saveLists, std::move(done));
}

bool SettingsRetryPending() {
  return Retry().Pending();
}

bool WaitForSettingsRetry(DWORD timeoutMs) {
  return Retry().Wait(timeoutMs);
}
