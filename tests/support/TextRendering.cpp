/*
 * Lets tests compare drawn text pixel by pixel. A Canvas is a memory bitmap that a test draws on
 * itself. LabelDifference draws a static label's text the way the control would and counts the
 * pixels that differ from the label's own painting. HoldsInkOf searches a screen capture for the
 * dark pixels of a canvas's text, and CaptureOpenedMenu takes a picture of a popup menu from a
 * timer that runs inside the menu's own loop.
 */
#include "tests/support/TextRendering.h"

#include <algorithm>
#include <vector>

#include "tests/support/RealInput.h"
#include "tests/support/WindowCapture.h"

namespace text_rendering {

HFONT CreateMenuFont() {
  NONCLIENTMETRICSA metrics = {};
  metrics.cbSize = sizeof(metrics);
  if (!::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return nullptr;
  return ::CreateFontIndirectA(&metrics.lfMenuFont);
}

Canvas::Canvas(int width, int height) : m_width(width), m_height(height) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = width;
  // A negative height makes row 0 the top row, so pixel (x, y) sits at index y * width + x.
  bi.bmiHeader.biHeight = -height;  // top-down
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  HDC screen = ::GetDC(nullptr);
  m_dc = ::CreateCompatibleDC(screen);
  void* bits = nullptr;
  m_bitmap = ::CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ::ReleaseDC(nullptr, screen);
  m_bits = static_cast<unsigned*>(bits);
  // The old bitmap is kept so it can be selected back before the DC is deleted.
  if (m_dc != nullptr && m_bitmap != nullptr) m_old = ::SelectObject(m_dc, m_bitmap);
}

Canvas::~Canvas() {
  if (m_old != nullptr) ::SelectObject(m_dc, m_old);
  if (m_bitmap != nullptr) ::DeleteObject(m_bitmap);
  if (m_dc != nullptr) ::DeleteDC(m_dc);
}

COLORREF Canvas::At(int x, int y) const {
  if (m_bits == nullptr || x < 0 || y < 0 || x >= m_width || y >= m_height) return CLR_INVALID;
  ::GdiFlush();
  const unsigned px = m_bits[static_cast<size_t>(y) * m_width + x];
  // DIB pixels are stored as 0x00RRGGBB, the reverse of COLORREF's byte order.
  return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
}

void Canvas::Fill(COLORREF colour) {
  RECT rc = {0, 0, m_width, m_height};
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(m_dc, &rc, brush);
  ::DeleteObject(brush);
}

void Canvas::Text(const std::string& text, HFONT font, const RECT& rc, COLORREF colour, UINT format) {
  HGDIOBJ oldFont = font != nullptr ? ::SelectObject(m_dc, font) : nullptr;
  const int oldMode = ::SetBkMode(m_dc, TRANSPARENT);
  const COLORREF oldColour = ::SetTextColor(m_dc, colour);
  RECT at = rc;
  ::DrawTextA(m_dc, text.c_str(), static_cast<int>(text.size()), &at, format);
  ::SetTextColor(m_dc, oldColour);
  ::SetBkMode(m_dc, oldMode);
  if (oldFont != nullptr) ::SelectObject(m_dc, oldFont);
}

int DifferingPixels(const Canvas& a, const Canvas& b) {
  // Only the overlapping area counts, so a difference in size adds nothing.
  const int width = a.Width() < b.Width() ? a.Width() : b.Width();
  const int height = a.Height() < b.Height() ? a.Height() : b.Height();
  int differing = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) differing += a.At(x, y) != b.At(x, y) ? 1 : 0;
  return differing;
}

int PixelsNotOf(const Canvas& canvas, COLORREF colour) {
  int count = 0;
  for (int y = 0; y < canvas.Height(); ++y)
    for (int x = 0; x < canvas.Width(); ++x) count += canvas.At(x, y) != colour ? 1 : 0;
  return count;
}

