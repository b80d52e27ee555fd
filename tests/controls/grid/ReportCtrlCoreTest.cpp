// The grid's data side: the row cache, selection, focus, style, the
// operation table and its threads.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include "tests/controls/grid/GridTestHost.h"

namespace {
// Suite for the grid's data side; it shares GridTest's host window.
class GridCoreTest : public GridTest {};

// Answers GN_GETCELLINFO with "r<row>c<column>" and counts the requests.
struct CellOwner {
  // GN_GETCELLINFO requests answered so far; tests reset it after setup so only their own reads
  // count.
  int requests = 0;
  // Runs after the default "r<row>c<column>" text is set, so a test can change the answer for
  // chosen cells.
  std::function<void(CGridItemInfo&)> extra;
  LRESULT operator()(NMHDR* nm) {
    // Every other notification is answered 0 and not counted.
    if (static_cast<int>(nm->code) != GN_GETCELLINFO) return 0;
    ++requests;
    auto& info = reinterpret_cast<NMGRIDCELL*>(nm)->info;
    char text[64];
    wsprintfA(text, "r%dc%d", info.item, info.subitem);
    info.SetText(text);
    info.mask |= GIF_TEXT;
    if (extra) extra(info);
    return 0;
  }
};
}  // namespace

// The on-demand cache keeps one entry per row modulo 128. Row 133 shares row 5's entry (133 − 128
// = 5), so reading 5, 133 and 5 again makes 3 requests, a fourth read of 5 is a hit, and a cleared
// cache asks once more.
TEST_F(GridCoreTest, OnDemandRowsShareCacheEntriesByRowModulo128) {
  TestGrid grid;
  CellOwner owner;
  host.onNotify = [&](NMHDR* nm) { return owner(nm); };
  ASSERT_TRUE(grid.CreateIn(host, GS_ONDEMAND));
  AddColumns(grid, 3);
  grid.SetItemCount(300, true);
  // After the -2 clear the reads below start from an empty cache, which the request counts depend
  // on.
  grid.InvalidateCachedRow(-2);  // the count's repaint filled the cache
  owner.requests = 0;
  EXPECT_EQ(CellText(grid, 5, 1), "r5c1");
  EXPECT_EQ(CellText(grid, 133, 1), "r133c1");
  EXPECT_EQ(CellText(grid, 5, 1), "r5c1");
  EXPECT_EQ(owner.requests, 3);
  EXPECT_EQ(CellText(grid, 5, 1), "r5c1");  // a hit asks nothing
  EXPECT_EQ(owner.requests, 3);
  grid.InvalidateCachedRow(-2);
  EXPECT_EQ(CellText(grid, 5, 1), "r5c1");
  EXPECT_EQ(owner.requests, 4);
}

// When the owner fills the whole text buffer and leaves no terminator, the grid's copy stops at
// 511 characters.
TEST_F(GridCoreTest, OverLongOwnerTextsAreCutAt511) {
  TestGrid grid;
  CellOwner owner;
  owner.extra = [](CGridItemInfo& info) {
    std::memset(info.text, 'x', sizeof(info.text));  // no terminator at all
  };
  host.onNotify = [&](NMHDR* nm) { return owner(nm); };
  ASSERT_TRUE(grid.CreateIn(host, GS_ONDEMAND));
  AddColumns(grid, 1);
  grid.SetItemCount(3, true);
  EXPECT_EQ(CellText(grid, 1, 0), std::string(511, 'x'));
}

