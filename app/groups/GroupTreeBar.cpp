/*
 * Runs a pane behind a drop-down button that shows the selected bid group and offers a popup menu
 * to pick a group, view all, or add, edit or delete a group. SelectGroup stores the choice, sends
 * a view filter to the owner, updates the button's split part and repaints; DrawButtonFace draws
 * the group colour, two images and the name with its count. ShowPaneAt builds and tracks the menu,
 * routing owner-draw messages to it while it is open, and then RunCommand carries out the choice.
 * The selected group is read from the profile on creation and written back on destroy.
 */
#include "app/groups/GroupTreeBar.h"

#include <cstdio>
#include "app/groups/DlgAddGroup.h"
#include "app/groups/DlgDeleteGroup.h"
#include "app/groups/GroupWindowServices.h"
#include "auctions/AuctionItem.h"
#include "auctions/BidGroupList.h"
#include "base/UiMessage.h"
#include "controls/lists/ListUtils.h"
#include "resources/groups_ids.h"
#include "settings/ProfileStore.h"
#include "system/WindowText.h"

namespace {
// The profile section and key under which the selected group is stored.
constexpr const char* kSection = "Views\\View";
constexpr const char* kKey = "LastSelectedGroup";
// The message code under which the owner receives the view filter.
constexpr int kViewFilterCode = 1;
// Images of the shared image list (the main window fills it).
constexpr int kGroupImage = 0;
constexpr int kAddImage = 1;
constexpr int kPropertiesImage = 2;
constexpr int kDeleteImage = 3;
constexpr int kDropMarkImage = 4;
// Text starts 26 pixels in, past the group image drawn 8 pixels from the face's left edge.
constexpr int kTextIndent = 26;

HIMAGELIST Images() {
  return SharedImageList(1);
}
}  // namespace

CGroupTreeBar::CGroupTreeBar() : CPaneDlg(IDD_GROUP_PANE, nullptr) {}

bool CGroupTreeBar::CreatePane(CWnd* owner, DWORD flags) {
  CPaneDlg::CreatePane(owner, flags);
  // Hosted by a drop-down button, the pane works for the button's window
  // (the main window), which also takes the view filter.
  if (auto* button = dynamic_cast<CDropDownButton*>(owner)) {
    m_hostButton = button;
    // The owner becomes the button's parent window, which the dialogs and the view filter then
    // use.
    m_owner = ::GetParent(button->m_hWnd);
  }
  if (!Create(IDD_GROUP_PANE, m_owner)) return false;
  // Counts are refreshed before the selected group's AuctionCount is read.
  UpdateBidGroupCounts();
  const CUiBidGroups groups = ReadBidGroupsOnUiThread();
  int selected = GetProfileIntEx(kSection, kKey, 0);
  // A group that is gone (or a damaged value) shows all groups.
  if (selected != 0 && groups.FindGroup(selected) == nullptr) selected = 0;
  m_selectedGroup = selected;
  if (const CBidGroup* group = groups.FindGroup(selected)) m_selectedCount = group->AuctionCount;
  return true;
}

void CGroupTreeBar::OnDestroy() {
  // Saved so the next pane starts on the same group.
  WriteProfileIntEx(kSection, kKey, m_selectedGroup);
  CPaneDlg::OnDestroy();
}

void CGroupTreeBar::SetSplitPart() {
  // With a group selected, the split part opens its properties; otherwise it adds a group.
  if (m_selectedGroup != 0) {
    m_splitCommand = kGroupProperties;
    m_splitTip = "Bid group properites";
  } else {
    m_splitCommand = kAddGroup;
    m_splitTip = "Add bid group";
  }
  if (m_hostButton != nullptr && m_hostButton->IsWindow())
    m_hostButton->SetSplitPart(kSplitPartWidth, m_splitCommand, m_splitTip);
}

void CGroupTreeBar::Repaint() const {
  if (m_hostButton != nullptr && m_hostButton->IsWindow()) m_hostButton->Invalidate(TRUE);
}

void CGroupTreeBar::SelectGroup(int groupId, int notify) {
  m_selectedGroup = groupId;
  // Clears the group noted from the grid selection in BuildMenu.
  m_selectionGroup = 0;
  const CBidGroup* group = ReadBidGroupsOnUiThread().FindGroup(groupId);
  m_selectedCount = group != nullptr ? group->AuctionCount : 0;
  if (notify && m_owner != nullptr) {
    // The third field carries the group id, or -1 when 0 selects all.
    ViewFilter filter = {2, 0, groupId != 0 ? groupId : -1, 0, 0};
    CUiMessage message;
    SendUiMessage(&message, m_owner, kViewFilterCode, &filter, 0);
  }
  SetSplitPart();
  Repaint();
}

