/*
 * Drives the system property sheet. Each page becomes a PROPSHEETPAGEA record pointing back at its
 * object, and the page procedure binds that object on WM_INITDIALOG and routes apply and
 * activation notifications to virtual handlers. A sheet builds the header from its pages and calls
 * PropertySheetA, modal or modeless. During that call, a thread-local pointer lets the sheet
 * callback rewrite template styles and subclass the sheet window. OnInitDialog runs once, either
 * after a modeless create or from a message the callback posts.
 */
#include "framework/PropertySheet.h"

#include "framework/UiWaitGuard.h"

namespace {
// The sheet being made on this thread: the sheet callback has no argument of
// its own to find it by.
thread_local CPropertySheet* t_creating = nullptr;

// Posted by the sheet callback: the pages are made only after it returns.
UINT SheetInitMessage() {
  static const UINT msg = ::RegisterWindowMessageA("Tarnwick.SheetInit");
  return msg;
}
}  // namespace

PROPSHEETPAGEA CPropertyPage::MakePageRecord() {
  PROPSHEETPAGEA p = {};
  p.dwSize = sizeof(p);
  p.hInstance = GetResourceInstance();
  if (m_templatePtr != nullptr) {
    p.dwFlags |= PSP_DLGINDIRECT;
    p.pResource = m_templatePtr;
  } else {
    p.pszTemplate = MAKEINTRESOURCEA(m_templateId);
  }
  if (m_captionId != 0) {
    p.dwFlags |= PSP_USETITLE;
    p.pszTitle = MAKEINTRESOURCEA(m_captionId);
  }
  p.pfnDlgProc = &CPropertyPage::StaticPageProc;
  // StaticPageProc receives this record with WM_INITDIALOG and takes the page object from its
  // lParam.
  p.lParam = reinterpret_cast<LPARAM>(this);
  return p;
}

bool CPropertyPage::GetTemplateSize(SIZE* dialogUnits) const {
  const void* data = m_templatePtr;
  if (data == nullptr) {
    // Resource type 5 is the dialog type (RT_DIALOG); the call returns false when the resource
    // cannot be found or loaded.
    HRSRC found = ::FindResourceA(GetResourceInstance(), MAKEINTRESOURCEA(m_templateId), MAKEINTRESOURCEA(5));
    if (found == nullptr) return false;
    data = ::LockResource(::LoadResource(GetResourceInstance(), found));
    if (data == nullptr) return false;
  }
  const auto* words = static_cast<const WORD*>(data);
  // The extended form starts with version 1 and the signature 0xFFFF; its
  // size follows the style words, the item count and the position.
  const bool extended = words[0] == 1 && words[1] == 0xFFFF;
  // In the plain form, style 4 bytes, extended style 4, item count 2, x 2 and y 2 put cx at byte
  // 14; the extended form adds 8 bytes of version, signature and help id, putting cx at byte 22.
  const auto* size = reinterpret_cast<const short*>(static_cast<const BYTE*>(data) + (extended ? 22 : 14));
  dialogUnits->cx = size[0];
  dialogUnits->cy = size[1];
  return true;
}

void CPropertyPage::SetModified(BOOL changed) const {
  HWND sheet = ::GetParent(m_hWnd);
  if (sheet != nullptr)
    ::SendMessageA(sheet, changed ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

INT_PTR CPropertyPage::DialogProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_NOTIFY && lp != 0) {
    const NMHDR* hdr = reinterpret_cast<NMHDR*>(lp);
    LRESULT answer = 0;
    bool handled = true;
    switch (hdr->code) {
      // PSNRET_INVALID_NOCHANGEPAGE keeps this page showing when OnApply rejects the data.
      case PSN_APPLY: answer = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE; break;
      case PSN_KILLACTIVE: answer = OnKillActive() ? FALSE : TRUE; break;
      // TRUE from a kill-active keeps the page from losing activation, and -1 from a set-active
      // tells the sheet not to show this page.
      case PSN_SETACTIVE: answer = OnSetActive() ? 0 : -1; break;
      default: handled = false;
    }
    // A dialog procedure returns only whether it handled the message, so the notification's answer
    // goes in DWLP_MSGRESULT.
    if (handled) {
      ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, answer);
      return TRUE;
    }
  }
  return CDialog::DialogProc(msg, wp, lp);
}

