// Group names with "&" in the bid group pane's owner-drawn menu: each group's
// item, read back, holds the name with "&" doubled, and the item drawn as the
// menu draws it shows the name exactly as the name drawn without prefix
// processing (no "Tools _parts" with an access key made of the blank).
#include <gtest/gtest.h>

#include <string>

#include "app/groups/DlgDeleteGroup.h"
#include "app/groups/GroupTreeBar.h"
#include "app/groups/GroupWindowServices.h"
#include "auctions/AuctionList.h"
#include "auctions/BidGroupList.h"
#include "base/SyncObjects.h"
#include "controls/menus/KVMenu.h"
#include "framework/App.h"
#include "resources/groups_ids.h"
#include "settings/ProfileStore.h"
#include "tests/app/groups/GroupTestEnvironment.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/TestPaths.h"
#include "tests/support/RealInput.h"
#include "tests/support/TextRendering.h"
#include "tests/support/WindowCapture.h"

using text_rendering::AmpersandName;
using text_rendering::Canvas;
using text_rendering::kAmpersandNames;

namespace {
constexpr int kGroupId = 3;
constexpr int kWidth = 220;
// Where the menu puts an item's text: after the image column (the image and
// its padding) and the gap to the text, up to an image's width before the
// item's right edge.
constexpr int kTextLeft = 16 + 7 + 8;
constexpr int kTextRightGap = 16;

struct Owner : CWnd {
  bool Make() {
    CreateArgs a;
    a.style = WS_POPUP | WS_VISIBLE;
    a.x = 50;
    a.y = 50;
    a.cx = 300;
    a.cy = 100;
    return Create(a);
  }
  ~Owner() override {
    if (m_hWnd) DestroyWindow();
  }
};

void Draw(KVMenu& menu, KVMenuItem* item, Canvas& canvas) {
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_MENU;
  dis.hDC = canvas.Dc();
  dis.rcItem = {0, 0, canvas.Width(), canvas.Height()};
  dis.itemData = reinterpret_cast<ULONG_PTR>(item);
  menu.DrawItem(&dis);
}

// The item with its own text, drawn in place as the menu draws it.
void DrawWithText(KVMenu& menu, KVMenuItem* item, Canvas& canvas, const std::string& text, UINT noPrefix) {
  const std::wstring kept = item->text;
  item->text.clear();
  Draw(menu, item, canvas);
  item->text = kept;
  LOGFONTW lf = {};
  ASSERT_TRUE(KVMenu::GetMenuFont(&lf));
  HFONT font = ::CreateFontIndirectW(&lf);
  canvas.Text(text, font, RECT{kTextLeft, 0, canvas.Width() - kTextRightGap, canvas.Height()},
              ::GetSysColor(COLOR_MENUTEXT), DT_SINGLELINE | DT_VCENTER | DT_LEFT | noPrefix);
  ::DeleteObject(font);
}
}  // namespace

class GroupMenuNamesTest : public ::testing::TestWithParam<AmpersandName> {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(env.Start("GroupNames"));
    ASSERT_TRUE(owner.Make());
    GetGroupWindowServices().GridWindow = owner.m_hWnd;
    GetBidGroupList().RemoveAll();
    GetBidGroupList().Add(new CBidGroup(kGroupId, GetParam().typed, -1));
  }
  void TearDown() override { env.Stop(); }

  GroupTestEnvironment env;
  Owner owner;
};

