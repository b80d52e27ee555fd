/*
 * Shows one balloon tooltip per process, pointing at a control or a rectangle, and closes it on a
 * key, a click, a timeout or a parent message that ends it. ShowBalloonTip records the request in
 * g_balloon and creates a small off-screen popup; its first WM_WINDOWPOSCHANGED runs ShowToolTip,
 * which builds the tracking tooltip, may subclass the parent, and installs the thread's keyboard
 * and mouse hooks and the timer. DestroyBalloon undoes all of it and runs before every new
 * balloon. The hooks watch only the thread that showed the balloon.
 */
#include "controls/tray/BalloonTip.h"

#include <string>

namespace {
const char kBalloonClass[] = "XBalloonMsg";
const UINT_PTR kToolId = 10001;
const UINT_PTR kTimerId = 1;
// Text and title are cut at these lengths before they reach the tooltip.
const size_t kMaxText = 3998;
const size_t kMaxTitle = 498;
const UINT kAppTitleId = 1022;

// The one balloon of the process.
struct BalloonState {
  HWND control = nullptr;
  HWND parent = nullptr;
  HWND window = nullptr;
  HWND toolTip = nullptr;
  WNDPROC parentProc = nullptr;
  HHOOK keyboardHook = nullptr;
  HHOOK mouseHook = nullptr;
  UINT_PTR timer = 0;
  UINT timeoutSeconds = 0;
  RECT rect = {};
  bool hasRect = false;
  bool closeButton = false;
  bool tipsEnabled = true;
  bool subclassParent = false;
  HICON icon = nullptr;
  bool shown = false;
  std::string text;
  std::string title;
};
BalloonState g_balloon;

// A text argument or the string resource it names, cut at max characters.
std::string LoadText(const char* textOrId, HINSTANCE inst, size_t max) {
  std::string s;
  if (textOrId == nullptr) return s;
  // A pointer value small enough to be a resource id is read from the string table of inst
  // instead.
  if (IS_INTRESOURCE(textOrId)) {
    char buf[4096] = {};
    int n = ::LoadStringA(inst, static_cast<UINT>(reinterpret_cast<UINT_PTR>(textOrId)), buf, sizeof(buf));
    if (n > 0) s.assign(buf, static_cast<size_t>(n));
  } else {
    s = textOrId;
  }
  if (s.size() > max) s.resize(max);
  return s;
}

std::string ExeTitle() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name = path;
  size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

// The executable's string resource kAppTitleId, or a fixed name when it is missing.
std::string AppTitle() {
  char buf[256] = {};
  if (::LoadStringA(GetModuleHandleA(nullptr), kAppTitleId, buf, sizeof(buf)) > 0) return buf;
  return "Tarnwick Free";
}

// The user's "balloon tips" switch; on unless it is readable and 0.
bool BalloonTipsEnabled() {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Advanced",
                      0, KEY_READ, &key) != ERROR_SUCCESS)
    return true;
  DWORD value = 1, size = sizeof(value), type = 0;
  LONG r =
      ::RegQueryValueExA(key, "EnableBalloonTips", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  ::RegCloseKey(key);
  if (r != ERROR_SUCCESS || type != REG_DWORD) return true;
  return value != 0;
}

bool IsModifier(WPARAM vk) {
  switch (vk) {
    case VK_CONTROL:
    case VK_SHIFT:
    case VK_MENU:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LMENU:
    case VK_RMENU: return true;
    default: return false;
  }
}

// Keys that only close the balloon and go no further.
bool IsSwallowedKey(WPARAM vk) {
  switch (vk) {
    case VK_ESCAPE:
    case VK_RETURN:
    case VK_TAB:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: return true;
    default: return vk >= VK_F1 && vk <= VK_F24;
  }
}

LRESULT CALLBACK KeyboardHook(int code, WPARAM wp, LPARAM lp) {
  // The handle is read before DestroyBalloon, which unhooks and clears it, so the chain call still
  // has it.
  HHOOK hook = g_balloon.keyboardHook;
  // Bit 31 of lp is the transition state: clear for a key going down, set for one coming up, so
  // releases are ignored.
  const bool keyDown = (lp & 0x80000000) == 0;
  // Any key but a modifier closes the balloon; Escape, Enter, Tab, the arrows and the F keys are
  // also kept from the window.
  if (code == HC_ACTION && keyDown && g_balloon.shown && !IsModifier(wp)) {
    bool swallow = IsSwallowedKey(wp);
    DestroyBalloon();
    if (swallow) return 1;
  }
  return ::CallNextHookEx(hook, code, wp, lp);
}

