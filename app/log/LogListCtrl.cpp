/*
 * Shows event log entries as a virtual list. m_entries holds entry pointers, the item count
 * follows its size, and GetCellInfo builds each cell on demand. OnLogEntry appends new entries or
 * redraws one that got a result. Menu picks arrive as WM_COMMAND with lp 0 and are run by
 * RunCommand. A double click shows the not-in-view popup. Column widths are loaded in Setup and
 * saved at WM_DESTROY under the same section and key.
 */
#include "app/log/LogListCtrl.h"

#include "app/log/LogViewDlg.h"
#include "app/grid/NotInViewPopup.h"
#include "app/log/LogWindowServices.h"
#include "base/EventLog.h"
#include "base/LogCategory.h"
#include "base/PlaceholderTimes.h"
#include "base/UiMessage.h"
#include "controls/lists/ListClipboard.h"
#include "controls/lists/ListUtils.h"
#include "resources/eventlog_ids.h"

namespace {
constexpr const char* kWidthsSection = "Views\\Log";
constexpr const char* kWidthsKey = "LogViewGrid";
constexpr int kLogSettingsCode = 47;
constexpr int kEventLogPage = 5;

std::string TimeText(const CTime& time) {
  return IsTimeSet(time) ? time.Format("%Y.%m.%d %H:%M:%S") : std::string();
}
}  // namespace

void CLogListCtrl::Setup() {
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  LendImageList(m_hWnd, LVSIL_SMALL, SharedImageList(0));
  SetBackColor(kBackColor);
  // These column indexes are the cases in GetCellInfo's switch, so reordering needs both changed.
  InsertColumn(0, "Message", LVCFMT_LEFT, 300);
  InsertColumn(1, "Auction #", LVCFMT_LEFT, 85);
  InsertColumn(2, "Local Time", LVCFMT_LEFT, 130);
  InsertColumn(3, "eBay Time", LVCFMT_LEFT, 120);
  InsertColumn(4, "", LVCFMT_LEFT, 120);
  // Saved widths override the defaults just inserted.
  LoadListColumns(m_hWnd, kWidthsSection, kWidthsKey);
}

int CLogListCtrl::EntryIcon(const CLogEntry& entry) {
  // -1 means the category decides; an unknown category also gives -1.
  if (entry.Icon != -1) return entry.Icon;
  const LogCategoryRow* row = FindLogCategory(entry.Category);
  return row != nullptr ? row->Icon : -1;
}

CLogEntry* CLogListCtrl::GetEntry(int row) const {
  // An out-of-range row, such as -1 from a missed hit test, gives null.
  return row >= 0 && row < GetEntryCount() ? m_entries[static_cast<size_t>(row)] : nullptr;
}

void CLogListCtrl::OnLogEntry(WPARAM code, CLogEntry* entry) {
  if (entry == nullptr) return;
  if (code == kLogNewEntry) {
    m_entries.push_back(entry);
    const int count = GetEntryCount();
    // The flags keep the scroll position and avoid repainting every row when one is added.
    SendMessage(LVM_SETITEMCOUNT, count, LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
    // While the user reads the list (it has the focus) it stays where it is.
    if (::GetFocus() != m_hWnd) EnsureVisible(count - 1, FALSE);
    return;
  }
  if (code == kLogResultAdded) {
    // The search runs from the newest row backwards and redraws only the first match.
    for (int row = GetEntryCount() - 1; row >= 0; --row) {
      if (m_entries[static_cast<size_t>(row)] != entry) continue;
      SendMessage(LVM_REDRAWITEMS, row, row);
      break;
    }
  }
}

void CLogListCtrl::ClearList() {
  // The count drops to 0 before the vector is emptied, so the list is never told of rows the
  // vector lacks.
  SetItemCount(0);
  m_entries.clear();
  Invalidate(TRUE);
}

CCellInfo& CLogListCtrl::GetCellInfo(CCellInfo& info, int row, int column, void* context) {
  (void)context;
  info.backColor = kBackColor;
  info.selTextColor = kSelTextColor;
  info.selBackFocusColor = kSelBackFocusColor;
  info.selBackNoFocusColor = kSelBackNoFocusColor;
  info.format |= GetColumnTextAlign(column);
  const CLogEntry* entry = GetEntry(row);
  // A missing entry still gets the colors but no text or image.
  if (entry == nullptr) return info;
  switch (column) {
    case 0:
      info.text = entry->Text;
      info.image = EntryIcon(*entry);
      info.imageList = reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL));
      break;
    case 1: info.text = entry->ItemNumber; break;
    case 2: info.text = TimeText(entry->LocalTime); break;
    case 3: info.text = TimeText(entry->EbayTime); break;
    case 4: info.text = entry->ResultText; break;
    default: break;
  }
  return info;
}

