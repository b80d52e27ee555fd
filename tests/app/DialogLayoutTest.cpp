// Every dialog and page template of the program made as a real window, and
// the windows whose look is their own: nothing past the client area, no two
// visible controls on top of each other, every caption fitting in its font;
// the item dialog's and the detail pane's captions on their colour, every
// small image button showing its icon, and the time left counting.
#include <gtest/gtest.h>

#include "framework/Win.h"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/itemdialogs/AuctionPanelDlg.h"
#include "app/groups/DlgAddGroup.h"
#include "app/groups/GroupAlertPage.h"
#include "app/itemdialogs/ItemDlg.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionList.h"
#include "framework/Wnd.h"
#include "resources/resource.h"
#include "site/EbayClock.h"
#include "site/SiteTable.h"
#include "tests/app/grid/GridFixture.h"
#include "tests/support/DialogLayout.h"
#include "tests/support/MessagePump.h"
#include "tests/support/WindowCapture.h"
#include "tests/support/AuctionListAccess.h"

namespace {

// Templates (or controls of them) that keep a layout the checks refuse.
const std::vector<LayoutAllowance> kTemplateAllowances = {};

INT_PTR CALLBACK PlainDialogProc(HWND, UINT msg, WPARAM, LPARAM) {
  return msg == WM_INITDIALOG ? TRUE : FALSE;
}

BOOL CALLBACK CollectDialogId(HMODULE, LPCSTR, LPSTR name, LONG_PTR param) {
  if (IS_INTRESOURCE(name))
    reinterpret_cast<std::vector<int>*>(param)->push_back(
        static_cast<int>(reinterpret_cast<ULONG_PTR>(name)));
  return TRUE;
}

// Every dialog template in the program's resources.
std::vector<int> DialogTemplateIds() {
  std::vector<int> ids;
  ::EnumResourceNamesA(GetResourceInstance(), MAKEINTRESOURCEA(5) /* RT_DIALOG */, &CollectDialogId,
                       reinterpret_cast<LONG_PTR>(&ids));
  return ids;
}

// The template's style (both template forms).
DWORD TemplateStyle(int id) {
  HRSRC found = ::FindResourceA(GetResourceInstance(), MAKEINTRESOURCEA(id), MAKEINTRESOURCEA(5));
  if (found == nullptr) return 0;
  const auto* words = static_cast<const WORD*>(::LockResource(::LoadResource(GetResourceInstance(), found)));
  if (words == nullptr) return 0;
  if (words[0] == 1 && words[1] == 0xFFFF)
    return *reinterpret_cast<const DWORD*>(words + 6);  // DLGTEMPLATEEX
  return *reinterpret_cast<const DWORD*>(words);
}

class Host : public CWnd {
public:
  bool Make() {
    CreateArgs a;
    a.style = WS_POPUP | WS_CLIPCHILDREN;
    a.cx = 900;
    a.cy = 700;
    return Create(a);
  }
};

void PrepareControls() {
  INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_WIN95_CLASSES | ICC_DATE_CLASSES | ICC_ANIMATE_CLASS};
  ::InitCommonControlsEx(&icc);
  ::LoadLibraryA("riched20.dll");
}

}  // namespace

