/*
 * Keeps the main window's five button bars as per-bar button tables, each built from a constant
 * definition list, together with the enabled, checked and hidden state the window chooses for each
 * button. Create builds a CButtonBar over a placeholder control, and Layout then hands the bar the
 * whole table, hidden flags included. A layout resets the bar's buttons, so Apply pushes the kept
 * enabled and checked states back onto the visible button windows after every layout or move.
 * Enable and Check only reapply, while ShowButton and Replace lay the bar out again. ShowBar's
 * choice is remembered, so a bar that is created later starts shown or hidden to match.
 */
#include "app/program/MainBars.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "framework/Wnd.h"
#include "resources/resource.h"

namespace {
// Each menu bar entry drops down the menu whose resource number equals its command, except Import,
// which has none.
const std::vector<BarButtonDef> kMenuBar = {
    {131, "File", 0, nullptr, 131},    {147, "Edit", 0, nullptr, 147},
    {132, "Auction", 0, nullptr, 132}, {148, "Favorites", 0, nullptr, 148},
    {1012, "Import", 0, nullptr, 0},   {129, "View", 0, "Change current view", 129},
    {134, "Tools", 0, nullptr, 134},   {135, "Help", 0, nullptr, 135},
};
const std::vector<BarButtonDef> kDeletedBar = {
    {2509, "Undelete item(s)", 0, "Undelete selected item(s)", 0},
    {1125, "Delete item(s)", 0, "Delete selected item(s)", 0},
    {2510, "Delete All", 0, "Delete All items", 0},
};
// Bid and Multiple Bid (1522, 1520) and the two web snipe buttons (2511, 2519) stand side by side,
// and the constructor hides 1520 and 2519.
const std::vector<BarButtonDef> kMainBar = {
    {1522, nullptr, 179, "Bid on this auction", 0},
    {1520, "Multiple Bid", 179, "Multiple bid on this auction", 0},
    {1528, nullptr, 176, "Cancel pending bid", 0},
    {1006, nullptr, 161, "Refresh all items", 0},
    {1125, nullptr, 159, "Delete selected item(s)", 0},
    {1012, nullptr, 180, "Import from My eBay", 0},
    {1010, nullptr, 163, "Synchronize clock with eBay's", 0},
    {1015, nullptr, 145, "Options ...", 0},
    {1018, nullptr, 187, "Check for program updates", 0},
    {2511, nullptr, 143, "Synchronize web snipes with the TW server", 0},
    {2519, nullptr, 217, "There are some local changes to web snipes that need to be synchronized", 0},
};
// Both pane bars carry the same three commands and differ only in icons, so the window checks the
// same command on both.
const std::vector<BarButtonDef> kPaneBarTop = {
    {1350, nullptr, 444, "View logs", 0},
    {1351, nullptr, 203, "Open browser", 0},
    {1352, nullptr, 445, "View item details", 0},
};
const std::vector<BarButtonDef> kPaneBarBottom = {
    {1350, nullptr, 208, "View logs", 0},
    {1351, nullptr, 312, "Open browser", 0},
    {1352, nullptr, 213, "View item details", 0},
};

// The pane bars' buttons keep the pressed look of the chosen pane.
bool IsPaneBar(int bar) {
  return bar == kBarPaneTop || bar == kBarPaneBottom;
}

// A null source leaves the destination as it was, which stays empty because Layout zeroes its
// table; otherwise the text is cut to size - 1 and always terminated, so "Refresh" with size 4
// gives "Ref". The size must be at least 1.
void CopyText(char* to, size_t size, const char* from) {
  if (from == nullptr) return;
  const size_t n = std::min(std::strlen(from), size - 1);
  std::memcpy(to, from, n);
  to[n] = '\0';
}
}  // namespace

CMainBars::CMainBars() {
  // Find is dereferenced unchecked below, so 1520 and 2519 must stay in kMainBar.
  for (int bar = 0; bar < kBarCount; ++bar)
    for (const BarButtonDef& def : Definitions(bar)) m_buttons[bar].push_back(Button{def});
  // The main toolbar shows Bid, not Multiple Bid, and the web snipe button
  // for no pending changes, until the window says otherwise.
  Find(kBarMain, 1520)->Hidden = true;
  Find(kBarMain, 2519)->Hidden = true;
}

const std::vector<BarButtonDef>& CMainBars::Definitions(int bar) {
  switch (bar) {
    case kBarMenu: return kMenuBar;
    case kBarDeleted: return kDeletedBar;
    case kBarMain: return kMainBar;
    case kBarPaneTop: return kPaneBarTop;
    // Any other index, out-of-range ones included, gets the bottom pane bar.
    default: return kPaneBarBottom;
  }
}

CMainBars::Button* CMainBars::Find(int bar, UINT command) {
  for (Button& button : m_buttons[bar])
    if (button.Def.Command == command) return &button;
  return nullptr;
}

const CMainBars::Button* CMainBars::Find(int bar, UINT command) const {
  for (const Button& button : m_buttons[bar])
    if (button.Def.Command == command) return &button;
  return nullptr;
}

void CMainBars::Create(int bar, HWND parent, int placeholderId, int barId) {
  if (!m_bars[bar].Create(placeholderId, parent, barId)) return;
  Layout(bar);
  ShowBar(bar, m_shown[bar]);
}

