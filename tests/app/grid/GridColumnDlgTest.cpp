// The column dialog as a real window: the list leaves "Picture" out, Move
// Up and Move Down exchange rows and working entries (whose first is the
// hidden "Picture"), check marks set the working flags, OK writes the mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/grid/GridColumnDlg.h"
#include "resources/grid_ids.h"
#include "tests/app/grid/GridFixture.h"

namespace {

// Reads the first column's text of one list row; at most 63 characters fit.
std::string RowText(HWND list, int row) {
  char text[64] = "";
  LVITEMA item = {};
  item.iSubItem = 0;
  item.pszText = text;
  item.cchTextMax = sizeof(text);
  ::SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
  return text;
}

std::vector<int> Ids(const std::vector<CGridColumn*>& entries) {
  std::vector<int> ids;
  for (const CGridColumn* e : entries) ids.push_back(e->Id());
  return ids;
}

class GridColumnDlgTest : public ::testing::Test {
protected:
  void SetUp() override {
    EnsureGridTestLocks();
    // Mode 1 is applied before the dialog is made, so the dialog edits mode 1's list.
    set.ApplyViewMode(1);
    ASSERT_TRUE(dialog.Create(IDD_GRID_COLUMNS, nullptr));
  }
  void TearDown() override { dialog.DestroyWindow(); }
  CGridColumnSet set;
  CGridColumnDlg dialog{set, nullptr};
};

}  // namespace

TEST_F(GridColumnDlgTest, ListsEveryColumnButPicture) {
  HWND list = dialog.GetList();
  const int rows = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  // 27 rows against 28 working entries: "Picture" is kept as working entry 0 but never shown.
  ASSERT_EQ(rows, 27);
  for (int r = 0; r < rows; ++r) EXPECT_NE(RowText(list, r), "Picture");
  EXPECT_EQ(dialog.Working().size(), 28u);
  EXPECT_EQ(dialog.Working()[0]->Id(), kColPicture);
  // The first row starts selected, so Move Up is disabled and Move Down enabled.
  EXPECT_EQ(dialog.GetSelectedRow(), 0);
  EXPECT_FALSE(::IsWindowEnabled(dialog.GetDlgItem(IDC_COLUMN_UP)));
  EXPECT_TRUE(::IsWindowEnabled(dialog.GetDlgItem(IDC_COLUMN_DOWN)));
}

TEST_F(GridColumnDlgTest, MoveUpAndDownWithTheHiddenFirstEntry) {
  HWND list = dialog.GetList();
  const std::vector<int> before = Ids(dialog.Working());
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COLUMN_UP, BN_CLICKED), 0);  // first row: nothing
  EXPECT_EQ(Ids(dialog.Working()), before);
  const std::string first = RowText(list, 0), second = RowText(list, 1);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COLUMN_DOWN, BN_CLICKED), 0);
  // Move Down exchanges list rows 0 and 1 and keeps the moved row selected, now at row 1.
  EXPECT_EQ(RowText(list, 0), second);
  EXPECT_EQ(RowText(list, 1), first);
  EXPECT_EQ(dialog.GetSelectedRow(), 1);
  std::vector<int> expected = before;
  std::swap(expected[1], expected[2]);  // list row r is working entry r + 1
  EXPECT_EQ(Ids(dialog.Working()), expected);
  // Moving the row back up restores the starting order.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COLUMN_UP, BN_CLICKED), 0);
  EXPECT_EQ(Ids(dialog.Working()), before);
  // Row 26 is the last of the 27 rows.
  dialog.SelectRow(26);
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COLUMN_DOWN, BN_CLICKED), 0);  // last row: nothing
  EXPECT_EQ(Ids(dialog.Working()), before);
  EXPECT_FALSE(::IsWindowEnabled(dialog.GetDlgItem(IDC_COLUMN_DOWN)));
}

TEST_F(GridColumnDlgTest, OkWritesOrderAndChecksCancelChangesNothing) {
  // List row 2 is working entry 3; moving it up puts kColTitle at working index 2, which ids[2]
  // checks after OK.
  dialog.SelectRow(2);  // "Item Description"
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COLUMN_UP, BN_CLICKED), 0);
  dialog.SetRowChecked(0, false);  // "Item #"
  int location = -1;
  for (int r = 0; r < 27; ++r)
    if (RowText(dialog.GetList(), r) == "Location") location = r;
  ASSERT_GE(location, 0);
  dialog.SetRowChecked(location, true);  // hidden in mode 1
  const std::vector<int> order = Ids(dialog.Working());
  // OK copies the working order and check marks into mode 1's list: the unchecked "Item #" becomes
  // hidden and the checked "Location" visible.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  std::vector<int> ids;
  for (CObject* o : set.ModeList(1)) ids.push_back(static_cast<CGridColumn*>(o)->Id());
  EXPECT_EQ(ids, order);
  EXPECT_EQ(ids[2], kColTitle);
  EXPECT_EQ(set.FindModeColumn(kColItemNumber, 1)->Visible, 0);
  EXPECT_EQ(set.FindModeColumn(kColLocation, 1)->Visible, 1);

  CGridColumnSet other;
  other.ApplyViewMode(1);
  std::vector<int> untouched;
  for (CObject* o : other.ModeList(1)) untouched.push_back(static_cast<CGridColumn*>(o)->Id());
  {
    // The cancelled dialog lives in its own scope, so it is destroyed before the mode list is read
    // again.
    CGridColumnDlg cancelled(other, nullptr);
    ASSERT_TRUE(cancelled.Create(IDD_GRID_COLUMNS, nullptr));
    cancelled.SelectRow(3);
    cancelled.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_COLUMN_UP, BN_CLICKED), 0);
    cancelled.SetRowChecked(0, false);
    cancelled.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  }
  std::vector<int> after;
  for (CObject* o : other.ModeList(1)) after.push_back(static_cast<CGridColumn*>(o)->Id());
  // Cancel drops both the move and the uncheck.
  EXPECT_EQ(after, untouched);
  EXPECT_EQ(other.FindModeColumn(kColItemNumber, 1)->Visible, 1);
}
