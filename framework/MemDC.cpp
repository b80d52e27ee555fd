/*
 * Sets up off-screen drawing. The constructor selects a bitmap the size of the clip box into a
 * memory DC whose window origin is the clip box's top-left, so callers keep target coordinates.
 * The destructor blits the bitmap back and restores the old bitmap.
 */
#include "framework/MemDC.h"

CMemDC::CMemDC(HDC target) : m_target(target), m_drawDc(target) {
  ::GetClipBox(target, &m_rect);
  const bool printing = ::GetDeviceCaps(target, TECHNOLOGY) == DT_RASPRINTER;
  const int cx = m_rect.right - m_rect.left, cy = m_rect.bottom - m_rect.top;
  if (printing || cx <= 0 || cy <= 0) return;
  if (!m_memDc.CreateCompatibleDC(target)) return;
  if (!m_bitmap.CreateCompatibleBitmap(target, cx, cy)) {
    m_memDc.DeleteDC();
    return;
  }
  m_oldBitmap = ::SelectObject(m_memDc, m_bitmap);
  ::SetMapMode(m_memDc, ::GetMapMode(target));
  ::SetWindowOrgEx(m_memDc, m_rect.left, m_rect.top, nullptr);
  m_drawDc = m_memDc;
}

CMemDC::~CMemDC() {
  if (m_drawDc == m_target) return;
  ::BitBlt(m_target, m_rect.left, m_rect.top, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top, m_memDc,
           m_rect.left, m_rect.top, SRCCOPY);
  ::SelectObject(m_memDc, m_oldBitmap);
}
