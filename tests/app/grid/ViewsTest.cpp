// The views: the 17 counts over a table of auctions, and the views pane as a
// real window: its tree, the view record it sends, the stored selection and
// the hot selection that a click outside does not commit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/grid/ViewTable.h"
#include "app/grid/ViewsPaneDlg.h"
#include "base/UiMessage.h"
#include "settings/ProfileStore.h"
#include "tests/app/grid/GridFixture.h"
#include "tests/support/MessagePump.h"

namespace {

// A fixed "now" keeps the day arithmetic below independent of the clock.
const CTime kNow(2026, 4, 30, 12, 0, 0);

// A window that records the CUiMessage codes it gets with a copy of any
// view record.
class Receiver : public CWnd {
public:
  // A small hidden owner window that receives the pane's UI messages.
  bool Make() {
    CreateArgs a;
    a.style = WS_POPUP;
    a.cx = a.cy = 50;
    return Create(a);
  }
  std::vector<int> codes;
  std::vector<ViewRecord> views;

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_UI_MESSAGE) {
      codes.push_back(static_cast<int>(wp));
      // lParam carries the message. Only a file-opened code with data has its view record copied,
      // so later checks do not depend on the sender's record.
      auto* m = reinterpret_cast<CUiMessage*>(lp);
      if (wp == kUiFileOpened && m != nullptr && m->Data != nullptr)
        views.push_back(*static_cast<ViewRecord*>(m->Data));
      return 1;
    }
    return CWnd::WindowProc(msg, wp, lp);
  }
};

}  // namespace

TEST(ViewCounts, SeventeenCountsOverATableOfAuctions) {
  EnsureGridTestLocks();
  AuctionSet set;
  // Each added auction gets the same start and end time, days whole days plus one hour before
  // kNow. For example, days = 30 gives 30 days and 1 hour ago. The optional callback then adjusts
  // a single field.
  auto add = [&](int state, int listing, int days, std::function<void(CAuctionItem*)> more = nullptr) {
    CAuctionItem* a = set.Add(MakeAuction("1", "t", state));
    a->ListingKind = listing;
    a->AddedTime = kNow - CTimeSpan(days * 86400 + 3600);
    a->EndTime = kNow - CTimeSpan(days * 86400 + 3600);
    if (more) more(a);
  };
  add(kStateHighBidder, kListingAuction, 1);
  add(kStateOutbid, kListingAuction, 2, [](CAuctionItem* a) { a->SnipeKind = 1; });
  add(kStatePending, kListingFixedPrice, 3, [](CAuctionItem* a) { a->SnipeKind = 1, a->ConditionType = 2; });
  // A far-future end time is what the existing comment calls an unset end: this 40-day-old open
  // auction still counts as recent.
  add(kStateOpen, kListingLive, 40,
      [](CAuctionItem* a) { a->EndTime = TimeFarFuture; });  // unset end: recent
  add(kStateOpen, kListingClassified, 40, [](CAuctionItem* a) { a->ItemFlags = kItemOwnHighBidder; });
  add(kStateWon, kListingAuction, 30);  // exactly 30 whole days (and an hour): still recent
  add(kStateLost, kListingAuction, 31);
  // A closed fixed-price item whose end time is explicitly not set.
  add(kStateClosed, kListingFixedPrice, 45, [](CAuctionItem* a) { a->EndTime = TimeNotSet; });
  add(kStateSellingOpen, kListingAuction, 0);
  add(kStateSellingClosed, kListingAuction, 0);
  ViewCounts counts;
  // The expected table below is the contract for this one call. Every view's count is checked
  // against it, including the overlapping ones such as open, no-bid and deleted.
  CountViews(set.list, 4, kNow, 30, &counts);
  struct Expect {
    int view, count;
  };
  const Expect expected[] = {
      {kViewAll, 10},         {kViewOpen, 6},        {kViewHighBid, 1}, {kViewOutbid, 1},
      {kViewPending, 2},      {kViewConditional, 1}, {kViewNoBid, 4},   {kViewPlacedBid, 1},
      {kViewClosed, 4},       {kViewWon, 1},         {kViewLost, 1},    {kViewRecentlyAdded, 6},
      {kViewRecent, 7},       {kViewSelling, 2},     {kViewDeleted, 4}, {kViewAuctionsOnly, 6},
      {kViewBuyItNowOnly, 2},
  };
  // SCOPED_TRACE adds the view id to any failure, so a wrong count names its view.
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.view);
    EXPECT_EQ(counts.Of(e.view), e.count);
  }
}