void CGroupTreeBar::UpdateCount(int count) {
  m_selectedCount = count;
  Repaint();
}

void CGroupTreeBar::BuildMenu(KVMenu& menu) {
  UpdateBidGroupCounts();
  const CUiBidGroups groups = ReadBidGroupsOnUiThread();
  // With all groups in view, the group of the first selected grid auction is noted in
  // m_selectionGroup, or 0 when nothing is selected.
  if (m_selectedGroup == 0) {
    CObjectList selection(false);
    SendToGrid(kNotifyHandOutSelection, &selection);
    m_selectionGroup =
        selection.IsEmpty() ? 0 : static_cast<const CAuctionItem*>(selection.GetAt(0))->GroupId;
  }
  HIMAGELIST images = Images();
  // Delete and Properties are greyed out when MenuGroup gives 0.
  const UINT editFlags = MenuGroup() != 0 ? MF_ENABLED : MF_GRAYED;
  menu.AppendImageItemA("Add Group", MF_STRING, kAddGroup, images, kAddImage);
  menu.AppendImageItemA("Delete Group", MF_STRING | editFlags, kDeleteGroup, images, kDeleteImage);
  menu.AppendImageItemA("Group Properties", MF_STRING | editFlags, kGroupProperties, images,
                        kPropertiesImage);
  menu.AppendItemA("", MF_SEPARATOR, 0);
  if (m_selectedGroup != 0) {
    char text[64];
    std::snprintf(text, sizeof(text), "%s (%d)", "View All", groups.GetUngroupedCount());
    menu.AppendImageItemA(text, MF_STRING, kViewAll, nullptr, -1);
    menu.AppendItemA("", MF_SEPARATOR, 0);
  }
  for (int i = 0; i < groups.GetSize(); ++i) {
    const CBidGroup* group = groups.GetGroup(i);
    std::string name;
    group->GetDisplayName(name);
    // The command id is kFirstGroupCommand plus the group id; RunCommand subtracts it again.
    const UINT checked = group->GroupId == m_selectedGroup ? MF_CHECKED : MF_UNCHECKED;
    // The name as typed: the menu draws "&" as an access key's mark.
    menu.AppendImageItemA(DoubleAmpersands(name).c_str(), MF_STRING | checked,
                          kFirstGroupCommand + group->GroupId, images, kGroupImage);
  }
}

void CGroupTreeBar::ShowPaneAt(int left, int top, int right, int bottom) {
  (void)top;
  (void)right;
  KVMenu menu;
  // If the popup cannot be created, nothing is shown.
  if (!menu.CreatePopupMenu()) return;
  BuildMenu(menu);
  // Set only while the menu is tracked, so OnMessage passes owner-draw messages to this local menu
  // and no others.
  m_trackedMenu = &menu;
  // TPM_RETURNCMD returns the chosen command, or 0 when the menu is dismissed, instead of posting
  // WM_COMMAND; the menu opens at the left edge, below the given bottom.
  const UINT id = static_cast<UINT>(
      ::TrackPopupMenu(menu.GetSafeHmenu(), TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD,
                       left, bottom, 0, m_hWnd, nullptr));
  m_trackedMenu = nullptr;
  if (id != 0) RunCommand(id);
}