void CMainBars::Layout(int bar) {
  // The array has one spare slot and is zeroed, so an all-zero entry always follows the last
  // filled one.
  ButtonDefinition table[CButtonBar::kMaxButtons + 1] = {};
  int n = 0;
  for (const Button& button : m_buttons[bar]) {
    // Buttons past the bar's capacity are left out of the layout.
    if (n == CButtonBar::kMaxButtons) break;
    ButtonDefinition& def = table[n++];
    def.commandId = static_cast<int32_t>(button.Def.Command);
    CopyText(def.caption, sizeof(def.caption), button.Def.Text);
    def.iconId = button.Def.Icon;
    CopyText(def.tooltip, sizeof(def.tooltip), button.Def.Tooltip);
    def.menuId = static_cast<int32_t>(button.Def.Menu);
    def.hidden = button.Hidden ? 1 : 0;
    // Auto-check buttons keep the pressed look that Check gives the chosen pane.
    def.style = IsPaneBar(bar) ? BS_AUTOCHECKBOX : 0;
  }
  m_bars[bar].SetButtons(table);
  // Before Create has made the window there is nothing to show or apply; Create calls Layout again
  // once the window exists.
  if (m_bars[bar].m_hWnd == nullptr) return;
  // Showing the default buttons enables them all, so Apply must follow it.
  m_bars[bar].ShowDefaultButtons();
  Apply(bar);
}

void CMainBars::Place(int bar, const RECT& rect) {
  if (m_bars[bar].m_hWnd == nullptr) return;
  ::MoveWindow(m_bars[bar].m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
  Apply(bar);
}

RECT CMainBars::BarRect(int bar) const {
  RECT rect = {};
  HWND window = m_bars[bar].m_hWnd;
  if (window == nullptr) return rect;
  ::GetWindowRect(window, &rect);
  ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

void CMainBars::Apply(int bar) {
  CButtonBar& buttons = m_bars[bar];
  for (const Button& button : m_buttons[bar]) {
    if (button.Hidden) continue;
    // A right-aligned button the layout had to hide stays disabled.
    CImageButton* window = buttons.GetButton(static_cast<int>(button.Def.Command));
    if (window == nullptr || !window->IsWindow() ||
        (::GetWindowLongA(window->m_hWnd, GWL_STYLE) & WS_VISIBLE) == 0)
      continue;
    buttons.EnableButton(static_cast<int>(button.Def.Command), button.Enabled ? TRUE : FALSE);
    buttons.SetButtonCheck(static_cast<int>(button.Def.Command), button.Checked ? 1 : 0);
  }
}

void CMainBars::ShowBar(int bar, bool show) {
  m_shown[bar] = show;
  if (m_bars[bar].m_hWnd != nullptr) ::ShowWindow(m_bars[bar].m_hWnd, show ? SW_SHOWNA : SW_HIDE);
}

void CMainBars::Enable(int bar, UINT command, bool on) {
  if (Button* button = Find(bar, command); button != nullptr) {
    button->Enabled = on;
    Apply(bar);
  }
}

bool CMainBars::IsEnabled(int bar, UINT command) const {
  const Button* button = Find(bar, command);
  return button != nullptr && button->Enabled;
}

void CMainBars::Check(int bar, UINT command, bool on) {
  if (Button* button = Find(bar, command); button != nullptr) {
    button->Checked = on;
    Apply(bar);
  }
}

bool CMainBars::IsChecked(int bar, UINT command) const {
  const Button* button = Find(bar, command);
  return button != nullptr && button->Checked;
}

void CMainBars::ShowButton(int bar, UINT command, bool show) {
  Button* button = Find(bar, command);
  // If the state is unchanged, no relayout is done.
  if (button == nullptr || button->Hidden == !show) return;
  button->Hidden = !show;
  Layout(bar);
}

bool CMainBars::IsButtonShown(int bar, UINT command) const {
  const Button* button = Find(bar, command);
  return button != nullptr && !button->Hidden;
}

bool CMainBars::Replace(int bar, UINT hidden, UINT shown) {
  Button* out = Find(bar, hidden);
  Button* in = Find(bar, shown);
  // Returns false if the swap has already been made. For example, with Bid shown and Multiple Bid
  // hidden, Replace(kBarMain, 1522, 1520) swaps them and returns true, and a second call returns
  // false.
  if (out == nullptr || in == nullptr || (out->Hidden && !in->Hidden)) return false;
  out->Hidden = true;
  in->Hidden = false;
  Layout(bar);
  return true;
}

std::vector<UINT> CMainBars::DisplayOrder(int bar) const {
  std::vector<UINT> order;
  for (const Button& button : m_buttons[bar])
    if (!button.Hidden) order.push_back(button.Def.Command);
  return order;
}

HWND CMainBars::ButtonWindow(int bar, UINT command) const {
  // This asks the bar's button windows, not the table, so it gives null before Create or for a
  // button that was not made.
  const CImageButton* button = m_bars[bar].GetButton(static_cast<int>(command));
  return button != nullptr ? button->m_hWnd : nullptr;
}

UINT CMainBars::MenuOf(int bar, UINT command) const {
  const Button* button = Find(bar, command);
  return button != nullptr ? button->Def.Menu : 0;
}
