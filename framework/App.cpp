#include "framework/App.h"
#include "framework/Wnd.h"

namespace {
CWinApp* g_app = nullptr;
}

CWinApp* GetApp() {
  return g_app;
}

CWinApp::CWinApp() {
  g_app = this;
}

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

int CWinApp::Run() {
  MSG msg;
  for (;;) {
    BOOL r = ::GetMessageA(&msg, nullptr, 0, 0);
    if (r == 0 || r == -1) break;
    if (ProcessMessageFilter(-1, &msg)) continue;
    if (CWnd::WalkPreTranslateTree(&msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  if (msg.message == WM_QUIT) m_exitCode = static_cast<int>(msg.wParam);
  return m_exitCode;
}

// Modal dialog and menu loops do not pass through Run; the message-filter
// hook lets the application see their messages too.
LRESULT CALLBACK CWinApp::MessageFilterHook(int code, WPARAM wp, LPARAM lp) {
  if (code >= 0 && g_app != nullptr) {
    MSG* msg = reinterpret_cast<MSG*>(lp);
    if (g_app->ProcessMessageFilter(code, msg)) return 1;
    // A modal dialog's loop: its windows see their messages first, as in Run.
    if (code == MSGF_DIALOGBOX && CWnd::WalkPreTranslateTree(msg)) return 1;
  }
  return ::CallNextHookEx(nullptr, code, wp, lp);
}

int CWinApp::Main(HINSTANCE inst, const char* commandLine, int showCmd) {
  CWinApp* app = g_app;
  if (app == nullptr) return 1;
  app->m_hInstance = inst;
  app->m_commandLine = commandLine ? commandLine : "";
  app->m_showCmd = showCmd;
  SetResourceInstance(inst);
  app->m_filterHook =
      ::SetWindowsHookExA(WH_MSGFILTER, &CWinApp::MessageFilterHook, nullptr, ::GetCurrentThreadId());
  if (app->InitInstance()) app->Run();
  int code = app->ExitInstance();
  if (app->m_filterHook != nullptr) ::UnhookWindowsHookEx(app->m_filterHook);
  app->m_filterHook = nullptr;
  return code;
}