// The owner vetoes row 2 by answering GN_SELCHANGING with 1. Each of the other four rows gets its
// own GN_SELCHANGED, the whole range sends a single GN_SELECTIONCHANGED, and the focus stays on
// row 0.
TEST_F(GridCoreTest, SelectRangeSkipsRowsTheOwnerVetoes) {
  TestGrid grid;
  int changed = 0;
  host.onNotify = [&](NMHDR* nm) -> LRESULT {
    auto* g = reinterpret_cast<NMGRID*>(nm);
    if (static_cast<int>(nm->code) == GN_SELCHANGING) return g->row == 2 ? 1 : 0;
    if (static_cast<int>(nm->code) == GN_SELCHANGED) ++changed;
    return 0;
  };
  ASSERT_TRUE(grid.CreateIn(host, 0));
  AddColumns(grid, 1);
  AddRows(grid, {"a", "b", "c", "d", "e"});
  grid.SelectRange(0, 4, true, false, false, true);
  std::vector<UINT> sel;
  EXPECT_EQ(grid.GetSelectedItems(&sel), 4);
  EXPECT_EQ(sel, (std::vector<UINT>{0, 1, 3, 4}));
  EXPECT_EQ(changed, 4);
  EXPECT_FALSE(grid.IsItemSelected(2));
  EXPECT_EQ(grid.GetFocusRow(), 0);
  EXPECT_EQ(host.Count(GN_SELECTIONCHANGED), 1);
  // A toggle over the range deselects what was selected; the veto still holds.
  grid.SelectRange(1, 3, true, true, true, true);
  EXPECT_EQ(grid.GetSelectedItems(&sel), 2);
  EXPECT_EQ(sel, (std::vector<UINT>{0, 4}));
}

// With GS_SINGLESEL a range 1..3 leaves only its first row, 1, selected.
TEST_F(GridCoreTest, SingleSelectionCollapsesARangeToItsFirstRow) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, GS_SINGLESEL));
  AddColumns(grid, 1);
  AddRows(grid, {"a", "b", "c", "d"});
  grid.SelectRange(1, 3, true, true, false, false);
  std::vector<UINT> sel;
  EXPECT_EQ(grid.GetSelectedItems(&sel), 1);
  EXPECT_EQ(sel, std::vector<UINT>{1});
}

TEST_F(GridCoreTest, OperationsWithoutHandlerAnswerZero) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  LPARAM block[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // On a grid with no handler, each of these WM_GRID_CALL operations returns 0, including an index
  // as far out as 1000; the block only gives them somewhere to read.
  for (WPARAM op : {0, 3, 15, 25, 1000}) {
    EXPECT_EQ(::SendMessageA(grid.m_hWnd, WM_GRID_CALL, op, reinterpret_cast<LPARAM>(block)), 0) << op;
  }
  // Empty selection: op 5 gives -1, op 7 gives 0; op 6 without rows does nothing.
  EXPECT_EQ(grid.GetFirstSelectedItem(), -1);
  EXPECT_FALSE(grid.IsItemSelected(0));
  // With no rows, selecting row 0 selects nothing and sends no GN_SELECTIONCHANGED.
  grid.SetSelectedItem(0, true);
  EXPECT_EQ(grid.GetFirstSelectedItem(), -1);
  EXPECT_EQ(host.Count(GN_SELECTIONCHANGED), 0);
}

// Shrinking the count moves a focus of 50 onto the rows that remain: 10 rows give 9, the last row;
// 0 rows give -2, or -1 with GS_NEWITEMROW; and 60 rows keep 50. The selection is cleared in every
// case.
TEST_F(GridCoreTest, SetItemCountMovesTheFocusInsideTheRows) {
  struct Case {
    DWORD style;
    int count;
    int focus;
  } cases[] = {{0, 10, 9}, {0, 0, -2}, {GS_NEWITEMROW, 0, -1}, {0, 60, 50}};
  for (const Case& c : cases) {
    TestGrid grid;
    CellOwner owner;
    host.onNotify = [&](NMHDR* nm) { return owner(nm); };
    ASSERT_TRUE(grid.CreateIn(host, GS_ONDEMAND | c.style));
    AddColumns(grid, 2);
    grid.SetItemCount(100, true);
    grid.SelectItem(50, false, false);
    ASSERT_EQ(grid.GetFocusRow(), 50);
    grid.SetItemCount(c.count, false);
    EXPECT_EQ(grid.GetFocusRow(), c.focus) << c.count;
    EXPECT_EQ(grid.GetItemCount(), c.count);
    EXPECT_EQ(grid.GetFirstSelectedItem(), -1);  // the selection is cleared
    grid.DestroyWindow();
  }
}

