/*
 * Builds the image button's derived images: grey and dark recolourings of icons and bitmaps, and
 * bitmap transparency masks. Each recolouring reads the pixels as 32-bit top-down words, maps
 * every pixel except black (icons) or the transparent colour (bitmaps) through GreyOf or DarkOf,
 * and writes a new bitmap. Icons made here pass through AdoptIcon and are freed with
 * DestroyOwnedIcon, which keeps the GDI count balanced.
 */
#include "controls/buttons/ImageVariants.h"

#include <vector>

namespace {
BITMAPINFO TopDown32(int cx, int cy) {
  BITMAPINFO bi = {};
  bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
  bi.bmiHeader.biWidth = cx;
  // A negative height asks for top-down rows, so index 0 is the top-left pixel.
  bi.bmiHeader.biHeight = -cy;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  return bi;
}

// The pixels as 0xAARRGGBB words, top row first.
bool ReadPixels(HBITMAP bitmap, int cx, int cy, std::vector<DWORD>* pixels) {
  pixels->assign(static_cast<size_t>(cx) * cy, 0);
  BITMAPINFO bi = TopDown32(cx, cy);
  HDC screen = ::GetDC(nullptr);
  int lines = ::GetDIBits(screen, bitmap, 0, cy, pixels->data(), &bi, DIB_RGB_COLORS);
  ::ReleaseDC(nullptr, screen);
  // Succeeds only when all cy rows were read.
  return lines == cy;
}

COLORREF ToColorRef(DWORD pixel) {
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}
DWORD ToPixel(COLORREF colour, DWORD alpha) {
  // The original pixel's alpha byte is kept; only the colour bits change.
  return (alpha & 0xFF000000u) | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

COLORREF Apply(COLORREF colour, ImageVariant variant) {
  return variant == ImageVariant::kGrey ? GreyOf(colour) : DarkOf(colour);
}
}  // namespace

COLORREF GreyOf(COLORREF c) {
  // Example: pure red (255, 0, 0) gives 76.245, truncated to 76.
  const int grey = static_cast<int>(0.299 * GetRValue(c) + 0.587 * GetGValue(c) + 0.114 * GetBValue(c));
  return RGB(grey, grey, grey);
}

COLORREF DarkOf(COLORREF c) {
  const double factor = 0.25;
  if (!(factor > 0.0 && factor < 1.0)) return c;
  // Example: a channel of 200 becomes 200 - 50 = 150.
  auto dark = [factor](int channel) { return static_cast<int>(channel - channel * factor); };
  return RGB(dark(GetRValue(c)), dark(GetGValue(c)), dark(GetBValue(c)));
}

HICON AdoptIcon(HICON icon) {
  if (icon != nullptr) gdi_count::Add();
  return icon;
}

void DestroyOwnedIcon(HICON icon) {
  if (icon == nullptr) return;
  ::DestroyIcon(icon);
  gdi_count::Remove();
}

HICON MakeIconVariant(HICON icon, ImageVariant variant) {
  ICONINFO info = {};
  if (icon == nullptr || !::GetIconInfo(icon, &info)) return nullptr;
  HICON result = nullptr;
  // The size is taken as twice the hotspot, so an icon with a zero hotspot, or without a colour
  // bitmap, is copied unchanged with CopyIcon.
  const int cx = static_cast<int>(info.xHotspot) * 2, cy = static_cast<int>(info.yHotspot) * 2;
  std::vector<DWORD> pixels;
  if (info.hbmColor != nullptr && cx > 0 && cy > 0 && ReadPixels(info.hbmColor, cx, cy, &pixels)) {
    for (DWORD& p : pixels) {
      if ((p & 0x00FFFFFF) == 0) continue;  // black stays black
      p = ToPixel(Apply(ToColorRef(p), variant), p);
    }
    BITMAPINFO bi = TopDown32(cx, cy);
    void* bits = nullptr;
    HBITMAP colour = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (colour != nullptr) {
      memcpy(bits, pixels.data(), pixels.size() * sizeof(DWORD));
      // The new icon reuses the original mask; CreateIconIndirect copies the bitmaps, so the DIB
      // section is deleted right after.
      ICONINFO made = {TRUE, info.xHotspot, info.yHotspot, info.hbmMask, colour};
      result = ::CreateIconIndirect(&made);
      ::DeleteObject(colour);
    }
  } else {
    result = ::CopyIcon(icon);
  }
  // GetIconInfo hands back bitmaps the caller owns, so both are deleted on every path.
  if (info.hbmColor != nullptr) ::DeleteObject(info.hbmColor);
  if (info.hbmMask != nullptr) ::DeleteObject(info.hbmMask);
  return AdoptIcon(result);
}

bool MakeBitmapVariant(HBITMAP bitmap, int cx, int cy, COLORREF transparent, ImageVariant variant,
                       CBitmap* out) {
  std::vector<DWORD> pixels;
  if (bitmap == nullptr || cx <= 0 || cy <= 0 || !ReadPixels(bitmap, cx, cy, &pixels)) return false;
  for (DWORD& p : pixels) {
    const COLORREF c = ToColorRef(p);
    // The comparison ignores alpha, which ToColorRef drops.
    if (c == transparent) continue;
    p = ToPixel(Apply(c, variant), p);
  }
  HDC screen = ::GetDC(nullptr);
  bool ok = out->Attach(::CreateCompatibleBitmap(screen, cx, cy));
  if (ok) {
    BITMAPINFO bi = TopDown32(cx, cy);
    ok = ::SetDIBits(screen, *out, 0, cy, pixels.data(), &bi, DIB_RGB_COLORS) == cy;
  }
  ::ReleaseDC(nullptr, screen);
  // After a failed copy the out bitmap is emptied, so callers get either a full image or none.
  if (!ok) out->DeleteObject();
  return ok;
}

bool MakeTransparencyMask(HBITMAP bitmap, int cx, int cy, COLORREF transparent, CBitmap* mask) {
  if (bitmap == nullptr || cx <= 0 || cy <= 0) return false;
  if (!mask->Attach(::CreateBitmap(cx, cy, 1, 1, nullptr))) return false;
  HDC screen = ::GetDC(nullptr);
  CMemoryDC source, target;
  bool ok = source.CreateCompatibleDC(screen) && target.CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  if (!ok) {
    mask->DeleteObject();
    return false;
  }
  // The first copy into the monochrome mask sets 1 where a pixel equals the source's background
  // colour and 0 elsewhere. In the AND pass, mask 1 maps to black (background) and 0 to white
  // (text), so only transparent pixels are cleared.
  HGDIOBJ oldSource = ::SelectObject(source, bitmap);
  HGDIOBJ oldTarget = ::SelectObject(target, *mask);
  ::SetBkColor(source, transparent);
  ::BitBlt(target, 0, 0, cx, cy, source, 0, 0, SRCCOPY);
  // Transparent pixels (1 in the mask) become black in the bitmap.
  ::SetBkColor(source, RGB(0, 0, 0));
  ::SetTextColor(source, RGB(255, 255, 255));
  ::BitBlt(source, 0, 0, cx, cy, target, 0, 0, SRCAND);
  ::SelectObject(source, oldSource);
  ::SelectObject(target, oldTarget);
  return true;
}
