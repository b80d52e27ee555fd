// CWnd: a C++ object bound to one HWND. Windows we create, and windows we
// subclass, route their messages to the object's virtual WindowProc; the
// object is found from its HWND through a window property, in one place.
// Touch a CWnd only on the thread that owns its window.
#pragma once
#include <string>

#include "framework/Object.h"
#include "framework/Win.h"

class CWnd : public CObject {
public:
  CWnd() = default;
  ~CWnd() override;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }
  operator HWND() const { return m_hWnd; }

  // The object bound to hwnd, or null when the window has none.
  static CWnd* FromHandle(HWND hwnd);

  // Binds this object to an existing window and routes its messages here.
  bool SubclassWindow(HWND hwnd);
  HWND UnsubclassWindow();

  struct CreateArgs {
    const char* className = nullptr;  // null: the framework's own window class
    const char* title = "";
    DWORD style = WS_OVERLAPPEDWINDOW;
    DWORD exStyle = 0;
    int x = CW_USEDEFAULT, y = CW_USEDEFAULT, cx = CW_USEDEFAULT, cy = CW_USEDEFAULT;
    HWND parent = nullptr;
    UINT_PTR id = 0;
  };
  // Creates a window of the framework's class (or a subclassed system class).
  bool Create(const CreateArgs& args);
  BOOL DestroyWindow();

  LRESULT SendMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const {
    return ::SendMessageA(m_hWnd, msg, wp, lp);
  }
  BOOL PostMessage(UINT msg, WPARAM wp = 0, LPARAM lp = 0) const {
    return ::PostMessageA(m_hWnd, msg, wp, lp);
  }
  BOOL ShowWindow(int cmd) const { return ::ShowWindow(m_hWnd, cmd); }
  BOOL SetWindowText(const char* text) const { return ::SetWindowTextA(m_hWnd, text); }
  BOOL EnableWindow(BOOL enable) const { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsWindow() const { return m_hWnd != nullptr && ::IsWindow(m_hWnd); }
  HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
  // A child's text, at most limit characters.
  std::string GetDlgItemString(int id, int limit = 255) const;
  UINT_PTR SetTimer(UINT_PTR id, UINT ms) const { return ::SetTimer(m_hWnd, id, ms, nullptr); }
  BOOL KillTimer(UINT_PTR id) const { return ::KillTimer(m_hWnd, id); }
  BOOL GetClientRect(RECT* rc) const { return ::GetClientRect(m_hWnd, rc); }
  BOOL GetWindowRect(RECT* rc) const { return ::GetWindowRect(m_hWnd, rc); }
  BOOL MoveWindow(const RECT& rc, BOOL repaint = TRUE) const {
    return ::MoveWindow(m_hWnd, rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top, repaint);
  }
  BOOL Invalidate(BOOL erase = TRUE) const { return ::InvalidateRect(m_hWnd, nullptr, erase); }

  // Hands a message a child sends its parent (WM_NOTIFY, WM_COMMAND from a
  // control, WM_DRAWITEM, WM_MEASUREITEM, WM_CTLCOLOR*) back to the child's
  // own object when the child is a CWnd. The base WindowProc does this for
  // every parent; true with *result set when the child handled it.
  bool ReflectChildMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);

  // A look at a message before it is dispatched (tooltips relay the mouse
  // from here); true when the message was consumed.
  virtual bool PreTranslateMessage(MSG* msg) {
    (void)msg;
    return false;
  }
  // Offers the message to the objects of its window and of that window's
  // parents up to the top-level window, nearest first; true when one
  // consumed it. The message loops call this for every message.
  static bool WalkPreTranslateTree(MSG* msg);

protected:
  // A control's handling of what it tells its parent (see
  // ReflectChildMessage); return true with *result set when handled.
  virtual bool OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
    (void)msg;
    (void)wp;
    (void)lp;
    (void)result;
    return false;
  }
  // Every message of the window comes here first.
  virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp);
  // The window's previous procedure (or DefWindowProc).
  LRESULT Default(UINT msg, WPARAM wp, LPARAM lp);
  // Called after WM_NCDESTROY, when the window is gone.
  virtual void PostNcDestroy() {}

  void Bind(HWND hwnd);
  void Unbind();

private:
  static LRESULT CALLBACK StaticWndProc(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CALLBACK SubclassProc(HWND, UINT, WPARAM, LPARAM);
  LRESULT Dispatch(UINT msg, WPARAM wp, LPARAM lp);

  WNDPROC m_prevProc = nullptr;
  friend class CDialog;
};

// The signed client point of a mouse message's lParam.
inline POINT PointFromLParam(LPARAM lp) {
  return POINT{static_cast<short>(LOWORD(lp)), static_cast<short>(HIWORD(lp))};
}

// The module handle of the program (set by the application object; the
// executable's own handle by default).
HINSTANCE GetResourceInstance();
void SetResourceInstance(HINSTANCE inst);
