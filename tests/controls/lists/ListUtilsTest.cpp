/*
 * Checks list helpers against real Win32 controls: column widths saved to and loaded from the
 * application's registry profile, choosing and reading combo box, list box and list view entries
 * by item data, enabling and showing a window, reading a key's default value, and lending an image
 * list to a list view. ControlHost makes a hidden STATIC top-level window holding one child
 * control and destroys both when it leaves scope. The fixture points the profile at a section
 * named with the process id and deletes that section afterwards, so saved widths never leak
 * between runs or tests.
 */
#include <gtest/gtest.h>

#include "controls/lists/ListUtils.h"
#include "framework/App.h"

namespace {
// A top-level window holding one control of the given class.
struct ControlHost {
  HWND parent = nullptr;
  HWND control = nullptr;
  ControlHost(const char* cls, DWORD style) {
    // The list view window class is registered only after the common controls are set up, so this
    // runs before creating either window.
    INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    parent = ::CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
    control = ::CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 380, 250, parent, nullptr,
                                nullptr, nullptr);
  }
  // Destroying the parent destroys the child control with it.
  ~ControlHost() { ::DestroyWindow(parent); }
};

void AddColumns(HWND list, int n) {
  for (int i = 0; i < n; ++i) {
    LVCOLUMNA col = {};
    col.mask = LVCF_WIDTH | LVCF_TEXT;
    // Every column starts 50 wide, the width the load tests expect when nothing is loaded into a
    // column.
    col.cx = 50;
    col.pszText = const_cast<char*>("c");
    ::SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&col));
  }
}

// Rows go in at index 0, 1, 2 in the order given, each with its value as item data.
void AddRows(HWND list, std::initializer_list<LPARAM> data) {
  int i = 0;
  for (LPARAM d : data) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = i++;
    item.pszText = const_cast<char*>("row");
    item.lParam = d;
    ::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
  }
}

int Width(HWND list, int col) {
  return static_cast<int>(::SendMessageA(list, LVM_GETCOLUMNWIDTH, col, 0));
}

class TestApp : public CWinApp {};

class ListUtilsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id in the section name keeps parallel runs apart.
    app.SetRegistryKey("Tarnwick Tests", ("ListUtils" + std::to_string(::GetCurrentProcessId())).c_str());
  }
  // Removes the whole profile section, with every value the test saved.
  void TearDown() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, app.GetRegistryPath().c_str()); }
  TestApp app;
};
}  // namespace

TEST_F(ListUtilsTest, ColumnWidthsRoundTripThroughTheRegistryProfile) {
  ControlHost host(WC_LISTVIEWA, LVS_REPORT);
  AddColumns(host.control, 3);
  ::SendMessageA(host.control, LVM_SETCOLUMNWIDTH, 0, 120);
  ::SendMessageA(host.control, LVM_SETCOLUMNWIDTH, 2, 33);
  // Saves values "<name>_Count" and "<name>_Size<i>"; the default -5 shows each value really
  // exists, with 3 columns and 33 for column 2.
  SaveListColumns(host.control, "Lists", "Auctions");
  EXPECT_EQ(app.GetProfileInt("Lists", "Auctions_Count", -5), 3u);
  EXPECT_EQ(app.GetProfileInt("Lists", "Auctions_Size2", -5), 33u);

  ControlHost other(WC_LISTVIEWA, LVS_REPORT);
  AddColumns(other.control, 2);  // fewer columns than were saved
  // Only two columns receive widths: column 0 gets the saved 120 and column 1 the saved 50; saved
  // column 2 has no column to go to.
  LoadListColumns(other.control, "Lists", "Auctions");
  EXPECT_EQ(Width(other.control, 0), 120);
  EXPECT_EQ(Width(other.control, 1), 50);
}

TEST_F(ListUtilsTest, NeverSavedKeyChangesNothing) {
  ControlHost host(WC_LISTVIEWA, LVS_REPORT);
  AddColumns(host.control, 2);
  // A name never saved leaves every width at its starting 50.
  LoadListColumns(host.control, "Lists", "Missing");
  EXPECT_EQ(Width(host.control, 0), 50);
  EXPECT_EQ(Width(host.control, 1), 50);
}

