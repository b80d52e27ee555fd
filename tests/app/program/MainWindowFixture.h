// The main window in the test program's own process, on the test data
// folder: the core is started without its threads (no request ever leaves),
// the auction commands go to a recording window that stands in for the
// grid, and message boxes, balloons, the wake timer, keep-awake, suspend and
// elevated starts go to recorders.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/program/MainDlg.h"
#include "auctions/AuctionItem.h"
#include "framework/App.h"

struct RecordedMessage {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

class MainWindowTest : public ::testing::Test {
public:
  // The recorders (the recording grid writes to them).
  std::vector<RecordedMessage> gridMessages;

protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Creates the window (shown) and lets its start-up sequence run.
  void Open();
  // Ends the window as the program does; true when it is gone.
  bool IsGone() const { return dlg == nullptr || dlg->m_hWnd == nullptr; }
  void Pump(DWORD ms = 50);
  // Deletes the auction file the window loads at start (the last one saved it).
  static void ForgetAuctionFile();
  CAuctionItem* AddAuction(const char* number, int state, int leadSeconds = 0, int64_t secondsToEnd = 0);

  // The application object of the test (other test fixtures make their own).
  CWinApp app;
  std::unique_ptr<CMainDlg> dlg;
  HWND grid = nullptr;
  std::vector<std::string> boxes;  // texts of the message boxes shown
  int answer = IDYES;              // what every message box answers
  std::vector<std::string> balloons;
  std::vector<std::string> events;  // order of the recorded calls
  std::vector<CTime> armed;
  int cancels = 0;
  std::vector<int> keepAwake;
  int suspends = 0;
  std::vector<std::string> elevated;
  std::vector<std::string> opened;
  CTime localNow;
  bool useSeamsForDialogs = false;
  // With useSeamsForDialogs: runs inside the first run's guide, when set.
  std::function<void()> onWizard;
  const COPYDATASTRUCT* startRecord = nullptr;
  bool realGrid = false;           // the window makes its own auction grid
  bool realDialogs = false;        // the program's options and wizard (ComposeMainWindow)
  bool mayEndDuringStart = false;  // Open accepts a window closed by its own start-up
};
