/*
 * Runs the browser pane: the page's buttons, address box and incoming WM_APP+1 codes become calls
 * on the IBrowserControl it owns, and the control's events flow back through the IBrowserEvents
 * overrides to update the address box, the busy animation and the back and forward buttons.
 * OnInitDialog makes the control, CreatePage drops the whole page when that failed, and OnDestroy
 * stops and destroys the control before the base class runs. Nearly every handler checks m_browser
 * first, so a page without a control ignores its own buttons and UI codes.
 */
#include "features/browser/BrowserPage.h"

#include <commctrl.h>

#include <cstring>

#include "auctions/InstanceMessage.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "site/EbaySite.h"

namespace {

constexpr int kBrowserLeft = 3;
constexpr int kBrowserTop = 33;
constexpr UINT kAddFavoriteCommand = 1375;
constexpr char kIsapiPath[] = "/ws/eBayISAPI.dll";
constexpr char kUsSearchAddress[] = "https://search.ebay.com";

std::string ReplaceFirst(std::string text, const std::string& what, const std::string& with) {
  const size_t at = text.find(what);
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

}  // namespace

bool IsBrowsableAddress(const char* address) {
  if (address == nullptr) return false;
  const size_t n = std::strlen(address);
  // Longer addresses are refused so that every accepted one fits the 2048-byte buffers used
  // elsewhere on the page.
  if (n > 2047) return false;
  return (n > 7 && _strnicmp(address, "http://", 7) == 0) ||
         (n > 8 && _strnicmp(address, "https://", 8) == 0);
}

CBrowserPage::CBrowserPage(HWND owner) : CReceiverDialog(IDD_BROWSER_PAGE, owner), m_owner(owner) {}

CBrowserPage::~CBrowserPage() {
  if (m_hWnd != nullptr) ::DestroyWindow(m_hWnd);
}

bool CBrowserPage::CreatePage(HWND parent) {
  if (!Create(IDD_BROWSER_PAGE, parent)) return false;
  // OnInitDialog runs inside Create and leaves m_browser null when the control could not be made.
  if (m_browser == nullptr) {
    // The platform cannot show pages here: no pane at all.
    ::DestroyWindow(m_hWnd);
    return false;
  }
  return true;
}

bool CBrowserPage::OnInitDialog() {
  m_browser = MakeBrowserControl();
  // A failed Create leaves a half-made control, so it is dropped; that null is what CreatePage
  // tests.
  if (m_browser == nullptr || !m_browser->Create(m_hWnd, BrowserRect(), IDC_BROWSER_CONTROL, this)) {
    m_browser.reset();
    return false;
  }
  ::EnableWindow(GetDlgItem(IDC_BROWSER_BACK), FALSE);
  ::EnableWindow(GetDlgItem(IDC_BROWSER_FORWARD), FALSE);
  return false;
}

RECT CBrowserPage::BrowserRect() const {
  RECT client = {};
  ::GetClientRect(m_hWnd, &client);
  // Below the button row: the client's width less 3, its height less 33.
  RECT rect = {kBrowserLeft, kBrowserTop, client.right, client.bottom};
  // Clamping keeps a client area smaller than the offsets from giving a negative size: a 2 by 20
  // client yields right 3 and bottom 33, an empty rectangle.
  if (rect.right < rect.left) rect.right = rect.left;
  if (rect.bottom < rect.top) rect.bottom = rect.top;
  return rect;
}

std::string CBrowserPage::HomeAddress() {
  const char* home = GetAppSettings().HomePage;
  if (IsBrowsableAddress(home)) return home;
  const CEbaySite* site = GetAppSettings().GetSite(-1);
  if (site != nullptr) return ReplaceFirst(ReplaceFirst(site->CgiAddress, kIsapiPath, ""), "cgi.", "www.");
  return "https://www.ebay.com";
}

std::string CBrowserPage::SearchAddress() {
  const CEbaySite* site = GetAppSettings().GetSite(-1);
  // Same rewrite as HomeAddress, but "cgi." becomes "search.".
  if (site == nullptr || site->CgiAddress.empty()) return kUsSearchAddress;
  return ReplaceFirst(ReplaceFirst(site->CgiAddress, kIsapiPath, ""), "cgi.", "search.");
}

void CBrowserPage::AddToHistory(const std::string& address) {
  if (address.empty()) return;
  HWND box = GetDlgItem(IDC_BROWSER_ADDRESS);
  // Existing entries are compared without regard to case, so an address differing only in case is
  // not added a second time.
  const int count = static_cast<int>(::SendMessageA(box, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const int length = static_cast<int>(::SendMessageA(box, CB_GETLBTEXTLEN, i, 0));
    // A negative length is the combo box's error value; that entry is skipped rather than read.
    if (length < 0) continue;
    // One extra byte holds the terminator CB_GETLBTEXT writes, and the resize below drops it
    // again.
    std::string entry(static_cast<size_t>(length) + 1, '\0');
    ::SendMessageA(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(entry.data()));
    entry.resize(static_cast<size_t>(length));
    if (_stricmp(entry.c_str(), address.c_str()) == 0) return;
  }
  ::SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(address.c_str()));
}

// Playing from frame 0 to 0xFFFF (that is, -1, the clip's last frame) with a repeat count of
// 1000000 keeps the animation running until OnDocumentComplete stops it.
void CBrowserPage::ShowBusy(bool on) {
  HWND animation = GetDlgItem(IDC_BROWSER_ANIMATION);
  if (on) {
    ::ShowWindow(animation, SW_SHOW);
    ::SendMessageA(animation, ACM_PLAY, 1000000, MAKELPARAM(0, 0xFFFF));
  } else {
    ::SendMessageA(animation, ACM_STOP, 0, 0);
    ::ShowWindow(animation, SW_HIDE);
  }
}

void CBrowserPage::Navigate(const std::string& address) {
  if (m_browser == nullptr) return;
  // Stopping first ends any load under way, so the new address replaces it.
  m_browser->Stop();
  AddToHistory(address);
  ShowBusy(true);
  m_browser->Navigate(address);
  // Counts only navigations made through this method; back, forward and refresh leave it
  // unchanged.
  ++m_navigations;
  m_browser->Focus();
}

std::string CBrowserPage::GetLocationUrl() {
  return m_browser != nullptr ? m_browser->GetLocationUrl() : std::string();
}

std::string CBrowserPage::ShownAddress() {
  std::string address = GetLocationUrl();
  if (address.empty() && m_hWnd != nullptr) {
    char text[2048] = {};
    ::GetDlgItemTextA(m_hWnd, IDC_BROWSER_ADDRESS, text, sizeof(text));
    address = text;
  }
  return address;
}

void CBrowserPage::SendAddItems() {
  // The record is built on the stack; SendMessageA does not return until the owner has handled it,
  // so the pointer stays valid for the whole exchange.
  if (m_owner == nullptr) return;
  InstanceMessage record;
  record.SetAddress(GetLocationUrl().c_str());
  record.Kind = InstanceMessage::KindNone;
  record.Received = 1;
  COPYDATASTRUCT data = {};
  // Both the tag and the byte count are the record's size, and wParam names the page's parent
  // window as the sender.
  data.dwData = InstanceMessage::kSize;
  data.cbData = InstanceMessage::kSize;
  data.lpData = &record;
  ::SendMessageA(m_owner, WM_COPYDATA, reinterpret_cast<WPARAM>(::GetParent(m_hWnd)),
                 reinterpret_cast<LPARAM>(&data));
}

bool CBrowserPage::OnCommand(WORD id, WORD code, HWND ctrl) {
  // Without a control every command falls through to the base dialog.
  if (m_browser == nullptr) return CReceiverDialog::OnCommand(id, code, ctrl);
  switch (id) {
    case IDC_BROWSER_BACK:
      m_browser->Stop();
      m_browser->GoBack();
      m_browser->Focus();
      return true;
    case IDC_BROWSER_FORWARD:
      m_browser->Stop();
      m_browser->GoForward();
      m_browser->Focus();
      return true;
    case IDC_BROWSER_REFRESH:
      m_browser->Stop();
      m_browser->Refresh();
      m_browser->Focus();
      return true;
    case IDC_BROWSER_STOP:
      m_browser->Stop();
      m_browser->Focus();
      return true;
    case IDC_BROWSER_HOME: Navigate(HomeAddress()); return true;
    case IDC_BROWSER_SEARCH: Navigate(SearchAddress()); return true;
    case IDC_BROWSER_GO: {
      m_browser->Stop();
      char text[2048] = {};
      ::GetDlgItemTextA(m_hWnd, IDC_BROWSER_ADDRESS, text, sizeof(text));
      Navigate(text);
      return true;
    }
    case IDC_BROWSER_ADD_ITEMS: SendAddItems(); return true;
    case IDC_BROWSER_ADD_FAVORITE:
      if (m_owner != nullptr) ::SendMessageA(m_owner, WM_COMMAND, kAddFavoriteCommand, 0);
      return true;
    default: break;
  }
  return CReceiverDialog::OnCommand(id, code, ctrl);
}

// The focused window's parent is tested because the edit field of a combo box is a child of the
// box; Enter anywhere else does nothing and never closes the page.
void CBrowserPage::OnOK() {
  // Enter in the address box goes there.
  if (::GetFocus() != nullptr && ::GetParent(::GetFocus()) == GetDlgItem(IDC_BROWSER_ADDRESS))
    OnCommand(IDC_BROWSER_GO, BN_CLICKED, nullptr);
}

LRESULT CBrowserPage::OnUiMessage(int code, void* data, CUiMessage* message) {
  (void)message;
  if (m_browser == nullptr) return 0;
  switch (code) {
    case kBrowserShowAddress: {
      const char* address = static_cast<const char*>(data);
      // Returns 1 only when the address was accepted and shown; the owner hears kBrowserShown only
      // in that case.
      if (!IsBrowsableAddress(address)) return 0;
      Navigate(address);
      if (m_owner != nullptr) {
        CUiMessage shown;
        SendUiMessageTo(&shown, m_owner, kBrowserShown, nullptr, 0);
      }
      m_browser->Focus();
      return 1;
    }
    case kBrowserBack:
      // The button's enabled state mirrors the control's own history through OnCommandStateChange,
      // so this does nothing when there is nowhere to go.
      if (::IsWindowEnabled(GetDlgItem(IDC_BROWSER_BACK))) m_browser->GoBack();
      return 0;
    case kBrowserForward:
      if (::IsWindowEnabled(GetDlgItem(IDC_BROWSER_FORWARD))) m_browser->GoForward();
      return 0;
    default: return 0;
  }
}

bool CBrowserPage::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == WM_SIZE && m_browser != nullptr) {
    m_browser->Move(BrowserRect());
    *result = 0;
    return true;
  }
  return CReceiverDialog::OnMessage(msg, wp, lp, result);
}

void CBrowserPage::OnDestroy() {
  // The control is stopped and destroyed while the page window still exists, before the base class
  // tears the page down.
  if (m_browser != nullptr) {
    m_browser->Stop();
    m_browser->Destroy();
  }
  CReceiverDialog::OnDestroy();
}

void CBrowserPage::OnBeforeNavigate2() {
  ShowBusy(true);
}

void CBrowserPage::OnDocumentComplete() {
  SetDlgItemText(IDC_BROWSER_ADDRESS, GetLocationUrl().c_str());
  ShowBusy(false);
}

void CBrowserPage::OnCommandStateChange(long command, bool enable) {
  // Command 1 is the control's forward state and 2 its back state; any other command value leaves
  // both buttons unchanged.
  if (command == 1) ::EnableWindow(GetDlgItem(IDC_BROWSER_FORWARD), enable ? TRUE : FALSE);
  if (command == 2) ::EnableWindow(GetDlgItem(IDC_BROWSER_BACK), enable ? TRUE : FALSE);
}
