/*
 * Implements the views drop-down: a tree whose selection follows the mouse but takes effect only
 * when committed, and the pane holding it with the two listing-kind check buttons. A click, Enter
 * or a check button sends a ViewRecord to the owner as code 1 and closes the pane. Losing focus
 * outside the pane puts the committed item back. Each tree item's lParam points at a CViewNode of
 * the global view list, so counts written into the nodes appear once UpdateNodeTexts rewrites the
 * item texts. The last view and both check states go to the profile section and are read back at
 * the next build.
 */
#include "app/grid/ViewsPaneDlg.h"

#include <cstdio>

#include "app/grid/GridImages.h"

#include "auctions/AuctionList.h"
#include "base/PlaceholderTimes.h"
#include "base/UiMessage.h"
#include "base/UiMessageCodes.h"
#include "controls/buttons/DropDownButton.h"
#include "resources/grid_ids.h"
#include "settings/AppSettings.h"
#include "settings/ProfileStore.h"

namespace {

constexpr int kPaneImage = 77;
constexpr int kCommandAllAuctions = 36864;

}  // namespace

// ---------------------------------------------------------------------------
// The tree.

void CViewTreeCtrl::BuildViewTree(CViewsPaneDlg* pane) {
  m_pane = pane;
  // The tree view never frees a list it is given: the shared one is lent.
  SendMessage(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(GetGridImages()));
  // Old items go first: their lParams point at nodes that BuildViewNodes deletes from the owning
  // list.
  SendMessage(TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  CObjectList& views = GetViewList();
  BuildViewNodes(views);
  const ViewDef* table = GetViewTable();
  for (int i = 0; i < kViewCount; ++i) {
    const ViewDef& def = table[i];
    // The Auctions only and Buy It Now only views get no tree item; their TreeItem stays null.
    if (def.Parent < 0) continue;
    auto* node = FindViewNode(views, def.Id);
    // Table order puts each parent before its children, so parent->TreeItem is already set here.
    CViewNode* parent = def.Parent != 0 ? FindViewNode(views, def.Parent) : nullptr;
    node->TreeItem =
        InsertItem(def.Name, def.Image, def.Image, parent != nullptr ? parent->TreeItem : TVI_ROOT, TVI_LAST,
                   reinterpret_cast<LPARAM>(node));
  }
  // Only Open and Closed have both the Expand flag and a parent; the root is handled by ExpandAll
  // below.
  for (int i = 0; i < kViewCount; ++i)
    if (table[i].Expand && table[i].Parent > 0)
      Expand(FindViewNode(views, table[i].Id)->TreeItem, TVE_EXPAND);
  HTREEITEM root = GetRootItem();
  ExpandAll(root);
  SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(root));
  // m_built lets WM_DESTROY store the last view only for a tree that was actually built.
  m_built = 1;
  // A stored id that is missing, or one without a tree item, leaves nothing selected and nothing
  // committed.
  const int stored = GetProfileIntEx(CViewsPaneDlg::kSection, "LastSelectedView", kViewAll);
  CViewNode* node = FindViewNode(views, stored);
  if (node != nullptr && node->TreeItem != nullptr) {
    SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node->TreeItem));
    m_committed = node->TreeItem;
  }
}

CViewNode* CViewTreeCtrl::GetSelectedNode() const {
  HTREEITEM item = GetSelectedItem();
  if (item == nullptr) return nullptr;
  TVITEMA tv = {};
  tv.mask = TVIF_PARAM;
  tv.hItem = item;
  // The lParam is the node pointer given to InsertItem in BuildViewTree.
  if (!SendMessage(TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv))) return nullptr;
  return reinterpret_cast<CViewNode*>(tv.lParam);
}

void CViewTreeCtrl::CommitSelection(int clearGroup) {
  // Committing before focus moves means the WM_KILLFOCUS that follows finds selection and
  // committed item equal and puts nothing back.
  m_committed = GetSelectedItem();
  if (m_pane == nullptr) return;
  HWND owner = m_pane->GetOwnerWindow();
  m_pane->RepaintOwner();
  if (owner != nullptr) ::SetFocus(owner);
  // Group -1 with forceGroup 0 leaves the group out of the record.
  m_pane->SendViewSelection(-1, clearGroup, 0);
  m_pane->ClosePane();
}

