/*
 * Checks for program updates and downloads them. FetchUpdateManifest reads the manifest from the
 * configured HTTPS address through a one-off worker, and IsNewerVersion compares its version with
 * the program's. DownloadUpdateFile fetches the named file behind a progress window, reopens it
 * with write sharing denied, and checks its size and checksum against the manifest. The handle of
 * a verified file stays in one file-level handle until ReleaseVerifiedUpdate or the next download.
 * CUpdateChecker runs the fetch on its own thread, keeps a newer manifest under its mutex for
 * TakeFinding, and posts the caller's message.
 */
#include "features/UpdateService.h"

#include <cstdio>

#include "base/SafeText.h"
#include "engine/executor/EbayWorker.h"
#include "engine/executor/OtherOperations.h"
#include "engine/http/StreamRequest.h"
#include "features/DownloadProgressDlg.h"
#include "features/WhatsNewDlg.h"
#include "base/RequestCodes.h"
#include "resources/version.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"

namespace {

bool IsHttpsAddress(const std::string& url) {
  return url.size() > 8 && _strnicmp(url.c_str(), "https://", 8) == 0;
}

// The verified file stays open for reading only until the process ends.
HANDLE g_lockedUpdate = INVALID_HANDLE_VALUE;

}  // namespace

std::string GetUpdateManifestUrl() {
  return GetProfileStringEx(kUpdateSection, kUpdateManifestKey, kDefaultUpdateManifestUrl);
}

const char* GetProgramVersionText() {
  return TW_VERSION_TEXT;
}

bool IsNewerVersion(const UpdateManifest& manifest, const char* current) {
  // A null current version means the running program's version.
  return CompareVersions(manifest.Version, current != nullptr ? current : GetProgramVersionText()) > 0;
}

int FetchUpdateManifest(CAppSettings* settings, UpdateManifest* out) {
  const std::string url = GetUpdateManifestUrl();
  // The manifest names the file that will be run: only a verified peer.
  if (!IsHttpsAddress(url)) return kUpdateAddressRefused;
  CEbayWorker temporary(-1, nullptr, settings);
  temporary.PrepareStream(nullptr, "", kCookieSaveNever);
  CStreamRequest& stream = temporary.Stream();
  stream.browserHeaders = 0;
  stream.url = url;
  const int result = temporary.PerformStream();
  if (result != 0) return result;
  // Any status other than 200 counts as an unreadable manifest, even when the transfer itself
  // succeeded.
  if (stream.httpStatus != 200) return kUpdateManifestUnreadable;
  UpdateManifest manifest;
  if (ParseUpdateManifest(stream.response, &manifest) != kManifestOk) return kUpdateManifestUnreadable;
  *out = manifest;
  return 0;
}

std::string GetUpdateTargetPath() {
  char root[MAX_PATH] = {};
  GetAppDataRoot(root);
  char path[MAX_PATH + 20];
  SafeFormat(path, sizeof(path), "%s\\%s", root, kUpdateFileName);
  return path;
}