// GS_HGRIDLINES adds one pixel to the row height. Setting it again adds nothing more, and removing
// it gives back the old height.
TEST_F(GridCoreTest, HorizontalGridLinesGrowTheRowHeightOncePerChange) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  int h = grid.GetRowHeight();
  EXPECT_TRUE(grid.ModifyGridStyle(0, GS_HGRIDLINES));
  EXPECT_EQ(grid.GetRowHeight(), h + 1);
  EXPECT_TRUE(grid.ModifyGridStyle(0, GS_HGRIDLINES));
  EXPECT_EQ(grid.GetRowHeight(), h + 1);
  EXPECT_TRUE(grid.ModifyGridStyle(GS_HGRIDLINES, 0));
  EXPECT_EQ(grid.GetRowHeight(), h);
  EXPECT_EQ(grid.GetGridStyle() & GS_HGRIDLINES, 0u);
}

TEST_F(GridCoreTest, RemovingCellFocusForgetsTheFocusColumn) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, GS_CELLFOCUS));
  AddColumns(grid, 3);
  AddRows(grid, {"a", "b"});
  POINT pt = {100, grid.GetRowHeight() * 3 / 2 + 20};
  RECT rc;
  ::GetWindowRect(::GetWindow(grid.m_hWnd, GW_CHILD), &rc);
  // The click goes two pixels below the height of the grid's first child window, so it lands in
  // row 0; x = 100 falls in the second 80-pixel column (80..159), which becomes the focus column.
  pt.y = (rc.bottom - rc.top) + 2;
  ::SendMessageA(grid.m_hWnd, WM_LBUTTONDOWN, 0, MAKELPARAM(pt.x, pt.y));
  EXPECT_EQ(grid.GetFocusColumn(), 1);
  grid.ModifyGridStyle(GS_CELLFOCUS, 0);
  EXPECT_EQ(grid.GetFocusColumn(), -1);
}

// The forwarding bit of a code is its distance from -2048, modulo 32: -2049 gives 1, -2071 gives
// 2071 − 2048 = 23, and both -2080 (32) and -2048 give 0. A mask with only that bit set lets one
// notice through, and a mask without it blocks the next, so the count stays at 1.
TEST_F(GridCoreTest, ForwardingMaskBitIsTheCodeModulo32) {
  struct Case {
    int code;
    int bit;
  } cases[] = {{-2049, 1}, {-2071, 23}, {-2080, 0}, {-2048, 0}};
  for (const Case& c : cases) {
    TestGrid grid;
    ASSERT_TRUE(grid.CreateIn(host, 0));
    // Drops the codes left over from creating the grid, so only this case's notices are counted.
    host.codes.clear();
    grid.SetNotifyMask(1u << c.bit);
    grid.SendNotify(c.code, -2, -1, 0, 0);
    EXPECT_EQ(host.Count(c.code), 1) << c.code;
    grid.SetNotifyMask(~(1u << c.bit));
    grid.SendNotify(c.code, -2, -1, 0, 0);
    EXPECT_EQ(host.Count(c.code), 1) << c.code;
    grid.DestroyWindow();
  }
}

namespace {
// Stores the thread that handled WM_GRID_CALL op 12; the value stays 0 if op 12 never arrives.
class ThreadGrid : public TestGrid {
public:
  std::atomic<DWORD> op12Thread{0};

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_GRID_CALL && wp == 12) op12Thread = ::GetCurrentThreadId();
    return TestGrid::WindowProc(msg, wp, lp);
  }
};
}  // namespace

