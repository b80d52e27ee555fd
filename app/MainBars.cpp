/*
 * Keeps five button bars built from fixed definition tables, where each Button copies its
 * definition and adds its window and its enabled, checked and hidden flags. Create makes one child
 * BUTTON per entry with the command as its control id, and Layout places the visible ones left to
 * right by caption width. Each setter changes a flag and pushes it to the window through Apply,
 * which shows a button only while its bar is shown and the button is not hidden. Replace trades
 * two buttons' visibility and order, then lays the bar out again.
 */
#include "app/MainBars.h"

#include <cstring>
#include <utility>

#include "framework/Wnd.h"
#include "resources/resource.h"

namespace {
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
// The constructor hides 1520 and 2519, so this bar first lays out nine of its eleven buttons; a
// command such as 1125 may sit on several bars, since every lookup is per bar.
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

// A short caption for an icon button while the bar draws push buttons.
const char* ShortCaption(const BarButtonDef& def) {
  // A definition's own text wins; otherwise the caption is fixed by command, and any unlisted
  // command gets "?", which Layout still measures.
  if (def.Text != nullptr) return def.Text;
  switch (def.Command) {
    case 1522: return "Bid";
    case 1528: return "Cancel";
    case 1006: return "Refresh";
    case 1125: return "Delete";
    case 1012: return "Import";
    case 1010: return "Clock";
    case 1015: return "Options";
    case 1018: return "Update";
    case 2511: return "Web sync";
    case 2519: return "Web sync*";
    case 1350: return "Log";
    case 1351: return "Browser";
    case 1352: return "Details";
    default: return "?";
  }
}
}  // namespace

// Copies each table into m_buttons, so every bar starts in table order; Find cannot return null
// here because both commands are in the main table.
CMainBars::CMainBars() {
  for (int bar = 0; bar < kBarCount; ++bar)
    for (const BarButtonDef& def : Definitions(bar)) m_buttons[bar].push_back(Button{def});
  // The main toolbar shows Bid, not Multiple Bid, and the web snipe button
  // for no pending changes, until the window says otherwise.
  Find(kBarMain, 1520)->Hidden = true;
  Find(kBarMain, 2519)->Hidden = true;
}

// Any index other than the first four, kBarPaneBottom included, maps to the bottom pane table.
const std::vector<BarButtonDef>& CMainBars::Definitions(int bar) {
  switch (bar) {
    case kBarMenu: return kMenuBar;
    case kBarDeleted: return kDeletedBar;
    case kBarMain: return kMainBar;
    case kBarPaneTop: return kPaneBarTop;
    default: return kPaneBarBottom;
  }
}

// Linear search within one bar; the first match wins, and nullptr means the command is not on that
// bar.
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

