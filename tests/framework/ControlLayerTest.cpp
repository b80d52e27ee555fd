// The control layer's framework pieces: messages a child sends its parent
// come back to the child's object, the GDI holders count what they make, and
// CMemDC paints off-screen into the right place.
#include <gtest/gtest.h>

#include "framework/GdiObjects.h"
#include "framework/ImageList.h"
#include "framework/MemDC.h"
#include "framework/Wnd.h"
#include "tests/support/WindowCapture.h"

namespace {
class ReflectingButton : public CWnd {
public:
  UINT lastMsg = 0;
  HBRUSH brush = reinterpret_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH));

protected:
  bool OnChildNotify(UINT msg, WPARAM, LPARAM, LRESULT* result) override {
    lastMsg = msg;
    if (msg == WM_CTLCOLORBTN) {
      *result = reinterpret_cast<LRESULT>(brush);
      return true;
    }
    *result = 77;
    return msg == WM_NOTIFY || msg == WM_COMMAND;
  }
};

struct TopWindow : CWnd {
  bool Make(int cx = 300, int cy = 200) {
    CreateArgs a;
    a.style = WS_OVERLAPPEDWINDOW;
    a.x = 10;
    a.y = 10;
    a.cx = cx;
    a.cy = cy;
    return Create(a);
  }
};

class PaintingWindow : public TopWindow {
public:
  COLORREF color = RGB(10, 200, 30);

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override {
    if (msg == WM_PRINTCLIENT) {
      CMemDC dc(reinterpret_cast<HDC>(wp));
      CBrush brush;
      brush.CreateSolidBrush(color);
      RECT rc = {5, 5, 20, 20};
      ::FillRect(dc, &rc, brush);
      return 0;
    }
    return CWnd::WindowProc(msg, wp, lp);
  }
};
}  // namespace

TEST(Reflection, ParentHandsChildMessagesBackToTheChildObject) {
  TopWindow parent;
  ASSERT_TRUE(parent.Make());
  ReflectingButton button;
  CWnd::CreateArgs a;
  a.className = "BUTTON";
  a.style = WS_CHILD | WS_VISIBLE;
  a.x = a.y = 0;
  a.cx = 50;
  a.cy = 20;
  a.parent = parent.m_hWnd;
  a.id = 12;
  ASSERT_TRUE(button.Create(a));

  NMHDR hdr = {button.m_hWnd, 12, static_cast<UINT>(NM_CLICK)};
  EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 12, reinterpret_cast<LPARAM>(&hdr)), 77);
  EXPECT_EQ(button.lastMsg, static_cast<UINT>(WM_NOTIFY));
  EXPECT_EQ(
      parent.SendMessage(WM_COMMAND, MAKEWPARAM(12, BN_CLICKED), reinterpret_cast<LPARAM>(button.m_hWnd)),
      77);
  EXPECT_EQ(button.lastMsg, static_cast<UINT>(WM_COMMAND));
  HDC dc = ::GetDC(button.m_hWnd);
  EXPECT_EQ(parent.SendMessage(WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc),
                               reinterpret_cast<LPARAM>(button.m_hWnd)),
            reinterpret_cast<LRESULT>(button.brush));
  ::ReleaseDC(button.m_hWnd, dc);

  // A menu command (no control window) is not reflected anywhere.
  button.lastMsg = 0;
  parent.SendMessage(WM_COMMAND, 40001, 0);
  EXPECT_EQ(button.lastMsg, 0u);
  // Nor is a notification from a window that is not a CWnd.
  NMHDR stranger = {parent.m_hWnd, 1, static_cast<UINT>(NM_CLICK)};
  EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&stranger)), 0);
}

TEST(GdiObjects, HoldersCountWhatTheyMakeAndDeleteIt) {
  const long start = GetLiveGdiObjectCount();
  {
    CFont font;
    ASSERT_TRUE(font.CreateCopyOf(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    CPen pen;
    ASSERT_TRUE(pen.CreatePen(PS_SOLID, 1, RGB(1, 2, 3)));
    CBrush brush;
    ASSERT_TRUE(brush.CreateSolidBrush(RGB(4, 5, 6)));
    CRgn rgn;
    ASSERT_TRUE(rgn.CreateRectRgn(0, 0, 10, 10));
    CMemoryDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(dc, 4, 4));
    EXPECT_EQ(GetLiveGdiObjectCount(), start + 6);
    // A region handed to a window is the window's: detaching stops counting it.
    HRGN given = rgn.Detach();
    EXPECT_EQ(GetLiveGdiObjectCount(), start + 5);
    ::DeleteObject(given);
    // Attaching again deletes what was held before.
    ASSERT_TRUE(pen.CreatePen(PS_SOLID, 2, RGB(7, 8, 9)));
    EXPECT_EQ(GetLiveGdiObjectCount(), start + 5);
  }
  EXPECT_EQ(GetLiveGdiObjectCount(), start);
}

TEST(MemDC, DrawsOffScreenAndCopiesTheClipBoxBack) {
  PaintingWindow win;
  ASSERT_TRUE(win.Make(120, 80));
  const long start = GetLiveGdiObjectCount();
  CWindowCapture shot;
  ASSERT_TRUE(shot.Render(win.m_hWnd));
  EXPECT_EQ(shot.Pixel(5, 5), RGB(10, 200, 30));
  EXPECT_EQ(shot.Pixel(19, 19), RGB(10, 200, 30));
  // Outside what was drawn the memory bitmap's content was copied over the
  // capture's marker: it is not the marker any more only where drawn.
  EXPECT_NE(shot.Pixel(20, 20), RGB(10, 200, 30));
  EXPECT_EQ(GetLiveGdiObjectCount(), start);
}

TEST(ImageList, OwnsWhatItCreatesAndBorrowsWhatItIsGiven) {
  CImageList list;
  ASSERT_TRUE(list.Create(16, 16, ILC_COLOR32, 0, 4));
  EXPECT_EQ(list.GetImageCount(), 0);
  int cx = 0, cy = 0;
  ASSERT_TRUE(list.GetIconSize(&cx, &cy));
  EXPECT_EQ(cx, 16);
  HIMAGELIST other = ::ImageList_Create(8, 8, ILC_COLOR32, 0, 1);
  {
    CImageList borrowed;
    borrowed.Attach(other, false);
    EXPECT_EQ(borrowed.GetImageCount(), 0);
  }
  // Still alive after the borrower went away.
  EXPECT_TRUE(::ImageList_GetIconSize(other, &cx, &cy));
  EXPECT_EQ(cx, 8);
  ::ImageList_Destroy(other);
}
