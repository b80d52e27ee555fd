// The report grid at 10,000 rows and 20 columns in a 1280 x 1024 window:
// full repaint, sorting, grouping, and one row's update from a worker and on
// the UI thread.
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchHarness.h"
#include "controls/grid/ReportCtrl.h"
#include "framework/Wnd.h"

namespace {
// The 200,000 cells are addressed as row * kColumns + column, both in the on-demand table and in
// NotifyOwner, so the table must hold exactly kRows * kColumns texts.
constexpr int kRows = 10000, kColumns = 20;

// CellText picks from this table with % 8, so it must keep exactly eight entries; the words differ
// in capitalisation, so the text sort meets mixed case.
const char* kWords[] = {"camera", "Lens", "tripod", "Flash", "bag", "filter", "strap", "Battery"};

class Host : public CWnd {};

// On demand: the owner answers every cell from its own table.
class OnDemandGrid : public CReportCtrl {
public:
  std::vector<std::string> texts;

protected:
  // Only GN_GETCELLINFO is answered. Other notifications return 0, and cells of rows outside 0 to
  // kRows - 1 get no text and no GIF_TEXT flag.
  LRESULT NotifyOwner(NMHDR* record) override {
    if (static_cast<int>(record->code) != GN_GETCELLINFO) return 0;
    auto& info = reinterpret_cast<NMGRIDCELL*>(record)->info;
    if (info.item >= 0 && info.item < kRows && info.subitem >= 0) {
      info.SetText(texts[static_cast<size_t>(info.item) * kColumns + info.subitem].c_str());
      info.mask |= GIF_TEXT;
    }
    return 0;
  }
};

// Columns repeat in four kinds by column % 4. For example, row 3 gives "Item 3757" ((3*7919) %
// 10000), "393.03" ((3*131) % 5000 and 3 % 100), "Battery 3" (index 39 % 8 = 7) and, in column 3,
// "tripod" (index (15+3) % 8 = 2).
std::string CellText(int row, int column) {
  char text[64];
  switch (column % 4) {
    case 0: std::snprintf(text, sizeof(text), "Item %d", (row * 7919) % kRows); break;
    case 1: std::snprintf(text, sizeof(text), "%d.%02d", (row * 131) % 5000, row % 100); break;
    case 2: std::snprintf(text, sizeof(text), "%s %d", kWords[(row * 13) % 8], row % 50); break;
    default: std::snprintf(text, sizeof(text), "%s", kWords[(row * 5 + column) % 8]); break;
  }
  return text;
}

// Each of the 20 columns is 90 pixels wide, 1800 in all, so the 1280-pixel window shows only part
// of them; the 16-byte caption buffer holds "Column 19".
void AddColumns(CReportCtrl& grid) {
  for (int c = 0; c < kColumns; ++c) {
    char caption[16];
    std::snprintf(caption, sizeof(caption), "Column %d", c);
    GridColumnDesc d;
    d.width = 90;
    d.caption = caption;
    grid.DefineColumn(c, d);
    grid.ShowColumn(c, c, 0, false);
  }
}

// Handles every queued message without waiting, so paints and notifications left over from setup
// are done before a timing starts.
void Pump() {
  MSG msg;
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

// FALSE skips erasing the background, and UpdateWindow paints at once, so the whole repaint is
// finished when the call returns and can be timed.
void Repaint(HWND hwnd) {
  ::InvalidateRect(hwnd, nullptr, FALSE);
  ::UpdateWindow(hwnd);
}
}  // namespace

int main() {
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES};
  ::InitCommonControlsEx(&icc);
  Host host;
  CWnd::CreateArgs a;
  a.style = WS_POPUP | WS_VISIBLE;
  a.x = a.y = 0;
  a.cx = 1280;
  a.cy = 1024;
  if (!host.Create(a)) return 1;
  RECT rc = {0, 0, 1280, 1024};