LRESULT CALLBACK MouseHook(int code, WPARAM wp, LPARAM lp) {
  HHOOK hook = g_balloon.mouseHook;
  if (code == HC_ACTION && g_balloon.shown) {
    switch (wp) {
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
      case WM_NCLBUTTONDOWN:
      case WM_NCRBUTTONDOWN:
      case WM_NCMBUTTONDOWN:
      // Button presses anywhere in the thread's windows and the wheel close the balloon; the
      // message still goes on to its window.
      case WM_MOUSEWHEEL: DestroyBalloon(); break;
      default: break;
    }
  }
  return ::CallNextHookEx(hook, code, wp, lp);
}

void RemoveHooks() {
  if (g_balloon.keyboardHook != nullptr) ::UnhookWindowsHookEx(g_balloon.keyboardHook);
  if (g_balloon.mouseHook != nullptr) ::UnhookWindowsHookEx(g_balloon.mouseHook);
  g_balloon.keyboardHook = nullptr;
  g_balloon.mouseHook = nullptr;
}

bool ClosesBalloon(UINT msg) {
  switch (msg) {
    case WM_ACTIVATE:
    case WM_KILLFOCUS:
    case WM_MOUSEACTIVATE:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_SYSCOMMAND:
    case WM_MENUCOMMAND:
    case WM_ENTERMENULOOP:
    case WM_DESTROY:  // the parent going away takes the balloon with it
      return true;
    default: return false;
  }
}

LRESULT CALLBACK BalloonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// Creates the tooltip and points it; runs once, when the balloon window is
// first placed.
void ShowToolTip() {
  BalloonState& b = g_balloon;
  b.tipsEnabled = BalloonTipsEnabled();
  DWORD style = WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX | TTS_NOANIMATE | TTS_NOFADE | TTS_BALLOON;
  // The close button is asked for only when the user's balloon tips switch is on.
  if (b.tipsEnabled && b.closeButton) style |= TTS_CLOSE;
  b.toolTip = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, style, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, b.parent, nullptr, nullptr, nullptr);
  if (b.toolTip == nullptr) return;

  // Replacing the parent procedure lets BalloonProc close the balloon on the parent's activation,
  // scroll, menu and destroy messages.
  if (b.subclassParent) {
    b.parentProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(b.parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BalloonProc)));
  }

  TOOLINFOA ti = {};
  ti.cbSize = sizeof(ti);
  ti.uFlags = TTF_TRACK;
  ti.hwnd = b.parent;
  ti.uId = kToolId;
  ti.lpszText = const_cast<char*>(b.text.c_str());
  ::SendMessageA(b.toolTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
  ::SendMessageA(b.toolTip, TTM_SETMAXTIPWIDTH, 0, 32000);
  ::SendMessageA(b.toolTip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 1);
  ::SendMessageA(b.toolTip, TTM_SETDELAYTIME, TTDT_INITIAL, 1);
  ::SendMessageA(b.toolTip, TTM_SETDELAYTIME, TTDT_RESHOW, 1);
  ::SendMessageA(b.toolTip, TTM_SETTITLEA, reinterpret_cast<WPARAM>(b.icon),
                 reinterpret_cast<LPARAM>(b.title.c_str()));

  RECT rc = b.rect;
  if (!b.hasRect) ::GetWindowRect(b.control, &rc);
  POINT at;
  // With the close button the stem points at the centre of the target; without it, at the bottom
  // left of the control or the top left of a given rectangle.
  if (b.closeButton && b.tipsEnabled) {
    at = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  } else {
    at = b.hasRect ? POINT{rc.left, rc.top} : POINT{rc.left, rc.bottom};
  }
  ::SendMessageA(b.toolTip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
  ::SendMessageA(b.toolTip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));

  const DWORD thread = ::GetCurrentThreadId();
  b.keyboardHook = ::SetWindowsHookExA(WH_KEYBOARD, &KeyboardHook, nullptr, thread);
  b.mouseHook = ::SetWindowsHookExA(WH_MOUSE, &MouseHook, nullptr, thread);
  // A timeout of 0 sets no timer; 5 gives 5000 milliseconds, after which WM_TIMER destroys the
  // balloon.
  if (b.timeoutSeconds != 0) b.timer = ::SetTimer(b.window, kTimerId, b.timeoutSeconds * 1000, nullptr);
  // The hooks act only while shown is set.
  b.shown = true;
}

// Both the balloon window's procedure and, while subclassed, the parent's.
LRESULT CALLBACK BalloonProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  BalloonState& b = g_balloon;
  // A parent message while the parent is subclassed: it may close the balloon, then always goes to
  // the parent's own procedure.
  if (hwnd != b.window && hwnd == b.parent && b.parentProc != nullptr) {
    WNDPROC proc = b.parentProc;  // DestroyBalloon gives the parent its own procedure back
    if (ClosesBalloon(msg)) DestroyBalloon();
    return ::CallWindowProcA(proc, hwnd, msg, wp, lp);
  }
  switch (msg) {
    case WM_WINDOWPOSCHANGED:
      // The first placement of the balloon window, which ShowWindow in ShowBalloonTip causes,
      // creates the tooltip; a tooltip already set prevents a second one.
      if (hwnd == b.window && b.toolTip == nullptr) ShowToolTip();
      break;
    case WM_TIMER:
      if (wp == kTimerId) {
        DestroyBalloon();
        return 0;
      }
      break;
    case WM_DESTROY:
      // The hooks go with the balloon window even when it is destroyed from outside.
      if (hwnd == b.window) RemoveHooks();
      break;
    default: break;
  }
  return ::DefWindowProcA(hwnd, msg, wp, lp);
}

