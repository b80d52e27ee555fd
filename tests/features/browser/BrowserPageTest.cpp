// The browser page against a recording stand-in for the browser control:
// the navigation calls and their arguments, the address history, code 32
// and the owner's code 33, the back and forward buttons following the
// control's command states, DocumentComplete, "Add Item(s)" as a hand-over
// record, the search host, the layout, and no page when the control cannot
// be made.
#include <gtest/gtest.h>

#include "framework/Win.h"

#include <commctrl.h>

#include <cstring>
#include <string>
#include <vector>

#include "auctions/InstanceMessage.h"
#include "base/UiMessage.h"
#include "features/browser/BrowserPage.h"
#include "features/browser/WebBrowser2.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "site/EbaySite.h"

namespace {

// Shared between the fixture and each RecordingBrowser through g_record. canCreate set to false
// makes Create fail, made counts every Create attempt including refused ones, events is the sink
// the page passed in, and placed is the last rectangle given to Create or Move.
struct BrowserRecord {
  bool canCreate = true;
  std::vector<std::string> calls;
  std::string location;
  IBrowserEvents* events = nullptr;
  RECT placed = {};
  int made = 0;
};
// Global because the factory lambda in SetUp captures nothing; it points at the current fixture's
// record only between SetUp and TearDown.
BrowserRecord* g_record = nullptr;

// Each navigation call appends its name, and for Navigate its address, to the record, so a test
// can compare whole call sequences with one EXPECT_EQ.
class RecordingBrowser : public IBrowserControl {
public:
  explicit RecordingBrowser(BrowserRecord* record) : m_record(record) {}
  ~RecordingBrowser() override { Destroy(); }
  bool Create(HWND parent, const RECT& rect, int id, IBrowserEvents* events) override {
    // Counted before the canCreate check, so a refused creation still shows as one attempt.
    ++m_record->made;
    if (!m_record->canCreate) return false;
    // A plain STATIC child with the control id as its menu handle gives the page a real child
    // window to size and show; width and height come from the rectangle's edges.
    m_window = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    // Keeping the page's event sink lets tests raise OnCommandStateChange, OnBeforeNavigate2 and
    // OnDocumentComplete directly, as the browser would.
    m_record->events = events;
    m_record->placed = rect;
    return m_window != nullptr;
  }
  HWND Window() const override { return m_window; }
  void GoBack() override { m_record->calls.push_back("GoBack"); }
  void GoForward() override { m_record->calls.push_back("GoForward"); }
  void Navigate(const std::string& url) override { m_record->calls.push_back("Navigate " + url); }
  void Refresh() override { m_record->calls.push_back("Refresh"); }
  void Stop() override { m_record->calls.push_back("Stop"); }
  // Returns whatever the test stored, so a test can make the control report a different address,
  // such as a redirect, from the one navigated to.
  std::string GetLocationUrl() override { return m_record->location; }
  void Move(const RECT& rect) override { m_record->placed = rect; }
  void Focus() override {}
  // m_window is cleared so the destructor's call after an explicit Destroy does nothing.
  void Destroy() override {
    if (m_window != nullptr) ::DestroyWindow(m_window);
    m_window = nullptr;
  }

private:
  BrowserRecord* m_record;
  HWND m_window = nullptr;
};

// The owner: records WM_APP+1 codes and WM_COPYDATA records.
struct OwnerRecord {
  // Holds the low word of each WM_COMMAND's wParam, which is the command id.
  std::vector<int> codes;
  std::vector<UINT> commands;
  std::vector<InstanceMessage> records;
  // Headers are kept by value, but lpData is only readable during the send, which is why OwnerProc
  // copies the record out at once.
  std::vector<COPYDATASTRUCT> headers;
  // WM_COPYDATA's wParam is the sending window handle; the Add Items test compares it with the
  // page's parent.
  std::vector<WPARAM> senders;
};
OwnerRecord* g_owner = nullptr;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  // While g_owner is null nothing is recorded and every message goes straight to DefWindowProcA.
  if (g_owner != nullptr) {
    if (message == WM_UI_MESSAGE) g_owner->codes.push_back(static_cast<int>(wp));
    if (message == WM_COMMAND) g_owner->commands.push_back(LOWORD(wp));
    if (message == WM_COPYDATA) {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lp);
      g_owner->headers.push_back(*data);
      g_owner->senders.push_back(wp);
      InstanceMessage record;
      // The record is copied only when cbData matches its size; otherwise a default
      // InstanceMessage is pushed, so a size mismatch also shows up in the field checks.
      if (data->cbData == sizeof(record)) std::memcpy(&record, data->lpData, sizeof(record));
      g_owner->records.push_back(record);
      // Returning nonzero marks the WM_COPYDATA as handled.
      return 1;
    }
  }
  return ::DefWindowProcA(window, message, wp, lp);
}

