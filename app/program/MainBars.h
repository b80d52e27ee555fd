// The main window's five button bars as data: the menu bar, the deleted-view
// toolbar, the main toolbar and the two pane bars, each a row of buttons
// with its command, text, icon, tooltip and drop-down menu, and the state
// the window gives each button (enabled, checked, shown, display order).
// Each bar is a CButtonBar of image buttons over its placeholder control; the
// window's states are kept here and given to the bar's buttons again after
// every layout. UI thread.
#pragma once
#include <vector>

#include "controls/buttons/ButtonBar.h"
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
  };

  CMainBars();
  static const std::vector<BarButtonDef>& Definitions(int bar);

  // Creates a bar over a placeholder control of parent, with its own
  // control id, and shows its default buttons.
  void Create(int bar, HWND parent, int placeholderId, int barId);
  // Lays the shown buttons out again in table order.
  void Layout(int bar);
  // Moves a bar to another rectangle (client coordinates of the parent).
  void Place(int bar, const RECT& rect);
  void ShowBar(int bar, bool show);
  bool IsBarShown(int bar) const { return m_shown[bar]; }

  void Enable(int bar, UINT command, bool on);
  bool IsEnabled(int bar, UINT command) const;
  void Check(int bar, UINT command, bool on);
  bool IsChecked(int bar, UINT command) const;
  void ShowButton(int bar, UINT command, bool show);
  bool IsButtonShown(int bar, UINT command) const;
  // Shows shown in place of hidden (the two stand side by side in the
  // table); true when the order changed.
  bool Replace(int bar, UINT hidden, UINT shown);
  // The commands in display order, hidden ones left out.
  std::vector<UINT> DisplayOrder(int bar) const;
  // The button's window of a command (null when not created).
  HWND ButtonWindow(int bar, UINT command) const;
  // The menu a command's button drops down (0 none).
  UINT MenuOf(int bar, UINT command) const;
  RECT BarRect(int bar) const;
  CButtonBar& Bar(int bar) { return m_bars[bar]; }

private:
  Button* Find(int bar, UINT command);
  const Button* Find(int bar, UINT command) const;
  // The window's states onto the bar's buttons (a layout enables them all).
  void Apply(int bar);

  std::vector<Button> m_buttons[kBarCount];
  CButtonBar m_bars[kBarCount];
  bool m_shown[kBarCount] = {true, true, true, true, true};
};