TEST(DialogLayoutCheckTest, FindsAControlPastTheEdgeAnOverlapAndAClippedCaption) {
  PrepareControls();
  Host host;
  ASSERT_TRUE(host.Make());
  HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  auto make = [&](const char* kind, const char* text, DWORD style, int id, int x, int y, int cx, int cy) {
    HWND w = ::CreateWindowExA(0, kind, text, WS_CHILD | WS_VISIBLE | style, x, y, cx, cy, host.m_hWnd,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    ::SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    return w;
  };
  ::SetWindowPos(host.m_hWnd, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
  make("Static", "Synchronize with eBay time every", SS_LEFT, 11, 10, 10, 40, 14);  // too narrow
  make("Edit", "", WS_BORDER, 12, 30, 12, 60, 20);                                  // over the label
  make("Button", "OK", BS_PUSHBUTTON, 13, 260, 170, 80, 24);                        // past the edge
  make("Button", "Frame", BS_GROUPBOX, 14, 100, 60, 150, 90);
  make("Button", "Inside", BS_AUTOCHECKBOX, 15, 110, 80, 100, 20);  // inside its frame: fine
  // A push button 8 pixels wider than its caption's advance: its edges and
  // margins take more, so the button cuts the caption.
  {
    HDC dc = ::GetDC(host.m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE caption = {};
    ::GetTextExtentPoint32A(dc, "Import auctions", 15, &caption);
    ::SelectObject(dc, old);
    ::ReleaseDC(host.m_hWnd, dc);
    make("Button", "Import auctions", BS_PUSHBUTTON, 16, 10, 160, caption.cx + 8, 24);
  }

  std::vector<std::string> inside, overlap, texts;
  CDialogLayoutCheck check(host.m_hWnd, "made up");
  check.CheckInsideClient(inside);
  check.CheckNoOverlap(overlap);
  check.CheckTextsFit(texts);
  ASSERT_EQ(inside.size(), 1u) << JoinFaults(inside);
  EXPECT_NE(inside[0].find("control 13"), std::string::npos) << inside[0];
  ASSERT_EQ(overlap.size(), 1u) << JoinFaults(overlap);
  EXPECT_NE(overlap[0].find("control 11"), std::string::npos) << overlap[0];
  EXPECT_NE(overlap[0].find("control 12"), std::string::npos) << overlap[0];
  ASSERT_EQ(texts.size(), 2u) << JoinFaults(texts);
  EXPECT_NE(texts[0].find("Synchronize with eBay time every"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("control 16 \"Import auctions\""), std::string::npos) << texts[1];

  // An allowance with its reason takes the control out of the checks.
  const std::vector<LayoutAllowance> allow = {{0, 13, "made up"}};
  std::vector<std::string> allowed;
  CDialogLayoutCheck(host.m_hWnd, "made up", 0, allow).CheckInsideClient(allowed);
  EXPECT_TRUE(allowed.empty()) << JoinFaults(allowed);
  host.DestroyWindow();
}

TEST(DialogLayoutTest, EveryTemplateLaysOutCleanly) {
  PrepareControls();
  Host host;
  ASSERT_TRUE(host.Make());
  const std::vector<int> ids = DialogTemplateIds();
  // The enumeration sees the templates this test is about.
  for (int id : {IDD_OPTIONS, IDD_OPT_GENERAL, IDD_ITEM, IDD_AUCTION_PANEL, IDD_IMPORT_SHEET, IDD_ADD_GROUP})
    EXPECT_NE(std::find(ids.begin(), ids.end(), id), ids.end()) << id;
  EXPECT_GE(ids.size(), 60u);

  for (int id : ids) {
    const bool child = (TemplateStyle(id) & WS_CHILD) != 0;
    HWND dialog = ::CreateDialogParamA(GetResourceInstance(), MAKEINTRESOURCEA(id),
                                       child ? host.m_hWnd : nullptr, &PlainDialogProc, 0);
    ASSERT_NE(dialog, nullptr) << "template " << id;
    char caption[128] = "";
    ::GetWindowTextA(dialog, caption, sizeof(caption));
    const std::string name = "template " + std::to_string(id) + " \"" + caption + "\"";
    const std::vector<std::string> faults = CDialogLayoutCheck(dialog, name, id, kTemplateAllowances).Run();
    EXPECT_TRUE(faults.empty()) << JoinFaults(faults);
    ::DestroyWindow(dialog);
  }
  host.DestroyWindow();
}

namespace {

// The pictures' main colours (as the drawing script paints them).
constexpr COLORREF kBlue = RGB(30, 90, 200), kRed = RGB(200, 30, 30), kGreen = RGB(0, 150, 60);
constexpr COLORREF kOrange = RGB(230, 130, 0), kGrey = RGB(110, 110, 110), kYellow = RGB(240, 200, 40);

struct IconCase {
  int id;
  COLORREF colour;  // a colour only the button's icon brings
};

// Whether the button, rendered, shows pixels of the colour.
int CountOnButton(HWND button, COLORREF colour) {
  CWindowCapture capture;
  if (!capture.Render(button)) return -1;
  return capture.CountColor(RECT{0, 0, capture.Width(), capture.Height()}, colour);
}

// An image button's caption beside its icon, as the button lays them out.
void ExpectCaptionFits(CImageButton& button, const char* what) {
  char text[256] = "";
  ::GetWindowTextA(button.m_hWnd, text, sizeof(text));
  RECT client = {};
  ::GetClientRect(button.m_hWnd, &client);
  HDC dc = ::GetDC(button.m_hWnd);
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(button.m_hWnd, WM_GETFONT, 0, 0)));
  SIZE size = {};
  ::GetTextExtentPoint32A(dc, text, ::lstrlenA(text), &size);
  ::SelectObject(dc, old);
  ::ReleaseDC(button.m_hWnd, dc);
  // The margin, the icon, the caption and the border's pixels at both ends.
  const int needed = 3 + button.GetIconWidth() + size.cx + 4;
  EXPECT_LE(needed, client.right) << what << " \"" << text << "\"";
}

}  // namespace

class ItemLookTest : public ::testing::Test {
protected:
  void SetUp() override {
    PrepareControls();
    EnsureGridTestLocks();
    CAppSettings& settings = GetAppSettings();
    if (settings.Sites.IsEmpty()) FillSiteTable(settings.Sites);
    CEbayClock& clock = GetEbayClock();
    clock.SyncLocalTime = CurrentTime();
    clock.SyncEbayTime = clock.SyncLocalTime;
    ASSERT_TRUE(host.Make());
  }
  void TearDown() override {
    if (dialog.m_hWnd != nullptr) dialog.DestroyWindow();
    host.DestroyWindow();
    for (CAuctionItem* a : listed) ListedOf(GetAuctionList()).DetachAt(ListedOf(GetAuctionList()).IndexOf(a));
  }
  // An auction in the collection that shows every small button of the
  // detail area: reserve not met, being refreshed, waiting for a web sync,
  // with a price history.
  CAuctionItem* MakeShown(const char* number) {
    CAuctionItem* a = set.Add(MakeAuction(number, "Leica lens"));
    a->CurrentPrice = 1500;
    a->StartPrice = 900;
    a->BidQuantity = 1;
    a->Quantity = 1;
    a->ItemFlags |= kItemReserveNotMet | kItemWebSyncNeeded | kItemPayPalAccepted;
    a->Activity = kActivityRefreshing;
    ListedOf(GetAuctionList()).Add(a);
    listed.push_back(a);
    return a;
  }
  void Open(CAuctionItem* a) {
    ASSERT_TRUE(dialog.CreateModeless({a}, nullptr));
    ::ShowWindow(dialog.m_hWnd, SW_SHOWNA);
    PumpUntil([] { return false; }, 50);
  }

  Host host;
  AuctionSet set;
  CItemDlg dialog{nullptr};
  std::vector<CAuctionItem*> listed;
};

TEST_F(ItemLookTest, CaptionsOfTheDetailAreaPaintItsColour) {
  Open(MakeShown("310000000001"));
  for (int id : {IDC_INFO_CAP_PRICE, IDC_INFO_CAP_SHIPPING, IDC_INFO_BUY_IT_NOW_CAPTION, IDC_INFO_CAP_MAX_BID,
                 IDC_INFO_CAP_TIME, IDC_INFO_CAP_BIDS, IDC_INFO_CAP_QUANTITY, IDC_INFO_CAP_SELLER,
                 IDC_INFO_CAP_HIGH_BIDDER, IDC_INFO_CAP_LOCATION, IDC_INFO_CAP_SHIPS_TO, IDC_INFO_CAP_ITEM,
                 IDC_INFO_CAP_NOTES, IDC_INFO_CAP_FLAG}) {
    HWND caption = dialog.GetDlgItem(id);
    ASSERT_NE(caption, nullptr) << id;
    CWindowCapture capture;
    ASSERT_TRUE(capture.Render(caption)) << id;
    // Past the caption's text only the background shows.
    EXPECT_EQ(capture.Pixel(capture.Width() - 2, capture.Height() / 2), CAuctionInfoDlg::kDetailBack) << id;
    EXPECT_EQ(capture.CountColor(RECT{0, 0, capture.Width(), capture.Height()}, RGB(255, 255, 255)), 0) << id;
    EXPECT_GT(capture.CountColor(RECT{0, 0, capture.Width(), capture.Height()}, CAuctionInfoDlg::kDetailText),
              0)
        << id;
  }
  // The bid captions stand on the face colour, in black.
  CWindowCapture quantity;
  ASSERT_TRUE(quantity.Render(dialog.GetDlgItem(IDC_ITEM_AMOUNT_CAPTION)));
  EXPECT_EQ(quantity.Pixel(quantity.Width() - 2, quantity.Height() / 2), ::GetSysColor(COLOR_BTNFACE));
}

TEST_F(ItemLookTest, EverySmallImageButtonShowsItsIcon) {
  Open(MakeShown("310000000002"));
  const IconCase cases[] = {
      {IDC_INFO_REFRESH, kBlue},      {IDC_INFO_REFRESHING, kOrange},
      {IDC_INFO_SYNC, kRed},          {IDC_INFO_HISTORY, kGreen},
      {IDC_INFO_RESERVE, kRed},       {IDC_INFO_EDIT_NOTES, kOrange},
      {IDC_INFO_CUSTOM_ALERT, kGrey}, {IDC_INFO_GROUP_PROPERTIES, kYellow},
      {IDC_ITEM_PREVIOUS, kBlue},     {IDC_ITEM_NEXT, kBlue},
      {IDC_ITEM_PAYPAL, kBlue},
  };
  for (const IconCase& c : cases) {
    HWND button = dialog.GetDlgItem(c.id);
    ASSERT_NE(button, nullptr) << c.id;
    EXPECT_TRUE(::IsWindowVisible(button)) << c.id;
    EXPECT_GT(CountOnButton(button, c.colour), 10) << c.id;
  }
}

TEST_F(ItemLookTest, TheTimeLeftCountsWhileTheDialogIsOpen) {
  CAuctionItem* a = MakeShown("310000000003");
  a->EndTime = CurrentTime() + CTimeSpan(0, 0, 20, 30);  // shown to the second
  Open(a);
  CHtmlStatic* label = dialog.Label(IDC_INFO_TIME);
  ASSERT_NE(label, nullptr);
  const std::string first = label->GetHtmlText();
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(PumpUntil([&] { return label->GetHtmlText() != first; }, 4000)) << first;
  // Closed, the dialog leaves no timer behind to tick into a window that is gone.
  HWND window = dialog.m_hWnd;
  dialog.DestroyWindow();
  EXPECT_FALSE(::KillTimer(window, CAuctionInfoDlg::kTimeLeftTimer));
}

TEST_F(ItemLookTest, TheDetailPanesButtonsShowTheirIconsAndWholeCaptions) {
  CAuctionItem* a = MakeShown("310000000004");
  CAuctionPanelDlg panel(nullptr);
  ASSERT_TRUE(panel.CreatePanel(host.m_hWnd));
  ::ShowWindow(host.m_hWnd, SW_SHOWNA);
  ::ShowWindow(panel.m_hWnd, SW_SHOWNA);
  panel.SetSelection({a});
  PumpUntil([] { return false; }, 50);
  const std::vector<std::string> faults =
      CDialogLayoutCheck(panel.m_hWnd, "detail pane", IDD_AUCTION_PANEL, kTemplateAllowances).Run();
  EXPECT_TRUE(faults.empty()) << JoinFaults(faults);
  EXPECT_GT(CountOnButton(panel.GetDlgItem(IDC_PANEL_BID), kGreen), 10);
  EXPECT_GT(CountOnButton(panel.GetDlgItem(IDC_PANEL_DISPLAY_CURRENCY), kGreen), 10);
  EXPECT_GT(CountOnButton(panel.GetDlgItem(IDC_INFO_EDIT_NOTES), kOrange), 10);
  // The bid button's caption and icon, measured as the button lays them out.
  HWND bidWindow = panel.GetDlgItem(IDC_PANEL_BID);
  CImageButton* bidButton = dynamic_cast<CImageButton*>(CWnd::FromHandle(bidWindow));
  ASSERT_NE(bidButton, nullptr);
  ExpectCaptionFits(*bidButton, "detail pane");
  panel.DestroyWindow();
}

TEST_F(ItemLookTest, AddBidGroupShowsEachPageWhole) {
  // The alert page as the program makes it.
  CDlgAddGroup::SetAlertPageFactory(&CGroupAlertPage::Make);
  CDlgAddGroup group(0, nullptr);
  const bool made = group.Create(IDD_ADD_GROUP, nullptr);
  CDlgAddGroup::SetAlertPageFactory(nullptr);
  ASSERT_TRUE(made);
  ::ShowWindow(group.m_hWnd, SW_SHOWNA);
  HWND sheet = nullptr;
  for (HWND child : CDialogLayoutCheck::Children(group.m_hWnd))
    if (::SendMessageA(child, PSM_GETTABCONTROL, 0, 0) != 0) sheet = child;
  ASSERT_NE(sheet, nullptr);
  const int pages =
      TabCtrl_GetItemCount(reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0)));
  EXPECT_EQ(pages, 2);
  for (int i = 0; i < pages; ++i) {
    ::SendMessageA(sheet, PSM_SETCURSEL, i, 0);
    PumpUntil([] { return false; }, 30);
    const std::vector<std::string> faults = CheckEmbeddedSheet(group.m_hWnd, sheet, "Add Bid Group");
    EXPECT_TRUE(faults.empty()) << JoinFaults(faults);
  }
  group.DestroyWindow();
}
