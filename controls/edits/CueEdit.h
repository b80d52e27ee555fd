// CCueEdit: the main window's "Auction # or URL" box: a filter edit that
// shows a grey cue text while it is empty and has no focus; any text, with
// its scrolling and selection, the edit draws itself.
#pragma once
#include "controls/edits/FilterEdit.h"

class CCueEdit : public CFilterEdit {
public:
  static constexpr COLORREF kCueColour = RGB(0x6C, 0x6C, 0x6C);
  static const char* CueText() { return "Auction # or URL"; }

  // Takes over an edit (WS_CLIPSIBLINGS is added).
  bool Subclass(HWND hwnd);
  bool HasFocusMark() const { return m_focused != 0; }

protected:
  LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

private:
  bool ShowsCue() const;
  void PaintCue(HDC dc);
  void Redraw();

  int m_focused = 0;
  int m_subclassed = 0;
};