TEST(ListUtils, ComboSelectionByItemData) {
  ControlHost host("COMBOBOX", CBS_DROPDOWNLIST);
  for (LPARAM d : {10, 20, 30}) {
    int i = static_cast<int>(::SendMessageA(host.control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x")));
    ::SendMessageA(host.control, CB_SETITEMDATA, i, d);
  }
  // Preset to 99 to show that the index is written even when nothing is selected.
  int index = 99;
  // With no selection the data reads 0 and the index -1.
  EXPECT_EQ(GetComboSelData(host.control, &index), 0);
  EXPECT_EQ(index, -1);
  // Returns the index of the entry found: data 20 is at index 1.
  EXPECT_EQ(SelectComboByData(host.control, 20), 1);
  EXPECT_EQ(GetComboSelData(host.control, &index), 20);
  EXPECT_EQ(index, 1);
  SelectComboByData(host.control, 77);  // no such entry: no selection
  EXPECT_EQ(GetComboSelData(host.control, &index), 0);
  EXPECT_EQ(index, -1);
}

TEST(ListUtils, ListBoxSelectionData) {
  ControlHost host("LISTBOX", LBS_NOTIFY);
  for (LPARAM d : {5, 6}) {
    int i = static_cast<int>(::SendMessageA(host.control, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("x")));
    ::SendMessageA(host.control, LB_SETITEMDATA, i, d);
  }
  ::SendMessageA(host.control, LB_SETCURSEL, 1, 0);
  // Preset to -7 so that reading back 1 proves the index was written.
  int index = -7;
  EXPECT_EQ(GetListBoxSelData(host.control, &index), 6);
  EXPECT_EQ(index, 1);
}

TEST(ListUtils, ListControlSelectionAnswersForFirstSelectedRow) {
  ControlHost host(WC_LISTVIEWA, LVS_REPORT);
  AddColumns(host.control, 1);
  AddRows(host.control, {100, 200, 300});
  int index = 5;
  EXPECT_EQ(GetListCtrlSelData(host.control, &index), 0);
  EXPECT_EQ(index, -1);
  SelectListCtrlByData(host.control, 300);
  // Whether or not row 2 stays selected, the first selected row in index order is row 1, with data
  // 200.
  SelectListCtrlByData(host.control, 200);
  EXPECT_EQ(GetListCtrlSelData(host.control, &index), 200);
  EXPECT_EQ(index, 1);
  SelectListCtrlByData(host.control, 999);  // nothing matches: selection unchanged
  EXPECT_EQ(GetListCtrlSelData(host.control, &index), 200);
}

TEST(ListUtils, EnableAndShowIfCreated) {
  ControlHost host("BUTTON", BS_PUSHBUTTON);
  // 0 disables and hides the window, 1 enables and shows it.
  EnableAndShowIfCreated(host.control, 0);
  EXPECT_FALSE(::IsWindowEnabled(host.control));
  EXPECT_FALSE(::GetWindowLongA(host.control, GWL_STYLE) & WS_VISIBLE);
  EnableAndShowIfCreated(host.control, 1);
  EXPECT_TRUE(::IsWindowEnabled(host.control));
  EXPECT_TRUE(::GetWindowLongA(host.control, GWL_STYLE) & WS_VISIBLE);
  EnableAndShowIfCreated(nullptr, 1);  // no window: nothing happens
}

TEST(ListUtils, ReadRegistryDefaultValue) {
  const char* path = "Software\\Tarnwick Tests\\DefaultValue";
  HKEY key;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), 0);
  ::RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("firefox.exe"), 12);
  ::RegCloseKey(key);
  char buf[8] = "unset";
  // Returns 0 on success; the 8-byte buffer keeps 7 characters and the terminator.
  EXPECT_EQ(ReadRegistryDefaultValue(HKEY_CURRENT_USER, path, buf, sizeof(buf)), 0);
  EXPECT_STREQ(buf, "firefox");  // cut to size - 1
  strcpy(buf, "unset");
  // A missing key returns nonzero and leaves the buffer as it was.
  EXPECT_NE(ReadRegistryDefaultValue(HKEY_CURRENT_USER, "Software\\Tarnwick Tests\\Nope", buf, sizeof(buf)),
            0);
  EXPECT_STREQ(buf, "unset");
  ::RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Tarnwick Tests\\DefaultValue");
}

// A list view only borrows a lent image list: when the list view goes, the
// list is still there for its other users, whether or not the list view was
// made to share its lists.
TEST(ListUtils, ALentImageListOutlivesTheListView) {
  // Checked once without the share style and once with it.
  const DWORD styles[] = {LVS_REPORT, LVS_REPORT | LVS_SHAREIMAGELISTS};
  for (DWORD style : styles) {
    SCOPED_TRACE(style);
    HIMAGELIST images = ::ImageList_Create(16, 16, ILC_COLOR24, 2, 2);
    ASSERT_NE(images, nullptr);
    // Two images in the list, so the count read after the list view is gone shows that the list is
    // intact.
    ASSERT_EQ(::ImageList_SetImageCount(images, 2), TRUE);
    {
      ControlHost host(WC_LISTVIEWA, style);
      ASSERT_NE(host.control, nullptr);
      LendImageList(host.control, LVSIL_SMALL, images);
      EXPECT_EQ(reinterpret_cast<HIMAGELIST>(::SendMessageA(host.control, LVM_GETIMAGELIST, LVSIL_SMALL, 0)),
                images);
      // Lending the list sets the share style on the list view even when it was made without it.
      EXPECT_NE(::GetWindowLongA(host.control, GWL_STYLE) & LVS_SHAREIMAGELISTS, 0);
    }
    // The list view died at the end of the block, yet the list still holds its 2 images and
    // destroying it here succeeds.
    EXPECT_EQ(::ImageList_GetImageCount(images), 2);
    EXPECT_TRUE(::ImageList_Destroy(images));
  }
}
