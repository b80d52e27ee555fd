// CDropDownButton: an owner-drawn button that opens a side pane (CPaneDlg)
// under itself, optionally split with a left part that sends a command.
#pragma once
#include "controls/dialogs/PaneDlg.h"
#include "framework/GdiObjects.h"
#include "framework/ToolTipCtrl.h"
#include "framework/Wnd.h"

class CDropDownButton : public CWnd {
public:
  static constexpr int kSeparatorOffset = 16;
  static constexpr UINT kPaneMenuCommand = 0x9000;

  CDropDownButton();

  // Takes over a button and makes it owner-drawn.
  bool Subclass(HWND hwnd);
  // Keeps the pane (not owned) and lets it create itself with this owner.
  void AttachPane(CPaneDlg* pane, DWORD flags);
  // A left part of the given width that sends command (tooltip tool 2).
  void SetSplitPart(int width, UINT command, const char* tip);
  // Tool 1 over the whole button.
  void SetToolTipText(const char* text);
  HWND GetToolTipWindow() const { return m_tip.m_hWnd; }

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;
  bool OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) override;

private:
  void Draw(DRAWITEMSTRUCT* dis);
  bool PaneVisible() const;
  void EnsureTip();

  CToolTipCtrl m_tip;
  int m_splitWidth = 0;
  UINT m_splitCommand = 0;
  bool m_pressedLeft = false;
  CPaneDlg* m_pane = nullptr;
  COLORREF m_face, m_text;
  CPen m_grey, m_white;
};
