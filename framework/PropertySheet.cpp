#include "framework/PropertySheet.h"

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
  p.lParam = reinterpret_cast<LPARAM>(this);
  return p;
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
      case PSN_APPLY: answer = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE; break;
      case PSN_KILLACTIVE: answer = OnKillActive() ? FALSE : TRUE; break;
      case PSN_SETACTIVE: answer = OnSetActive() ? 0 : -1; break;
      default: handled = false;
    }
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
    if (msg != WM_INITDIALOG || lp == 0) return FALSE;
    self = reinterpret_cast<CPropertyPage*>(reinterpret_cast<PROPSHEETPAGEA*>(lp)->lParam);
    self->Bind(hwnd);
  }
  INT_PTR r = self->DialogProc(msg, wp, lp);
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

PROPSHEETHEADERA CPropertySheet::MakeHeader(std::vector<PROPSHEETPAGEA>& records, bool modeless) {
  for (CPropertyPage* p : m_pages) records.push_back(p->MakePageRecord());
  PROPSHEETHEADERA h = {};
  h.dwSize = sizeof(h);
  h.dwFlags = m_flags | PSH_PROPSHEETPAGE | PSH_USECALLBACK | (modeless ? PSH_MODELESS : 0);
  h.hwndParent = m_parent;
  h.hInstance = GetResourceInstance();
  h.pszCaption = m_caption.c_str();
  h.nPages = static_cast<UINT>(records.size());
  h.nStartPage = m_startPage >= 0 && static_cast<size_t>(m_startPage) < records.size()
                     ? static_cast<UINT>(m_startPage)
                     : 0;
  h.ppsp = records.data();
  h.pfnCallback = &CPropertySheet::SheetCallback;
  return h;
}

INT_PTR CPropertySheet::DoModal() {
  std::vector<PROPSHEETPAGEA> records;
  PROPSHEETHEADERA h = MakeHeader(records, false);
  m_style = m_exStyle = 0;
  m_initDone = false;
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
  if (r == 0 || r == -1 || m_hWnd == nullptr) return false;
  RunInit();
  return true;
}

int CALLBACK CPropertySheet::SheetCallback(HWND hwnd, UINT msg, LPARAM lp) {
  CPropertySheet* self = t_creating;
  if (self == nullptr) return 0;
  if (msg == PSCB_PRECREATE && lp != 0 && self->m_style != 0) {
    // The template may be the extended form (signature 0xFFFF at word 1).
    WORD* words = reinterpret_cast<WORD*>(lp);
    DWORD* style = reinterpret_cast<DWORD*>(lp);
    DWORD* exStyle = style + 1;
    if (words[1] == 0xFFFF) {
      style = reinterpret_cast<DWORD*>(lp + 12);
      exStyle = reinterpret_cast<DWORD*>(lp + 8);
    }
    DWORD keep = *style & (DS_SETFONT | DS_3DLOOK | DS_CONTEXTHELP | DS_MODALFRAME);
    if (self->m_style & WS_CHILD) keep &= ~DS_MODALFRAME;
    *style = self->m_style | keep | DS_CONTROL;
    if (!(self->m_style & WS_CHILD)) *style &= ~DS_CONTROL;
    *exStyle = self->m_exStyle | ((self->m_style & WS_CHILD) ? WS_EX_CONTROLPARENT : 0);
  } else if (msg == PSCB_INITIALIZED) {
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
