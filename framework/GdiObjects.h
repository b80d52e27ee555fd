// Owning holders for the GDI objects a control makes (fonts, pens, brushes,
// bitmaps, regions, memory DCs). Each holder deletes what it made when it is
// emptied or destroyed, and every holder counts its live handle in one
// process-wide number, so a test can see that painting leaks nothing
// (GetGuiResources answers 0 under Wine). Holders are not thread-safe; the
// count is.
#pragma once
#include "framework/Win.h"

// Number of GDI handles made through the holders below and not yet deleted
// (or handed away with Detach).
long GetLiveGdiObjectCount();

namespace gdi_count {
void Add();
void Remove();
}  // namespace gdi_count

// A GDI object handle (HFONT, HPEN, HBRUSH, HBITMAP, HRGN) owned by its holder.
template <class H>
class CGdiHandle {
public:
  CGdiHandle() = default;
  ~CGdiHandle() { DeleteObject(); }
  CGdiHandle(const CGdiHandle&) = delete;
  CGdiHandle& operator=(const CGdiHandle&) = delete;

  H Get() const { return m_handle; }
  operator H() const { return m_handle; }
  bool IsNull() const { return m_handle == nullptr; }

  // Takes ownership of h (deleting what was held before).
  bool Attach(H h) {
    DeleteObject();
    m_handle = h;
    if (h != nullptr) gdi_count::Add();
    return h != nullptr;
  }
  // Gives the handle away: the caller (or the window it goes to) deletes it.
  H Detach() {
    H h = m_handle;
    if (h != nullptr) gdi_count::Remove();
    m_handle = nullptr;
    return h;
  }
  void DeleteObject() {
    if (m_handle != nullptr) {
      ::DeleteObject(m_handle);
      gdi_count::Remove();
      m_handle = nullptr;
    }
  }

private:
  H m_handle = nullptr;
};

class CFont : public CGdiHandle<HFONT> {
public:
  bool CreateFontIndirect(const LOGFONTA& lf) { return Attach(::CreateFontIndirectA(&lf)); }
  // A copy of another font (its LOGFONT); false when it cannot be read.
  bool CreateCopyOf(HFONT font) {
    LOGFONTA lf = {};
    if (font == nullptr || ::GetObjectA(font, sizeof(lf), &lf) == 0) return false;
    return CreateFontIndirect(lf);
  }
};

class CPen : public CGdiHandle<HPEN> {
public:
  bool CreatePen(int style, int width, COLORREF color) { return Attach(::CreatePen(style, width, color)); }
};

class CBrush : public CGdiHandle<HBRUSH> {
public:
  bool CreateSolidBrush(COLORREF color) { return Attach(::CreateSolidBrush(color)); }
};

class CBitmap : public CGdiHandle<HBITMAP> {
public:
  bool CreateCompatibleBitmap(HDC dc, int cx, int cy) { return Attach(::CreateCompatibleBitmap(dc, cx, cy)); }
};

class CRgn : public CGdiHandle<HRGN> {
public:
  bool CreateRectRgn(int l, int t, int r, int b) { return Attach(::CreateRectRgn(l, t, r, b)); }
  bool CreatePolygonRgn(const POINT* pts, int n, int mode) {
    return Attach(::CreatePolygonRgn(pts, n, mode));
  }
  int CombineRgn(HRGN a, HRGN b, int mode) { return ::CombineRgn(Get(), a, b, mode); }
};

// A memory DC made with CreateCompatibleDC, deleted with DeleteDC.
class CMemoryDC {
public:
  CMemoryDC() = default;
  ~CMemoryDC() { DeleteDC(); }
  CMemoryDC(const CMemoryDC&) = delete;
  CMemoryDC& operator=(const CMemoryDC&) = delete;

  bool CreateCompatibleDC(HDC dc) {
    DeleteDC();
    m_dc = ::CreateCompatibleDC(dc);
    if (m_dc != nullptr) gdi_count::Add();
    return m_dc != nullptr;
  }
  void DeleteDC() {
    if (m_dc != nullptr) {
      ::DeleteDC(m_dc);
      gdi_count::Remove();
      m_dc = nullptr;
    }
  }
  HDC Get() const { return m_dc; }
  operator HDC() const { return m_dc; }

private:
  HDC m_dc = nullptr;
};

// Selects an object into a DC for one scope and puts the previous one back.
class CSelectObject {
public:
  CSelectObject(HDC dc, HGDIOBJ obj) : m_dc(dc), m_old(obj ? ::SelectObject(dc, obj) : nullptr) {}
  ~CSelectObject() {
    if (m_old != nullptr) ::SelectObject(m_dc, m_old);
  }
  CSelectObject(const CSelectObject&) = delete;
  CSelectObject& operator=(const CSelectObject&) = delete;

private:
  HDC m_dc;
  HGDIOBJ m_old;
};