INT_PTR CALLBACK CPropertyPage::StaticPageProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  CPropertyPage* self = static_cast<CPropertyPage*>(FromHandle(hwnd));
  if (self == nullptr) {
    // Before WM_INITDIALOG the window has no bound object, so those messages get default dialog
    // handling by returning FALSE.
    if (msg != WM_INITDIALOG || lp == 0) return FALSE;
    self = reinterpret_cast<CPropertyPage*>(reinterpret_cast<PROPSHEETPAGEA*>(lp)->lParam);
    self->Bind(hwnd);
  }
  INT_PTR r = self->DialogProc(msg, wp, lp);
  // WM_NCDESTROY is the last message: the object is unbound after its own handling and then given
  // PostNcDestroy.
  if (msg == WM_NCDESTROY) {
    self->Unbind();
    self->PostNcDestroy();
  }
  return r;
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  page->m_sheet = this;
  m_pages.push_back(page);
}

CPropertyPage* CPropertySheet::GetActivePage() const {
  HWND page = GetActivePageWnd();
  for (CPropertyPage* p : m_pages)
    if (p->m_hWnd == page && page != nullptr) return p;
  return nullptr;
}

// records must outlive the PropertySheetA call because ppsp points into it, and pszCaption points
// into m_caption in the same way.
PROPSHEETHEADERA CPropertySheet::MakeHeader(std::vector<PROPSHEETPAGEA>& records, bool modeless) {
  for (CPropertyPage* p : m_pages) records.push_back(p->MakePageRecord());
  PROPSHEETHEADERA h = {};
  h.dwSize = sizeof(h);
  h.dwFlags = m_flags | PSH_PROPSHEETPAGE | PSH_USECALLBACK | (modeless ? PSH_MODELESS : 0);
  h.hwndParent = m_parent;
  h.hInstance = GetResourceInstance();
  h.pszCaption = m_caption.c_str();
  h.nPages = static_cast<UINT>(records.size());
  // An out-of-range start falls back to the first page: m_startPage 5 with three pages gives 0.
  h.nStartPage = m_startPage >= 0 && static_cast<size_t>(m_startPage) < records.size()
                     ? static_cast<UINT>(m_startPage)
                     : 0;
  h.ppsp = records.data();
  h.pfnCallback = &CPropertySheet::SheetCallback;
  return h;
}

INT_PTR CPropertySheet::DoModal() {
  const CModalOpening opening("a property sheet");
  std::vector<PROPSHEETPAGEA> records;
  PROPSHEETHEADERA h = MakeHeader(records, false);
  // Zero styles make the sheet callback leave the template's styles alone for the modal sheet.
  m_style = m_exStyle = 0;
  m_initDone = false;
  // The pointer is set only for the PropertySheetA call, which runs the callback on this thread.
  t_creating = this;
  INT_PTR r = ::PropertySheetA(&h);
  t_creating = nullptr;
  return r;
}

bool CPropertySheet::Create(HWND parent, DWORD style, DWORD exStyle) {
  if (parent != nullptr) m_parent = parent;
  m_style = style;
  m_exStyle = exStyle;
  std::vector<PROPSHEETPAGEA> records;
  PROPSHEETHEADERA h = MakeHeader(records, true);
  m_initDone = false;
  t_creating = this;
  INT_PTR r = ::PropertySheetA(&h);
  t_creating = nullptr;
  // A modeless sheet returns its window handle, and m_hWnd is set by SubclassWindow in the
  // callback.
  if (r == 0 || r == -1 || m_hWnd == nullptr) return false;
  if (style & WS_CHILD) FitTabToPages();
  // Initialization runs now; the message posted by the callback later finds m_initDone set and
  // does nothing.
  RunInit();
  return true;
}

