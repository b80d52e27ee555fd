// The grid's columns: definitions against shown header items, widths, and
// the sort mark kept on its column when columns are hidden.
#include <gtest/gtest.h>

#include "controls/header/FlatHeaderCtrl.h"
#include "tests/controls/grid/GridTestHost.h"

namespace {
// Records each sort request in place of sorting, so a test can see which column and direction the
// grid asks for.
class SortRecordingGrid : public TestGrid {
public:
  std::vector<std::pair<int, int>> sortCalls;  // (column, direction) of op 1

protected:
  LRESULT OnSortColumn(int column, int direction, int fromHeader, int reserved) override {
    (void)fromHeader;
    (void)reserved;
    sortCalls.emplace_back(column, direction);
    return 0;
  }
};

class GridColumnsTest : public GridTest {};

// Definition index of the column at each header position, from left to right.
std::vector<int> Shown(const CReportCtrl& grid) {
  std::vector<int> v;
  for (int p = 0; p < grid.GetShownCount(); ++p) v.push_back(grid.PositionToColumn(p));
  return v;
}

// HDM_ORDERTOINDEX maps the left-to-right position to a header item index, whose caption is then
// read into an 80-character buffer.
std::string HeaderCaption(const CReportCtrl& grid, int position) {
  HWND header = grid.GetHeaderWnd();
  int item = static_cast<int>(::SendMessageA(header, HDM_ORDERTOINDEX, position, 0));
  char text[80] = {};
  HDITEMA hdi = {};
  hdi.mask = HDI_TEXT;
  hdi.pszText = text;
  hdi.cchTextMax = sizeof(text);
  ::SendMessageA(header, HDM_GETITEMA, item, reinterpret_cast<LPARAM>(&hdi));
  return text;
}
}  // namespace

// Defining at 1, below the count of 3, inserts a definition and moves the old definitions 1 and 2
// to 2 and 3. Stored cells move with their definitions, so the new column's cell is empty, and the
// shown header items keep their captions.
TEST_F(GridColumnsTest, DefiningBelowTheCountKeepsShownColumnsAndStoredCellsOnTheirDefinitions) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  AddColumns(grid, 3);
  int item = grid.InsertItem(0);
  grid.SetItemText(item, 0, "zero");
  grid.SetItemText(item, 1, "one");
  grid.SetItemText(item, 2, "two");
  GridColumnDesc d;
  d.caption = "New";
  EXPECT_EQ(grid.DefineColumn(1, d), 1);
  ASSERT_EQ(grid.GetColumnCount(), 4);
  EXPECT_STREQ(grid.GetColumnCaption(1), "New");
  EXPECT_STREQ(grid.GetColumnCaption(2), "C1");
  // The header still shows C0 C1 C2, now carrying columns 0 2 3.
  EXPECT_EQ(Shown(grid), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(HeaderCaption(grid, 1), "C1");
  EXPECT_EQ(CellText(grid, item, 0), "zero");
  EXPECT_EQ(CellText(grid, item, 1), "");
  EXPECT_EQ(CellText(grid, item, 2), "one");
  EXPECT_EQ(CellText(grid, item, 3), "two");
  // At the count it appends.
  EXPECT_EQ(grid.DefineColumn(4, d), 4);
  EXPECT_EQ(Shown(grid), (std::vector<int>{0, 2, 3}));
}

// A width of -1 takes kDefaultColumnWidth. Showing column 1 at position 0 puts it in front of
// column 0, and the total width of 320 = 120 + the default shows that the default is 200 here.
TEST_F(GridColumnsTest, ShowingAndHidingColumns) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  GridColumnDesc d;
  d.width = -1;
  d.caption = "Default";
  grid.DefineColumn(0, d);
  d.width = 120;
  d.minWidth = 50;
  d.caption = "Sized";
  grid.DefineColumn(1, d);
  EXPECT_EQ(grid.ShowColumn(0, 0, 0, true, 0), 0);
  EXPECT_EQ(grid.GetColumnWidth(0), CReportCtrl::kDefaultColumnWidth);
  EXPECT_GE(grid.ShowColumn(1, 0, 7, false, 0), 0);
  EXPECT_EQ(Shown(grid), (std::vector<int>{1, 0}));
  EXPECT_EQ(grid.GetTotalShownWidth(), 320);
  // Shown already: no new item, -1.
  EXPECT_EQ(grid.ShowColumn(1, 1, 0, false, 0), -1);
  EXPECT_EQ(grid.GetShownCount(), 2);
  // A width override.
  EXPECT_EQ(grid.HideColumn(1, false), 1);
  EXPECT_EQ(grid.HideColumn(1, false), 0);
  // The last argument overrides the stored width of 120: the total becomes 200 + 90 = 290.
  EXPECT_GE(grid.ShowColumn(1, 1, 0, false, 90), 0);
  EXPECT_EQ(grid.GetColumnWidth(1), 90);
  EXPECT_EQ(grid.GetTotalShownWidth(), 290);
  EXPECT_EQ(grid.HideAllColumns(), 1);
  EXPECT_EQ(grid.GetShownCount(), 0);
  EXPECT_EQ(grid.GetTotalShownWidth(), 0);
  // HideAllColumns returns 1 even when no column is shown.
  EXPECT_EQ(grid.HideAllColumns(), 1);
}