bool CGroupTreeBar::RunCommand(UINT id) {
  // The dialogs are parented to the owner, or to this pane's parent when there is no owner.
  HWND parent = m_owner != nullptr ? m_owner : ::GetParent(m_hWnd);
  if (id == CDropDownButton::kPaneMenuCommand) {
    // The hosting button's right click: the menu below the button. No
    // group has the id 0, so the command is not a group's.
    RECT rc = {};
    if (m_hostButton != nullptr && m_hostButton->IsWindow()) m_hostButton->GetWindowRect(&rc);
    ShowPaneAt(rc.left, rc.top, rc.right, rc.bottom);
    return true;
  }
  // The lower bound is exclusive because no group has the id 0; group 3, for example, arrives as
  // kFirstGroupCommand + 3.
  if (id > kFirstGroupCommand && id <= kLastGroupCommand) {
    SelectGroup(static_cast<int>(id - kFirstGroupCommand), 1);
  } else if (id == kViewAll) {
    SelectGroup(0, 1);
  } else if (id == kAddGroup) {
    CDlgAddGroup dialog(0, parent);
    dialog.DoModal();
  } else if (id == kGroupProperties) {
    const int group = MenuGroup();
    if (group != 0) {
      CDlgAddGroup dialog(group, parent);
      dialog.DoModal();
    }
  } else if (id == kDeleteGroup) {
    const int group = MenuGroup();
    if (group != 0) {
      CDlgDeleteGroup dialog(group, parent);
      // After a delete, the view falls back to all groups when the group is gone; otherwise the
      // current selection is sent again so the counts and the filter refresh.
      if (dialog.DoModal() == IDOK) SelectGroup(dialog.DeletedGroup() ? 0 : m_selectedGroup, 1);
    }
  } else {
    return false;
  }
  // Each handled command repaints the parent.
  if (parent != nullptr) ::InvalidateRect(parent, nullptr, TRUE);
  return true;
}

std::string CGroupTreeBar::FaceText() const {
  const CBidGroup* group = ReadBidGroupsOnUiThread().FindGroup(m_selectedGroup);
  // Shown for all groups and for a selected group that no longer exists.
  if (m_selectedGroup == 0 || group == nullptr) return "Bid groups";
  char text[600];
  // For example, "Books (12)".
  std::snprintf(text, sizeof(text), "%s (%d)", group->Name.c_str(), m_selectedCount);
  return text;
}

void CGroupTreeBar::DrawButtonFace(const RECT& face, const RECT& item, DRAWITEMSTRUCT* dis) {
  (void)item;
  if (dis == nullptr) return;
  HDC dc = dis->hDC;
  const CBidGroup* group =
      m_selectedGroup != 0 ? ReadBidGroupsOnUiThread().FindGroup(m_selectedGroup) : nullptr;
  // A colour of -1 means none, and the face is then left unfilled.
  if (group != nullptr && group->ColumnColor != -1) {
    RECT fill = face;
    ::InflateRect(&fill, -2, -2);
    // The brush is created and deleted on every draw.
    HBRUSH brush = ::CreateSolidBrush(static_cast<COLORREF>(group->ColumnColor));
    ::FillRect(dc, &fill, brush);
    ::DeleteObject(brush);
  }
  if (HIMAGELIST images = Images()) {
    // Centres the 16-pixel images: a face 24 pixels high with its top at 0 gives y 4.
    const int y = face.top + ((face.bottom - face.top) - 16) / 2;
    ::ImageList_Draw(images, kDropMarkImage, dc, face.left + 2, y, ILD_TRANSPARENT);
    ::ImageList_Draw(images, kGroupImage, dc, face.left + 8, y, ILD_TRANSPARENT);
  }
  const std::string text = FaceText();
  RECT rc = face;
  rc.left += kTextIndent;
  // Transparent so the colour fill shows through; DT_NOPREFIX draws "&" as typed.
  const int oldMode = ::SetBkMode(dc, TRANSPARENT);
  ::DrawTextA(dc, text.c_str(), -1, &rc,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS | DT_NOPREFIX);
  ::SetBkMode(dc, oldMode);
  // If no split part has been set yet, it is set at the first draw.
  if (m_splitCommand == 0) SetSplitPart();
}

bool CGroupTreeBar::OnCommand(WORD id, WORD code, HWND ctrl) {
  // A null control means the command came from a menu or an accelerator; any other command goes to
  // the base pane.
  if (ctrl == nullptr && RunCommand(id)) return true;
  return CPaneDlg::OnCommand(id, code, ctrl);
}

bool CGroupTreeBar::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  // The owner-drawn group menu measures and draws through its menu object.
  if (msg == WM_MEASUREITEM && m_trackedMenu != nullptr &&
      reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->CtlType == ODT_MENU) {
    m_trackedMenu->MeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(lp));
    *result = TRUE;
    return true;
  }
  if (msg == WM_DRAWITEM && m_trackedMenu != nullptr &&
      reinterpret_cast<DRAWITEMSTRUCT*>(lp)->CtlType == ODT_MENU) {
    m_trackedMenu->DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lp));
    *result = TRUE;
    return true;
  }
  (void)wp;
  // Other messages, and owner-draw messages while no menu is tracked, go to the base pane.
  return CPaneDlg::OnMessage(msg, wp, lp, result);
}