class BrowserPageTest : public ::testing::Test {
protected:
  void SetUp() override {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &OwnerProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "TwBrowserOwner";
    ::RegisterClassA(&wc);
    g_record = &record;
    g_owner = &owner;
    // Every control the page asks for writes into this fixture's record.
    SetBrowserControlFactory([] { return std::make_unique<RecordingBrowser>(g_record); });
    ownerWindow = ::CreateWindowExA(0, "TwBrowserOwner", "", WS_OVERLAPPEDWINDOW, 0, 0, 700, 500, nullptr,
                                    nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(ownerWindow, nullptr);
    ::ShowWindow(ownerWindow, SW_SHOWNOACTIVATE);
  }
  void TearDown() override {
    // The page goes first, while its owner window still exists, and the factory and globals are
    // cleared last, so no later test sees this fixture's objects.
    page.reset();
    ::DestroyWindow(ownerWindow);
    SetBrowserControlFactory(nullptr);
    g_record = nullptr;
    g_owner = nullptr;
  }
  void Make() {
    page = std::make_unique<CBrowserPage>(ownerWindow);
    ASSERT_TRUE(page->CreatePage(ownerWindow));
    ::MoveWindow(page->m_hWnd, 0, 0, 600, 400, TRUE);
    ::ShowWindow(page->m_hWnd, SW_SHOW);
    // Whatever the control received while the page was being created, moved and shown is dropped,
    // so each test sees only the calls it causes.
    record.calls.clear();
  }
  int HistoryCount() const {
    // The address combo box's list count is the length of the address history.
    return static_cast<int>(::SendMessageA(page->GetDlgItem(IDC_BROWSER_ADDRESS), CB_GETCOUNT, 0, 0));
  }
  void Command(int id) { ::SendMessageA(page->m_hWnd, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
  // Sends a page code with its data through the UI message channel and returns the page's answer;
  // const_cast only matches the char* parameter.
  LRESULT Code(int code, const char* data) {
    CUiMessage message;
    return SendUiMessageTo(&message, page->m_hWnd, code, const_cast<char*>(data), 0);
  }

  BrowserRecord record;
  OwnerRecord owner;
  HWND ownerWindow = nullptr;
  std::unique_ptr<CBrowserPage> page;
};

}  // namespace

TEST_F(BrowserPageTest, ButtonsCallTheControlInOrder) {
  Make();
  // Every button except Stop is expected to call Stop before its own action.
  struct Case {
    int id;
    std::vector<std::string> calls;
  } cases[] = {
      {IDC_BROWSER_BACK, {"Stop", "GoBack"}},
      {IDC_BROWSER_FORWARD, {"Stop", "GoForward"}},
      {IDC_BROWSER_REFRESH, {"Stop", "Refresh"}},
      {IDC_BROWSER_STOP, {"Stop"}},
  };
  for (const Case& c : cases) {
    record.calls.clear();
    Command(c.id);
    EXPECT_EQ(record.calls, c.calls) << c.id;
  }
  record.calls.clear();
  ::SetDlgItemTextA(page->m_hWnd, IDC_BROWSER_ADDRESS, "https://www.ebay.com/sch/i.html?_nkw=bell");
  Command(IDC_BROWSER_GO);
  // Go reads the address box and is expected to produce two Stop calls, then the Navigate, to
  // count one navigation and to start the busy animation.
  EXPECT_EQ(record.calls,
            (std::vector<std::string>{"Stop", "Stop", "Navigate https://www.ebay.com/sch/i.html?_nkw=bell"}));
  EXPECT_EQ(page->GetNavigationCount(), 1);
  EXPECT_TRUE(::IsWindowVisible(page->GetDlgItem(IDC_BROWSER_ANIMATION)));

  // "Add" is the owner's "Add to Favorites...".
  Command(IDC_BROWSER_ADD_FAVORITE);
  ASSERT_EQ(owner.commands.size(), 1u);
  EXPECT_EQ(owner.commands[0], 1375u);
}

TEST_F(BrowserPageTest, AnAddressInAnotherLetterCaseIsListedOnce) {
  Make();
  page->Navigate("https://www.ebay.com/itm/1");
  page->Navigate("HTTPS://WWW.EBAY.COM/ITM/1");
  page->Navigate("https://www.ebay.com/itm/2");
  // Three navigations but two history entries, because the second address differs from the first
  // only in letter case; the navigation count still counts all three.
  EXPECT_EQ(HistoryCount(), 2);
  EXPECT_EQ(page->GetNavigationCount(), 3);
  EXPECT_EQ(record.calls.back(), "Navigate https://www.ebay.com/itm/2");
}

TEST_F(BrowserPageTest, CodeThirtyTwoNavigatesAndTellsTheOwner) {
  Make();
  // The page answers 1, stops and navigates, then posts kBrowserShown to its owner exactly once.
  EXPECT_EQ(Code(kBrowserShowAddress, "https://www.ebay.com/itm/7"), 1);
  EXPECT_EQ(record.calls, (std::vector<std::string>{"Stop", "Navigate https://www.ebay.com/itm/7"}));
  ASSERT_EQ(owner.codes.size(), 1u);
  EXPECT_EQ(owner.codes[0], kBrowserShown);
  // Only web pages.
  record.calls.clear();
  // A file URL, a bare path and a script address are each refused with 0, with no control call and
  // no further owner code.
  for (const char* refused :
       {"file:///C:/windows/system32/calc.exe", "C:\\windows\\notepad.exe", "javascript:x"})
    EXPECT_EQ(Code(kBrowserShowAddress, refused), 0) << refused;
  EXPECT_TRUE(record.calls.empty());
  EXPECT_EQ(owner.codes.size(), 1u);
}

TEST_F(BrowserPageTest, BackAndForwardFollowTheControlsCommandStates) {
  Make();
  page->Navigate("https://www.ebay.com/itm/1");
  // Navigating alone leaves both buttons disabled; only command state events from the control
  // enable them.
  EXPECT_FALSE(::IsWindowEnabled(page->GetDlgItem(IDC_BROWSER_BACK)));
  EXPECT_FALSE(::IsWindowEnabled(page->GetDlgItem(IDC_BROWSER_FORWARD)));
  record.calls.clear();
  // While the buttons are disabled, the back and forward codes make no control call.
  Code(kBrowserBack, nullptr);
  Code(kBrowserForward, nullptr);
  EXPECT_TRUE(record.calls.empty());
  // By these assertions, command 1 drives Forward and command 2 drives Back.
  record.events->OnCommandStateChange(1, true);
  EXPECT_FALSE(::IsWindowEnabled(page->GetDlgItem(IDC_BROWSER_BACK)));
  EXPECT_TRUE(::IsWindowEnabled(page->GetDlgItem(IDC_BROWSER_FORWARD)));
  record.events->OnCommandStateChange(2, true);
  EXPECT_TRUE(::IsWindowEnabled(page->GetDlgItem(IDC_BROWSER_BACK)));
  Code(kBrowserBack, nullptr);
  Code(kBrowserForward, nullptr);
  EXPECT_EQ(record.calls, (std::vector<std::string>{"GoBack", "GoForward"}));
  // A false state disables Back again without touching Forward.
  record.events->OnCommandStateChange(2, false);
  EXPECT_FALSE(::IsWindowEnabled(page->GetDlgItem(IDC_BROWSER_BACK)));
}

TEST_F(BrowserPageTest, DocumentCompleteShowsTheLocationAndStopsTheAnimation) {
  Make();
  page->Navigate("https://www.ebay.com/itm/1");
  // Starting a navigation keeps the animation visible until the document completes.
  record.events->OnBeforeNavigate2();
  EXPECT_TRUE(::IsWindowVisible(page->GetDlgItem(IDC_BROWSER_ANIMATION)));
  record.location = "https://www.ebay.com/itm/1?redirected=1";
  // On completion the page asks the control for its location, so the address box shows the
  // redirected address rather than the one typed.
  record.events->OnDocumentComplete();
  char text[256] = {};
  ::GetDlgItemTextA(page->m_hWnd, IDC_BROWSER_ADDRESS, text, sizeof(text));
  EXPECT_STREQ(text, "https://www.ebay.com/itm/1?redirected=1");
  EXPECT_FALSE(::IsWindowVisible(page->GetDlgItem(IDC_BROWSER_ANIMATION)));
  EXPECT_EQ(page->GetLocationUrl(), record.location);
}

TEST_F(BrowserPageTest, AddItemsHandsTheAddressOverAsARecord) {
  Make();
  record.location = "https://www.ebay.com/itm/220000000555";
  Command(IDC_BROWSER_ADD_ITEMS);
  ASSERT_EQ(owner.records.size(), 1u);
  // Both the dwData tag and cbData are expected to equal 2088, and the sender is the page's parent
  // window.
  EXPECT_EQ(owner.headers[0].dwData, 2088u);
  EXPECT_EQ(owner.headers[0].cbData, 2088u);
  EXPECT_EQ(owner.senders[0], reinterpret_cast<WPARAM>(::GetParent(page->m_hWnd)));
  const InstanceMessage& sent = owner.records[0];
  EXPECT_STREQ(sent.Address, "https://www.ebay.com/itm/220000000555");
  EXPECT_EQ(sent.Kind, 0);
  EXPECT_EQ(sent.Received, 1);
  EXPECT_EQ(sent.Count, 0);

  // A longer address is cut to 2,047 characters and stays terminated.
  record.location = "https://www.ebay.com/" + std::string(3000, 'a');
  Command(IDC_BROWSER_ADD_ITEMS);
  ASSERT_EQ(owner.records.size(), 2u);
  EXPECT_EQ(std::strlen(owner.records[1].Address), 2047u);
}

TEST_F(BrowserPageTest, SearchGoesToTheSitesSearchHost) {
  Make();
  const CEbaySite* site = GetAppSettings().GetSite(-1);
  const std::string search = CBrowserPage::SearchAddress();
  if (site != nullptr && !site->CgiAddress.empty()) {
    std::string expected = site->CgiAddress;
    expected.replace(expected.find("/ws/eBayISAPI.dll"), 17, "");
    expected.replace(expected.find("cgi."), 4, "search.");
    EXPECT_EQ(search, expected);
  } else {
    // With no site or no CGI address, the fixed default host is expected.
    EXPECT_EQ(search, "https://search.ebay.com");
  }
  EXPECT_EQ(search.find("cgi."), std::string::npos);
  EXPECT_NE(search.find("search."), std::string::npos);
  Command(IDC_BROWSER_SEARCH);
  EXPECT_EQ(record.calls, (std::vector<std::string>{"Stop", "Navigate " + search}));
}

TEST_F(BrowserPageTest, ControlCoversTheClientBelowTheButtons) {
  Make();
  ::MoveWindow(page->m_hWnd, 0, 0, 500, 300, TRUE);
  RECT client = {};
  ::GetClientRect(page->m_hWnd, &client);
  // The control sits 3 pixels in from the left and 33 down, below the buttons, and fills the rest
  // of the client area. For example, a client 490 wide gives a control width of 487; the resize
  // reaches the control through Move.
  EXPECT_EQ(record.placed.left, 3);
  EXPECT_EQ(record.placed.top, 33);
  EXPECT_EQ(record.placed.right - record.placed.left, client.right - 3);
  EXPECT_EQ(record.placed.bottom - record.placed.top, client.bottom - 33);
}

TEST_F(BrowserPageTest, NoPageWhenTheControlCannotBeMade) {
  record.canCreate = false;
  page = std::make_unique<CBrowserPage>(ownerWindow);
  // The single failed creation must leave no child window under the owner and no control held by
  // the page.
  EXPECT_FALSE(page->CreatePage(ownerWindow));
  EXPECT_EQ(record.made, 1);
  EXPECT_EQ(::GetWindow(ownerWindow, GW_CHILD), nullptr) << "no window is left behind";
  EXPECT_EQ(page->Browser(), nullptr);
}

TEST(WebBrowser2, WithoutTheHtmlEngineNothingIsMade) {
  // Runs only where no HTML engine exists; there Create must fail without leaving a child window.
  if (CWebBrowser2::IsHtmlEngineAvailable()) GTEST_SKIP() << "this platform shows pages";
  HWND parent =
      ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
  CWebBrowser2 browser;
  RECT rect = {0, 0, 100, 100};
  EXPECT_FALSE(browser.Create(parent, rect, IDC_BROWSER_CONTROL, nullptr));
  EXPECT_EQ(browser.Window(), nullptr);
  EXPECT_EQ(::GetWindow(parent, GW_CHILD), nullptr);
  ::DestroyWindow(parent);
}
