// The trace dialog as a real window: the state rows in order over a fixed
// clock, worker records and queued and running requests; the two tabs and
// the output that takes the program's trace text; the diagnostic switches
// clicked in their list; "Set flag" under the data lock; and the server
// combo that changes the web snipe base address.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/log/TraceDlg.h"
#include "app/log/TraceRows.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "base/DiagnosticFlags.h"
#include "base/SyncObjects.h"
#include "engine/requests/Request.h"
#include "engine/requests/RequestQueue.h"
#include "engine/workers/RequestThreadPool.h"
#include "framework/App.h"
#include "resources/trace_ids.h"
#include "settings/WebSnipeSettings.h"
#include "site/EbayClock.h"
#include "system/WindowText.h"
#include "tests/support/RealInput.h"
#include "tests/support/AuctionListAccess.h"

namespace {
class TestApp : public CWinApp {};

// Reads at most 2047 characters of the window's text.
std::string WindowTextOf(HWND window) {
  char text[2048] = "";
  ::GetWindowTextA(window, text, sizeof(text));
  return text;
}

// Reads one list-view cell through LVM_GETITEMTEXTA; a cell with no text leaves the result empty.
std::string Cell(HWND list, int row, int column) {
  char text[512] = "";
  LVITEMA item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = sizeof(text);
  ::SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  return text;
}
}  // namespace

class TraceDlgTest : public ::testing::Test {
protected:
  // A fixed now-source and fixed sync fields make the eBay Time row's text predictable. The web
  // snipe base address is saved for TearDown.
  void SetUp() override {
    app.SetRegistryKey("Tarnwick Tests", ("Trace" + std::to_string(::GetCurrentProcessId())).c_str());
    const std::string scope = ".trace" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
    CEbayClock& clock = GetEbayClock();
    clock.SetNowSource([] { return CTime(2024, 5, 6, 7, 8, 9); });
    clock.SyncLocalTime = CTime(2024, 5, 6, 6, 0, 0);
    clock.SyncEbayTime = CTime(2024, 5, 5, 21, 0, 3);
    clock.TimeDifference = 3;
    clock.PacificDaylight = 1;
    clock.LastDifference = 2;
    savedBase = GetWebSnipeSettings().BaseAddress;
  }
  // Detaches every worker, since idle and busy are fixture members. It then clears the queue,
  // resets the clock and removes its now-source, and empties the auction list. Finally it restores
  // the base address, sets every diagnostic flag to 0 and closes the sync objects.
  void TearDown() override {
    CRequestThreadPool& pool = GetRequestThreadPool();
    while (pool.GetSize() > 0) pool.DetachAt(0);
    GetRequestQueue().ClearRequestQueue(1);
    GetEbayClock().Reset();
    GetEbayClock().SetNowSource(nullptr);
    EXPECT_TRUE(ClearCollection(GetAuctionList(), 0));
    GetWebSnipeSettings().BaseAddress = savedBase;
    for (int i = 0; i < kDiagnosticFlagCount; ++i) SetDiagnosticFlag(static_cast<DiagnosticFlag>(i), 0);
    GetSyncObjects().CloseSyncObjects();
    ::RegDeleteTreeA(HKEY_CURRENT_USER, app.GetRegistryPath().c_str());
  }

  TestApp app;
  std::string savedBase;
  CWorkerThreadInfo idle, busy;
};

