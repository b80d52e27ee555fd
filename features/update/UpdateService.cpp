/*
 * Carries a program update from the manifest to a verified setup file. FetchUpdateManifest reads
 * the manifest over HTTPS with a temporary worker, and CUpdateChecker runs that check on a
 * background task, keeping a newer manifest until TakeFinding hands it over. DownloadUpdateFile
 * (blocking) and CUpdateDownload (threaded) share PrepareDownload, which checks the address and
 * path and shows the progress window on the calling thread. They also share RunDownload, which
 * transfers, opens the file read-only and checks it. The handle of a verified file is kept in
 * g_lockedUpdate until ReleaseVerifiedUpdate closes it, which the next download does before
 * replacing the file.
 */
#include "features/update/UpdateService.h"

#include <cstdio>

#include "auctions/ResultCodes.h"
#include "base/BackgroundTask.h"
#include "base/SafeText.h"
#include "engine/executor/EbayWorker.h"
#include "engine/executor/OtherOperations.h"
#include "engine/http/StreamRequest.h"
#include "features/update/DownloadProgressDlg.h"
#include "features/update/WhatsNewDlg.h"
#include "base/RequestCodes.h"
#include "resources/version.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"
#include "settings/TestRouting.h"

namespace {

bool IsHttpsAddress(const std::string& url) {
  return url.size() > 8 && _strnicmp(url.c_str(), "https://", 8) == 0;
}

// The verified file stays open for reading only until the process ends.
HANDLE g_lockedUpdate = INVALID_HANDLE_VALUE;

}  // namespace

std::string GetUpdateManifestUrl() {
  // The manifest chooses the program that runs after the update: a user's
  // start takes it only from the maker, not from an edited options file
  // (the start's log says so once, LogIgnoredTestRouting).
  if (!TestRoutingAllowed()) return kDefaultUpdateManifestUrl;
  // With test routing allowed, the profile's manifest key is read, and kDefaultUpdateManifestUrl
  // is passed as its default.
  return GetProfileStringEx(kUpdateSection, kUpdateManifestKey, kDefaultUpdateManifestUrl);
}

const char* GetProgramVersionText() {
  return TW_VERSION_TEXT;
}

bool IsNewerVersion(const UpdateManifest& manifest, const char* current) {
  // Only a positive CompareVersions result counts, so an equal version is not newer; a null
  // current is compared against the program's own version text.
  return CompareVersions(manifest.Version, current != nullptr ? current : GetProgramVersionText()) > 0;
}

int FetchUpdateManifest(CAppSettings* settings, UpdateManifest* out) {
  const std::string url = GetUpdateManifestUrl();
  // The manifest names the file that will be run: only a verified peer.
  if (!IsHttpsAddress(url)) return kUpdateAddressRefused;
  // The worker exists only for this call, so the whole fetch blocks the calling thread.
  CEbayWorker temporary(-1, nullptr, settings);
  temporary.PrepareStream(nullptr, "", kCookieSaveNever);
  CStreamRequest& stream = temporary.Stream();
  stream.browserHeaders = 0;
  stream.url = url;
  const int result = temporary.PerformStream();
  // A transport failure's code is returned as it stands; UpdateCheckFailureText recognises that
  // range.
  if (result != 0) return result;
  // Any status other than 200 is reported as kUpdateManifestUnreadable, not as a transport error.
  if (stream.httpStatus != 200) return kUpdateManifestUnreadable;
  UpdateManifest manifest;
  // Parsed into a local first, so *out is left untouched on every failure path.
  if (ParseUpdateManifest(stream.response, &manifest) != kManifestOk) return kUpdateManifestUnreadable;
  *out = manifest;
  return 0;
}

std::string UpdateCheckFailureText(int result, const std::string& address) {
  // A settings value: shown, but not at any length.
  constexpr size_t kShownAddress = 200;
  // Example: a 250-character address is shown as its first 200 characters plus "...", 203 in all.
  const std::string shown =
      address.size() > kShownAddress ? address.substr(0, kShownAddress) + "..." : address;
  std::string what;
  if (result == kUpdateAddressRefused) {
    what = "the update address is not a secure (https) address: " + shown;
  } else if (result == kUpdateManifestUnreadable) {
    what = "the answer from " + shown + " is not the update information";
  } else if (result > kResultTransportBase && result < 8000) {
    const std::string transport = FormatTransportFailure(result);
    what = "the update information could not be fetched from " + shown;
    // The transport detail is added in parentheses only when FormatTransportFailure has one.
    if (!transport.empty()) what += " (" + transport + ")";
  }
  char code[64];
  SafeFormat(code, sizeof(code), "Unable to check for program updates (%ld)", static_cast<long>(result));
  // Any other code yields only the numbered sentence, e.g. "Unable to check for program updates
  // (5)".
  return what.empty() ? std::string(code) : std::string(code) + ": " + what;
}