TEST_F(GridCoreTest, WrapperCalledFromAWorkerRunsOnTheWindowsThread) {
  ThreadGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  AddColumns(grid, 1);
  AddRows(grid, {"a", "b", "c"});
  std::atomic<int> count{-1};
  std::atomic<bool> done{false};
  // The worker's GetItemCount is answered on the window's thread. The main thread keeps pumping
  // messages until the worker is done and only then joins, because joining at once would block the
  // thread the call waits on.
  std::thread worker([&] {
    count = grid.GetItemCount();
    done = true;
  });
  EXPECT_TRUE(PumpUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(count, 3);
  // Op 12 was handled on the test's own thread, the one that made the window.
  EXPECT_EQ(grid.op12Thread.load(), ::GetCurrentThreadId());
}

// Calls that change the grid refuse from a worker thread: SetItem and SetItemText return false,
// SortItems 0, InsertItem -1 and BeginEdit 0, and the row keeps its text. The worker is joined
// without pumping, so these calls return without waiting on the window's thread.
TEST_F(GridCoreTest, WindowThreadOperationsFromAWorkerChangeNothing) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  AddColumns(grid, 2);
  AddRows(grid, {"kept"});
  bool setOk = true, textOk = true;
  int sorted = -1, inserted = 0, edit = -1;
  std::thread worker([&] {
    auto info = std::make_unique<CGridItemInfo>();
    info->item = 0;
    info->subitem = 0;
    info->mask = GIF_TEXT;
    info->SetText("changed");
    setOk = grid.SetItem(*info);
    textOk = grid.SetItemText(0, 0, "changed");
    sorted = grid.SortItems(0, true);
    inserted = grid.InsertItem(0);
    edit = grid.BeginEdit(0, 0, 1);
  });
  worker.join();
  EXPECT_FALSE(setOk);
  EXPECT_FALSE(textOk);
  EXPECT_EQ(sorted, 0);
  EXPECT_EQ(inserted, -1);
  EXPECT_EQ(edit, 0);
  EXPECT_EQ(CellText(grid, 0, 0), "kept");
  EXPECT_EQ(grid.GetItemCount(), 1);
}

// Every row index at or past the count, every negative index and every column past the last is
// refused without asking the owner. DefineColumn takes only 0..count, and a negative item count
// leaves the count at 10.
TEST_F(GridCoreTest, OutOfRangeRowsAndColumnsChangeNothing) {
  TestGrid grid;
  CellOwner owner;
  host.onNotify = [&](NMHDR* nm) { return owner(nm); };
  ASSERT_TRUE(grid.CreateIn(host, GS_ONDEMAND));
  AddColumns(grid, 2);
  grid.SetItemCount(10, true);
  owner.requests = 0;
  grid.RedrawRow(10);  // equal to the count: ignored
  grid.RedrawRow(-5);
  EXPECT_EQ(CellText(grid, 10, 0), "<none>");
  EXPECT_EQ(CellText(grid, 3, 2), "<none>");
  EXPECT_EQ(CellText(grid, -3, 0), "<none>");
  EXPECT_EQ(owner.requests, 0);
  EXPECT_EQ(grid.ShowColumn(7, 0, 0, false), -1);
  EXPECT_EQ(grid.HideColumn(7, false), 0);
  EXPECT_FALSE(grid.EnsureVisible(10));
  GridColumnDesc d;
  EXPECT_EQ(grid.DefineColumn(-1, d), -1);
  EXPECT_EQ(grid.DefineColumn(5, d), -1);
  EXPECT_EQ(grid.GetColumnCount(), 2);
  grid.SelectItem(99, false, true);
  EXPECT_EQ(grid.GetFirstSelectedItem(), -1);
  grid.SetItemCount(-4, false);
  EXPECT_EQ(grid.GetItemCount(), 10);
}

