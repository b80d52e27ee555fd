// The whole core without its windows, for end-to-end tests and benchmarks:
// a UI thread of its own with message-only windows standing in for the
// main, log and list windows (recording every WM_UI_MESSAGE, WM_APP_EVENT
// and log notice they get), the test data folder's Options.ini pointing the
// transport at a fake auction site, an auction file with the test's
// auctions, and CAppCore's Start, StartCycleThread and Shutdown run on that
// UI thread as the main window runs them.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "framework/Win.h"

class CAppCore;
class CAuctionItem;
class FakeAuctionSite;

struct HeadlessNotice {
  int window = 0;  // 0 main, 1 log, 2 list
  UINT message = 0;
  int code = 0;
  int type = 0;     // worker notices: the request type
  int result = 0;   // worker notices: the result
  int worker = -1;  // worker notices: the thread that ran the request
  std::string item;
  std::string text;  // a balloon's text (WM_APP_EVENT 712)
};

struct HeadlessOptions {
  std::string user = "sniper";
  std::string password = "hunter2";
  int refreshBeforeBid = 15;
  int refreshItemsOnStart = 1;
  int httpTimeOut = 0;  // 0: the transport's own
  int workingThreads = 4;
  std::string fileName = "Snipes.tw3";
  // Further accounts (user, password) besides the default one.
  std::vector<std::pair<std::string, std::string>> moreAccounts;
};

class HeadlessCore {
public:
  explicit HeadlessCore(FakeAuctionSite& site);
  ~HeadlessCore();

  // Writes Options.ini and the account, then the auctions (the file takes
  // them; they are made by make, which adds them to the collection) into
  // the auction file, and empties the collection again.
  void Prepare(const HeadlessOptions& options, const std::function<void()>& make);
  // Starts the UI thread: Start and StartCycleThread. False, saying why on
  // the error output, when either failed or the start hung.
  bool Start();
  // Runs Shutdown on the UI thread and ends it; the milliseconds it took.
  long Shutdown();

  // Holds the UI thread for ms milliseconds, as a window busy with a long
  // call would: posted, so the hold starts once the thread gets to it.
  void HoldUiThread(DWORD ms);

  std::vector<HeadlessNotice> Notices() const;
  CAppCore& Core() { return *m_core; }
  // The full path of the auction file.
  const std::string& FilePath() const { return m_filePath; }
  // Loads the auction file into the collection (after Shutdown) and finds
  // one auction by number; null when not there.
  CAuctionItem* ReloadAndFind(const char* itemNumber);

private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void UiThread();
  void Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  FakeAuctionSite& m_site;
  std::unique_ptr<CAppCore> m_core;
  std::thread m_ui;
  HANDLE m_started = nullptr;
  HWND m_windows[3] = {};
  std::atomic<DWORD> m_uiThreadId{0};
  mutable std::mutex m_mutex;
  std::vector<HeadlessNotice> m_notices;
  std::string m_filePath;
  long m_shutdownMs = -1;
  std::atomic<int> m_startResult{-1};
  static constexpr DWORD kStartHangMs = 180000;
};