// Grows a child sheet so every page's template fits. The largest page size in pixels is compared
// with the tab's display area, and the shortfall dx, dy enlarges the tab and the sheet and moves
// the controls below the tab. For example, a 300-pixel page in a 250-pixel area gives dx = 50.
void CPropertySheet::FitTabToPages() {
  HWND tab = GetTabControl();
  HWND active = GetActivePageWnd();
  if (tab == nullptr || active == nullptr) return;
  SIZE needed = {0, 0};
  for (CPropertyPage* page : m_pages) {
    SIZE units = {};
    if (!page->GetTemplateSize(&units)) continue;
    // Every page of a sheet is in the same font: the active one measures them.
    RECT rc = {0, 0, units.cx, units.cy};
    ::MapDialogRect(active, &rc);
    if (rc.right > needed.cx) needed.cx = rc.right;
    if (rc.bottom > needed.cy) needed.cy = rc.bottom;
  }
  RECT display = {};
  ::GetClientRect(tab, &display);
  ::SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  const int dx = needed.cx > display.right - display.left ? needed.cx - (display.right - display.left) : 0;
  const int dy = needed.cy > display.bottom - display.top ? needed.cy - (display.bottom - display.top) : 0;
  if (dx == 0 && dy == 0) return;

  RECT tabRect = {};
  ::GetWindowRect(tab, &tabRect);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&tabRect), 2);
  // The sheet's own buttons below the tab move down (and right) with it.
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child != nullptr;
       child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT rc = {};
    ::GetWindowRect(child, &rc);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    if (child == tab || rc.top < tabRect.bottom) continue;
    ::SetWindowPos(child, nullptr, rc.left + dx, rc.top + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ::SetWindowPos(tab, nullptr, 0, 0, tabRect.right - tabRect.left + dx, tabRect.bottom - tabRect.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT sheet = {};
  ::GetWindowRect(m_hWnd, &sheet);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, sheet.right - sheet.left + dx, sheet.bottom - sheet.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The active page fills the new display area; the others are fitted to it
  // by the sheet each time they are shown.
  ::GetClientRect(tab, &display);
  ::SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&display));
  ::MapWindowPoints(tab, m_hWnd, reinterpret_cast<POINT*>(&display), 2);
  ::SetWindowPos(active, nullptr, display.left, display.top, display.right - display.left,
                 display.bottom - display.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

int CALLBACK CPropertySheet::SheetCallback(HWND hwnd, UINT msg, LPARAM lp) {
  CPropertySheet* self = t_creating;
  if (self == nullptr) return 0;
  // PSCB_PRECREATE hands over the sheet's dialog template, whose styles are rewritten in place
  // before the window exists.
  if (msg == PSCB_PRECREATE && lp != 0 && self->m_style != 0) {
    // The template may be the extended form (signature 0xFFFF at word 1).
    WORD* words = reinterpret_cast<WORD*>(lp);
    DWORD* style = reinterpret_cast<DWORD*>(lp);
    DWORD* exStyle = style + 1;
    if (words[1] == 0xFFFF) {
      style = reinterpret_cast<DWORD*>(lp + 12);
      exStyle = reinterpret_cast<DWORD*>(lp + 8);
    }
    // The template's font, 3D look, help button and frame bits survive, but a child sheet drops
    // the modal frame.
    DWORD keep = *style & (DS_SETFONT | DS_3DLOOK | DS_CONTEXTHELP | DS_MODALFRAME);
    if (self->m_style & WS_CHILD) keep &= ~DS_MODALFRAME;
    *style = self->m_style | keep | DS_CONTROL;
    // DS_CONTROL, which lets a dialog nest in another, is kept only for a child sheet; a child
    // also gets WS_EX_CONTROLPARENT so that tabbing enters it.
    if (!(self->m_style & WS_CHILD)) *style &= ~DS_CONTROL;
    *exStyle = self->m_exStyle | ((self->m_style & WS_CHILD) ? WS_EX_CONTROLPARENT : 0);
  } else if (msg == PSCB_INITIALIZED) {
    // Binding here routes later sheet messages to WindowProc, which catches the posted init
    // message.
    self->SubclassWindow(hwnd);
    ::PostMessageA(hwnd, SheetInitMessage(), 0, 0);
  }
  return 0;
}

void CPropertySheet::RunInit() {
  if (m_initDone) return;
  m_initDone = true;
  OnInitDialog();
}

LRESULT CPropertySheet::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == SheetInitMessage()) {
    RunInit();
    return 0;
  }
  return CWnd::WindowProc(msg, wp, lp);
}
