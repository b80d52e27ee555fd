#include "settings/SettingsSaveNotice.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "base/AppEvent.h"
#include "base/HookCensus.h"
#include "base/UiMessageCodes.h"
#include "settings/AppSettings.h"
#include "settings/SettingsSaveRetry.h"

namespace {

constexpr UINT_PTR kPollTimerId = kSettingsNoticeTimerId;
constexpr UINT kPollMs = 200;

struct DialogSearch {
  HWND window;
  bool found;
};

BOOL CALLBACK FindOtherDialog(HWND candidate, LPARAM lParam) {
  auto* search = reinterpret_cast<DialogSearch*>(lParam);
  char name[16] = {};
  if (candidate != search->window && ::IsWindowVisible(candidate) &&
      ::GetClassNameA(candidate, name, sizeof(name)) > 0 && std::strcmp(name, "#32770") == 0) {
    search->found = true;
    return FALSE;
  }
  return TRUE;
}

// Whether a dialog other than window is open on this thread: a command's
// dialog or box (which disables window) or one open beside it (a visible
// top-level dialog of the thread).
bool OtherDialogOpen(HWND window) {
  if (::IsWindow(window) && !::IsWindowEnabled(window)) return true;
  DialogSearch search = {window, false};
  ::EnumThreadWindows(::GetCurrentThreadId(), &FindOtherDialog, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A save left to the retry whose answer the user is to hear.
struct RetryNotice {
  const CAppSettings* Settings = nullptr;
  // The window whose timer tells the answer; null: told where it comes.
  HWND Window = nullptr;
  SettingsNoticeTell Tell;
  std::string Folder;
  // Saves asked for it that have not answered yet; answered at 0.
  int Outstanding = 0;
  bool Answered = false;
  // The answer told: the last one, unless it came from a narrower save
  // than a failure before it (a later save of the same values stands for
  // the ones before it, but a narrower one says nothing of what a wider
  // one did not write).
  SettingsSaveResult Result;
  // The arguments of the save whose answer Result is.
  int ResultPasswords = 0;
  int ResultLists = 0;
};

class CSettingsNotices {
public:
  // The notice that waits for the retry's answer of this save: the one of
  // the same window and settings that waits already (the retry makes one
  // save of both, and the user hears its answer once), or a new one.
  std::shared_ptr<RetryNotice> Join(const CAppSettings& settings, HWND window, SettingsNoticeTell tell) {
    std::lock_guard<std::mutex> hold(m_mutex);
    // A window that is gone polls no more: what waited for it goes.
    m_notices.erase(std::remove_if(m_notices.begin(), m_notices.end(),
                                   [](const std::shared_ptr<RetryNotice>& notice) {
                                     return notice->Window != nullptr && !::IsWindow(notice->Window);
                                   }),
                    m_notices.end());
    for (const std::shared_ptr<RetryNotice>& notice : m_notices)
      if (!notice->Answered && notice->Window == window && notice->Settings == &settings) {
        ++notice->Outstanding;
        return notice;
      }
    auto notice = std::make_shared<RetryNotice>();
    notice->Outstanding = 1;
    notice->Settings = &settings;
    notice->Window = window;
    notice->Tell = std::move(tell);
    notice->Folder = settings.GetSettingsFolder();
    m_notices.push_back(notice);
    return notice;
  }

  // The retry's thread: the answer is kept for the window's poll, or told
  // here when the notice has no window.
  void Answer(const std::shared_ptr<RetryNotice>& notice, const SettingsSaveResult& result, int savePasswords,
              int saveLists) {
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      const bool asWide = savePasswords >= notice->ResultPasswords && saveLists >= notice->ResultLists;
      if (notice->Result.Saved() || asWide) {
        notice->Result = result;
        notice->ResultPasswords = savePasswords;
        notice->ResultLists = saveLists;
      }
      if (--notice->Outstanding > 0) return;
      notice->Answered = true;
      // A window that is gone polls no more: the answer was logged.
      const bool windowGone = notice->Window != nullptr && !::IsWindow(notice->Window);
      if (notice->Window != nullptr && !windowGone) return;
      m_notices.erase(std::remove(m_notices.begin(), m_notices.end(), notice), m_notices.end());
      if (windowGone) return;
    }
    // Answered: no save changes it any more.
    if (!notice->Result.Saved() && !Ended())
      notice->Tell(nullptr, notice->Result.UserMessage(notice->Folder));
  }

  // The window's timer: tells what was answered for it, and ends when
  // nothing waits for it any more.
  void Poll(HWND window) {
    if (Ended()) {
      ::KillTimer(window, kPollTimerId);
      return;
    }
    // A box of an answer is open: the next one waits for it; and so it
    // does while the exit is under way or another dialog is open.
    if (m_telling || m_held || OtherDialogOpen(window)) return;
    std::vector<std::shared_ptr<RetryNotice>> answered;
    bool waiting = false;
    {
      std::lock_guard<std::mutex> hold(m_mutex);
      for (auto it = m_notices.begin(); it != m_notices.end();) {
        if ((*it)->Window != window) {
          ++it;
        } else if ((*it)->Answered) {
          answered.push_back(*it);
          it = m_notices.erase(it);
        } else {
          waiting = true;
          ++it;
        }
      }
    }
    if (!waiting) ::KillTimer(window, kPollTimerId);
    m_telling = true;
    for (const std::shared_ptr<RetryNotice>& notice : answered)
      if (!notice->Result.Saved() && !Ended())
        notice->Tell(::IsWindow(window) ? window : nullptr, notice->Result.UserMessage(notice->Folder));
    m_telling = false;
  }

  void End() {
    m_ended = true;
    std::lock_guard<std::mutex> hold(m_mutex);
    m_notices.clear();
  }
  void Hold(bool held) { m_held = held; }
  void Restart() {
    m_ended = false;
    m_held = false;
  }
  bool Ended() const { return m_ended.load(); }

  int Pending() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return static_cast<int>(m_notices.size());
  }

  // Whether each notice waiting has its tell (every one is given one).
  bool EveryTellSet() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return std::all_of(m_notices.begin(), m_notices.end(), [](const std::shared_ptr<RetryNotice>& notice) {
      return static_cast<bool>(notice->Tell);
    });
  }

private:
  std::mutex m_mutex;
  std::vector<std::shared_ptr<RetryNotice>> m_notices;
  std::atomic<bool> m_ended{false};
  // Window thread only (the polls run there).
  bool m_telling = false;
  bool m_held = false;
};

