/*
 * Shows one CPicture scaled to fit the client area: Paint fills the light background, draws the
 * picture centred, then lets a derived class draw over it.
 */
#include "controls/pictures/PictureStatic.h"

#include "framework/GdiObjects.h"

void CPictureStatic::LoadPicture(const char* path) {
  if (path != nullptr && *path != '\0')
    m_picture.Load(path);
  else
    m_picture.Free();
  // A failed load leaves no picture, so the control hides.
  ShowWindow(m_picture.IsLoaded() ? SW_SHOW : SW_HIDE);
  Invalidate();
}

bool CPictureStatic::LoadPictureFromResource(UINT id, const char* type) {
  bool ok = m_picture.LoadFromResource(id, type);
  Invalidate();
  return ok;
}

void CPictureStatic::Paint(HDC dc) {
  RECT rc = {};
  GetClientRect(&rc);
  CBrush back;
  back.Attach(::CreateSolidBrush(kBackground));
  ::FillRect(dc, &rc, back);
  m_picture.DrawFit(dc, rc.left, rc.top, rc.right, rc.bottom);
  DrawOverPicture(dc, rc);
}

LRESULT CPictureStatic::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      Paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: Paint(reinterpret_cast<HDC>(wp)); return 0;
    // Paint fills the whole client area itself, so default erasing is skipped.
    case WM_ERASEBKGND: return 1;
    default: return CWnd::WindowProc(msg, wp, lp);
  }
}
