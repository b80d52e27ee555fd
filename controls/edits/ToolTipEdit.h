// CToolTipEdit: the edit control base of the program's edits (filter,
// numeric and masked edits derive from it): it selects all its text when it
// receives the focus, by the keyboard or by a click (a click into the box
// that already has the focus places the caret), keeps a tooltip of its own
// and can show a balloon over itself for a refused input.
#pragma once
#include "framework/ToolTipCtrl.h"
#include "framework/Wnd.h"

class CToolTipEdit : public CWnd {
public:
  // Sets the tooltip shown over the control, making the tooltip on first
  // use; texts past 1023 characters are cut. False when no tooltip could be made.
  bool SetToolTipText(const char* text);
  CToolTipCtrl& GetToolTip() { return m_toolTip; }
  const CToolTipCtrl& GetToolTip() const { return m_toolTip; }

  void SetSelectOnFocus(BOOL on) { m_selectOnFocus = on; }
  BOOL GetSelectOnFocus() const { return m_selectOnFocus; }

  // The application-titled balloon over this control in its parent dialog.
  bool ShowBalloon(const char* text, UINT timeoutSeconds);

  // Hands the message to the tooltip; never consumes it.
  bool PreTranslateMessage(MSG* msg) override;

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

  CToolTipCtrl m_toolTip;
  BOOL m_selectOnFocus = TRUE;

private:
  void SelectAll();

  // The button press that activated the window, or this one, brings the
  // focus to the box.
  bool m_clickBringsFocus = false;
  // The press brought the focus: its release selects all unless the press
  // dragged a selection of its own.
  bool m_selectOnRelease = false;
  // Within the edit's own handling of such a press.
  bool m_pressing = false;
};
