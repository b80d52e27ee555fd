/*
 * Binds C++ CWnd objects to window handles through a window property and routes each window's
 * messages to the object's virtual WindowProc. Windows of the framework's own class get
 * StaticWndProc as their class procedure and are bound on WM_NCCREATE from the creation parameter.
 * Windows of any other class are subclassed after creation, and their previous procedure is kept
 * for Default. On WM_NCDESTROY the binding is dropped before PostNcDestroy runs, so the object may
 * delete itself there. A parent hands some child notifications back to the child's object, and
 * WalkPreTranslateTree offers a queued message up the chain of parents.
 */
#include "framework/Wnd.h"

namespace {
const char kObjectProp[] = "Tarnwick.CWnd";
const char kWindowClass[] = "TarnwickWnd";
HINSTANCE g_resourceInstance = nullptr;

ATOM RegisterFrameworkClass(WNDPROC proc) {
  // The class is registered once per process. If registration fails, the atom stays 0 and the next
  // Create tries again.
  static ATOM atom = 0;
  if (atom == 0) {
    WNDCLASSEXA wc = {sizeof(wc)};
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = proc;
    // The class takes the resource instance current at the first registration, so a later
    // SetResourceInstance does not move it.
    wc.hInstance = GetResourceInstance();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    // A system colour index plus one is how a window class names a system-colour brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kWindowClass;
    atom = ::RegisterClassExA(&wc);
  }
  return atom;
}
}  // namespace

HINSTANCE GetResourceInstance() {
  // With no instance set, the executable's own handle is used.
  return g_resourceInstance ? g_resourceInstance : ::GetModuleHandleA(nullptr);
}
void SetResourceInstance(HINSTANCE inst) {
  g_resourceInstance = inst;
}

CWnd::~CWnd() {
  if (m_hWnd != nullptr) {
    // The handle is copied because Unbind clears m_hWnd.
    HWND hwnd = m_hWnd;
    Unbind();
    if (::IsWindow(hwnd) && m_prevProc == nullptr) ::DestroyWindow(hwnd);
  }
}

CWnd* CWnd::FromHandle(HWND hwnd) {
  return hwnd ? static_cast<CWnd*>(::GetPropA(hwnd, kObjectProp)) : nullptr;
}

void CWnd::Bind(HWND hwnd) {
  m_hWnd = hwnd;
  ::SetPropA(hwnd, kObjectProp, this);
}

void CWnd::Unbind() {
  if (m_hWnd != nullptr) {
    ::RemovePropA(m_hWnd, kObjectProp);
    if (m_prevProc != nullptr) {
      ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_prevProc));
      m_prevProc = nullptr;
    }
  }
  m_hWnd = nullptr;
}

bool CWnd::SubclassWindow(HWND hwnd) {
  // Fails for a null handle, for an object already bound, and for a window already bound to
  // another object.
  if (hwnd == nullptr || m_hWnd != nullptr || FromHandle(hwnd) != nullptr) return false;
  // Binding happens before the procedure is swapped, so SubclassProc finds the object on the first
  // message it receives.
  Bind(hwnd);
  m_prevProc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::SubclassProc)));
  return true;
}

HWND CWnd::UnsubclassWindow() {
  HWND hwnd = m_hWnd;
  Unbind();
  return hwnd;
}

bool CWnd::Create(const CreateArgs& a) {
  if (m_hWnd != nullptr) return false;
  const char* cls = a.className;
  if (cls == nullptr) {
    if (RegisterFrameworkClass(&CWnd::StaticWndProc) == 0) return false;
    cls = kWindowClass;
  }
  HWND hwnd =
      ::CreateWindowExA(a.exStyle, cls, a.title, a.style, a.x, a.y, a.cx, a.cy, a.parent,
                        reinterpret_cast<HMENU>(a.id), GetResourceInstance(), a.className ? nullptr : this);
  if (hwnd == nullptr) return false;
  if (a.className != nullptr) SubclassWindow(hwnd);
  return true;
}

BOOL CWnd::DestroyWindow() {
  return m_hWnd != nullptr ? ::DestroyWindow(m_hWnd) : FALSE;
}

LRESULT CWnd::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  LRESULT result = 0;
  // Reflection comes first: a child that handles the message decides the parent's return value.
  if (ReflectChildMessage(msg, wp, lp, &result)) return result;
  return Default(msg, wp, lp);
}

