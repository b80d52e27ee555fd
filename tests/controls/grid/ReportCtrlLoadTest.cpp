// The grid under load: worker threads change an owner's model and call the
// grid's wrappers while the UI thread paints, sorts and selects.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include "tests/controls/grid/GridTestHost.h"
#include "tests/support/WindowCapture.h"

namespace {
// Stresses the grid from several threads. Workers either change a locked model or call the grid's
// wrappers, while the UI thread pumps, renders, selects and sorts. Afterwards the test checks the
// grid's cache, selection, pixels or order against the expected state. A watchdog thread ends the
// process if a progress counter stops changing. In the on-demand case, the shown order and the
// model order are kept as two inverse tables under one mutex. Workers change them under the lock
// and call the grid only after releasing it.
class GridLoadTest : public GridTest {};

// Ends the process when a test stops making progress: a deadlock would
// otherwise hang the run. Progress decides, not the time taken, so a busy
// machine is not taken for a deadlock.
class Watchdog {
public:
  Watchdog(std::function<long long()> progress, DWORD stallMs) {
    // Polls every 50 ms, and any change in progress resets the stall clock. A stall longer than
    // stallMs prints a message and ends the process with code 3, so the run fails instead of
    // hanging. The unsigned tick subtraction stays correct across counter wraparound.
    m_thread = std::thread([this, progress, stallMs] {
      long long last = progress();
      DWORD since = ::GetTickCount();
      while (!m_done) {
        ::Sleep(50);
        const long long now = progress();
        if (now != last) {
          last = now;
          since = ::GetTickCount();
        } else if (::GetTickCount() - since > stallMs) {
          std::fprintf(stderr, "watchdog: the grid load test made no progress for %lu ms (deadlock?)\n",
                       static_cast<unsigned long>(stallMs));
          std::fflush(stderr);
          ::ExitProcess(3);
        }
      }
    });
  }
  // Sets the flag and joins; the poller sees the flag within one 50 ms sleep.
  ~Watchdog() {
    m_done = true;
    m_thread.join();
  }

private:
  // Atomic because the poller reads it while the destructor writes it.
  std::atomic<bool> m_done{false};
  std::thread m_thread;
};

// A full minute without progress counts as a stall.
constexpr DWORD kStallMs = 60000;

// The owner's rows behind one lock, as the auction list keeps its auctions.
struct Model {
  std::mutex lock;
  std::vector<std::string> text;
  std::vector<COLORREF> color;
  std::vector<int> order;     // shown row -> model row
  std::vector<int> position;  // model row -> shown row
  // Appends n rows at the end of the shown order. With 10000 rows already present, the next row
  // gets the text "row 10000", and its order and position entries are both 10000. The caller must
  // hold the lock.
  void Add(int n) {
    for (int i = 0; i < n; ++i) {
      int idx = static_cast<int>(text.size());
      text.push_back("row " + std::to_string(idx));
      color.push_back(RGB(idx % 200, 100, 50));
      order.push_back(idx);
      position.push_back(static_cast<int>(order.size()) - 1);
    }
  }
};

class ModelGrid : public TestGridT<CReportCtrlEx> {
public:
  Model* model = nullptr;
  std::atomic<int> sorts{0};

protected:
  int OnGetCellInfo(CGridItemInfo* info) override {
    std::lock_guard<std::mutex> hold(model->lock);
    // Requests for rows beyond the model's count return without text.
    if (info->item < 0 || info->item >= static_cast<int>(model->order.size())) return 0;
    int idx = model->order[info->item];
    info->SetText(model->text[idx].c_str());
    info->mask |= GIF_TEXT | GIF_BKCOLOR;
    info->bkColor = model->color[idx];
    return 0;
  }
  // A header click: the owner orders its rows and has the grid ask again.
  LRESULT OnSortColumn(int column, int direction, int fromHeader, int reserved) override {
    (void)column;
    (void)fromHeader;
    (void)reserved;
    {
      std::lock_guard<std::mutex> hold(model->lock);
      std::vector<int>& o = model->order;
      // Orders model rows by index, ascending when direction is nonzero and descending when it is
      // zero. position is then rebuilt as the inverse: o = {2,0,1} gives position[2]=0,
      // position[0]=1, position[1]=2.
      std::sort(o.begin(), o.end(), [&](int a, int b) { return direction ? a < b : a > b; });
      for (size_t i = 0; i < o.size(); ++i) model->position[o[i]] = static_cast<int>(i);
    }
    ++sorts;
    // Redraws after the lock is released, so any cell request that RedrawAll leads to can take the
    // lock.
    RedrawAll();
    return 0;
  }
};

// Drains the queue without waiting for new messages.
void Pump() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}
}  // namespace