std::string GetUpdateTargetPath() {
  char root[MAX_PATH] = {};
  GetAppDataRoot(root);
  // Twenty characters beyond MAX_PATH leave room for the separator and file name after a root near
  // full length; PrepareDownload still refuses a result of MAX_PATH characters or more.
  char path[MAX_PATH + 20];
  SafeFormat(path, sizeof(path), "%s\\%s", root, kUpdateFileName);
  return path;
}

namespace {

// The transfer and the check, on any thread; the progress window (may be
// null) gets the transfer's block notices.
int RunDownload(HWND progressWindow, const UpdateManifest& manifest, const std::string& target,
                CAppSettings* settings, HANDLE* locked) {
  CEbayWorker worker(-1, nullptr, settings);
  CDownloadRecord record;
  record.ProgressWindow = progressWindow;
  record.FilePath = target;
  record.Url = manifest.DownloadUrl;
  record.ExpectedSize = static_cast<long>(manifest.Size);
  // The transfer runs to its end inside this call; block notices go to progressWindow, which may
  // be null.
  const int result = worker.ExecuteRequest(progressWindow, kRequestDownload, &record, 0, 0, 0);
  // A failed transfer deletes whatever partial file it left, so no unchecked file stays at the
  // target.
  if (result != 0) {
    ::DeleteFileA(target.c_str());
    return result;
  }
  // Nobody may write the file from here on; then it is checked.
  HANDLE file = ::CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  // Only read sharing is offered, so the open fails if the file is gone or is held open for
  // writing elsewhere; it is then deleted and reported as not created.
  if (file == INVALID_HANDLE_VALUE) {
    ::DeleteFileA(target.c_str());
    return kUpdateFileNotCreated;
  }
  // The check runs after the read-only handle is open, so the bytes checked are the ones that stay
  // locked: no one can open the file for writing until that handle closes.
  if (!FileMatchesManifest(target, manifest.Size, manifest.Sha256)) {
    ::CloseHandle(file);
    ::DeleteFileA(target.c_str());
    return kUpdateChecksumMismatch;
  }
  *locked = file;
  return 0;
}

// Checks the address and target and shows the progress window; 0 or the
// refusal's code.
int PrepareDownload(CDownloadProgressDlg* progress, const UpdateManifest& manifest,
                    const std::string& target) {
  // Refusals return before any window is made or an earlier verified file is let go.
  if (!IsHttpsAddress(manifest.DownloadUrl)) return kUpdateAddressRefused;
  if (target.empty() || target.size() >= MAX_PATH) return kUpdateFileNotCreated;
  // A file verified by an earlier download is let go: it is replaced now.
  ReleaseVerifiedUpdate();
  // The window is made on the calling thread; only its handle is later given to RunDownload.
  progress->CreateWindowed();
  char status[128];
  SafeFormat(status, sizeof(status), "Downloading %s", kUpdateFileName);
  progress->SetStatusText(status);
  // Start is given the expected size so that progress can be shown against it.
  progress->Start(static_cast<long>(manifest.Size));
  return 0;
}

}  // namespace

int DownloadUpdateFile(HWND owner, const UpdateManifest& manifest, const std::string& target,
                       CAppSettings* settings) {
  CDownloadProgressDlg progress(owner);
  if (const int refused = PrepareDownload(&progress, manifest, target); refused != 0) return refused;
  HANDLE locked = INVALID_HANDLE_VALUE;
  const int result = RunDownload(progress.m_hWnd, manifest, target, settings, &locked);
  // The window is destroyed whatever the result.
  if (progress.m_hWnd != nullptr) ::DestroyWindow(progress.m_hWnd);
  // Only a verified file's handle becomes the global lock; on failure the slot that
  // PrepareDownload emptied stays empty.
  if (result == 0) g_lockedUpdate = locked;
  return result;
}

// Result and handle shared by the download thread and CUpdateDownload through shared_ptr, so the
// struct lives as long as whichever side holds it last.
struct CUpdateDownload::Shared {
  int result = 0;
  HANDLE locked = INVALID_HANDLE_VALUE;
  ~Shared() {
    // Never taken over: nobody will start it.
    if (locked != INVALID_HANDLE_VALUE) ::CloseHandle(locked);
  }
};

CUpdateDownload::CUpdateDownload() : m_task(std::make_unique<CBackgroundTask>()) {}

CUpdateDownload::~CUpdateDownload() {
  if (m_progress != nullptr && m_progress->m_hWnd != nullptr) ::DestroyWindow(m_progress->m_hWnd);
}

