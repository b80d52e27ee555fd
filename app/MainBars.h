// The main window's five button bars as data: the menu bar, the deleted-view
// toolbar, the main toolbar and the two pane bars, each a row of buttons
// with its command, text, icon, tooltip and drop-down menu, and the state
// the window gives each button (enabled, checked, shown, display order).
// The bars are drawn as rows of push buttons placed in their placeholder's
// rectangle. UI thread.
#pragma once
#include <vector>

#include "framework/Win.h"

enum MainBar : int { kBarMenu, kBarDeleted, kBarMain, kBarPaneTop, kBarPaneBottom, kBarCount };

struct BarButtonDef {
  UINT Command;
  const char* Text;  // null: an icon button
  int Icon;
  const char* Tooltip;
  UINT Menu;  // a menu resource the button drops down; 0 none
};

class CMainBars {
public:
  struct Button {
    BarButtonDef Def;
    bool Enabled = true;
    bool Checked = false;
    bool Hidden = false;
    HWND Window = nullptr;
  };

  CMainBars();
  static const std::vector<BarButtonDef>& Definitions(int bar);

  // Creates the buttons of a bar inside rect (client coordinates of parent).
  void Create(int bar, HWND parent, const RECT& rect, HFONT font);
  void Layout(int bar);
  // Moves a bar to another rectangle (the window was resized).
  void Place(int bar, const RECT& rect) {
    m_rects[bar] = rect;
    Layout(bar);
  }
  void ShowBar(int bar, bool show);
  bool IsBarShown(int bar) const { return m_shown[bar]; }

  void Enable(int bar, UINT command, bool on);
  bool IsEnabled(int bar, UINT command) const;
  void Check(int bar, UINT command, bool on);
  bool IsChecked(int bar, UINT command) const;
  void ShowButton(int bar, UINT command, bool show);
  bool IsButtonShown(int bar, UINT command) const;
  // Puts shown in hidden's place in the display order (hidden is hidden);
  // true when the order changed.
  bool Replace(int bar, UINT hidden, UINT shown);
  // The commands in display order, hidden ones left out.
  std::vector<UINT> DisplayOrder(int bar) const;
  // The button's window of a command (null when not created).
  HWND ButtonWindow(int bar, UINT command) const;
  // The menu a command's button drops down (0 none).
  UINT MenuOf(int bar, UINT command) const;
  RECT BarRect(int bar) const { return m_rects[bar]; }

private:
  Button* Find(int bar, UINT command);
  const Button* Find(int bar, UINT command) const;
  void Apply(const Button& button) const;

  std::vector<Button> m_buttons[kBarCount];
  RECT m_rects[kBarCount] = {};
  bool m_shown[kBarCount] = {true, true, true, true, true};
  HWND m_parent = nullptr;
};
