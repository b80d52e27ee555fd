// CResizableSheet and CBasePropertySheet: property sheets with a sizing
// frame whose tab control, active page and buttons follow the lower-right
// corner; the base sheet can stand as a child control of a dialog.
#pragma once
#include "framework/PropertySheet.h"

class CResizableSheet : public CPropertySheet {
public:
  explicit CResizableSheet(const char* caption = "", HWND parent = nullptr)
      : CPropertySheet(caption, parent) {}

  // Fixed buttons stay where they are when the sheet grows.
  void SetButtonsFixed(BOOL fixed) { m_buttonsFixed = fixed; }
  void ArrangeLayout();
  // Gives the sheet a new size while its tab control, page and buttons stay
  // as they are (a dialog trimming an embedded sheet to its tabs); later
  // sizing keeps the new margins.
  void ResizeKeepingLayout(int cx, int cy);
  POINT GetMinTrackSize() const { return m_minTrack; }
  RECT GetGripRect() const { return m_gripRect; }

protected:
  bool OnInitDialog() override;
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

  static constexpr int kButtonIds[7] = {IDOK, IDCANCEL, 12321, IDHELP, 12323, 12324, 12325};

private:
  void UpdateGripRect();
  // Measures the margins the layout keeps from the present positions.
  void RememberLayout();

  BOOL m_buttonsFixed = FALSE;
  BOOL m_useMinTrack = TRUE;
  int m_initialised = 0;
  int m_gripWidth = 0, m_gripHeight = 0;
  RECT m_gripRect = {};
  POINT m_minTrack = {0, 0};
  POINT m_tabGap = {0, 0};   // client right/bottom less the tab control's (wizard: the divider's)
  POINT m_pageGap = {0, 0};  // the same for the active page
  POINT m_buttonGap[7] = {};
};

class CBasePropertySheet : public CResizableSheet {
public:
  explicit CBasePropertySheet(const char* caption = "", HWND parent = nullptr)
      : CResizableSheet(caption, parent) {}

  // Creates the sheet as a child of parent at the placeholder control's
  // top-left corner less 7 pixels each way (its size stays).
  bool CreateAtPlaceholder(int placeholderId, HWND parent, DWORD style, DWORD exStyle);
  void SetChanged(BOOL changed) { m_changed = changed; }
  BOOL IsChanged() const { return m_changed; }
  // Pages call it on OK and Apply.
  virtual void OnApplyHook() {}

protected:
  bool OnInitDialog() override {
    CResizableSheet::OnInitDialog();
    return true;
  }
  BOOL m_changed = FALSE;
};