LRESULT CViewTreeCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    // Hot tracking: hovering moves the selection but commits nothing.
    case WM_MOUSEMOVE: {
      TVHITTESTINFO hit = {};
      hit.pt = PointFromLParam(lp);
      HTREEITEM item =
          reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
      if (item != nullptr && (hit.flags & TVHT_ONITEM) && item != GetSelectedItem())
        SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
      break;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      TVHITTESTINFO hit = {};
      hit.pt = PointFromLParam(lp);
      HTREEITEM item =
          reinterpret_cast<HTREEITEM>(SendMessage(TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
      // A click on an expand button only toggles the branch.
      if (item != nullptr && (hit.flags & TVHT_ONITEMBUTTON)) break;
      if (item != nullptr && (hit.flags & TVHT_ONITEM))
        SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
      // Any other click commits the current selection, even one off the items; the right button
      // also asks the owner to clear the group.
      CommitSelection(msg == WM_RBUTTONDOWN ? 1 : 0);
      return 0;
    }
    // Enter chooses the highlighted view as a left click does; the dialog
    // manager would turn it into the pane's OK, which does nothing.
    case WM_GETDLGCODE:
      if (lp != 0 && reinterpret_cast<const MSG*>(lp)->message == WM_KEYDOWN &&
          reinterpret_cast<const MSG*>(lp)->wParam == VK_RETURN)
        return DLGC_WANTMESSAGE | CBaseTreeCtrl::WindowProc(msg, wp, lp);
      break;
    case WM_KEYDOWN:
      if (wp == VK_RETURN) {
        CommitSelection(0);
        return 0;
      }
      break;
    case WM_KILLFOCUS: {
      HWND to = reinterpret_cast<HWND>(wp);
      // Focus moving into the pane, for example to a check button, keeps it open.
      const bool inside =
          m_pane != nullptr && to != nullptr && (to == m_pane->m_hWnd || ::IsChild(m_pane->m_hWnd, to));
      if (!inside) {
        // A hovered but uncommitted selection is reverted so the tree shows the view actually in
        // use.
        if (m_committed != nullptr && m_committed != GetSelectedItem())
          SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(m_committed));
        if (m_pane != nullptr && m_pane->IsWindowVisible()) m_pane->ClosePane();
      }
      break;
    }
    case WM_DESTROY: {
      CViewNode* node = GetSelectedNode();
      if (m_built)
        WriteProfileIntEx(CViewsPaneDlg::kSection, "LastSelectedView", node != nullptr ? node->GroupId : 0);
      break;
    }
    default: break;
  }
  return CBaseTreeCtrl::WindowProc(msg, wp, lp);
}

// ---------------------------------------------------------------------------
// The pane.

CViewsPaneDlg::CViewsPaneDlg() : CPaneDlg(IDD_VIEWS_PANE, nullptr) {}

