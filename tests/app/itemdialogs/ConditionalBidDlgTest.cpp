// The conditional-bid dialog as a real window over the real collection:
// the picker lists only pending auctions ending strictly earlier, sorted by
// item number, selects the only one or the current condition; "auction has
// no bids" stands in for the picker and is refused for an auction with bids;
// OK stores the condition and Cancel removes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/itemdialogs/ConditionalBidDlg.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionItem.h"
#include "auctions/AuctionList.h"
#include "base/SyncObjects.h"
#include "controls/tray/BalloonTip.h"
#include "resources/biddialogs_ids.h"
#include "tests/support/AuctionListAccess.h"

class ConditionalBidDlgTest : public ::testing::Test {
protected:
  // The sync objects are named with the process id, so the names used here differ from those of
  // any other process.
  void SetUp() override {
    const std::string scope = ".cond" + std::to_string(::GetCurrentProcessId());
    ASSERT_EQ(GetSyncObjects().CreateSyncObjects(scope.c_str()), 0);
  }
  // Hides any balloon left by a test, empties the shared auction list, then closes the sync
  // objects.
  void TearDown() override {
    DestroyBalloon();
    EXPECT_TRUE(ClearCollection(GetAuctionList()));
    GetSyncObjects().CloseSyncObjects();
  }
  // Adds an auction that ends endOffset seconds after kBase. Only pending auctions get a snipe at
  // bid time, so the others cannot count as having a pending bid.
  CAuctionItem* Add(const char* number, int endOffset, int state = kStatePending, const char* title = "lot") {
    auto* a = new CAuctionItem();
    CopyItemText(a->ItemNumber, number);
    a->SetTitle(title);
    a->State = state;
    a->SnipeKind = state == kStatePending ? kSnipeAtBidTime : kSnipeNone;
    a->MaxBid = 1000;
    a->EndTime = kBase + CTimeSpan(endOffset);
    ListedOf(GetAuctionList()).Add(a);
    return a;
  }
  static std::vector<std::string> Entries(CConditionalBidDlg& dialog) {
    std::vector<std::string> out;
    for (int i = 0; i < dialog.Picker().GetCount(); ++i) out.push_back(dialog.Picker().GetEntryText(i));
    return out;
  }
  // Chooses a condition type by combo index and sends the CBN_SELCHANGE that CB_SETCURSEL does not
  // send. The return value is always 0.
  static int SelectType(CConditionalBidDlg& dialog, int index) {
    HWND types = dialog.GetDlgItem(IDC_CONDITION_TYPE);
    ::SendMessageA(types, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_CONDITION_TYPE, CBN_SELCHANGE),
                       reinterpret_cast<LPARAM>(types));
    return 0;
  }
  // Shown within the dialog (the dialog itself is never made visible here).
  static bool Shown(HWND window) { return (::GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) != 0; }
  static bool OkEnabled(CConditionalBidDlg& dialog) {
    return ::IsWindowEnabled(dialog.GetDlgItem(IDOK)) != 0;
  }

  const CTime kBase{2026, 6, 1, 12, 0, 0};
};

// The target ends at +600. Of the others, only the pending auctions at +100 and +200 end strictly
// earlier, and they are listed by item number after the placeholder entry.
TEST_F(ConditionalBidDlgTest, PickerListsEarlierPendingAuctionsSortedByNumber) {
  CAuctionItem* target = Add("500000000005", 600, kStatePending, "Brass <b>sextant</b>");
  Add("300000000003", 100, kStatePending, "charts");
  Add("100000000001", 200, kStatePending, "compass");
  Add("200000000002", 600, kStatePending, "same end");  // not strictly earlier
  Add("400000000004", 900, kStatePending, "later");     // ends after
  Add("150000000001", 50, kStateOpen, "no snipe");      // no pending bid
  Add("120000000001", 100, kStateWon, "closed");        // not pending
  CConditionalBidDlg dialog(target, nullptr);
  ASSERT_TRUE(dialog.Create(IDD_CONDITIONAL_BID, nullptr));
  EXPECT_EQ(dialog.TitleLabel().GetHtmlText(), "<b>500000000005 Brass &lt;b>sextant&lt;/b></b>");
  EXPECT_EQ(Entries(dialog), (std::vector<std::string>{" Select auction ...", "100000000001 - compass",
                                                       "300000000003 - charts"}));
  EXPECT_EQ(dialog.Picker().GetSelected(), -1);
  EXPECT_FALSE(OkEnabled(dialog)) << "no auction picked";
  // The placeholder entry at index 0 has an empty item number.
  EXPECT_EQ(dialog.Picker().GetItemNumber(0), "");
  dialog.Picker().Select(2);
  // Select does not notify on its own, so the selection change is sent by hand, and that enables
  // OK.
  dialog.SendMessage(WM_COMMAND, MAKEWPARAM(CAuctionPickerCombo::kControlId, CBN_SELCHANGE),
                     reinterpret_cast<LPARAM>(dialog.Picker().m_hWnd));
  EXPECT_TRUE(OkEnabled(dialog));
  SelectType(dialog, 1);  // "auction is lost"
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(dialog.IsWindow());
  // Combo index 1 is stored as condition type 2, so the stored type is the index plus one.
  EXPECT_EQ(target->ConditionType, 2);
  EXPECT_STREQ(target->ConditionItem, "300000000003");

  // Opened again: the current condition is selected.
  CConditionalBidDlg again(target, nullptr);
  ASSERT_TRUE(again.Create(IDD_CONDITIONAL_BID, nullptr));
  // Reopening selects the stored auction, 300000000003, at index 2, and sets the type combo back
  // to index 1.
  EXPECT_EQ(again.Picker().GetSelected(), 2);
  EXPECT_EQ(::SendMessageA(again.GetDlgItem(IDC_CONDITION_TYPE), CB_GETCURSEL, 0, 0), 1);
  again.DestroyWindow();
}