int DownloadUpdateFile(HWND owner, const UpdateManifest& manifest, const std::string& target,
                       CAppSettings* settings) {
  if (!IsHttpsAddress(manifest.DownloadUrl)) return kUpdateAddressRefused;
  // A target that is empty, or too long for MAX_PATH, is refused before anything is downloaded or
  // released.
  if (target.empty() || target.size() >= MAX_PATH) return kUpdateFileNotCreated;
  // A file verified by an earlier download is let go: it is replaced now.
  ReleaseVerifiedUpdate();
  CDownloadProgressDlg progress(owner);
  progress.CreateWindowed();
  char status[128];
  SafeFormat(status, sizeof(status), "Downloading %s", kUpdateFileName);
  progress.SetStatusText(status);
  progress.Start(static_cast<long>(manifest.Size));

  CEbayWorker worker(-1, nullptr, settings);
  CDownloadRecord record;
  record.ProgressWindow = progress.m_hWnd;
  record.FilePath = target;
  record.Url = manifest.DownloadUrl;
  record.ExpectedSize = static_cast<long>(manifest.Size);
  int result = worker.ExecuteRequest(progress.m_hWnd, kRequestDownload, &record, 0, 0, 0);
  // The progress window is destroyed whatever the download's result.
  if (progress.m_hWnd != nullptr) ::DestroyWindow(progress.m_hWnd);
  // On failure the partly written file is deleted and the worker's code is passed on.
  if (result != 0) {
    ::DeleteFileA(target.c_str());
    return result;
  }
  // Nobody may write the file from here on; then it is checked.
  HANDLE locked = ::CreateFileA(target.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  // If the file cannot be reopened it is deleted, so no unchecked file is left behind.
  if (locked == INVALID_HANDLE_VALUE) {
    ::DeleteFileA(target.c_str());
    return kUpdateFileNotCreated;
  }
  // The check runs while this handle denies other writers, so the bytes checked are the bytes
  // kept.
  if (!FileMatchesManifest(target, manifest.Size, manifest.Sha256)) {
    ::CloseHandle(locked);
    ::DeleteFileA(target.c_str());
    return kUpdateChecksumMismatch;
  }
  // The file stays locked against writers until ReleaseVerifiedUpdate or the next download.
  g_lockedUpdate = locked;
  return 0;
}

void ReleaseVerifiedUpdate() {
  // The handle is reset, so a second call does nothing.
  if (g_lockedUpdate != INVALID_HANDLE_VALUE) ::CloseHandle(g_lockedUpdate);
  g_lockedUpdate = INVALID_HANDLE_VALUE;
}

std::string DownloadFailureText(int result) {
  char text[256];
  // A checksum mismatch gets its own sentence; any other failure shows its code.
  if (result == kUpdateChecksumMismatch)
    SafeFormat(text, sizeof(text), "%s",
               "The downloaded update does not match its published checksum and was deleted.");
  else
    SafeFormat(text, sizeof(text), "Download failed. Please try again (%ld)", static_cast<long>(result));
  return text;
}

CUpdateChecker::~CUpdateChecker() {
  // At the program's end the exit event cuts a transfer under way short.
  Wait();
}

void CUpdateChecker::Wait() {
  if (m_thread.joinable()) m_thread.join();
}

bool CUpdateChecker::StartSilent(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                 CAppSettings* settings) {
  // exchange returns the old flag, so a call made while a check runs returns false and starts
  // nothing.
  if (m_running.exchange(1) != 0) return false;
  // The finished thread is joined before the object is replaced, because assigning to a joinable
  // std::thread calls std::terminate.
  if (m_thread.joinable()) m_thread.join();
  m_thread = std::thread([this, window, message, wParam, lParam, settings] {
    UpdateManifest manifest;
    const int result = FetchUpdateManifest(settings, &manifest);
    const bool newer = result == 0 && IsNewerVersion(manifest);
    if (newer) {
      // TakeFinding reads these fields from another thread, so they are written under the same
      // mutex.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_finding = manifest;
      m_hasFinding = true;
    }
    // Cleared before posting, so the message's handler can start the next check at once.
    m_running = 0;
    // Only a newer version is told; failures and an equal or older version end silently.
    if (newer) ::PostMessageA(window, message, wParam, lParam);
  });
  return true;
}

bool CUpdateChecker::TakeFinding(UpdateManifest* out) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_hasFinding) return false;
  *out = m_finding;
  // Taking the finding consumes it, so later calls return false until another check finds one.
  m_hasFinding = false;
  return true;
}

INT_PTR CUpdateChecker::AskWhatsNew(HWND owner, const UpdateManifest& manifest) {
  // A RunWhatsNew hook, when set, replaces the dialog.
  if (RunWhatsNew) return RunWhatsNew(owner, manifest);
  CWhatsNewDlg dialog(manifest.Version.c_str(), manifest.NotesUrl.c_str(), owner);
  return dialog.DoModal();
}