CViewsPaneDlg::~CViewsPaneDlg() {
  if (m_hWnd != nullptr && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

bool CViewsPaneDlg::CreatePane(CWnd* owner, DWORD flags) {
  CPaneDlg::CreatePane(owner, flags);
  // Hosted by a drop-down button, the pane works for the button's window
  // (the main window), which takes the chosen view.
  if (auto* button = dynamic_cast<CDropDownButton*>(owner); button != nullptr && button->m_hWnd != nullptr) {
    m_hostButton = button->m_hWnd;
    m_owner = ::GetParent(button->m_hWnd);
  }
  return Create(IDD_VIEWS_PANE, m_owner);
}

void CViewsPaneDlg::RepaintOwner() const {
  // FALSE repaints the owner without erasing its background first.
  if (m_owner != nullptr) ::InvalidateRect(m_owner, nullptr, FALSE);
  // The owner clips its children: the button's face is repainted on its own.
  if (m_hostButton != nullptr) ::InvalidateRect(m_hostButton, nullptr, TRUE);
}

bool CViewsPaneDlg::OnInitDialog() {
  m_tree.SubclassWindow(GetDlgItem(IDC_VIEW_TREE));
  m_tree.BuildViewTree(this);
  CheckDlgButton(IDC_VIEW_AUCTIONS_ONLY, GetProfileIntEx(kSection, "LastSelectedViewA", 0) ? BST_CHECKED : 0);
  CheckDlgButton(IDC_VIEW_BIN_ONLY, GetProfileIntEx(kSection, "LastSelectedViewB", 0) ? BST_CHECKED : 0);
  return false;
}

void CViewsPaneDlg::OnDestroy() {
  WriteProfileIntEx(kSection, "LastSelectedViewA", AuctionsOnly() ? 1 : 0);
  WriteProfileIntEx(kSection, "LastSelectedViewB", BuyItNowOnly() ? 1 : 0);
  CPaneDlg::OnDestroy();
}

void CViewsPaneDlg::ShowPaneAtPoint(int x, int y) {
  ::SetFocus(m_tree.m_hWnd);
  ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  ::SetFocus(m_tree.m_hWnd);
  // WM_NCACTIVATE 1 keeps the owner's frame drawn active while the pane holds focus.
  if (m_owner != nullptr) {
    ::SendMessageA(m_owner, WM_NCACTIVATE, 1, 0);
    ::SendMessageA(m_owner, WM_SETREDRAW, 1, 0);
  }
  UpdateNodeTexts();
}

void CViewsPaneDlg::ClosePane() {
  // A pane that was never created has nothing to close.
  if (m_hWnd == nullptr) return;
  CPaneDlg::ClosePane();
  // The button is drawn raised again.
  if (m_hostButton != nullptr) ::InvalidateRect(m_hostButton, nullptr, TRUE);
}

LRESULT CViewsPaneDlg::SendViewSelection(int group, int clearGroup, int forceGroup) {
  CViewNode* node = m_tree.GetSelectedNode();
  if (node == nullptr) return 0;
  ViewRecord record;
  // View and listing kind are always valid; the group is sent only when one is given or forceGroup
  // is set. For example (-1, 0, 1) sends GroupId -1, every group.
  record.Mask = ViewRecord::kViewValid | ViewRecord::kListingValid;
  record.ViewId = node->GroupId;
  if (group != -1 || forceGroup) {
    record.Mask |= ViewRecord::kGroupValid;
    record.GroupId = group;
  }
  // With both boxes checked, Auctions only wins and the kind is 1.
  record.ListingKind = AuctionsOnly() ? 1 : BuyItNowOnly() ? 2 : 0;
  record.ClearGroup = clearGroup;
  if (m_owner == nullptr) return 0;
  CUiMessage message;
  return SendUiMessage(&message, m_owner, kUiFileOpened, &record, 0);
}

void CViewsPaneDlg::SelectView(int viewId, int apply, int forceGroup) {
  CViewNode* node = FindViewNode(GetViewList(), viewId);
  if (node == nullptr || node->TreeItem == nullptr) return;
  m_tree.SendMessage(TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node->TreeItem));
  m_tree.SendMessage(TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(node->TreeItem));
  // Committing here stops a later focus loss from reverting the item; the pane stays open.
  m_tree.Commit(node->TreeItem);
  if (apply) SendViewSelection(-1, 0, forceGroup);
  RepaintOwner();
}

void CViewsPaneDlg::UpdateViewCounts(const CObjectList& auctions) {
  UpdateViewCounts(auctions, CurrentTime());
}

void CViewsPaneDlg::UpdateViewCounts(const CObjectList& auctions, const CTime& now) {
  ViewCounts counts;
  CountViews(auctions, GetAuctionList().GetDeletedCount(), now, GetAppSettings().RecentAuctionDays, &counts);
  const ViewDef* table = GetViewTable();
  for (int i = 0; i < kViewCount; ++i)
    if (CViewNode* node = FindViewNode(GetViewList(), table[i].Id)) node->AuctionCount = counts.Count[i];
  char text[64];
  const int auctionsOnly = counts.Of(kViewAuctionsOnly), binOnly = counts.Of(kViewBuyItNowOnly);
  // Example: a count of 12 gives "Auctions only  (12)"; 0 gives the plain label.
  std::snprintf(text, sizeof(text), auctionsOnly ? "Auctions only  (%d)" : "Auctions only", auctionsOnly);
  SetDlgItemText(IDC_VIEW_AUCTIONS_ONLY, text);
  std::snprintf(text, sizeof(text), binOnly ? "Buy It Now only  (%d)" : "Buy It Now only", binOnly);
  SetDlgItemText(IDC_VIEW_BIN_ONLY, text);
  UpdateNodeTexts();
  RepaintOwner();
}

void CViewsPaneDlg::UpdateNodeTexts() {
  for (CObject* object : GetViewList()) {
    auto* node = static_cast<CViewNode*>(object);
    if (node->TreeItem == nullptr) continue;
    std::string name;
    node->GetDisplayName(name);
    TVITEMA tv = {};
    tv.mask = TVIF_TEXT;
    tv.hItem = node->TreeItem;
    tv.pszText = name.data();
    m_tree.SendMessage(TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
  }
}

std::string CViewsPaneDlg::GetCaptionText() const {
  CViewNode* node = m_tree.GetSelectedNode();
  if (node == nullptr) return "";
  const bool a = AuctionsOnly(), b = BuyItNowOnly();
  char text[600];
  // Only when exactly one box is checked: "Open auctions (A) (12)", or "Open auctions (A)" when
  // that filter counts 0. With both or neither checked, the node's display name is shown.
  if (a != b) {
    CViewNode* counted = FindViewNode(GetViewList(), a ? kViewAuctionsOnly : kViewBuyItNowOnly);
    const int count = counted != nullptr ? counted->AuctionCount : 0;
    char number[32] = "";
    if (count != 0) std::snprintf(number, sizeof(number), " (%d)", count);
    std::snprintf(text, sizeof(text), a ? "%s (A)%s" : "%s (B)%s", node->Name.c_str(), number);
    return text;
  }
  std::string name;
  return node->GetDisplayName(name);
}

void CViewsPaneDlg::DrawPaneCaption(HDC dc, const RECT& rc, bool pressed) {
  // The images drop one pixel while the button is pressed or the pane is open.
  const int down = pressed || IsWindowVisible() ? 1 : 0;
  // Example: a 24-pixel face gives top + (24 - 16) / 2 = top + 4, or top + 5 when down.
  const int y = rc.top + (rc.bottom - rc.top - 16) / 2 + down;
  if (HIMAGELIST images = GetGridImages(); images != nullptr) {
    ::ImageList_Draw(images, kPaneImage, dc, rc.right - 18, y, ILD_TRANSPARENT);
    if (CViewNode* node = m_tree.GetSelectedNode())
      if (node->Image >= 0) ::ImageList_Draw(images, node->Image, dc, rc.left + 3, y, ILD_TRANSPARENT);
  }
  const std::string caption = GetCaptionText();
  // The text sits between the view image on the left and the pane image at the right edge.
  RECT text = {rc.left + 22, rc.top, rc.right - 20, rc.bottom};
  const int mode = ::SetBkMode(dc, TRANSPARENT);
  ::DrawTextA(dc, caption.c_str(), -1, &text,
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
  ::SetBkMode(dc, mode);
}

void CViewsPaneDlg::DrawButtonFace(const RECT& face, const RECT& item, DRAWITEMSTRUCT* dis) {
  (void)item;
  DrawPaneCaption(dis->hDC, face, (dis->itemState & ODS_SELECTED) != 0);
}

bool CViewsPaneDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  // A check button applies at once with the current tree selection and its new listing kind.
  if ((id == IDC_VIEW_AUCTIONS_ONLY || id == IDC_VIEW_BIN_ONLY) && code == BN_CLICKED) {
    SendViewSelection(-1, 0, 0);
    ClosePane();
    return true;
  }
  // The All auctions command selects and sends the All view without closing the pane.
  if (id == kCommandAllAuctions) {
    SelectView(kViewAll, 1, 0);
    return true;
  }
  return CPaneDlg::OnCommand(id, code, ctrl);
}
