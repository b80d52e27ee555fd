/*
 * Keeps up to kMaxButtons button definitions copied from a caller's table, a display order of
 * command ids in which -1 marks an empty slot, and one lazily made CImageButton per definition
 * index. SetButtons fills the definitions and ShowDefaultButtons rebuilds the order. Relayout then
 * hides every button and lays out again: LayoutButtons makes any missing buttons, sizes each from
 * its caption and icon, and packs left-aligned ones from the left edge and right-aligned ones from
 * the right edge inward. The bar posts its children's commands on to its parent, lays out again on
 * resize and paints only its background. A process-wide hook lets the owner prepare each drop-down
 * menu as its button is made.
 */
#include "controls/buttons/ButtonBar.h"

#include "base/HookCensus.h"
#include <cstring>

namespace {
// Shared by every bar and read only when a button with a menu is first made, so it must be set
// before the first layout to have any effect.
CButtonBar::MenuPrepareHook g_prepareHook = nullptr;

// Copies a fixed text field that may lack its terminator.
void CopyField(char* to, size_t size, const char* from) {
  size_t n = strnlen(from, size);
  // strnlen reads at most size bytes of an unterminated source, and the clamp keeps one byte for
  // the terminator; a 64-byte caption with no terminator keeps 63 characters.
  if (n >= size) n = size - 1;
  std::memcpy(to, from, n);
  to[n] = '\0';
}
}  // namespace

void CButtonBar::SetMenuPrepareHook(MenuPrepareHook hook) {
  g_prepareHook = hook;
}

CButtonBar::CButtonBar() : m_barColour(::GetSysColor(COLOR_3DFACE)) {
  // Every order slot starts empty; the brush made from the bar colour fills the background in both
  // painting and layout.
  for (int& id : m_order) id = -1;
  m_brush.CreateSolidBrush(m_barColour);
}

CButtonBar::~CButtonBar() {
  // The buttons are released in the body, so they go before the brush and the other members are
  // torn down.
  for (auto& button : m_buttons) button.reset();
}

bool CButtonBar::Create(int placeholderId, HWND parentDialog, int barId) {
  HWND placeholder = ::GetDlgItem(parentDialog, placeholderId);
  if (placeholder == nullptr) return false;
  RECT rc = {};
  ::GetWindowRect(placeholder, &rc);
  ::MapWindowPoints(nullptr, parentDialog, reinterpret_cast<POINT*>(&rc), 2);
  CreateArgs args;
  args.className = "STATIC";
  args.style = WS_CHILD | WS_VISIBLE | SS_NOTIFY;
  args.x = rc.left;
  args.y = rc.top;
  args.cx = rc.right - rc.left;
  args.cy = rc.bottom - rc.top;
  args.parent = parentDialog;
  args.id = barId;
  return CWnd::Create(args);
}

void CButtonBar::SetButtons(const ButtonDefinition* table) {
  m_count = 0;
  // Stops at a null table, at kMaxButtons entries or at the terminating entry, which is not
  // copied; m_count ends as the number copied.
  for (; table != nullptr && m_count < kMaxButtons && table[m_count].commandId != 0; ++m_count) {
    const ButtonDefinition& from = table[m_count];
    ButtonDefinition& to = m_defs[m_count];
    to = from;
    // The whole struct is copied first, then both text fields are copied again so that each ends
    // with a terminator.
    CopyField(to.caption, sizeof(to.caption), from.caption);
    CopyField(to.tooltip, sizeof(to.tooltip), from.tooltip);
  }
}

void CButtonBar::ShowDefaultButtons() {
  int n = 0;
  // The order is rebuilt from scratch. For definitions 10, 11 (hidden) and 12 it becomes {10, 12,
  // -1, ...}.
  for (int& id : m_order) id = -1;
  for (int i = 0; i < m_count; ++i)
    if (m_defs[i].hidden == 0) m_order[n++] = m_defs[i].commandId;
  // Relayout hides every button first, so buttons that left the order stay hidden.
  Relayout();
}

int CButtonBar::ReplaceButton(int oldId, int newId) {
  for (int& id : m_order) {
    // Only the first match is replaced, and only the order changes; the screen follows at the next
    // layout.
    if (id == oldId) {
      id = newId;
      return 1;
    }
  }
  return 0;
}

int CButtonBar::FindButton(int id) const {
  for (int i = 0; i < m_count; ++i)
    if (m_defs[i].commandId == id) return i;
  return -1;
}

CImageButton* CButtonBar::GetButton(int id) const {
  int i = FindButton(id);
  // Null for an unknown id, and also when layout has not made the button yet or its creation
  // failed.
  return i >= 0 ? m_buttons[i].get() : nullptr;
}

