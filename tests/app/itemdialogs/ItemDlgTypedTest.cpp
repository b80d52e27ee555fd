// The item dialog takes what the user types and shows what the user typed:
// a real click into the right-aligned amount box, left of its figures, while
// another control has the focus, then typed digits give exactly the typed
// amount (a second click places the caret); and the group label shows a
// group's name with "&" as typed, drawn exactly as the name drawn without
// prefix processing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/itemdialogs/BidSignInTest.h"
#include "app/itemdialogs/ItemDlg.h"
#include "auctions/AuctionList.h"
#include "auctions/BidGroupList.h"
#include "base/SyncObjects.h"
#include "resources/itemdetail_ids.h"
#include "settings/EbayAccount.h"
#include "site/EbayClock.h"
#include "site/SiteTable.h"
#include "tests/app/grid/GridFixture.h"
#include "tests/app/itemdialogs/ItemDlgFixture.h"
#include "tests/support/AuctionListAccess.h"
#include "tests/support/RealInput.h"
#include "tests/support/TextRendering.h"
#include "tests/support/WindowCapture.h"
#include "tests/support/AppSettingsAccess.h"

using text_rendering::AmpersandName;
using text_rendering::kAmpersandNames;

namespace {
constexpr int kGroupId = 41;

std::string Text(HWND window) {
  char text[256] = "";
  ::GetWindowTextA(window, text, sizeof(text));
  return text;
}

class ItemDlgTypedTest : public ItemDlgFixture {
protected:
  void TearDown() override {
    real_input::LeftButtonUp();
    ItemDlgFixture::TearDown();
  }
  // The quantity box takes input (and the focus).
  CAuctionItem* Make(const char* number, int price) { return ItemDlgFixture::Make(number, price, 3); }
  void Open(CAuctionItem* a) {
    ASSERT_TRUE(dialog.CreateModeless({a}, nullptr));
    ::SetWindowPos(dialog.m_hWnd, HWND_TOP, 10, 10, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    real_input::PumpFor(50);
  }
  void Pump(DWORD ms) { PumpWithDialogKeys(dialog.m_hWnd, ms); }
  void ClickLeftOfTheFigures(HWND box) {
    RECT rc;
    ::GetClientRect(box, &rc);
    POINT pt = {rc.left + 3, (rc.top + rc.bottom) / 2};
    ::ClientToScreen(box, &pt);
    real_input::MoveMouseTo(pt);
    real_input::LeftButtonDown();
    // As a hand clicks: the mouse moves a pixel while the button is down.
    real_input::MoveMouseTo(POINT{pt.x + 1, pt.y});
    real_input::LeftButtonUp();
    Pump(60);
  }
  void TypeDigits(const char* digits) { TypeDigitKeys(dialog.m_hWnd, digits); }
};
}  // namespace

TEST_F(ItemDlgTypedTest, AClickLeftOfTheAmountThenDigitsGiveExactlyTheTypedAmount) {
  CAuctionItem* a = Make("200000301", 1000);
  a->MaxBid = 1500;
  Open(a);
  HWND box = dialog.GetDlgItem(IDC_ITEM_AMOUNT);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(::GetWindowLongA(box, GWL_STYLE) & ES_RIGHT);
  ASSERT_EQ(Text(box), "15.00");
  HWND quantity = dialog.GetDlgItem(IDC_ITEM_QUANTITY);
  real_input::FocusWindow(quantity);
  ASSERT_EQ(::GetFocus(), quantity);

  ClickLeftOfTheFigures(box);
  ASSERT_EQ(::GetFocus(), box);
  TypeDigits("20");
  EXPECT_EQ(Text(box), "20.00");
  EXPECT_DOUBLE_EQ(dialog.AmountEdit().GetAmount(), 20.0);
  {
    // The dialog as it shows after the typing, for a look by eye.
    CWindowCapture shot;
    if (shot.CaptureScreen(dialog.m_hWnd)) shot.SaveBmp("ItemDialogTypedAmount.bmp");
  }

  // The box has the focus now: a click places the caret before the figures
  // (a click apart from the first, not a double click).
  Pump(::GetDoubleClickTime() + 50);
  ClickLeftOfTheFigures(box);
  DWORD start = 0, end = 0;
  ::SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, end) << "a caret, not a selection";
  TypeDigits("5");
  EXPECT_EQ(Text(box), "520.00");
}

class ItemDlgGroupLabelTest : public ItemDlgTypedTest, public ::testing::WithParamInterface<AmpersandName> {
protected:
  void SetUp() override {
    ItemDlgTypedTest::SetUp();
    ASSERT_TRUE(AcquireLock(kLockData));
    GetBidGroupList().RemoveAll();
    GetBidGroupList().Add(new CBidGroup(kGroupId, GetParam().typed, -1));
    ReleaseLock(kLockData);
  }
  void TearDown() override {
    ItemDlgTypedTest::TearDown();
    if (AcquireLock(kLockData)) {
      GetBidGroupList().RemoveAll();
      ReleaseLock(kLockData);
    }
  }
};

TEST_P(ItemDlgGroupLabelTest, TheGroupLabelShowsTheNameAsTyped) {
  const AmpersandName& name = GetParam();
  CAuctionItem* a = Make("200000302", 1000);
  a->GroupId = kGroupId;
  Open(a);
  HWND label = dialog.GetDlgItem(IDC_INFO_GROUP_SUMMARY);
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(::GetWindowLongA(label, GWL_STYLE) & SS_NOPREFIX);
  // The label holds the group's name (with its auction count, when counted).
  const std::string shown = Text(label);
  ASSERT_EQ(shown.compare(0, std::string(name.typed).size(), name.typed), 0) << shown;

  // Painted as its text drawn without prefix processing; a label that read
  // "&" would look otherwise.
  EXPECT_EQ(text_rendering::LabelDifference(label, DT_NOPREFIX), 0);
  if (name.misreadAsItIs) {
    EXPECT_GT(text_rendering::LabelDifference(label, 0), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Names, ItemDlgGroupLabelTest, ::testing::ValuesIn(kAmpersandNames),
                         [](const ::testing::TestParamInfo<AmpersandName>& info) {
                           return "name" + std::to_string(info.index);
                         });
