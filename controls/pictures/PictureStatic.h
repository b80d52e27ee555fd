// CPictureStatic: a static control that shows a CPicture fitted into its
// client area on a light background; derived controls draw over it.
#pragma once
#include "controls/pictures/Picture.h"
#include "framework/Wnd.h"

class CPictureStatic : public CWnd {
public:
  static constexpr COLORREF kBackground = 0xF8EEEE;

  // Loads the file (an empty path loads nothing) and shows the control when
  // a picture was loaded, hides it otherwise.
  void LoadPicture(const char* path);
  bool LoadPictureFromResource(UINT id, const char* type);
  CPicture& Picture() { return m_picture; }

protected:
  virtual void DrawOverPicture(HDC dc, const RECT& client) {
    (void)dc;
    (void)client;
  }
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
  void Paint(HDC dc);
  CPicture m_picture;
};