CLogEntry* CLogListCtrl::SingleSelectedEntryWithItem() const {
  // Exactly one selected row, and it must carry an item number.
  if (SendMessage(LVM_GETSELECTEDCOUNT) != 1) return nullptr;
  CLogEntry* entry = GetEntry(GetNextItem(-1, LVNI_SELECTED));
  return entry != nullptr && entry->ItemNumber[0] != '\0' ? entry : nullptr;
}

void CLogListCtrl::PrepareMenu(HMENU popup) const {
  // The menu item is grayed otherwise. RunCommand checks again, since the command can come from
  // elsewhere.
  const UINT state = SingleSelectedEntryWithItem() != nullptr ? MF_ENABLED : MF_GRAYED;
  ::EnableMenuItem(popup, ID_LOG_VIEW_AUCTION_LOG, MF_BYCOMMAND | state);
}

bool CLogListCtrl::RunCommand(UINT id) {
  switch (id) {
    case ID_LOG_CLEAR_LIST: ClearList(); return true;
    case ID_LOG_COPY: CopyListRowsToClipboard(m_hWnd, -1); return true;
    case ID_LOG_VIEW_AUCTION_LOG: {
      const CLogEntry* entry = SingleSelectedEntryWithItem();
      if (entry == nullptr) return true;
      // The main window is the owner when known, else the list's parent.
      CLogViewDlg viewer(entry->ItemNumber, m_mainWindow != nullptr ? m_mainWindow : ::GetParent(m_hWnd));
      viewer.DoModal();
      return true;
    }
    case ID_LOG_VIEW_FULL_LOG: ViewFullLog(m_hWnd, GetEventLog().GetLogPath()); return true;
    case ID_LOG_SETTINGS:
      // The options are the main window's; the grid has no use for them.
      if (HWND target = m_mainWindow != nullptr ? m_mainWindow : m_notifyWindow; target != nullptr) {
        CUiMessage message;
        SendUiMessage(&message, target, kLogSettingsCode, reinterpret_cast<void*>(kEventLogPage), 0);
      }
      return true;
    case ID_LOG_AUTO_SCROLL:
      // Scrolls to the newest row; an empty list does nothing.
      if (GetEntryCount() > 0) EnsureVisible(GetEntryCount() - 1, FALSE);
      return true;
    default: return false;
  }
}

void CLogListCtrl::ShowMenu(POINT screen) {
  HMENU menu = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(IDR_LOG_PANE_MENU));
  if (menu == nullptr) return;
  HMENU popup = ::GetSubMenu(menu, 0);
  PrepareMenu(popup);
  ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr);
  ::DestroyMenu(menu);
}

void CLogListCtrl::OnDoubleClick(POINT client) {
  LVHITTESTINFO hit = {};
  hit.pt = client;
  // A miss returns -1, which GetEntry turns into null.
  const int row = static_cast<int>(SendMessage(LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  const CLogEntry* entry = GetEntry(row);
  if (entry == nullptr || entry->ItemNumber[0] == '\0') return;
  POINT screen = client;
  ::ClientToScreen(m_hWnd, &screen);
  const LogWindowServices& services = GetLogWindowServices();
  // A registered service hook shows the popup, else the local one does, in both cases 10 pixels
  // right of and below the click.
  if (services.ShowNotInViewPopup != nullptr)
    services.ShowNotInViewPopup(screen.x + 10, screen.y + 10, entry->ItemNumber, 0, 1);
  else
    ShowNotInViewPopup(screen.x + 10, screen.y + 10, entry->ItemNumber, 0, 1);
}

bool CLogListCtrl::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == WM_NOTIFY) {
    const NMHDR* hdr = reinterpret_cast<NMHDR*>(lp);
    if (hdr->code == NM_RCLICK) {
      POINT pt;
      ::GetCursorPos(&pt);
      ShowMenu(pt);
      *result = 0;
      return true;
    }
    if (hdr->code == NM_DBLCLK) {
      OnDoubleClick(reinterpret_cast<const NMITEMACTIVATE*>(lp)->ptAction);
      *result = 0;
      return true;
    }
  }
  return CCellListCtrl::OnChildNotify(msg, wp, lp, result);
}

LRESULT CLogListCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // lp 0 marks menu or accelerator commands, not control notifications. Unknown ids fall through
  // to the base class.
  if (msg == WM_COMMAND && lp == 0 && RunCommand(LOWORD(wp))) return 0;
  // Widths are saved while the header still exists, before the base class handles the destroy.
  if (msg == WM_DESTROY) SaveListColumns(m_hWnd, kWidthsSection, kWidthsKey);
  return CCellListCtrl::WindowProc(msg, wp, lp);
}
