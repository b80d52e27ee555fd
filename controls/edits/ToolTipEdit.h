// CToolTipEdit: the edit control base of the program's edits (filter,
// numeric and masked edits derive from it): it selects all its text when it
// receives the focus, by the keyboard or by a click, and the first click into
// the box that shows the text so selected keeps it (later clicks, and a click
// once a key was pressed in the box, place the caret); keeps a tooltip of its
// own and can show a balloon over itself for a refused input.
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
  // An edit that handles keys itself, without this class seeing them, passes
  // each message here first: after a key the selection is the user's own.
  void NoteKey(UINT msg) {
    if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN || msg == WM_CHAR) m_focusSelection = false;
  }

  CToolTipCtrl m_toolTip;
  BOOL m_selectOnFocus = TRUE;

private:
  void SelectAll();
  // The selection is still the one the focus made.
  bool StillTheFocusSelection();
  bool MovedLikeADrag(LPARAM releasedAt) const;

  // The button press that activated the window, or this one, brings the
  // focus to the box.
  bool m_clickBringsFocus = false;
  // The press brought the focus: its release selects all unless the press
  // dragged a selection of its own.
  bool m_selectOnRelease = false;
  // Within the edit's own handling of such a press.
  bool m_pressing = false;
  // The whole text was selected by the focus coming, and neither a key nor a
  // click has come since: a dialog that opens on the box, or Tab into it.
  bool m_focusSelection = false;
  DWORD m_focusSelStart = 0, m_focusSelEnd = 0;
  // Where the press that brought the focus was (client coordinates).
  POINT m_pressedAt = {};
};