  {
    CReportCtrl grid;
    if (!grid.Create(WS_CHILD | WS_VISIBLE | GS_HGRIDLINES, rc, host.m_hWnd, 1)) return 1;
    AddColumns(grid);
    // The fill sits between BeginUpdate and EndUpdate, and the printed time covers only the
    // insertions and texts, not the EndUpdate.
    grid.BeginUpdate();
    double t0 = NowMs();
    for (int r = 0; r < kRows; ++r) {
      int item = grid.InsertItem(r);
      for (int c = 0; c < kColumns; ++c) grid.SetItemText(item, c, CellText(r, c).c_str());
    }
    std::printf("stored rows: filling 10,000 x 20 cells took %.1f ms\n", NowMs() - t0);
    grid.EndUpdate();
    Pump();
    RunBenchmark("stored rows: full repaint (1280 x 1024)", 50, [&] { Repaint(grid.m_hWnd); });
    {
      // Drawing is timed into a memory bitmap of window size, then the copy to the screen alone;
      // the old bitmap is selected back before the bitmap and DCs are freed.
      HDC screen = ::GetDC(grid.m_hWnd);
      HDC mem = ::CreateCompatibleDC(screen);
      HBITMAP bmp = ::CreateCompatibleBitmap(screen, 1280, 1024);
      HGDIOBJ old = ::SelectObject(mem, bmp);
      RunBenchmark("stored rows: drawing alone (WM_PRINTCLIENT into memory)", 50, [&] {
        ::SendMessageA(grid.m_hWnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT);
      });
      RunBenchmark("  of which copying 1280 x 1024 to the screen", 50,
                   [&] { ::BitBlt(screen, 0, 0, 1280, 1024, mem, 0, 0, SRCCOPY); });
      ::SelectObject(mem, old);
      ::DeleteObject(bmp);
      ::DeleteDC(mem);
      ::ReleaseDC(grid.m_hWnd, screen);
    }
    // The direction flips every run, so each sort reverses the previous order instead of sorting
    // rows already in order.
    bool up = true;
    RunBenchmark("stored rows: sort by a text column", 20, [&] {
      grid.SortItems(2, up);
      up = !up;
    });
    RunBenchmark("stored rows: sort by a number column", 20, [&] {
      grid.SortItems(0, up);
      up = !up;
    });
    // Each run sets the arrangement by column 3 and then passes -1, so every run starts from the
    // same ungrouped state.
    RunBenchmark("stored rows: group by a column (arranged-by set, sort, group starts)", 10, [&] {
      grid.SetArrangedBy(3, 1);
      grid.SetArrangedBy(-1, 1);
    });
    grid.SetArrangedBy(3, 1);
    Pump();
    RunBenchmark("stored rows: full repaint while grouped", 50, [&] { Repaint(grid.m_hWnd); });
    grid.SetArrangedBy(-1, 1);
    grid.DestroyWindow();
  }

  {
    OnDemandGrid grid;
    grid.texts.reserve(static_cast<size_t>(kRows) * kColumns);
    for (int r = 0; r < kRows; ++r)
      for (int c = 0; c < kColumns; ++c) grid.texts.push_back(CellText(r, c));
    if (!grid.Create(WS_CHILD | WS_VISIBLE | GS_ONDEMAND | GS_HGRIDLINES, rc, host.m_hWnd, 2)) return 1;
    AddColumns(grid);
    // On demand the grid holds only the count; each cell's text comes from NotifyOwner when the
    // cell is drawn.
    grid.SetItemCount(kRows, true);
    Pump();
    RunBenchmark("on demand: full repaint, cache warm", 50, [&] { Repaint(grid.m_hWnd); });
    RunBenchmark("on demand: full repaint, every cell asked again", 20, [&] {
      grid.RedrawAll();
      ::UpdateWindow(grid.m_hWnd);
    });
    int row = 0;
    RunBenchmark("on demand: one row update on the UI thread (RedrawRow + paint)", 200, [&] {
      grid.RedrawRow(row);
      ::UpdateWindow(grid.m_hWnd);
      // The updates cycle through rows 0 to 39 only.
      row = (row + 1) % 40;
    });
    // From a worker: the op 8 round trip (the worker waits while the UI
    // thread asks the owner for the row again), then the UI thread paints it.
    constexpr int kUpdates = 500;
    // The worker waits for go, so start is taken before its first update. The UI loop must keep
    // pumping until done reaches kUpdates, because each of the worker's RedrawRow calls waits on
    // the UI thread.
    std::atomic<int> done{0};
    std::atomic<bool> go{false};
    double total = 0, best = 1e9;
    std::thread worker([&] {
      while (!go) ::Sleep(1);
      for (int i = 0; i < kUpdates; ++i) {
        double t = NowMs();
        grid.RedrawRow(i % 40);
        double ms = NowMs() - t;
        total += ms;
        if (ms < best) best = ms;
        ++done;
      }
    });
    double start = NowMs();
    go = true;
    // With no handles, the wait returns on any input or after 1 ms, so the loop keeps pumping
    // without spinning hard.
    while (done < kUpdates) {
      Pump();
      ::UpdateWindow(grid.m_hWnd);
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    // total and best are written only by the worker and read after join.
    worker.join();
    Pump();
    ::UpdateWindow(grid.m_hWnd);
    double wall = NowMs() - start;
    std::printf(
        "on demand: one row update from a worker: op 8 round trip best %.3f ms, mean %.3f ms; "
        "%d updates with their repaints in %.1f ms (%.3f ms each)\n",
        best, total / kUpdates, kUpdates, wall, wall / kUpdates);
    grid.DestroyWindow();
  }
  host.DestroyWindow();
  return 0;
}
