// The floor of the start-up benchmark: the least a Win32 program does to
// show a window with rows of text under the same Wine, so that StartupBench
// can tell the platform's share of a start from the program's own. Ends on
// WM_CLOSE.
#include "framework/Win.h"

namespace {

constexpr int kRows = 40;

LRESULT CALLBACK BareWindowProc(HWND window, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(window, &paint);
      HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
      char line[64];
      for (int row = 0; row < kRows; ++row) {
        const int n = wsprintfA(line, "Row %d  auction 3000000%02d  GBP 12.%02d", row + 1, row, row);
        ::TextOutA(dc, 4, 4 + row * 17, line, n);
      }
      ::SelectObject(dc, old);
      ::EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY: ::PostQuitMessage(0); return 0;
    default: return ::DefWindowProcA(window, msg, wp, lp);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  WNDCLASSA wc = {};
  wc.lpfnWndProc = &BareWindowProc;
  wc.hInstance = instance;
  wc.hCursor = ::LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = "StartupBenchBareWindow";
  if (!::RegisterClassA(&wc)) return 1;
  HWND window = ::CreateWindowExA(0, wc.lpszClassName, "Bare window", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                  CW_USEDEFAULT, 900, 760, nullptr, nullptr, instance, nullptr);
  if (window == nullptr) return 1;
  ::ShowWindow(window, show);
  ::UpdateWindow(window);
  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return 0;
}
