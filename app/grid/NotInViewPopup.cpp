/*
 * Implements one global topmost popup for an auction the grid could not select because it is not
 * in the current view. ShowNotInViewPopup first asks the grid to select the item, and only a -1
 * answer with show set brings the popup up at the given screen point. A click or the dialog's OK
 * runs RunClick, which sends code 72 to the main window, then asks the grid to select the stored
 * item number, and then destroys the window. The next ShowAt creates the window again. Losing
 * focus outside the popup only hides and disables it, so its window is reused.
 */
#include "app/grid/NotInViewPopup.h"

#include "app/grid/AuctionGridCtrl.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "core/CoreServices.h"
#include "resources/grid_ids.h"

namespace {

constexpr int kUiChangeViewForItem = 72;
constexpr int kHandCursor = 1499;

}  // namespace

CNotInViewPopup::CNotInViewPopup() : CDialog(IDD_NOT_IN_VIEW, nullptr) {
  // The white brush paints the dialog, its statics and its buttons through the WM_CTLCOLOR*
  // handlers; it lives as long as the object, across re-created windows.
  m_white.CreateSolidBrush(RGB(255, 255, 255));
}

CNotInViewPopup::~CNotInViewPopup() {
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
  // The close bitmap outlives each window, because windows are destroyed and made again while the
  // object stays, so it is freed only here.
  if (m_close != nullptr) ::DeleteObject(m_close);
}

CNotInViewPopup& GetNotInViewPopup() {
  static CNotInViewPopup popup;
  return popup;
}

bool CNotInViewPopup::OnInitDialog() {
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Loaded only the first time; later windows reuse the same bitmap on their close button.
  if (m_close == nullptr)
    m_close = static_cast<HBITMAP>(
        ::LoadImageA(GetResourceInstance(), MAKEINTRESOURCEA(IDB_CLOSE_BUTTON), IMAGE_BITMAP, 0, 0, 0));
  HWND button = GetDlgItem(IDCANCEL);
  ::SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_close));
  // TTF_IDISHWND makes uId the close button's handle, and TTF_SUBCLASS lets the tooltip watch that
  // button's mouse messages itself.
  if (m_tip.Create(m_hWnd, TTS_ALWAYSTIP)) {
    TOOLINFOA ti = {};
    ti.cbSize = sizeof(ti);
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = m_hWnd;
    ti.uId = reinterpret_cast<UINT_PTR>(button);
    ti.lpszText = const_cast<char*>("Close");
    m_tip.AddTool(ti);
  }
  return false;
}

void CNotInViewPopup::ShowAt(HWND mainWindow, int x, int y, const char* itemNumber, int value) {
  m_main = mainWindow;
  if (m_hWnd == nullptr || !::IsWindow(m_hWnd)) {
    m_hWnd = nullptr;
    if (!Create(IDD_NOT_IN_VIEW, mainWindow)) return;
  }
  m_x = x;
  m_y = y;
  m_value = value;
  ::lstrcpynA(m_itemNumber, itemNumber != nullptr ? itemNumber : "", sizeof(m_itemNumber));
  EnableWindow(TRUE);
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
}

void CNotInViewPopup::RunClick() {
  // Without a main window only the grid is asked to select the item.
  if (m_main != nullptr) {
    CUiMessage message;
    SendUiMessage(&message, m_main, kUiChangeViewForItem, nullptr, 0);
  }
  if (CAuctionGridCtrl* grid = GetAuctionGrid()) {
    CUiMessage message;
    SendUiMessage(&message, grid->m_hWnd, kUiSelectAuction, m_itemNumber, 0);
  }
  OnCancel();
}

void CNotInViewPopup::OnCancel() {
  if (m_hWnd != nullptr) ::DestroyWindow(m_hWnd);
}

bool CNotInViewPopup::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  switch (msg) {
    case WM_MOUSEMOVE: {
      // The program's own cursor resource is preferred; when it is missing, the system hand cursor
      // is used.
      HCURSOR hand = ::LoadCursorA(GetResourceInstance(), MAKEINTRESOURCEA(kHandCursor));
      ::SetCursor(hand != nullptr ? hand : ::LoadCursorA(nullptr, IDC_HAND));
      *result = 0;
      return true;
    }
    case WM_LBUTTONUP:
      RunClick();
      *result = 0;
      return true;
    case WM_KILLFOCUS: {
      // Focus moving to the close button stays inside the popup.
      HWND to = reinterpret_cast<HWND>(wp);
      // A null wp means focus went nowhere in this thread. Hiding instead of destroying keeps the
      // window for the next ShowAt.
      if (to == nullptr || (to != m_hWnd && !::IsChild(m_hWnd, to))) {
        ShowWindow(SW_HIDE);
        EnableWindow(FALSE);
      }
      *result = 0;
      return true;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      ::SetBkColor(reinterpret_cast<HDC>(wp), RGB(255, 255, 255));
      *result = reinterpret_cast<LRESULT>(m_white.Get());
      return true;
    default: return CDialog::OnMessage(msg, wp, lp, result);
  }
}

int ShowNotInViewPopup(int x, int y, const char* itemNumber, int value, int show) {
  CAuctionGridCtrl* grid = GetAuctionGrid();
  // Without a grid window the answer is -1 but no popup is shown.
  if (grid == nullptr || grid->m_hWnd == nullptr) return -1;
  CUiMessage message;
  const int row = static_cast<int>(
      SendUiMessage(&message, grid->m_hWnd, kUiSelectAuction, const_cast<char*>(itemNumber), 0));
  // The popup is created under the grid's notify window, which also becomes the target of code 72.
  if (row == -1 && show) GetNotInViewPopup().ShowAt(grid->GetNotifyWindow(), x, y, itemNumber, value);
  return row;
}

// mainWindow and secondForm are ignored; source travels as the popup's value and show is always 1.
int ShowNotInViewPopupForCore(int x, int y, HWND mainWindow, const char* itemNumber, int source,
                              int secondForm) {
  (void)mainWindow;
  (void)secondForm;
  return ShowNotInViewPopup(x, y, itemNumber, source, 1);
}