bool CWnd::ReflectChildMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  HWND child = nullptr;
  switch (msg) {
    case WM_NOTIFY:
      if (lp != 0) child = reinterpret_cast<NMHDR*>(lp)->hwndFrom;
      break;
    case WM_COMMAND: child = reinterpret_cast<HWND>(lp); break;  // null for menus and accelerators
    case WM_DRAWITEM:
      // For WM_DRAWITEM and WM_MEASUREITEM, a wParam of 0 means the message comes from a menu, so
      // nothing is reflected.
      if (wp != 0 && lp != 0) child = reinterpret_cast<DRAWITEMSTRUCT*>(lp)->hwndItem;
      break;
    case WM_MEASUREITEM:
      // MEASUREITEMSTRUCT carries no window handle, so the child is found by its control id.
      if (wp != 0 && lp != 0) child = ::GetDlgItem(m_hWnd, static_cast<int>(wp));
      break;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORMSGBOX: child = reinterpret_cast<HWND>(lp); break;
    default: return false;
  }
  // Only direct children of this window, other than the window itself, are reflected to. A menu's
  // WM_COMMAND has lParam 0 and stays with the parent.
  if (child == nullptr || child == m_hWnd || ::GetParent(child) != m_hWnd) return false;
  CWnd* obj = FromHandle(child);
  return obj != nullptr && obj->OnChildNotify(msg, wp, lp, result);
}

bool CWnd::WalkPreTranslateTree(MSG* msg) {
  for (HWND hwnd = msg ? msg->hwnd : nullptr; hwnd != nullptr;) {
    CWnd* obj = FromHandle(hwnd);
    if (obj != nullptr && obj->PreTranslateMessage(msg)) return true;
    // The walk stops after the first window without WS_CHILD. For an edit in a dialog, the edit's
    // object is asked, then the dialog's, and the walk ends.
    if ((::GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) == 0) break;
    hwnd = ::GetParent(hwnd);
  }
  return false;
}

LRESULT CWnd::Default(UINT msg, WPARAM wp, LPARAM lp) {
  // A subclassed window falls back to its original procedure rather than DefWindowProc.
  if (m_prevProc != nullptr) return ::CallWindowProcA(m_prevProc, m_hWnd, msg, wp, lp);
  return ::DefWindowProcA(m_hWnd, msg, wp, lp);
}

LRESULT CWnd::Dispatch(UINT msg, WPARAM wp, LPARAM lp) {
  // The handle is captured before WindowProc runs, because WindowProc may unbind the object or
  // bind it to another window.
  HWND hwnd = m_hWnd;
  LRESULT r = WindowProc(msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    // The window is gone: forget it before the object hears about it, so a
    // PostNcDestroy that deletes the object leaves nothing dangling.
    if (m_hWnd == hwnd) {
      ::RemovePropA(hwnd, kObjectProp);
      m_hWnd = nullptr;
      m_prevProc = nullptr;
    }
    PostNcDestroy();
  }
  return r;
}

LRESULT CALLBACK CWnd::StaticWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  CWnd* self = FromHandle(hwnd);
  // Messages that arrive before WM_NCCREATE find no object and go to DefWindowProc.
  if (self == nullptr && msg == WM_NCCREATE) {
    self = static_cast<CWnd*>(reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams);
    if (self != nullptr) self->Bind(hwnd);
  }
  if (self == nullptr) return ::DefWindowProcA(hwnd, msg, wp, lp);
  return self->Dispatch(msg, wp, lp);
}

LRESULT CALLBACK CWnd::SubclassProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  CWnd* self = FromHandle(hwnd);
  if (self == nullptr) return ::DefWindowProcA(hwnd, msg, wp, lp);
  if (msg == WM_NCDESTROY) {
    // Hand the last message to the original procedure, then let go.
    WNDPROC prev = self->m_prevProc;
    // WindowProc is called directly rather than Dispatch, so Default inside it still reaches the
    // original procedure before the fields below are cleared.
    LRESULT r = self->WindowProc(msg, wp, lp);
    if (self->m_hWnd == hwnd) {
      ::SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(prev));
      ::RemovePropA(hwnd, kObjectProp);
      self->m_hWnd = nullptr;
      self->m_prevProc = nullptr;
    }
    self->PostNcDestroy();
    return r;
  }
  return self->Dispatch(msg, wp, lp);
}

std::string CWnd::GetDlgItemString(int id, int limit) const {
  // The buffer has one more character than limit for the terminator. With limit 255, 256 bytes are
  // passed and at most 255 characters come back.
  std::string text(static_cast<size_t>(limit) + 1, '\0');
  const int length = ::GetDlgItemTextA(m_hWnd, id, text.data(), limit + 1);
  // A failed read returns 0, which leaves an empty string.
  text.resize(static_cast<size_t>(length > 0 ? length : 0));
  return text;
}