TEST_F(TraceDlgTest, RowsInOrderOverTheClockWorkersAndQueue) {
  idle.Index = 0;
  busy.Index = 1;
  // A running worker with 3 requests and a last poll of 07:08:00 gives row 3 "Req=2024.05.06
  // 07:08:00   3-0".
  busy.Running = 1;
  busy.Requests = 3;
  busy.LastPoll = CTime(2024, 5, 6, 7, 8, 0);
  GetRequestThreadPool().Add(&idle);
  GetRequestThreadPool().Add(&busy);
  CRequestQueue& queue = GetRequestQueue();
  // Two requests are queued and one is then taken, so the Queue count (pending) and the Work count
  // (running) are both 1.
  ASSERT_NE(queue.AddRequest(7, 701, nullptr, nullptr, 10, -1, nullptr, 5, 0, 0, 1), nullptr);
  ASSERT_NE(queue.AddRequest(8, 705, nullptr, nullptr, 12, -1, nullptr, 5, 0, 0, 1), nullptr);
  CRequest* taken = queue.GetNextRequest(0, 0, 0);
  ASSERT_NE(taken, nullptr);
  ListedOf(GetAuctionList()).Add(new CAuctionItem());
  ListedOf(GetAuctionList()).Add(new CAuctionItem());

  // The empty Type entries are the separator rows between groups.
  std::vector<TraceRow> rows = CollectTraceRows();
  const std::vector<std::string> types = {"eBay Time",
                                          "",
                                          "Thread 0",
                                          "Thread 1",
                                          "",
                                          "Queue",
                                          "Work",
                                          "LastReq",
                                          "",
                                          "Auction Temp",
                                          "",
                                          "Auction",
                                          "Auction deleted",
                                          "EVENT_CYCLE",
                                          "EVENT_CYCLE_AUCTIONS",
                                          "",
                                          "Queue",
                                          "Work Queue"};
  ASSERT_EQ(rows.size(), types.size());
  for (size_t i = 0; i < types.size(); ++i) EXPECT_EQ(rows[i].Type, types[i]) << i;
  EXPECT_EQ(
      rows[0].Msg, "Curr=2024.05.06 07:08:09 eBay=" + [] {
        CTime e;
        GetEbayClock().GetEbayTime(e);
        return e.Format("%Y.%m.%d %H:%M:%S");
      }() + " Sync=1 LastSync=2024.05.06 06:00:00 Diftime=3 DayLight=1, LastDiff=2");
  EXPECT_EQ(rows[2].Msg, "");  // not running
  EXPECT_EQ(rows[3].Msg, "Req=2024.05.06 07:08:00   3-0");
  EXPECT_EQ(rows[5].Count, "1");   // pending
  EXPECT_EQ(rows[6].Count, "1");   // running
  EXPECT_EQ(rows[11].Count, "2");  // auctions
  EXPECT_NE(rows[16].Msg.find("source="), std::string::npos);
  EXPECT_NE(rows[17].Msg.find("type=" + std::to_string(taken->Type)), std::string::npos);
  // Hands the taken request back before TearDown clears the queue.
  queue.RequestDone(0, taken, 0, 0);
}

