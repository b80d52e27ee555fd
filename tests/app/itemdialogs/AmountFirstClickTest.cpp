// The bid dialogs open with the focus in the amount box and the amount
// selected; many users click into the box before typing. By real mouse and
// key input over the item dialog and Multiple bid, each opened fresh: the
// first click (left of the amount, on it, twitching across a digit, right of
// it) keeps the amount selected, so "20" reads 20.00 and OK stores $20.00
// (Multiple bid on each selected auction without a bid); a second click
// apart from the first places the caret, and "5" goes there.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "app/itemdialogs/BidSignInTest.h"
#include "app/itemdialogs/ItemDlg.h"
#include "app/itemdialogs/MultipleBidDlg.h"
#include "auctions/AuctionFlags.h"
#include "auctions/AuctionListServices.h"
#include "resources/biddialogs_ids.h"
#include "resources/itemdetail_ids.h"
#include "tests/app/itemdialogs/ItemDlgFixture.h"
#include "tests/support/RealInput.h"

namespace {
std::vector<std::string> g_told;
int Tell(HWND, const char* text, const char*, UINT) {
  g_told.push_back(text);
  return IDOK;
}
int SignedIn(HWND, CEbayAccount*) {
  return 1;
}

std::string Text(HWND window) {
  char text[256] = "";
  ::GetWindowTextA(window, text, sizeof(text));
  return text;
}
POINT Selection(HWND box) {
  DWORD start = 0, end = 0;
  ::SendMessageA(box, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  return POINT{static_cast<LONG>(start), static_cast<LONG>(end)};
}
LONG ShownLength(HWND box) {
  return static_cast<LONG>(::CallWindowProcA(reinterpret_cast<WNDPROC>(::GetClassLongPtrA(box, GCLP_WNDPROC)),
                                             box, WM_GETTEXTLENGTH, 0, 0));
}
int CharLeft(HWND box, int index) {
  return static_cast<short>(LOWORD(::SendMessageA(box, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0)));
}
int MiddleY(HWND box) {
  RECT rc;
  ::GetClientRect(box, &rc);
  return (rc.top + rc.bottom) / 2;
}

// Where a click lands in the box (client coordinates of the shown amount).
struct Where {
  const char* name;
  // The first click: pressed at one point, released at another (a hand
  // moves while clicking).
  std::function<POINT(HWND)> press, release;
  // The second click, pressed and released at one point.
  std::function<POINT(HWND)> again;
  LONG caretAgain;            // where the second click puts the caret in "20.00"
  const char* withFiveAgain;  // the amount after "5" there
};
POINT LeftOfTheAmount(HWND box) {
  RECT rc;
  ::GetClientRect(box, &rc);
  return POINT{rc.left + 3, MiddleY(box)};
}
POINT OnTheAmount(HWND box) {
  return POINT{CharLeft(box, 1), MiddleY(box)};
}
POINT RightOfTheAmount(HWND box) {
  RECT rc;
  ::GetClientRect(box, &rc);
  return POINT{rc.right - 3, MiddleY(box)};
}
POINT OnePixelRight(POINT pt) {
  return POINT{pt.x + 1, pt.y};
}
// Across the middle of the first digit: the edit alone would select it.
POINT BeforeTheFirstDigitsMiddle(HWND box) {
  return POINT{(CharLeft(box, 0) + CharLeft(box, 1)) / 2 - 1, MiddleY(box)};
}
POINT BehindTheFirstDigitsMiddle(HWND box) {
  return POINT{(CharLeft(box, 0) + CharLeft(box, 1)) / 2 + 1, MiddleY(box)};
}

const Where kWheres[] = {
    {"LeftOfTheAmount", LeftOfTheAmount, [](HWND box) { return OnePixelRight(LeftOfTheAmount(box)); },
     LeftOfTheAmount, 0, "520.00"},
    {"OnTheAmount", OnTheAmount, [](HWND box) { return OnePixelRight(OnTheAmount(box)); }, OnTheAmount, 1,
     "250.00"},
    {"TwitchingAcrossADigit", BeforeTheFirstDigitsMiddle, BehindTheFirstDigitsMiddle, OnTheAmount, 1,
     "250.00"},
    // Behind the decimals a typed digit has no place.
    {"RightOfTheAmount", RightOfTheAmount, [](HWND box) { return OnePixelRight(RightOfTheAmount(box)); },
     RightOfTheAmount, 5, "20.00"},
};

enum class Dialog { kItem, kMultipleBid };
struct DialogKind {
  const char* name;
  Dialog dialog;
};
const DialogKind kDialogs[] = {{"ItemDialog", Dialog::kItem}, {"MultipleBid", Dialog::kMultipleBid}};

class AmountFirstClickTest : public ItemDlgFixture,
                             public ::testing::WithParamInterface<std::tuple<DialogKind, Where>> {
protected:
  void SetUp() override {
    ItemDlgFixture::SetUp();
    saved = GetAuctionListServices();
    GetAuctionListServices().AskUser = &Tell;
    g_told.clear();
    SetSignInTester(&SignedIn);
    savedConfirm = GetAppSettings().ConfirmBid;
    GetAppSettings().ConfirmBid = 0;
  }
  void TearDown() override {
    real_input::LeftButtonUp();
    if (multiple != nullptr && multiple->m_hWnd != nullptr) multiple->DestroyWindow();
    GetAppSettings().ConfirmBid = savedConfirm;
    SetSignInTester(nullptr);
    GetAuctionListServices() = saved;
    ItemDlgFixture::TearDown();
  }
  Dialog Kind() const { return std::get<0>(GetParam()).dialog; }
  HWND OpenWindow() const {
    return Kind() == Dialog::kItem ? dialog.m_hWnd : multiple != nullptr ? multiple->m_hWnd : nullptr;
  }
  // Opens the dialog fresh, as the user meets it: shown, active, the focus
  // in the amount box with the whole amount selected.
  HWND Open(const std::vector<CAuctionItem*>& auctions) {
    HWND window = nullptr;
    if (Kind() == Dialog::kItem) {
      if (!dialog.CreateModeless(auctions, nullptr)) return nullptr;
      window = dialog.m_hWnd;
    } else {
      multiple = std::make_unique<CMultipleBidDlg>(auctions, nullptr);
      if (!multiple->Create(IDD_MULTIPLE_BID, nullptr)) return nullptr;
      window = multiple->m_hWnd;
    }
    ::SetWindowPos(window, HWND_TOP, 10, 10, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
    Pump(50);
    return ::GetDlgItem(window, Kind() == Dialog::kItem ? IDC_ITEM_AMOUNT : IDC_MULTI_AMOUNT);
  }
  void Pump(DWORD ms) { PumpWithDialogKeys(OpenWindow(), ms); }
  void Click(HWND box, POINT press, POINT release) {
    ::ClientToScreen(box, &press);
    ::ClientToScreen(box, &release);
    real_input::MoveMouseTo(press);
    real_input::LeftButtonDown();
    if (release.x != press.x || release.y != press.y) real_input::MoveMouseTo(release);
    real_input::LeftButtonUp();
    Pump(60);
  }
  void TypeDigits(const char* digits) { TypeDigitKeys(OpenWindow(), digits); }
  // The first click into the freshly opened box, then "20".
  void FirstClickThenTwenty(HWND box) {
    const Where& where = std::get<1>(GetParam());
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(::GetForegroundWindow(), ::GetAncestor(box, GA_ROOT));
    ASSERT_EQ(::GetFocus(), box) << "the dialog opens on the amount";
    const LONG length = ShownLength(box);
    ASSERT_GT(length, 0);
    ASSERT_EQ(Selection(box).x, 0);
    ASSERT_EQ(Selection(box).y, length) << "the whole amount selected";
    Click(box, where.press(box), where.release(box));
    EXPECT_EQ(::GetFocus(), box);
    TypeDigits("20");
    EXPECT_EQ(Text(box), "20.00");
  }

  AuctionListServices saved;
  int savedConfirm = 0;
  std::unique_ptr<CMultipleBidDlg> multiple;
};
}  // namespace

TEST_P(AmountFirstClickTest, TheFirstClickKeepsTheAmountSelectedAndOkStoresWhatWasTyped) {
  const Where& where = std::get<1>(GetParam());
  CAuctionItem* a = Make("200000401", 1000);
  a->MaxBid = 1500;
  CAuctionItem* b = Make("200000402", 1200);
  CAuctionItem* held = Make("200000403", 900);
  held->SnipeKind = kSnipeAtBidTime;
  held->MaxBid = 121000;
  const std::vector<CAuctionItem*> chosen =
      Kind() == Dialog::kItem ? std::vector<CAuctionItem*>{a} : std::vector<CAuctionItem*>{a, b, held};

  FirstClickThenTwenty(Open(chosen));
  HWND window = OpenWindow();
  ASSERT_TRUE(::IsWindowEnabled(::GetDlgItem(window, IDOK)));
  ::SendMessageA(window, WM_COMMAND, IDOK, 0);
  Pump(30);
  EXPECT_FALSE(::IsWindow(window)) << "OK closed the dialog";
  EXPECT_EQ(a->MaxBid, 2000);
  EXPECT_EQ(a->SnipeKind, kSnipeAtBidTime);
  if (Kind() == Dialog::kMultipleBid) {
    EXPECT_EQ(b->MaxBid, 2000);
    EXPECT_EQ(b->SnipeKind, kSnipeAtBidTime);
    EXPECT_EQ(held->MaxBid, 121000) << "it holds a bid: left out by the dialog's default tick";
    EXPECT_EQ(g_told, std::vector<std::string>{"2 auction(s) changed; 1 skipped: each already has a bid "
                                               "(untick \"Auctions without a bid only\" to change them)"});
  }

  // Opened fresh again: the first click keeps the amount selected, a second
  // one (apart from it, not a double click) places the caret.
  HWND box = Open(chosen);
  FirstClickThenTwenty(box);
  Pump(::GetDoubleClickTime() + 50);
  const POINT again = where.again(box);
  Click(box, again, again);
  const POINT caret = Selection(box);
  EXPECT_EQ(caret.x, caret.y) << "a caret, not a selection";
  EXPECT_EQ(caret.x, where.caretAgain);
  TypeDigits("5");
  EXPECT_EQ(Text(box), where.withFiveAgain);
}

INSTANTIATE_TEST_SUITE_P(Clicks, AmountFirstClickTest,
                         ::testing::Combine(::testing::ValuesIn(kDialogs), ::testing::ValuesIn(kWheres)),
                         [](const ::testing::TestParamInfo<std::tuple<DialogKind, Where>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });
