// The two floating windows of a column drag: CDragWnd ("IWND_Drag") shows
// the dragged item under the cursor, CDropWnd ("IWND_Drop") is the red
// two-arrow marker at the drop place. Both are popups the header makes and
// destroys; each object deletes itself when its window is destroyed.
#pragma once
#include "framework/GdiObjects.h"
#include "framework/Wnd.h"

class CFlatHeaderCtrl;

class CDragWnd : public CWnd {
public:
  CDragWnd(CFlatHeaderCtrl* header, int item, const HDITEMA* attributes)
      : m_header(header), m_item(item), m_attributes(attributes) {}
  // Creates the image over a screen rectangle.
  bool Create(const RECT& screen);

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void PostNcDestroy() override { delete this; }

private:
  void Paint(HDC dc);
  CFlatHeaderCtrl* m_header;
  int m_item;
  const HDITEMA* m_attributes;
};

class CDropWnd : public CWnd {
public:
  static constexpr int kWidth = 12;
  explicit CDropWnd(COLORREF color) { m_brush.CreateSolidBrush(color); }
  // A marker for a header of that client height: 12 wide, height + 20 tall.
  bool Create(int height);
  // Shows it without activation, centred on (x, y) in screen coordinates.
  void MoveTo(int x, int y);
  int GetHeight() const { return m_height; }

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  void PostNcDestroy() override { delete this; }

private:
  CBrush m_brush;
  int m_height = 0;
};