TEST_F(TraceDlgTest, TabsOutputSwitchesMarkersAndServer) {
  CTraceDlg dialog(nullptr);
  // Listed, as the auctions the dialog is given are (the teardown lets them go).
  CAuctionItem a, b;
  CopyItemText(a.ItemNumber, "700000000001");
  CopyItemText(b.ItemNumber, "700000000002");
  // The auctions must be listed, as the comment above notes; they live on the stack, and
  // TearDown's ClearCollection empties the list.
  ListedOf(GetAuctionList()).Add(&a);
  ListedOf(GetAuctionList()).Add(&b);
  CObjectList chosen(false);
  chosen.Add(&a);
  chosen.Add(&b);
  dialog.SetAuctions(chosen);
  ASSERT_TRUE(dialog.Create(IDD_TRACE, nullptr));
  dialog.ShowWindow(SW_SHOW);
  HWND list = dialog.GetDlgItem(IDC_TRACE_LIST);
  HWND output = dialog.GetDlgItem(IDC_TRACE_OUTPUT);
  EXPECT_EQ(WindowTextOf(dialog.m_hWnd), "Trace");
  // At this point the list has one row per trace row.
  EXPECT_EQ(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), static_cast<LRESULT>(CollectTraceRows().size()));
  EXPECT_EQ(Cell(list, 0, 0), "eBay Time");
  // The list tab shows first and the output is hidden.
  EXPECT_TRUE(::IsWindowVisible(list));
  EXPECT_FALSE(::IsWindowVisible(output));

  // The output tab takes the program's trace text.
  EXPECT_EQ(GetStatusEditWindow(), output);
  AppendStatusText("first line");
  AppendStatusText("second line");
  EXPECT_EQ(WindowTextOf(output), "first line\r\nsecond line\r\n");
  HWND tab = dialog.GetDlgItem(IDC_TRACE_TAB);
  ::SendMessageA(tab, TCM_SETCURSEL, 1, 0);
  NMHDR change = {tab, IDC_TRACE_TAB, static_cast<UINT>(TCN_SELCHANGE)};
  dialog.SendMessage(WM_NOTIFY, IDC_TRACE_TAB, reinterpret_cast<LPARAM>(&change));
  EXPECT_FALSE(::IsWindowVisible(list));
  EXPECT_TRUE(::IsWindowVisible(output));
  dialog.SendMessage(WM_COMMAND, IDC_TRACE_REFRESH, 0);
  // Refresh on the output tab empties the output.
  EXPECT_EQ(WindowTextOf(output), "");

  // A click on a switch's box sets the flag at once.
  HWND flags = dialog.GetDlgItem(IDC_TRACE_FLAGS);
  ASSERT_EQ(::SendMessageA(flags, LB_GETCOUNT, 0, 0), 3);
  char name[64] = "";
  ::SendMessageA(flags, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(name));
  EXPECT_STREQ(name, "Show NextRefrsh");
  RECT item = {};
  ::SendMessageA(flags, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  // A point 4 pixels in from the item's left edge, at its vertical middle, lands on the switch's
  // check box.
  const LPARAM at = MAKELPARAM(item.left + 4, (item.top + item.bottom) / 2);
  ::SendMessageA(flags, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageA(flags, WM_LBUTTONUP, 0, at);
  // The click on item 1 sets only its flag; a second click clears it again.
  EXPECT_EQ(GetDiagnosticFlag(kTraceNextRefresh), 1);
  EXPECT_EQ(GetDiagnosticFlag(kTraceWakeUp), 0);
  ::SendMessageA(flags, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageA(flags, WM_LBUTTONUP, 0, at);
  EXPECT_EQ(GetDiagnosticFlag(kTraceNextRefresh), 0);

  // "Set flag" with both markers checked.
  HWND markers = dialog.GetDlgItem(IDC_TRACE_MARKERS);
  // Only button-down is sent here, which checks both marker boxes.
  for (int i = 0; i < 2; ++i) {
    ::SendMessageA(markers, LB_GETITEMRECT, i, reinterpret_cast<LPARAM>(&item));
    ::SendMessageA(markers, WM_LBUTTONDOWN, MK_LBUTTON,
                   MAKELPARAM(item.left + 4, (item.top + item.bottom) / 2));
  }
  // Set flag gives both auctions PageVariant 1 and ORs 0x200 into StatusFlags, so b's 0x1 becomes
  // 0x201.
  a.PageVariant = 0;
  b.StatusFlags = 0x1;
  dialog.SendMessage(WM_COMMAND, IDC_TRACE_SET_FLAG, 0);
  EXPECT_EQ(a.PageVariant, 1);
  EXPECT_EQ(b.PageVariant, 1);
  EXPECT_EQ(a.StatusFlags & 0x200, 0x200);
  EXPECT_EQ(b.StatusFlags, 0x201);

  // Without the data lock nothing changes.
  a.PageVariant = 0;
  // The helper thread holds kLockData from when it signals "taken" until it receives "release".
  // Both events are manual-reset.
  std::thread holder;
  HANDLE taken = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
  holder = std::thread([&] {
    AcquireLock(kLockData);
    ::SetEvent(taken);
    ::WaitForSingleObject(release, INFINITE);
    ReleaseLock(kLockData);
  });
  ::WaitForSingleObject(taken, INFINITE);
  // SetMarkers is called on this thread while the lock is held elsewhere. It returns false and
  // leaves a.PageVariant at 0.
  EXPECT_FALSE(dialog.SetMarkers());
  ::SetEvent(release);
  holder.join();
  ::CloseHandle(taken);
  ::CloseHandle(release);
  EXPECT_EQ(a.PageVariant, 0);

  // The server combo: https everywhere; a choice becomes the base address.
  HWND combo = dialog.GetDlgItem(IDC_TRACE_SERVER);
  const int count = static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
  ASSERT_GE(count, 3);
  for (int i = 0; i < count; ++i) {
    char entry[256] = "";
    ::SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry));
    EXPECT_EQ(std::string(entry).rfind("https://", 0), 0u) << entry;
  }
  ::SendMessageA(combo, CB_SETCURSEL, 1, 0);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_TRACE_SERVER, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(combo));
  EXPECT_EQ(GetWebSnipeSettings().BaseAddress, "https://tarnwick.test/web");
  dialog.DestroyWindow();
  // Destroying the dialog clears the status edit window.
  EXPECT_EQ(GetStatusEditWindow(), nullptr);
}