// Hiding a column with keep-sort on sends the sort request again for the sorted column's new
// position, or clears it (column -1) when that column itself is hidden. Case 3 sorts on the column
// at position 0, and case 5 has keep-sort off; neither sends anything.
TEST_F(GridColumnsTest, HidingAColumnKeepsTheSortMarkOnItsColumn) {
  struct Case {
    int sortColumn;  // shown in order 0 1 2 3
    int hide;
    bool keepSort;
    int expectColumn;  // the sort column afterwards (-1 none), -2 when no op 1 was sent
  } cases[] = {
      {2, 0, true, 2},    // removed before it: same column at its new place
      {2, 3, true, 2},    // removed after it
      {2, 2, true, -1},   // the sorted column itself: the mark is cleared
      {0, 1, true, -2},   // the sort item stands at position 0: left alone
      {2, 0, false, -2},  // without keep sort nothing is re-set
  };
  for (const Case& c : cases) {
    SortRecordingGrid grid;
    ASSERT_TRUE(grid.CreateIn(host, 0));
    AddColumns(grid, 4);
    AddRows(grid, {"b", "a"});
    grid.SortItems(c.sortColumn, false);
    // Clears the request made by the sort itself, so only the requests caused by HideColumn are
    // counted.
    grid.sortCalls.clear();
    EXPECT_EQ(grid.HideColumn(c.hide, c.keepSort), 1);
    if (c.expectColumn == -2) {
      EXPECT_TRUE(grid.sortCalls.empty()) << c.sortColumn << " " << c.hide;
    } else {
      ASSERT_EQ(grid.sortCalls.size(), 1u) << c.sortColumn << " " << c.hide;
      EXPECT_EQ(grid.sortCalls[0].first, c.expectColumn);
      // A cleared mark comes with direction 1 and a kept one with 0, as the cases record them.
      EXPECT_EQ(grid.sortCalls[0].second, c.expectColumn < 0 ? 1 : 0);
    }
    // Each case builds its own grid in the shared host, so the previous grid is destroyed first.
    grid.DestroyWindow();
  }
}

TEST_F(GridColumnsTest, ColumnWidthsKeepTheirLimits) {
  TestGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  GridColumnDesc d;
  d.width = 100;
  d.minWidth = 40;
  d.maxWidth = 150;
  grid.DefineColumn(0, d);
  grid.ShowColumn(0, 0, 0, false);
  struct Case {
    int set;
    int expected;
  } cases[] = {{10, 40}, {500, 150}, {120, 120}, {-1, 150}};
  for (const Case& c : cases) {
    EXPECT_TRUE(grid.SetColumnWidth(0, c.set));
    EXPECT_EQ(grid.GetColumnWidth(0), c.expected) << c.set;
    // Only one column is shown, so the total shown width equals its width.
    EXPECT_EQ(grid.GetTotalShownWidth(), c.expected);
  }
}

TEST_F(GridColumnsTest, ShowingAColumnBelowTheSortItemMovesTheMarkBackOntoItsColumn) {
  SortRecordingGrid grid;
  ASSERT_TRUE(grid.CreateIn(host, 0));
  AddColumns(grid, 3);
  GridColumnDesc d;
  d.caption = "Late";
  // Column 3 is defined but not yet shown.
  grid.DefineColumn(3, d);
  AddRows(grid, {"b", "a"});
  grid.SortItems(2, true);
  // Keep-sort is off here, so hiding column 0 sends no new sort request.
  EXPECT_EQ(grid.HideColumn(0, false), 1);
  grid.sortCalls.clear();
  // Column 0 goes back at header item 0, in front of the sorted column 2, which moves the mark;
  // the grid sends one request with column 2 and direction 1.
  EXPECT_GE(grid.ShowColumn(0, 0, 0, false), 0);  // header item 0, below the mark
  ASSERT_EQ(grid.sortCalls.size(), 1u);
  EXPECT_EQ(grid.sortCalls[0], std::make_pair(2, 1));
  grid.sortCalls.clear();
  // Column 3 is appended after the sorted column, so the mark does not move and no request is
  // sent.
  EXPECT_GE(grid.ShowColumn(3, 3, 0, false), 0);  // appended after it
  EXPECT_TRUE(grid.sortCalls.empty());
  int dir = 0;
  // Column 2 stands again at header index 2, where the header's sort indicator ends.
  EXPECT_EQ(static_cast<int>(grid.GetReportHeader()->GetSortIndicator(&dir)), 2);
}
