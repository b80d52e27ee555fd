// The program update's work below the main window: reading the manifest
// over HTTPS (on the calling thread, or silently on a thread of its own that
// reports by a posted message), and downloading the setup program (on the
// calling thread, or on a thread of its own) with the
// progress window and checking its size and SHA-256 before anything may
// start it. The main window decides what the user sees and requests the
// restart.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "features/update/UpdateManifest.h"
#include "framework/Win.h"

class CAppSettings;
class CBackgroundTask;
class CDownloadProgressDlg;

// Result codes besides the transport's (7000 + libcurl's code).
enum UpdateResult : int {
  kUpdateOk = 0,
  kUpdateManifestUnreadable = 205,  // missing field, bad value, error page
  kUpdateFileNotCreated = 209,
  kUpdateSizeMismatch = 221,
  kUpdateChecksumMismatch = 222,
  kUpdateAddressRefused = 7001,  // not https, as libcurl's unsupported protocol
};

// The maker's manifest address; in a start with test routing the
// "ManifestUrl" setting (the maker's when unset).
std::string GetUpdateManifestUrl();
// The program's own version text.
const char* GetProgramVersionText();
// Whether the manifest announces a version newer than current (the
// program's own when null).
bool IsNewerVersion(const UpdateManifest& manifest, const char* current = nullptr);

// Fetches and reads the manifest on the calling thread with a temporary
// worker (settings null: the program's settings object). 0 and *out filled,
// or a result code.
int FetchUpdateManifest(CAppSettings* settings, UpdateManifest* out);

// The message for a check that failed with result (FetchUpdateManifest's
// code) on the manifest at address: "Unable to check for program updates
// (%ld)" followed by what failed.
std::string UpdateCheckFailureText(int result, const std::string& address);

// "<data root>\Tw3Update.exe".
std::string GetUpdateTargetPath();

// Downloads the manifest's file to target (request 719 on a temporary
// worker, progress shown in a child window of owner), then checks its size
// and SHA-256; a file that does not match is deleted. On success the file is
// kept open for reading only, so that it cannot be changed before the
// program starts it. Returns 0 or a result code.
int DownloadUpdateFile(HWND owner, const UpdateManifest& manifest, const std::string& target,
                       CAppSettings* settings = nullptr);
// Lets the checked file go (a later download or a test replaces it).
void ReleaseVerifiedUpdate();

// The same download off the UI thread: the progress window is made on the
// owner's thread, the transfer and the check run on a thread of their own,
// and when they have ended message (wParam, lParam) is posted to the owner,
// whose handler calls Finish. A window closed meanwhile never hears of it.
class CUpdateDownload {
public:
  CUpdateDownload();
  ~CUpdateDownload();
  CUpdateDownload(const CUpdateDownload&) = delete;
  CUpdateDownload& operator=(const CUpdateDownload&) = delete;

  // False (nothing started) while a download runs, or when the address is
  // refused or no thread could be made (result() tells which).
  bool Start(HWND owner, const UpdateManifest& manifest, const std::string& target, UINT message,
             WPARAM wParam, LPARAM lParam, CAppSettings* settings = nullptr);
  bool IsRunning() const;
  // UI thread, once the message came: closes the progress window and gives
  // the result, 0 or a code as DownloadUpdateFile's.
  int Finish();
  int StartResult() const { return m_startResult; }

private:
  struct Shared;
  std::shared_ptr<Shared> m_shared;
  std::unique_ptr<CDownloadProgressDlg> m_progress;
  std::unique_ptr<CBackgroundTask> m_task;
  int m_startResult = 0;
};
// The message for a failed download ("Download failed. Please try again
// (%ld)", or the checksum message).
std::string DownloadFailureText(int result);

// The silent check: one at a time, on a background task of its own (which
// the program's end waits for). When it finds a newer version it keeps the
// manifest and posts message (wParam, lParam) to the window; TakeFinding
// hands it over once. The destructor waits for the task (the program's exit
// event cuts its transfer short).
class CUpdateChecker {
public:
  CUpdateChecker();
  ~CUpdateChecker();
  CUpdateChecker(const CUpdateChecker&) = delete;
  CUpdateChecker& operator=(const CUpdateChecker&) = delete;

  // False when a check is already running.
  bool StartSilent(HWND window, UINT message, WPARAM wParam, LPARAM lParam, CAppSettings* settings = nullptr);
  bool TakeFinding(UpdateManifest* out);
  bool IsRunning() const { return m_running.load() != 0; }
  // Waits until the thread under way (if any) has ended.
  void Wait();

  // The what's-new question (IDOK: update now); unset: CWhatsNewDlg.
  std::function<INT_PTR(HWND owner, const UpdateManifest& manifest)> RunWhatsNew;
  INT_PTR AskWhatsNew(HWND owner, const UpdateManifest& manifest);

private:
  std::unique_ptr<CBackgroundTask> m_task;
  std::atomic<int> m_running{0};
  std::mutex m_mutex;  // the finding
  bool m_hasFinding = false;
  UpdateManifest m_finding;
};