// A cached row keeps its old answer after the owner's data changes ("v0" twice). RedrawRow for
// that row, or RedrawAll, drops the cached answer, so the next read asks again and sees the new
// version.
TEST_F(GridCoreTest, RedrawRowAsksTheOwnerAgainForACachedRow) {
  TestGrid grid;
  CellOwner owner;
  int version = 0;
  // Replaces the default "r<row>c<column>" text with the current version.
  owner.extra = [&](CGridItemInfo& info) {
    char text[32];
    wsprintfA(text, "v%d", version);
    info.SetText(text);
  };
  host.onNotify = [&](NMHDR* nm) { return owner(nm); };
  ASSERT_TRUE(grid.CreateIn(host, GS_ONDEMAND));
  AddColumns(grid, 1);
  grid.SetItemCount(5, true);
  EXPECT_EQ(CellText(grid, 2, 0), "v0");
  version = 1;
  EXPECT_EQ(CellText(grid, 2, 0), "v0");
  grid.RedrawRow(2);
  EXPECT_EQ(CellText(grid, 2, 0), "v1");
  version = 2;
  grid.RedrawAll();
  EXPECT_EQ(CellText(grid, 2, 0), "v2");
}

TEST_F(GridCoreTest, AnOwnerThatChangesTheCountWhileAnsweringDoesNotBreakThePaint) {
  TestGrid grid;
  CellOwner owner;
  int shrinks = 0;
  owner.extra = [&](CGridItemInfo& info) {
    // The counter lets the owner shrink the grid only once, on the first request for row 3, while
    // a paint of 50 rows is under way.
    if (info.item == 3 && shrinks++ == 0) grid.SetItemCount(2, false);
  };
  host.onNotify = [&](NMHDR* nm) { return owner(nm); };
  ASSERT_TRUE(grid.CreateIn(host, GS_ONDEMAND));
  AddColumns(grid, 3);
  grid.SetItemCount(50, true);
  ::InvalidateRect(grid.m_hWnd, nullptr, FALSE);
  ::UpdateWindow(grid.m_hWnd);
  EXPECT_EQ(grid.GetItemCount(), 2);
  // After the shrink a row below the new count still answers normally.
  EXPECT_EQ(CellText(grid, 1, 2), "r1c2");
}

// Destroying the grid sends one GN_DELETEITEM per stored row, carrying that row's data in value2,
// in insertion order.
TEST_F(GridCoreTest, DestroyingStoredRowsAnnouncesEachRowWithItsData) {
  std::vector<LPARAM> announced;
  host.onNotify = [&](NMHDR* nm) -> LRESULT {
    if (static_cast<int>(nm->code) == GN_DELETEITEM)
      announced.push_back(reinterpret_cast<NMGRID*>(nm)->value2);
    return 0;
  };
  {
    TestGrid grid;
    ASSERT_TRUE(grid.CreateIn(host, 0));
    AddColumns(grid, 1);
    for (LPARAM d : {11, 22, 33}) grid.InsertItem(d);
    grid.DestroyWindow();
  }
  EXPECT_EQ(announced, (std::vector<LPARAM>{11, 22, 33}));
}

// GetItem returns the row's state and data along with the cell text and adds GIF_STATE and
// GIF_PARAM to the mask.
TEST_F(GridCoreTest, GetItemCarriesTheRowStateAndData) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  AddColumns(grid, 2);
  int item = grid.InsertItem(4242);
  grid.SetItemText(item, 1, "text");
  grid.SelectItem(item, false, false);
  auto info = std::make_unique<CGridItemInfo>();
  info->item = item;
  info->subitem = 1;
  ASSERT_TRUE(grid.GetItem(info.get()));
  EXPECT_STREQ(info->text, "text");
  EXPECT_EQ(info->itemData, 4242);
  EXPECT_TRUE(info->state & GIS_SELECTED);
  EXPECT_EQ(info->mask & (GIF_STATE | GIF_PARAM), GIF_STATE | GIF_PARAM);
  // Merging keeps the stored selection bit.
  auto w = std::make_unique<CGridItemInfo>();
  w->item = item;
  w->subitem = 1;
  w->mask = GIF_STATE;
  w->state = 0;
  ASSERT_TRUE(grid.SetItem(*w));
  ASSERT_TRUE(grid.GetItem(info.get()));
  EXPECT_TRUE(info->state & GIS_SELECTED);
}