TEST_F(GridLoadTest, WorkersUpdateAnOnDemandGridWhileTheUiThreadPaintsSortsAndSelects) {
  std::atomic<int> finished{0}, countChanges{0}, updates{0}, uiLoops{0};
  // Progress is the sum of worker updates and UI loops, so either side advancing keeps the
  // watchdog quiet.
  Watchdog watchdog([&] { return static_cast<long long>(updates) + uiLoops; }, kStallMs);
  Model model;
  model.Add(10000);
  ModelGrid grid;
  grid.model = &model;
  ASSERT_TRUE(grid.CreateIn(host, GS_ONDEMAND));
  AddColumns(grid, 3, 120);
  grid.SetItemCount(10000, true);

  constexpr int kWorkers = 8, kUpdatesEach = 5000;
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      unsigned seed = 1234u + static_cast<unsigned>(w);
      for (int n = 0; n < kUpdatesEach; ++n) {
        // A seeded congruential step, so each worker's sequence is the same on every run and
        // differs between workers.
        seed = seed * 1103515245u + 12345u;
        // Rows 0..39 are the ones shown: most updates land there.
        int idx = (n % 3 == 0) ? static_cast<int>((seed >> 8) % 10000) : static_cast<int>((seed >> 8) % 40);
        int shown;
        {
          std::lock_guard<std::mutex> hold(model.lock);
          // The chosen shown row is mapped to its model row, and its shown position is read back
          // under the same lock, so a sort in between can't pair them wrongly.
          idx = model.order[idx];
          model.text[idx] = "w" + std::to_string(w) + " n" + std::to_string(n);
          model.color[idx] = RGB(w * 30, (n * 7) % 256, 200);
          shown = model.position[idx];
        }
        grid.RedrawRow(shown);
        ++updates;
        // At n = 999, 1999, ... each worker adds five rows, five times in all. The final count is
        // 10000 + 8 × 5 × 5 = 10200.
        if (n % 1000 == 999) {
          int count;
          {
            std::lock_guard<std::mutex> hold(model.lock);
            model.Add(5);
            count = static_cast<int>(model.order.size());
          }
          grid.SetItemCount(count, false);
          ++countChanges;
        }
      }
      ++finished;
    });
  }

  const std::set<UINT> chosen = {1, 2, 3};
  int seenChanges = -1;
  CWindowCapture cap;
  int loops = 0;
  while (finished < kWorkers) {
    ++uiLoops;
    Pump();
    // Reselects rows 1 to 3 after each count change it sees; the final selection check relies on
    // this.
    if (seenChanges != countChanges) {
      seenChanges = countChanges;
      for (UINT item : chosen) grid.SelectItem(static_cast<int>(item), true, false);
    }
    cap.Render(grid.m_hWnd);
    // On loops 1, 21, 41 and so on, op 1 is sent with column 0 in the low word and a direction of
    // (loops/20)%2, giving 0, 1, 0, .... These sends are what drive OnSortColumn.
    if (++loops % 20 == 1)
      ::SendMessageA(grid.m_hWnd, WM_GRID_CALL, 1, MAKELPARAM(0, static_cast<WORD>((loops / 20) % 2)));
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
  }
  for (auto& t : workers) t.join();
  Pump();
  // Handles a count change that came after the loop's last check.
  if (seenChanges != countChanges)
    for (UINT item : chosen) grid.SelectItem(static_cast<int>(item), true, false);
  EXPECT_EQ(updates, kWorkers * kUpdatesEach);
  EXPECT_GT(grid.sorts.load(), 0) << loops;
  EXPECT_EQ(grid.GetItemCount(), 10000 + kWorkers * (kUpdatesEach / 1000) * 5);

  // Every cached row holds the model's last value.
  int checked = 0;
  for (int row = 0; row < grid.GetItemCount(); ++row) {
    GridRow* cached = grid.FindCachedRow(row);
    // Rows not in the cache, or cached without cell 0, are skipped.
    if (cached == nullptr || cached->Cell(0) == nullptr) continue;
    std::lock_guard<std::mutex> hold(model.lock);
    int idx = model.order[row];
    EXPECT_EQ(cached->Cell(0)->text, model.text[idx]) << row;
    EXPECT_EQ(cached->rowColor, model.color[idx]) << row;
    ++checked;
  }
  EXPECT_GT(checked, 20);
  // The shown rows' backgrounds are their last colours; the selection made
  // after the last count change is intact.
  std::vector<UINT> sel;
  grid.GetSelectedItems(&sel);
  EXPECT_EQ(std::set<UINT>(sel.begin(), sel.end()), chosen);
  ASSERT_TRUE(cap.Render(grid.m_hWnd));
  for (int line = 5; line < 12; ++line) {
    COLORREF expected;
    {
      std::lock_guard<std::mutex> hold(model.lock);
      expected = model.color[model.order[grid.GetTopLine() + line]];
    }
    int y = grid.GetRowsTop() + line * grid.GetRowHeight() + grid.GetRowHeight() / 2;
    EXPECT_EQ(cap.Pixel(300, y), expected) << line;
  }
}