void CButtonBar::SetButtonCheck(int id, int state) {
  CImageButton* button = GetButton(id);
  if (button == nullptr || !button->IsWindow()) return;
  // With -1 the current check state is inverted; any other nonzero state means checked.
  int checked = state == -1 ? !button->GetCheck() : state;
  button->SendMessage(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
}

void CButtonBar::EnableButton(int id, BOOL enable) {
  CImageButton* button = GetButton(id);
  if (button != nullptr && button->IsWindow()) button->EnableWindow(enable);
}

void CButtonBar::HideAllButtons() {
  for (auto& button : m_buttons)
    if (button && button->IsWindow()) button->ShowWindow(SW_HIDE);
}

void CButtonBar::LayoutButtons() {
  // Nothing can be laid out before Create has made the window.
  if (m_hWnd == nullptr) return;
  HWND parent = ::GetParent(m_hWnd);
  // Buttons are measured with the parent dialog's font and are also given that font.
  HFONT font =
      parent != nullptr ? reinterpret_cast<HFONT>(::SendMessageA(parent, WM_GETFONT, 0, 0)) : nullptr;
  RECT client = {};
  GetClientRect(&client);
  HDC dc = ::GetDC(m_hWnd);
  ::FillRect(dc, &client, m_brush);
  CSelectObject selectFont(dc, font);
  // left and right are the two packing cursors. lastLeftEdge is the right edge of the last
  // left-aligned button, used to decide whether a right-aligned button still fits.
  int left = client.left + 2, right = client.right;
  int lastLeftEdge = client.left + 2;
  // Buttons are placed in display order, not definition order.
  for (int id : m_order) {
    if (id == -1) continue;
    const int index = FindButton(id);
    if (index < 0) continue;
    const ButtonDefinition& def = m_defs[index];
    SIZE text = {};
    const int captionLength = static_cast<int>(std::strlen(def.caption));
    if (captionLength > 0) ::GetTextExtentPoint32A(dc, def.caption, captionLength, &text);
    const bool rightAligned = def.alignment == kAlignRight;
    // A 40-pixel caption gives a width of 1 + 6 + 40 = 47. A button with no caption starts one
    // pixel wide, before any icon width is added.
    const int width = 1 + (captionLength > 0 ? kGap + text.cx : 0);
    RECT rc = {left, client.top, left + width, client.bottom};
    if (rightAligned) rc = {right - width, client.top, right, client.bottom};

    std::unique_ptr<CImageButton>& button = m_buttons[index];
    // Each button is made once, at the first layout that shows it; later layouts only move it.
    if (!button) {
      button = std::make_unique<CImageButton>();
      if (!button->Create(def.caption, WS_CHILD | WS_VISIBLE | def.style, rc, m_hWnd, def.commandId)) {
        // The slot is emptied so that a later layout tries to create the button again.
        button.reset();
        continue;
      }
      button->SetBackColor(m_barColour, FALSE);
      button->SetBtnFont(font);
      button->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      if (def.menuId != 0) {
        CTWMenu* menu = button->SetMenu(static_cast<UINT>(def.menuId),
                                        def.commandWindow != nullptr ? def.commandWindow : parent, FALSE);
        // Called once per button, at creation, with the menu object that SetMenu returns.
        if (g_prepareHook != nullptr) g_prepareHook(menu, static_cast<UINT>(def.menuId));
      }
      if (def.iconId != 0)
        button->SetIcon(def.iconId, m_iconVariant ? CImageButton::kGreyImage : CImageButton::kNoImage);
    }
    const int iconWidth = button->GetIconWidth();
    if (iconWidth > 0) {
      // A 16-pixel icon next to a caption adds 20 pixels, so 47 becomes 67. Right-aligned buttons
      // grow leftward, which keeps their right edge fixed.
      const int grow = iconWidth + (captionLength > 0 ? 4 : 0);
      if (rightAligned)
        rc.left -= grow;
      else
        rc.right += grow;
    }
    button->MoveWindow(rc);
    if (def.tooltip[0] != '\0') button->SetTooltipText(def.tooltip, TRUE);
    bool visible = true;
    if (rightAligned) {
      // A right-aligned button is hidden once the right cursor reaches the left-aligned buttons
      // placed so far; left-aligned buttons are always shown.
      right = rc.left - kGap;
      visible = right > lastLeftEdge;
    } else {
      left = rc.right + kGap;
      lastLeftEdge = rc.right;
    }
    button->ShowWindow(visible ? SW_SHOW : SW_HIDE);
    // Hidden buttons are disabled as well, so they take no input.
    button->EnableWindow(visible);
  }
  ::ReleaseDC(m_hWnd, dc);
}

LRESULT CButtonBar::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_COMMAND: {
      HWND parent = ::GetParent(m_hWnd);
      // Posting lets the parent handle the command after the button's own click processing has
      // returned; lp still carries the button's handle.
      if (parent != nullptr) ::PostMessageA(parent, WM_COMMAND, wp, lp);
      break;
    }
    case WM_SIZE: {
      // The base handles the resize first, so LayoutButtons sees the new client size.
      LRESULT r = CWnd::WindowProc(msg, wp, lp);
      LayoutButtons();
      return r;
    }
    case WM_PAINT: {
      // Only the background is painted here; the buttons are child windows and draw themselves.
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      RECT client = {};
      GetClientRect(&client);
      ::FillRect(dc, &client, m_brush);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT client = {};
      GetClientRect(&client);
      ::FillRect(reinterpret_cast<HDC>(wp), &client, m_brush);
      return 0;
    }
    default: break;
  }
  return CWnd::WindowProc(msg, wp, lp);
}

namespace {
// The census reads this record where it is defined.
const HookRecordRegistration kHookCensus("CButtonBar", [](CHookCensus& census) {
  TW_HOOK_VAR(census, "CButtonBar", g_prepareHook, LinkSource::kDefault,
              "empty on purpose: a bar's buttons are image buttons, whose menus the image buttons' own "
              "menu-state hook prepares each time they open");
});
}  // namespace
