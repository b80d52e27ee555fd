// CMemDC: off-screen drawing for one paint. Built on a target DC, it gives a
// memory DC the size of the target's clip box (same logical coordinates);
// on destruction the clip box is copied back to the target. A printing DC,
// or a target with nothing to paint, is drawn into directly.
#pragma once
#include "framework/GdiObjects.h"

class CMemDC {
public:
  explicit CMemDC(HDC target);
  ~CMemDC();
  CMemDC(const CMemDC&) = delete;
  CMemDC& operator=(const CMemDC&) = delete;

  HDC GetSafeHdc() const { return m_drawDc; }
  operator HDC() const { return m_drawDc; }
  // The area being painted, in logical coordinates.
  const RECT& GetRect() const { return m_rect; }
  bool IsOffScreen() const { return m_drawDc != m_target; }

private:
  HDC m_target;
  HDC m_drawDc;
  RECT m_rect = {};
  CMemoryDC m_memDc;
  CBitmap m_bitmap;
  HGDIOBJ m_oldBitmap = nullptr;
};