TEST_P(GroupMenuNamesTest, TheGroupsItemShowsItsNameAsTyped) {
  const AmpersandName& name = GetParam();
  CGroupTreeBar bar;
  ASSERT_TRUE(bar.CreatePane(&owner, 0));
  KVMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  bar.BuildMenu(menu);
  KVMenuItem* item = nullptr;
  for (const auto& entry : menu.Items())
    if (entry->id == 36864u + kGroupId) item = entry.get();
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(std::string(item->text.begin(), item->text.end()), name.shownAs);

  const int height = ::GetSystemMetrics(SM_CYMENU);
  Canvas drawn(kWidth, height), asTyped(kWidth, height), prefixed(kWidth, height);
  Draw(menu, item, drawn);
  DrawWithText(menu, item, asTyped, name.typed, DT_NOPREFIX);
  DrawWithText(menu, item, prefixed, name.typed, 0);
  Canvas blank(kWidth, height);
  DrawWithText(menu, item, blank, "", DT_NOPREFIX);
  ASSERT_GT(text_rendering::DifferingPixels(asTyped, blank), 0) << "the name has ink";
  EXPECT_EQ(text_rendering::DifferingPixels(drawn, asTyped), 0);
  // The name given to the menu as it is would not show as typed.
  if (name.misreadAsItIs) {
    EXPECT_GT(text_rendering::DifferingPixels(prefixed, asTyped), 0);
  }
}

// The pane's menu itself, open on the screen: the group's item shows the ink
// of the name drawn without prefix processing in the menu's font.
TEST_P(GroupMenuNamesTest, TheOpenMenuShowsTheNameAsTyped) {
  const AmpersandName& name = GetParam();
  CGroupTreeBar bar;
  ASSERT_TRUE(bar.CreatePane(&owner, 0));
  real_input::FocusWindow(owner.m_hWnd);
  CWindowCapture shownMenu;
  ASSERT_TRUE(text_rendering::CaptureOpenedMenu(
      owner.m_hWnd, [&] { bar.ShowPaneAt(60, 40, 160, 60); }, &shownMenu))
      << "the menu never opened";
  shownMenu.SaveBmp("GroupPaneMenu" + std::string(name.misreadAsItIs ? "" : "Lone") + ".bmp");

  LOGFONTW lf = {};
  ASSERT_TRUE(KVMenu::GetMenuFont(&lf));
  HFONT font = ::CreateFontIndirectW(&lf);
  const int height = ::GetSystemMetrics(SM_CYMENU);
  Canvas asTyped(kWidth, height), prefixed(kWidth, height);
  for (Canvas* canvas : {&asTyped, &prefixed}) canvas->Fill(RGB(255, 255, 255));
  const RECT line = {2, 0, kWidth, height};
  asTyped.Text(name.typed, font, line, RGB(0, 0, 0), DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
  prefixed.Text(name.typed, font, line, RGB(0, 0, 0), DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  ::DeleteObject(font);
  EXPECT_TRUE(text_rendering::HoldsInkOf(shownMenu, asTyped));
  if (name.misreadAsItIs) {
    EXPECT_FALSE(text_rendering::HoldsInkOf(shownMenu, prefixed));
  }
}

// The delete dialog's question names the group as typed.
TEST_P(GroupMenuNamesTest, TheDeleteQuestionShowsTheNameAsTyped) {
  const AmpersandName& name = GetParam();
  CDlgDeleteGroup dialog(kGroupId, nullptr);
  ASSERT_TRUE(dialog.Create(IDD_DELETE_GROUP, nullptr));
  ::ShowWindow(dialog.m_hWnd, SW_SHOWNA);
  HWND question = dialog.GetDlgItem(IDC_DELETE_GROUP_QUESTION);
  ASSERT_NE(question, nullptr);
  EXPECT_TRUE(::GetWindowLongA(question, GWL_STYLE) & SS_NOPREFIX);
  char text[512] = "";
  ::GetWindowTextA(question, text, sizeof(text));
  EXPECT_NE(std::string(text).find(std::string("(") + name.typed + ")"), std::string::npos) << text;
  EXPECT_EQ(text_rendering::LabelDifference(question, DT_NOPREFIX), 0);
  if (name.misreadAsItIs) {
    EXPECT_GT(text_rendering::LabelDifference(question, 0), 0);
  }
  dialog.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Names, GroupMenuNamesTest, ::testing::ValuesIn(kAmpersandNames),
                         [](const ::testing::TestParamInfo<AmpersandName>& info) {
                           return "name" + std::to_string(info.index);
                         });
