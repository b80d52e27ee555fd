// The derived images of the image button: grey and dark copies of icons and
// bitmaps, and the transparency mask of a bitmap. Every handle made here is
// counted as a live GDI object (see framework/GdiObjects.h).
#pragma once
#include "framework/GdiObjects.h"

enum class ImageVariant { kGrey, kDark };

// The grey of luminance 0.299 R + 0.587 G + 0.114 B, truncated.
COLORREF GreyOf(COLORREF colour);
// Each channel less a quarter of itself, truncated.
COLORREF DarkOf(COLORREF colour);

// A grey or dark copy of an icon sharing its mask; black pixels stay. Null
// when the icon cannot be read.
HICON MakeIconVariant(HICON icon, ImageVariant variant);
// A grey or dark copy of a bitmap; pixels in the transparent colour stay.
bool MakeBitmapVariant(HBITMAP bitmap, int cx, int cy, COLORREF transparent, ImageVariant variant,
                       CBitmap* out);
// A monochrome mask with 1 where the bitmap has the transparent colour; those
// pixels of the bitmap are then turned black.
bool MakeTransparencyMask(HBITMAP bitmap, int cx, int cy, COLORREF transparent, CBitmap* mask);

// Icons the controls own, counted with the GDI objects.
HICON AdoptIcon(HICON icon);
void DestroyOwnedIcon(HICON icon);