bool CUpdateDownload::Start(HWND owner, const UpdateManifest& manifest, const std::string& target,
                            UINT message, WPARAM wParam, LPARAM lParam, CAppSettings* settings) {
  // A second Start while m_shared is set is refused without touching m_startResult.
  if (IsRunning()) return false;
  auto progress = std::make_unique<CDownloadProgressDlg>(owner);
  // Address and path refusals are kept in m_startResult, for StartResult and for Finish, which
  // returns it when nothing runs.
  m_startResult = PrepareDownload(progress.get(), manifest, target);
  if (m_startResult != 0) return false;
  auto shared = std::make_shared<Shared>();
  const HWND progressWindow = progress->m_hWnd;
  // The lambda copies manifest and target, since the caller's objects may be gone before the
  // thread runs; the dialog object stays here in m_progress and the thread gets only its window
  // handle.
  if (!m_task->Start(owner, message, wParam, lParam, [shared, progressWindow, manifest, target, settings] {
        shared->result = RunDownload(progressWindow, manifest, target, settings, &shared->locked);
      })) {
    // If no thread could be made, the progress window is destroyed here and the failure is
    // reported as kUpdateFileNotCreated.
    if (progress->m_hWnd != nullptr) ::DestroyWindow(progress->m_hWnd);
    m_startResult = kUpdateFileNotCreated;
    return false;
  }
  // m_shared is set only after a successful start, and it is what IsRunning tests.
  m_shared = shared;
  m_progress = std::move(progress);
  return true;
}

bool CUpdateDownload::IsRunning() const {
  return m_shared != nullptr;
}

int CUpdateDownload::Finish() {
  // With no download running, Finish gives the last start result, e.g. kUpdateAddressRefused after
  // a refused Start.
  if (m_shared == nullptr) return m_startResult;
  // The thread has ended once its message came; be sure of it.
  m_task->Wait();
  if (m_progress != nullptr && m_progress->m_hWnd != nullptr) ::DestroyWindow(m_progress->m_hWnd);
  m_progress.reset();
  // Moving m_shared out makes IsRunning false before the result is read, so a new Start is
  // possible right away.
  const std::shared_ptr<Shared> shared = std::move(m_shared);
  if (shared->result == 0) {
    // The handle moves to the global and is cleared in Shared, so Shared's destructor does not
    // close it.
    g_lockedUpdate = shared->locked;
    shared->locked = INVALID_HANDLE_VALUE;
  }
  return shared->result;
}

void ReleaseVerifiedUpdate() {
  // With no file held this only resets the global, so repeated calls do nothing more.
  if (g_lockedUpdate != INVALID_HANDLE_VALUE) ::CloseHandle(g_lockedUpdate);
  g_lockedUpdate = INVALID_HANDLE_VALUE;
}

std::string DownloadFailureText(int result) {
  char text[256];
  // Only the checksum mismatch has its own sentence; every other code gets the numbered retry
  // message.
  if (result == kUpdateChecksumMismatch)
    SafeFormat(text, sizeof(text), "%s",
               "The downloaded update does not match its published checksum and was deleted.");
  else
    SafeFormat(text, sizeof(text), "Download failed. Please try again (%ld)", static_cast<long>(result));
  return text;
}

CUpdateChecker::CUpdateChecker() : m_task(std::make_unique<CBackgroundTask>()) {}

CUpdateChecker::~CUpdateChecker() {
  // At the program's end the exit event cuts a transfer under way short.
  Wait();
}

void CUpdateChecker::Wait() {
  m_task->Wait();
}

bool CUpdateChecker::StartSilent(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                 CAppSettings* settings) {
  // exchange(1) claims the single slot in one step; a caller that finds 1 is refused, so at most
  // one check runs.
  if (m_running.exchange(1) != 0) return false;
  // The work reaches this object, which waits for it before it goes.
  const bool started = m_task->Start(nullptr, 0, 0, 0, [this, window, message, wParam, lParam, settings] {
    UpdateManifest manifest;
    const int result = FetchUpdateManifest(settings, &manifest);
    const bool newer = result == 0 && IsNewerVersion(manifest);
    if (newer) {
      // Written under m_mutex because TakeFinding reads it on the window's thread.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_finding = manifest;
      m_hasFinding = true;
    }
    // m_running is cleared before the post, so a handler that starts a new check on the message is
    // not refused.
    m_running = 0;
    // An older or equal version, or any failure, posts nothing; a failed silent check leaves no
    // trace for the caller.
    if (newer) ::PostMessageA(window, message, wParam, lParam);
  });
  // A task that could not start gives the slot back.
  if (!started) m_running = 0;
  return started;
}

bool CUpdateChecker::TakeFinding(UpdateManifest* out) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Hands the finding over once: m_hasFinding is cleared, so later calls return false until a
  // later check finds another.
  if (!m_hasFinding) return false;
  *out = m_finding;
  m_hasFinding = false;
  return true;
}

INT_PTR CUpdateChecker::AskWhatsNew(HWND owner, const UpdateManifest& manifest) {
  // When RunWhatsNew is set, its answer replaces CWhatsNewDlg.
  if (RunWhatsNew) return RunWhatsNew(owner, manifest);
  CWhatsNewDlg dialog(manifest.Version.c_str(), manifest.NotesUrl.c_str(), owner);
  return dialog.DoModal();
}