bool RegisterBalloonClass() {
  WNDCLASSEXA wc = {sizeof(wc)};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = &BalloonProc;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = kBalloonClass;
  // A class left registered by an earlier call counts as success.
  return ::RegisterClassExA(&wc) != 0 || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}
}  // namespace

bool ShowBalloonTip(const BalloonTipArgs& args) {
  // Any earlier balloon is closed first, so at most one exists.
  DestroyBalloon();
  BalloonState& b = g_balloon;
  HINSTANCE inst = args.instance ? args.instance : ::GetModuleHandleA(nullptr);
  b.control = args.control;
  b.parent = args.parent;
  b.closeButton = args.closeButton;
  b.subclassParent = args.subclassParent;
  b.hasRect = args.rect != nullptr;
  b.rect = args.rect ? *args.rect : RECT{};
  b.timeoutSeconds = args.timeoutSeconds;
  b.icon = args.icon;
  b.text = LoadText(args.text, inst, kMaxText);
  // kBalloonTitleFromExe is matched by pointer and takes the executable's file name without folder
  // or extension.
  b.title = args.title == kBalloonTitleFromExe ? ExeTitle() : LoadText(args.title, inst, kMaxTitle);
  // Cuts the executable name, which LoadText has not cut.
  if (b.title.size() > kMaxTitle) b.title.resize(kMaxTitle);
  if (b.text.empty() || b.parent == nullptr || !::IsWindow(b.parent)) return false;
  if (b.control == nullptr && !b.hasRect) return false;
  if (!RegisterBalloonClass()) return false;

  // Created tiny and far off screen; it carries the timer and starts the tooltip.
  b.window = ::CreateWindowExA(0, kBalloonClass, "", WS_POPUP, 30000, 30000, 10, 10, b.parent, nullptr,
                               ::GetModuleHandleA(nullptr), nullptr);
  if (b.window == nullptr) return false;
  // Shown without taking the activation from the dialog it points into.
  ::ShowWindow(b.window, SW_SHOWNA);
  // ShowToolTip ran during ShowWindow; no tooltip means it failed, and the partly built balloon is
  // taken down.
  if (b.toolTip == nullptr) {
    DestroyBalloon();
    return false;
  }
  return true;
}

bool ShowBalloon(const char* text, HWND dialog, int controlId, UINT timeoutSeconds) {
  if (dialog == nullptr) return false;
  HWND control = ::GetDlgItem(dialog, controlId);
  if (control == nullptr) return false;
  const std::string title = AppTitle();
  BalloonTipArgs args;
  args.title = title.c_str();
  args.text = text;
  args.control = control;
  args.parent = dialog;
  args.closeButton = true;
  args.timeoutSeconds = timeoutSeconds;
  args.subclassParent = true;
  return ShowBalloonTip(args);
}

void DestroyBalloon() {
  BalloonState& b = g_balloon;
  b.shown = false;
  if (b.timer != 0 && b.window != nullptr) ::KillTimer(b.window, b.timer);
  b.timer = 0;
  // The parent gets its own procedure back only while it still exists.
  if (b.parentProc != nullptr && b.parent != nullptr && ::IsWindow(b.parent))
    ::SetWindowLongPtrA(b.parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(b.parentProc));
  b.parentProc = nullptr;
  if (b.toolTip != nullptr && ::IsWindow(b.toolTip)) {
    TOOLINFOA ti = {};
    ti.cbSize = sizeof(ti);
    ti.hwnd = b.parent;
    ti.uId = kToolId;
    ::SendMessageA(b.toolTip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&ti));
    ::SendMessageA(b.toolTip, TTM_POP, 0, 0);
    ::PostMessageA(b.toolTip, WM_CLOSE, 0, 0);
  }
  b.toolTip = nullptr;
  HWND window = b.window;
  // Cleared before DestroyWindow, so messages sent during destruction no longer match b.window and
  // cannot start a new tooltip.
  b.window = nullptr;
  if (window != nullptr && ::IsWindow(window)) ::DestroyWindow(window);
  RemoveHooks();
}

HWND GetBalloonWindow() {
  return g_balloon.window;
}
HWND GetBalloonToolTip() {
  return g_balloon.toolTip;
}
const char* GetBalloonText() {
  return g_balloon.text.c_str();
}
const char* GetBalloonTitle() {
  return g_balloon.title.c_str();
}