TEST_F(GridLoadTest, WorkersCallTheWrappersWhileTheUiThreadSortsStoredRows) {
  std::atomic<int> finished{0}, steps{0};
  Watchdog watchdog([&] { return static_cast<long long>(steps); }, kStallMs);
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  AddColumns(grid, 2, 120);
  constexpr int kRows = 2000;
  for (int i = 0; i < kRows; ++i) {
    int item = grid.InsertItem(i);
    // 7919 shares no factor with 2000, so (i*7919) % 2000 takes each value 0..1999 once. For
    // example, i=1 gives "Item 1919" and i=2 gives "Item 1838".
    grid.SetItemText(item, 0, ("Item " + std::to_string((i * 7919) % kRows)).c_str());
  }
  std::vector<std::thread> workers;
  for (int w = 0; w < 6; ++w) {
    workers.emplace_back([&, w] {
      std::vector<UINT> sel;
      // Each worker cycles through seven wrappers over its own run of 400 items.
      for (int n = 0; n < 400; ++n) {
        int item = (w * 400 + n) % kRows;
        switch (n % 7) {
          case 0: grid.RedrawAll(); break;
          case 1: grid.GetFirstSelectedItem(); break;
          case 2: grid.IsItemSelected(item); break;
          case 3: grid.RedrawRow(item); break;
          case 4: grid.GetSelectedItems(&sel); break;
          case 5: grid.SelectItem(item, true, true); break;
          case 6: grid.EnsureVisible(item); break;
        }
        ++steps;
      }
      ++finished;
    });
  }
  bool up = true;
  while (finished < 6) {
    Pump();
    // Sorting alternates direction on each loop and must return 1 even while the workers run.
    EXPECT_EQ(grid.SortItems(0, up), 1);
    ++steps;
    up = !up;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
  }
  for (auto& t : workers) t.join();
  Pump();
  EXPECT_EQ(grid.SortItems(0, true), 1);
  std::vector<int> order = grid.OrderItems();
  ASSERT_EQ(static_cast<int>(order.size()), kRows);
  for (int i = 1; i < kRows; ++i) {
    // substr(5) drops the "Item " prefix, leaving the number. A strict increase at every step
    // means ascending order with no repeats.
    int a = std::stoi(CellText(grid, order[i - 1], 0).substr(5));
    int b = std::stoi(CellText(grid, order[i], 0).substr(5));
    ASSERT_LT(a, b) << i;
  }
  // Sorted item indices equal to 0..1999 show that the sorts lost and duplicated no item.
  std::sort(order.begin(), order.end());
  for (int i = 0; i < kRows; ++i) ASSERT_EQ(order[i], i);
}