// With a single candidate it is selected at once. An auction with no earlier pending auctions gets
// one message entry and a disabled picker.
TEST_F(ConditionalBidDlgTest, TheOnlyCandidateIsSelectedAndNoneDisablesThePicker) {
  CAuctionItem* target = Add("500000000005", 600);
  CAuctionItem* only = Add("300000000003", 100);
  CConditionalBidDlg dialog(target, nullptr);
  ASSERT_TRUE(dialog.Create(IDD_CONDITIONAL_BID, nullptr));
  EXPECT_EQ(dialog.Picker().GetItemNumber(), std::string(only->ItemNumber));
  EXPECT_TRUE(OkEnabled(dialog));
  dialog.DestroyWindow();

  CConditionalBidDlg first(only, nullptr);
  ASSERT_TRUE(first.Create(IDD_CONDITIONAL_BID, nullptr));
  EXPECT_EQ(Entries(first), std::vector<std::string>{"No open auctions with pending bid"});
  EXPECT_FALSE(::IsWindowEnabled(first.Picker().m_hWnd));
  EXPECT_FALSE(OkEnabled(first));
  first.DestroyWindow();
}

// The stored condition is type 1. Choosing combo index 2 swaps the picker for the no-bids text,
// and index 0 swaps them back.
TEST_F(ConditionalBidDlgTest, NoBidsConditionIsRefusedForAnAuctionWithBidsAndCancelClears) {
  CAuctionItem* target = Add("500000000005", 600);
  target->SetCondition(1, "300000000003", 0);
  target->BidCount = 2;
  CConditionalBidDlg dialog(target, nullptr);
  ASSERT_TRUE(dialog.Create(IDD_CONDITIONAL_BID, nullptr));
  SelectType(dialog, 2);  // "auction has no bids"
  EXPECT_TRUE(Shown(dialog.GetDlgItem(IDC_CONDITION_NO_BIDS_TEXT)));
  EXPECT_FALSE(Shown(dialog.Picker().m_hWnd));
  SelectType(dialog, 0);
  EXPECT_FALSE(Shown(dialog.GetDlgItem(IDC_CONDITION_NO_BIDS_TEXT)));
  EXPECT_TRUE(Shown(dialog.Picker().m_hWnd));
  SelectType(dialog, 2);
  EXPECT_TRUE(OkEnabled(dialog));
  // With BidCount 2, OK leaves the dialog open, shows a balloon and keeps the old type 1.
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(dialog.IsWindow());
  EXPECT_STREQ(GetBalloonText(), "Auction has bids already");
  EXPECT_EQ(target->ConditionType, 1);

  target->BidCount = 0;
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_FALSE(dialog.IsWindow());
  // With no bids, OK stores type 3 and clears the condition item, because no other auction is
  // involved.
  EXPECT_EQ(target->ConditionType, 3);
  EXPECT_STREQ(target->ConditionItem, "");

  CConditionalBidDlg cancelled(target, nullptr);
  ASSERT_TRUE(cancelled.Create(IDD_CONDITIONAL_BID, nullptr));
  EXPECT_EQ(::SendMessageA(cancelled.GetDlgItem(IDC_CONDITION_TYPE), CB_GETCURSEL, 0, 0), 2);
  cancelled.SendMessage(WM_COMMAND, IDCANCEL, 0);
  // Cancel removes the condition, setting the type to 0.
  EXPECT_EQ(target->ConditionType, 0);
}

// The background is erased into a memory bitmap the size of the client area, and pixels are read
// two columns in from the right edge.
TEST_F(ConditionalBidDlgTest, UpperQuarterIsPaintedInTheDetailColour) {
  CAuctionItem* target = Add("500000000005", 600);
  CConditionalBidDlg dialog(target, nullptr);
  ASSERT_TRUE(dialog.Create(IDD_CONDITIONAL_BID, nullptr));
  RECT rc;
  ::GetClientRect(dialog.m_hWnd, &rc);
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, rc.right, rc.bottom);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  dialog.SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  // The upper quarter, checked on row 1 and on the last row before rc.bottom / 4, has the detail
  // colour. The bottom has the button-face colour.
  EXPECT_EQ(::GetPixel(dc, rc.right - 2, 1), RGB(238, 238, 248));
  EXPECT_EQ(::GetPixel(dc, rc.right - 2, rc.bottom / 4 - 1), RGB(238, 238, 248));
  EXPECT_EQ(::GetPixel(dc, rc.right - 2, rc.bottom - 2), ::GetSysColor(COLOR_BTNFACE));
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  dialog.DestroyWindow();
}