class ViewsPaneTest : public ::testing::Test {
protected:
  // Each test starts from the same stored profile: kViewOpen is selected and both checks are
  // cleared. CreatePane reads these values.
  void SetUp() override {
    EnsureGridTestLocks();
    ASSERT_TRUE(owner.Make());
    WriteProfileIntEx(CViewsPaneDlg::kSection, "LastSelectedView", kViewOpen);
    WriteProfileIntEx(CViewsPaneDlg::kSection, "LastSelectedViewA", 0);
    WriteProfileIntEx(CViewsPaneDlg::kSection, "LastSelectedViewB", 0);
  }
  // The pane has to be shown as well as created before the hover and click tests. Without showing
  // it, the tree would not have laid out its item rectangles.
  void Open() {
    ASSERT_TRUE(pane.CreatePane(&owner, 0));
    pane.ShowPaneAtPoint(10, 10);
  }
  void TearDown() override {
    pane.DestroyWindow();
    owner.DestroyWindow();
  }
  // TVM_GETITEMRECT reads the item handle from the start of the RECT it is given, so the handle is
  // copied in before the call. TRUE asks for the text part only.
  RECT ItemRect(int viewId) {
    RECT rc = {};
    HTREEITEM item = FindViewNode(GetViewList(), viewId)->TreeItem;
    std::memcpy(&rc, &item, sizeof(item));
    pane.Tree().SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rc));
    return rc;
  }
  // The midpoint of the item's rectangle, packed as a mouse lParam. For example, (20,36)-(100,52)
  // becomes the point (60,44).
  LPARAM Center(int viewId) {
    RECT rc = ItemRect(viewId);
    return MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
  }
  Receiver owner;
  CViewsPaneDlg pane;
};

TEST_F(ViewsPaneTest, TreeHoldsFifteenViewsAndTheStoredOneIsSelected) {
  Open();
  // The list holds 17 views but the tree shows only 15. The auctions-only view, for one, has no
  // tree item, because it is a check box on the pane.
  EXPECT_EQ(pane.Tree().SendMessage(TVM_GETCOUNT), 15);
  EXPECT_EQ(GetViewList().GetSize(), 17);
  ASSERT_NE(pane.Tree().GetSelectedNode(), nullptr);
  EXPECT_EQ(pane.Tree().GetSelectedNode()->GroupId, kViewOpen);
  EXPECT_EQ(FindViewNode(GetViewList(), kViewAuctionsOnly)->TreeItem, nullptr);
}

TEST_F(ViewsPaneTest, AStoredViewOfZeroOrUnknownSelectsAndSendsNothing) {
  // A stored id of zero and an id that matches no view both give no selection.
  for (int stored : {0, 0x4242}) {
    SCOPED_TRACE(stored);
    WriteProfileIntEx(CViewsPaneDlg::kSection, "LastSelectedView", stored);
    ASSERT_TRUE(pane.CreatePane(&owner, 0));  // not shown: a focused tree picks its first item
    EXPECT_EQ(pane.Tree().GetSelectedNode(), nullptr);
    owner.codes.clear();
    // With nothing selected, SendViewSelection returns 0 and the owner receives no code at all.
    EXPECT_EQ(pane.SendViewSelection(-1, 0, 0), 0);
    EXPECT_TRUE(owner.codes.empty());
    pane.DestroyWindow();
  }
}

TEST_F(ViewsPaneTest, BothChecksGiveListingKindOneAndAPlainCaption) {
  Open();
  AuctionSet set;
  set.Add(MakeAuction("1", "a"));
  // One auction and one fixed-price listing. The auctions-only count is therefore 1, and both
  // checks together cover 2.
  set.Add(MakeAuction("2", "b"))->ListingKind = kListingFixedPrice;
  pane.UpdateViewCounts(set.list, kNow);
  char text[64];
  ::GetDlgItemTextA(pane.m_hWnd, 1054, text, sizeof(text));
  EXPECT_STREQ(text, "Auctions only  (1)");
  // Ticking only the auctions check adds "(A)" to the caption and counts 1. Ticking the second
  // check as well brings back the plain caption with the count of 2.
  pane.CheckDlgButton(1054, BST_CHECKED);
  EXPECT_EQ(pane.GetCaptionText(), "Open auctions (A) (1)");
  pane.CheckDlgButton(1058, BST_CHECKED);
  EXPECT_EQ(pane.GetCaptionText(), "Open auctions (2)");
  // With both checks set, the record sent carries ListingKind 1 and has the listing-valid bit
  // added to its mask.
  pane.SendViewSelection(-1, 0, 0);
  ASSERT_EQ(owner.views.size(), 1u);
  EXPECT_EQ(owner.views[0].ListingKind, 1);
  EXPECT_EQ(owner.views[0].Mask, ViewRecord::kViewValid | ViewRecord::kListingValid);
  EXPECT_EQ(owner.views[0].ViewId, kViewOpen);
  // With only check 1058 left, ListingKind becomes 2. Passing group 7 puts the group id into the
  // record and sets kGroupValid.
  pane.CheckDlgButton(1054, 0);
  pane.SendViewSelection(7, 0, 0);
  EXPECT_EQ(owner.views[1].ListingKind, 2);
  EXPECT_EQ(owner.views[1].GroupId, 7);
  EXPECT_NE(owner.views[1].Mask & ViewRecord::kGroupValid, 0);
}

