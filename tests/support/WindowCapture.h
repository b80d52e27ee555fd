// Renders a window's client area into a 32-bit DIB (WM_PRINTCLIENT, or
// WM_PRINT with PRF_CLIENT) and reads its pixels back, so tests check what a
// control draws without depending on the screen.
#pragma once
#include <string>
#include <vector>
#include "framework/Win.h"

class CWindowCapture {
public:
  // Renders hwnd's client area; false when the window has no client area.
  bool Render(HWND hwnd);
  // Copies hwnd's client area as the screen shows it (for a window of
  // another process, which cannot be asked to print itself here).
  bool CaptureScreen(HWND hwnd);
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  // The pixel as a COLORREF (0x00BBGGRR); CLR_INVALID outside the image.
  COLORREF Pixel(int x, int y) const;
  // Number of pixels of that colour inside the rectangle (clipped).
  int CountColor(const RECT& rc, COLORREF color) const;
  // The bounding box of the pixels of that colour inside rc (empty when none).
  RECT FindColor(const RECT& rc, COLORREF color) const;
  // Writes the image as a 24-bit BMP file (for a look at it by eye).
  bool SaveBmp(const std::string& path) const;

private:
  // A 32-bit top-down DIB of the size, selected into a memory DC; draw
  // fills it, then the pixels are kept.
  template <class Draw>
  bool Capture(int width, int height, Draw draw);

  int m_width = 0, m_height = 0;
  std::vector<unsigned> m_pixels;  // top-down rows, 0x00RRGGBB
};