CSettingsNotices& Notices() {
  static CSettingsNotices notices;
  return notices;
}

void CALLBACK PollSettingsNotices(HWND window, UINT, UINT_PTR, DWORD) {
  Notices().Poll(window);
}

// The window whose timer polls for the retry's answer: the top window of
// owner, when it belongs to the calling thread.
HWND PollWindowOf(HWND owner) {
  if (owner == nullptr || !::IsWindow(owner)) return nullptr;
  HWND top = ::GetAncestor(owner, GA_ROOTOWNER);
  if (top == nullptr) top = owner;
  return ::GetWindowThreadProcessId(top, nullptr) == ::GetCurrentThreadId() ? top : nullptr;
}

}  // namespace

void TellSettingsByBalloon(HWND, const std::string& text) {
  NotifyMainWindow(kAppTrayBalloon, 0, 0, "%s", text.c_str());
}

void SaveSettingsTellingUser(CAppSettings& settings, int savePasswords, int saveLists, HWND owner,
                             SettingsNoticeTell tell) {
  if (!tell) tell = &TellSettingsByBalloon;
  const SettingsSaveResult now = settings.SaveSettings(savePasswords, saveLists);
  if (!now.Busy()) {
    if (!now.Saved()) tell(owner, now.UserMessage(settings.GetSettingsFolder()));
    return;
  }
  // The values are in use already; the save follows once the settings are
  // free, and the user hears of it only when that save fails.
  HWND window = PollWindowOf(owner);
  if (window != nullptr && ::SetTimer(window, kPollTimerId, kPollMs, &PollSettingsNotices) == 0)
    window = nullptr;
  std::shared_ptr<RetryNotice> notice = Notices().Join(settings, window, std::move(tell));
  SaveSettingsWhenFree(settings, savePasswords, saveLists,
                       [notice, savePasswords, saveLists](const SettingsSaveResult& result) {
                         Notices().Answer(notice, result, savePasswords, saveLists);
                       });
}

void HoldSettingsNotices(bool held) {
  Notices().Hold(held);
}

void EndSettingsNotices() {
  Notices().End();
}

bool SettingsNoticesEnded() {
  return Notices().Ended();
}

void RestartSettingsNotices() {
  Notices().Restart();
}

int PendingSettingsNotices() {
  return Notices().Pending();
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("RetryNotice", [](CHookCensus& census) {
  TW_HOOK_NAMED(
      census, "RetryNotice", "Tell", Notices().EveryTellSet(), LinkSource::kOwner,
      "the caller of SaveSettingsTellingUser (else the main window's balloon), for each save left to "
      "the retry until its answer is told");
});
}  // namespace