TEST_F(GridCoreTest, WheelScrollLinesReadsTheDesktopValue) {
  HKEY key;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
            ERROR_SUCCESS);
  char old[130] = {};
  // One byte short of the buffer, so the value read back keeps a terminator.
  DWORD size = sizeof(old) - 1, type = 0;
  bool had = ::RegQueryValueExA(key, "WheelScrollLines", nullptr, &type, reinterpret_cast<BYTE*>(old),
                                &size) == ERROR_SUCCESS;
  struct Case {
    const char* text;
    int expected;
  } cases[] = {{"5", 5}, {"abc", 3}, {"", 3}};
  for (const Case& c : cases) {
    ::RegSetValueExA(key, "WheelScrollLines", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.text),
                     static_cast<DWORD>(std::strlen(c.text) + 1));
    EXPECT_EQ(CReportCtrl::ReadWheelScrollLines(), c.expected) << c.text;
  }
  DWORD number = 7;
  ::RegSetValueExA(key, "WheelScrollLines", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                   sizeof(number));
  // A DWORD value is not read either and also gives 3.
  EXPECT_EQ(CReportCtrl::ReadWheelScrollLines(), 3);
  // Puts back the user's own value, or removes it if there was none, so the test leaves the
  // registry as it found it.
  if (had)
    ::RegSetValueExA(key, "WheelScrollLines", 0, type, reinterpret_cast<const BYTE*>(old), size);
  else
    ::RegDeleteValueA(key, "WheelScrollLines");
  ::RegCloseKey(key);
}

// A column redraw repaints only the shown cells whose look changed: an
// unchanged column leaves nothing to paint, and one changed cell (or one back
// to its old text) gives exactly that cell's rectangle, a pixel taller each
// way for the focus and grid lines.
TEST_F(GridCoreTest, RedrawColumnRepaintsOnlyTheCellsThatChanged) {
  TestGrid grid;
  CellOwner owner;
  int changedRow = -1;
  owner.extra = [&](CGridItemInfo& info) {
    if (info.item == changedRow && info.subitem == 1) info.SetText("changed");
  };
  host.onNotify = [&](NMHDR* nm) { return owner(nm); };
  ASSERT_TRUE(grid.CreateIn(host, GS_ONDEMAND));
  AddColumns(grid, 3);
  grid.SetItemCount(8, true);
  ::UpdateWindow(grid.m_hWnd);
  struct Case {
    int changedRow;
    int paintedRow;  // -1: nothing to paint
  } cases[] = {{-1, -1}, {2, 2}, {-1, 2}, {-1, -1}, {3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.changedRow);
    changedRow = c.changedRow;
    ::ValidateRect(grid.m_hWnd, nullptr);
    const int before = owner.requests;
    grid.RedrawColumn(1);
    EXPECT_GT(owner.requests, before);  // the shown cells are asked again
    RECT update = {};
    const BOOL any = ::GetUpdateRect(grid.m_hWnd, &update, FALSE);
    EXPECT_EQ(any != FALSE, c.paintedRow >= 0);
    if (!any || c.paintedRow < 0) continue;
    RECT cell = {};
    ASSERT_TRUE(grid.CellRect(c.paintedRow, 1, &cell));
    EXPECT_EQ(update.left, cell.left);
    EXPECT_EQ(update.right, cell.right);
    // The painted area reaches one pixel above and one below the cell, for the focus and grid
    // lines.
    EXPECT_EQ(update.top, cell.top - 1);
    EXPECT_EQ(update.bottom, cell.bottom + 1);
  }
}