TEST_F(ViewsPaneTest, HoverThenClickOutsideKeepsTheCommittedView) {
  Open();
  // Hovering moves the tree's selection without committing it.
  pane.Tree().SendMessage(WM_MOUSEMOVE, 0, Center(kViewClosed));
  EXPECT_EQ(pane.Tree().GetSelectedNode()->GroupId, kViewClosed);
  owner.codes.clear();
  // Losing focus to another window puts the committed view (kViewOpen) back, sends nothing and
  // hides the pane.
  pane.Tree().SendMessage(WM_KILLFOCUS, reinterpret_cast<WPARAM>(owner.m_hWnd), 0);
  EXPECT_EQ(pane.Tree().GetSelectedNode()->GroupId, kViewOpen);
  EXPECT_TRUE(owner.codes.empty());
  EXPECT_FALSE(pane.IsWindowVisible());
}

TEST_F(ViewsPaneTest, AClickCommitsSendsTheViewAndCloses) {
  Open();
  pane.Tree().SendMessage(WM_MOUSEMOVE, 0, Center(kViewWon));
  // A right-button press on the hovered item commits it. A mouse commit sends ClearGroup 1,
  // whereas the Enter key below sends 0.
  pane.Tree().SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, Center(kViewWon));
  ASSERT_EQ(owner.views.size(), 1u);
  EXPECT_EQ(owner.views[0].ViewId, kViewWon);
  EXPECT_EQ(owner.views[0].ClearGroup, 1);
  EXPECT_FALSE(pane.IsWindowVisible());
  EXPECT_EQ(pane.Tree().GetCommitted(), FindViewNode(GetViewList(), kViewWon)->TreeItem);
}

TEST_F(ViewsPaneTest, DestroyStoresTheViewAndBothChecks) {
  Open();
  // The view and both checks are stored when the window is destroyed, not when they are chosen.
  // The -1 defaults below make a missing key fail the check.
  pane.SelectView(kViewLost, 0, 0);
  pane.CheckDlgButton(1058, BST_CHECKED);
  pane.DestroyWindow();
  EXPECT_EQ(GetProfileIntEx(CViewsPaneDlg::kSection, "LastSelectedView", 0), kViewLost);
  EXPECT_EQ(GetProfileIntEx(CViewsPaneDlg::kSection, "LastSelectedViewA", -1), 0);
  EXPECT_EQ(GetProfileIntEx(CViewsPaneDlg::kSection, "LastSelectedViewB", -1), 1);
}

TEST_F(ViewsPaneTest, TheButtonCaptionShowsTheViewsImageAndText) {
  Open();
  HDC screen = ::GetDC(nullptr);
  // The caption is drawn into a white 220x24 bitmap in memory, so no visible window is needed to
  // read its pixels.
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 220, 24);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  RECT rc = {0, 0, 220, 24};
  ::FillRect(dc, &rc, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  pane.DrawPaneCaption(dc, rc, false);
  // Counts the non-white pixels in columns [left, right) over the full 24-pixel height.
  auto inked = [dc](int left, int right) {
    int n = 0;
    for (int x = left; x < right; ++x)
      for (int y = 0; y < 24; ++y) n += ::GetPixel(dc, x, y) != RGB(255, 255, 255) ? 1 : 0;
    return n;
  };
  EXPECT_GT(inked(3, 19), 20);    // the selected view's image
  EXPECT_GT(inked(22, 150), 20);  // "Open auctions"
  // Columns 19 to 21 must stay blank, which keeps the image apart from the text.
  EXPECT_EQ(inked(19, 22), 0);
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
}

TEST_F(ViewsPaneTest, EnterChoosesTheHighlightedViewAsAClickDoes) {
  // Straight to the tree, and as the dialog manager hands a key of the
  // pane on.
  for (bool throughDialog : {false, true}) {
    // Both passes must behave identically: the key is either sent straight to the tree or routed
    // by IsDialogMessage, which has to claim it.
    SCOPED_TRACE(throughDialog ? "through the dialog manager" : "to the tree");
    Open();
    owner.views.clear();
    pane.Tree().SendMessage(WM_MOUSEMOVE, 0, Center(kViewLost));
    ASSERT_EQ(pane.Tree().GetSelectedNode()->GroupId, kViewLost);
    // The message is addressed to the tree, as the message loop would deliver a key meant for the
    // focused control.
    MSG enter = {pane.Tree().m_hWnd, WM_KEYDOWN, VK_RETURN, 0x001C0001, 0, {}};
    if (throughDialog)
      EXPECT_TRUE(::IsDialogMessageA(pane.m_hWnd, &enter));
    else
      pane.Tree().SendMessage(WM_KEYDOWN, VK_RETURN, 0x001C0001);
    ASSERT_EQ(owner.views.size(), 1u);
    EXPECT_EQ(owner.views[0].ViewId, kViewLost);
    EXPECT_EQ(owner.views[0].ClearGroup, 0);
    EXPECT_FALSE(pane.IsWindowVisible());
    EXPECT_EQ(pane.Tree().GetCommitted(), FindViewNode(GetViewList(), kViewLost)->TreeItem);
    // Each pass destroys the pane, so the next Open creates it again from the stored profile.
    pane.DestroyWindow();
  }
}