// Each call overwrites m_parent, so the last bar created decides which window Layout invalidates.
// Pane bars get push-like check boxes that toggle, the other bars plain push buttons, all 10 by 10
// until Layout sizes them.
void CMainBars::Create(int bar, HWND parent, const RECT& rect, HFONT font) {
  m_parent = parent;
  m_rects[bar] = rect;
  for (Button& button : m_buttons[bar]) {
    DWORD style = WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON;
    if (bar == kBarPaneTop || bar == kBarPaneBottom)
      style = WS_CHILD | WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE;
    button.Window = ::CreateWindowExA(0, "BUTTON", ShortCaption(button.Def), style, 0, 0, 10, 10, parent,
                                      reinterpret_cast<HMENU>(static_cast<UINT_PTR>(button.Def.Command)),
                                      GetResourceInstance(), nullptr);
    if (button.Window != nullptr && font != nullptr)
      ::SendMessageA(button.Window, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  Layout(bar);
}

// Gives each visible button its caption width plus 14 pixels, with a 2-pixel gap: captions 30 and
// 40 wide give buttons 44 and 54 wide at left and left+46. Hidden buttons keep their old place,
// and Apply then hides them.
void CMainBars::Layout(int bar) {
  const RECT& rect = m_rects[bar];
  int x = rect.left;
  for (UINT command : DisplayOrder(bar)) {
    Button* button = Find(bar, command);
    if (button == nullptr || button->Window == nullptr) continue;
    HDC dc = ::GetDC(button->Window);
    auto font = reinterpret_cast<HFONT>(::SendMessageA(button->Window, WM_GETFONT, 0, 0));
    // Measuring in the button's own font makes the width match the drawn caption; the old font is
    // selected back before the DC is released.
    HGDIOBJ old = font != nullptr ? ::SelectObject(dc, font) : nullptr;
    const char* caption = ShortCaption(button->Def);
    SIZE size = {};
    ::GetTextExtentPoint32A(dc, caption, static_cast<int>(std::strlen(caption)), &size);
    if (old != nullptr) ::SelectObject(dc, old);
    ::ReleaseDC(button->Window, dc);
    const int width = size.cx + 14;
    ::MoveWindow(button->Window, x, rect.top, width, rect.bottom - rect.top, FALSE);
    x += width + 2;
  }
  for (const Button& button : m_buttons[bar]) Apply(button);
  if (m_parent != nullptr) ::InvalidateRect(m_parent, &rect, TRUE);
}

// Finds the button's bar by comparing addresses across all bars, so a reference from any bar
// works; an address that matches none leaves bar 0.
void CMainBars::Apply(const Button& button) const {
  if (button.Window == nullptr) return;
  int bar = 0;
  for (int b = 0; b < kBarCount; ++b)
    for (const Button& other : m_buttons[b])
      if (&other == &button) bar = b;
  ::EnableWindow(button.Window, button.Enabled ? TRUE : FALSE);
  ::SendMessageA(button.Window, BM_SETCHECK, button.Checked ? BST_CHECKED : BST_UNCHECKED, 0);
  ::ShowWindow(button.Window, (m_shown[bar] && !button.Hidden) ? SW_SHOW : SW_HIDE);
}

void CMainBars::ShowBar(int bar, bool show) {
  m_shown[bar] = show;
  for (const Button& button : m_buttons[bar]) Apply(button);
}

void CMainBars::Enable(int bar, UINT command, bool on) {
  if (Button* button = Find(bar, command); button != nullptr) {
    button->Enabled = on;
    Apply(*button);
  }
}

bool CMainBars::IsEnabled(int bar, UINT command) const {
  const Button* button = Find(bar, command);
  return button != nullptr && button->Enabled;
}

void CMainBars::Check(int bar, UINT command, bool on) {
  if (Button* button = Find(bar, command); button != nullptr) {
    button->Checked = on;
    Apply(*button);
  }
}

bool CMainBars::IsChecked(int bar, UINT command) const {
  const Button* button = Find(bar, command);
  return button != nullptr && button->Checked;
}

void CMainBars::ShowButton(int bar, UINT command, bool show) {
  if (Button* button = Find(bar, command); button != nullptr) {
    button->Hidden = !show;
    Apply(*button);
  }
}

bool CMainBars::IsButtonShown(int bar, UINT command) const {
  const Button* button = Find(bar, command);
  return button != nullptr && !button->Hidden;
}

// False when either command is missing or the trade is already done. Example: Replace(kBarMain,
// 1522, 1520) hides Bid at index 0 and shows Multiple Bid at index 1, and since 1 > 0 they swap,
// so Multiple Bid lays out first.
bool CMainBars::Replace(int bar, UINT hidden, UINT shown) {
  Button* out = Find(bar, hidden);
  Button* in = Find(bar, shown);
  if (out == nullptr || in == nullptr || (out->Hidden && !in->Hidden)) return false;
  out->Hidden = true;
  in->Hidden = false;
  // The shown one takes the other's place in the order.
  auto& buttons = m_buttons[bar];
  // The indexes come from pointer offsets into the vector, and the swap moves whole Buttons,
  // windows and flags included, so out and in are not used after it.
  size_t a = static_cast<size_t>(out - buttons.data()), b = static_cast<size_t>(in - buttons.data());
  if (b > a) std::swap(buttons[a], buttons[b]);
  Layout(bar);
  return true;
}

// Unhidden commands in m_buttons order, which Replace may have changed from the table order.
std::vector<UINT> CMainBars::DisplayOrder(int bar) const {
  std::vector<UINT> order;
  for (const Button& button : m_buttons[bar])
    if (!button.Hidden) order.push_back(button.Def.Command);
  return order;
}

HWND CMainBars::ButtonWindow(int bar, UINT command) const {
  const Button* button = Find(bar, command);
  return button != nullptr ? button->Window : nullptr;
}

// 0 for a command that is not on the bar.
UINT CMainBars::MenuOf(int bar, UINT command) const {
  const Button* button = Find(bar, command);
  return button != nullptr ? button->Def.Menu : 0;
}