int LabelDifference(HWND label, UINT extraFormat) {
  RECT rc;
  if (label == nullptr || !::GetClientRect(label, &rc) || rc.right <= 0 || rc.bottom <= 0) return -1;
  Canvas painted(rc.right, rc.bottom), drawn(rc.right, rc.bottom);
  if (!::PrintWindow(label, painted.Dc(), PW_CLIENTONLY)) return -1;
  char text[1024] = "";
  ::GetWindowTextA(label, text, sizeof(text));
  // Asks the parent for the brush as the static control would; the parent's handler may also set
  // the text colour and mode on drawn's DC.
  const auto brush = reinterpret_cast<HBRUSH>(::SendMessageA(::GetParent(label), WM_CTLCOLORSTATIC,
                                                             reinterpret_cast<WPARAM>(drawn.Dc()),
                                                             reinterpret_cast<LPARAM>(label)));
  ::FillRect(drawn.Dc(), &rc, brush != nullptr ? brush : ::GetSysColorBrush(COLOR_3DFACE));
  HGDIOBJ old = ::SelectObject(drawn.Dc(), reinterpret_cast<HFONT>(::SendMessageA(label, WM_GETFONT, 0, 0)));
  RECT at = rc;
  ::DrawTextA(drawn.Dc(), text, -1, &at, DT_LEFT | DT_EXPANDTABS | DT_WORDBREAK | extraFormat);
  ::SelectObject(drawn.Dc(), old);
  return DifferingPixels(painted, drawn);
}

namespace {
bool Dark(COLORREF c) {
  // A colour is dark when its channel sum is below 384: grey (100,100,100) sums to 300, so it is
  // dark.
  return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128;
}
}  // namespace

bool HoldsInkOf(const CWindowCapture& shown, const Canvas& text) {
  int left = text.Width(), top = text.Height(), right = -1, bottom = -1;
  for (int y = 0; y < text.Height(); ++y)
    for (int x = 0; x < text.Width(); ++x)
      if (Dark(text.At(x, y))) {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x);
        bottom = std::max(bottom, y);
      }
  // When the canvas has no dark pixel at all, there is nothing to look for.
  if (right < 0) return false;
  std::vector<std::vector<bool>> ink;
  for (int y = top; y <= bottom; ++y) {
    ink.emplace_back();
    for (int x = left; x <= right; ++x) ink.back().push_back(Dark(text.At(x, y)));
  }
  const int h = bottom - top + 1, w = right - left + 1;
  // Tries every offset where the box fits, and light pixels inside the box must be light in the
  // picture too.
  for (int oy = 0; oy + h <= shown.Height(); ++oy)
    for (int ox = 0; ox + w <= shown.Width(); ++ox) {
      bool same = true;
      for (int y = 0; y < h && same; ++y)
        for (int x = 0; x < w && same; ++x) same = Dark(shown.Pixel(ox + x, oy + y)) == ink[y][x];
      if (same) return true;
    }
  return false;
}
namespace {
CWindowCapture* g_menuShot = nullptr;
bool g_menuSeen = false;
// Runs inside the menu's modal loop, which dispatches timer messages. It returns without doing
// anything until the menu window is visible, then stops its own timer.
void CALLBACK TakeMenu(HWND hwnd, UINT, UINT_PTR id, DWORD) {
  HWND menuWnd = ::FindWindowA("#32768", nullptr);
  if (menuWnd == nullptr || !::IsWindowVisible(menuWnd)) return;
  ::KillTimer(hwnd, id);
  ::UpdateWindow(menuWnd);
  // g_menuSeen is set only when a capture target was given and the capture worked.
  g_menuSeen = g_menuShot != nullptr && g_menuShot->CaptureScreen(menuWnd);
  // Kept open a little, so that the screen can be seen with it.
  real_input::PumpFor(400);
  ::EndMenu();
}
}  // namespace

bool CaptureOpenedMenu(HWND owner, const std::function<void()>& open, CWindowCapture* shown) {
  // Globals carry the target because a timer callback gets no user data.
  g_menuShot = shown;
  g_menuSeen = false;
  ::SetTimer(owner, 1, 150, &TakeMenu);
  open();
  ::KillTimer(owner, 1);
  g_menuShot = nullptr;
  return g_menuSeen;
}

}  // namespace text_rendering
