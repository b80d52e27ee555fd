/*
 * Captures a window's client area as 32-bit pixels and answers questions about them. Render asks
 * the window to paint itself into memory, while CaptureScreen copies what the screen shows at the
 * window's place. Both pass a drawing callback to Capture, which builds the DIB, runs the callback
 * and keeps a copy of the pixels as top-down rows of 0x00RRGGBB. Pixel, CountColor, FindColor and
 * SaveBmp then read only that copy, so they see the most recent capture.
 */
#include "tests/support/WindowCapture.h"

#include <cstdio>

template <class Draw>
bool CWindowCapture::Capture(int width, int height, Draw draw) {
  m_width = width;
  m_height = height;
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = m_width;
  // A negative height makes the DIB top-down, so row 0 is the top row, matching the y * width + x
  // indexing used everywhere else.
  bi.bmiHeader.biHeight = -m_height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  HBITMAP bmp = ::CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bmp == nullptr) {
    ::DeleteDC(dc);
    return false;
  }
  HGDIOBJ old = ::SelectObject(dc, bmp);
  const bool drawn = draw(dc);
  ::GdiFlush();
  const unsigned* p = static_cast<const unsigned*>(bits);
  // The pixels are copied out here because the bits belong to the DIB section, which is deleted
  // just below.
  m_pixels.assign(p, p + static_cast<size_t>(m_width) * m_height);
  ::SelectObject(dc, old);
  ::DeleteObject(bmp);
  ::DeleteDC(dc);
  return drawn;
}

bool CWindowCapture::Render(HWND hwnd) {
  RECT rc = {};
  if (!::GetClientRect(hwnd, &rc) || rc.right <= 0 || rc.bottom <= 0) return false;
  return Capture(rc.right, rc.bottom, [&](HDC dc) {
    // A marker colour first, so a control that paints nothing is visible.
    HBRUSH marker = ::CreateSolidBrush(RGB(1, 2, 3));
    ::FillRect(dc, &rc, marker);
    ::DeleteObject(marker);
    ::SendMessageA(hwnd, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    // True even if the window ignored WM_PRINTCLIENT; a caller spots that case by the marker
    // colour still covering the area.
    return true;
  });
}

bool CWindowCapture::CaptureScreen(HWND hwnd) {
  RECT rc = {};
  if (!::GetClientRect(hwnd, &rc) || rc.right <= 0 || rc.bottom <= 0) return false;
  POINT origin = {0, 0};
  ::ClientToScreen(hwnd, &origin);
  return Capture(rc.right, rc.bottom, [&](HDC dc) {
    HDC screen = ::GetDC(nullptr);
    const bool copied = ::BitBlt(dc, 0, 0, rc.right, rc.bottom, screen, origin.x, origin.y, SRCCOPY) != FALSE;
    ::ReleaseDC(nullptr, screen);
    return copied;
  });
}

COLORREF CWindowCapture::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return CLR_INVALID;
  // The mask drops the top byte, and the bytes are then swapped into a COLORREF: 0x00112233
  // becomes RGB(0x11, 0x22, 0x33), which is 0x00332211.
  unsigned v = m_pixels[static_cast<size_t>(y) * m_width + x] & 0xFFFFFF;
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

int CWindowCapture::CountColor(const RECT& rc, COLORREF color) const {
  int n = 0;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x)
      if (Pixel(x, y) == color) ++n;
  return n;
}

// The box starts at the first match and grows to take in the rest. For example, matches at (2,3)
// and (5,1) give {2,1,6,4}. With no match, the result stays {0,0,0,0}.
RECT CWindowCapture::FindColor(const RECT& rc, COLORREF color) const {
  RECT box = {0, 0, 0, 0};
  bool any = false;
  for (int y = rc.top; y < rc.bottom; ++y)
    for (int x = rc.left; x < rc.right; ++x) {
      if (Pixel(x, y) != color) continue;
      if (!any) {
        box = {x, y, x + 1, y + 1};
        any = true;
      } else {
        if (x < box.left) box.left = x;
        if (y < box.top) box.top = y;
        if (x + 1 > box.right) box.right = x + 1;
        if (y + 1 > box.bottom) box.bottom = y + 1;
      }
    }
  return box;
}

bool CWindowCapture::SaveBmp(const std::string& path) const {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  // Each 24-bit row is padded to a multiple of 4 bytes: a width of 5 needs 15 bytes, rounded up to
  // 16.
  const int stride = (m_width * 3 + 3) & ~3;
  BITMAPFILEHEADER fh = {};
  BITMAPINFOHEADER ih = {};
  // The standard "BM" signature, read as a little-endian WORD.
  fh.bfType = 0x4D42;
  fh.bfOffBits = sizeof(fh) + sizeof(ih);
  fh.bfSize = fh.bfOffBits + static_cast<DWORD>(stride) * m_height;
  ih.biSize = sizeof(ih);
  ih.biWidth = m_width;
  // A positive height means bottom-up rows, so the loop below writes the last captured row first.
  ih.biHeight = m_height;
  ih.biPlanes = 1;
  ih.biBitCount = 24;
  std::fwrite(&fh, sizeof(fh), 1, f);
  std::fwrite(&ih, sizeof(ih), 1, f);
  // The padding bytes are never written and stay zero.
  std::vector<unsigned char> row(stride);
  for (int y = m_height - 1; y >= 0; --y) {
    for (int x = 0; x < m_width; ++x) {
      unsigned v = m_pixels[static_cast<size_t>(y) * m_width + x];
      // BMP pixels are stored blue, green, red, which is low byte first in 0x00RRGGBB.
      row[x * 3] = v & 0xFF;
      row[x * 3 + 1] = (v >> 8) & 0xFF;
      row[x * 3 + 2] = (v >> 16) & 0xFF;
    }
    std::fwrite(row.data(), 1, row.size(), f);
  }
  return std::fclose(f) == 0;
}
