/*
 * Reads the event log's files back from disk into a virtual list inside a resizable dialog.
 * CLogViewDlg builds a filter from one item number or from the auctions' numbers and gathers the
 * old and current log paths. It passes them to CLogViewListCtrl::LoadLog. The list keeps every
 * record read, plus a vector of pointers into them that ShowRecords rebuilds when the refresh
 * checkbox changes; GetCellInfo formats each shown record per column. Column widths, window
 * placement and the checkbox state are kept in the profile under one section.
 */
#include "app/log/LogViewDlg.h"

#include <cstdio>
#include "app/log/LogListCtrl.h"
#include "auctions/AuctionItem.h"
#include "base/EventLog.h"
#include "controls/lists/ListClipboard.h"
#include "controls/lists/ListUtils.h"
#include "resources/eventlog_ids.h"
#include "settings/ProfileStore.h"

namespace {
constexpr const char* kSection = "Views\\LogView";
constexpr const char* kWidthsKey = "LogViewGrid";

std::string TimeText(const CTime& time) {
  // A zero time gives an empty cell instead of a formatted date.
  return time.GetTime() != 0 ? time.Format("%Y.%m.%d %H:%M:%S") : std::string();
}
}  // namespace

void CLogViewListCtrl::Setup() {
  SetExtendedStyle(GetExtendedStyle() | LVS_EX_FULLROWSELECT);
  LendImageList(m_hWnd, LVSIL_SMALL, SharedImageList(0));
  SetBackColor(0xFFFFFF);
  InsertColumn(0, "Local Time", LVCFMT_LEFT, 130);
  InsertColumn(1, "eBay Time", LVCFMT_LEFT, 120);
  InsertColumn(2, "Auction #", LVCFMT_LEFT, 85);
  InsertColumn(3, "Message", LVCFMT_LEFT, 300);
  InsertColumn(4, "Thread", LVCFMT_LEFT, 50);
  // Saved widths replace the defaults just set; WindowProc writes them back on WM_DESTROY.
  LoadListColumns(m_hWnd, kSection, kWidthsKey);
}

void CLogViewListCtrl::LoadLog(const std::vector<std::string>& paths, const LogLineFilter& filter,
                               int showRefresh) {
  m_shown.clear();
  // The files are read only once per list, and the filter is applied only then. Later calls
  // rebuild the shown set from the kept records, so new log lines or a changed filter are not
  // picked up.
  if (!m_read) {
    for (const std::string& path : paths) LoadLogFile(path, filter, m_records);
    m_read = true;
  }
  ShowRecords(showRefresh);
}

void CLogViewListCtrl::ShowRecords(int showRefresh) {
  m_shown.clear();
  for (const auto& record : m_records) {
    // With showRefresh nonzero every record is shown; otherwise a case-sensitive substring test
    // drops records whose message contains "Refresh".
    if (showRefresh || record->Message.find("Refresh") == std::string::npos) m_shown.push_back(record.get());
  }
  // The list is virtual: only the count is set, and each row is drawn through GetCellInfo, which
  // looks up m_shown by row.
  SetItemCount(GetShownCount());
  Invalidate(TRUE);
}

const CLogLine* CLogViewListCtrl::GetShown(int row) const {
  // Out-of-range rows give null, and GetCellInfo then returns the colours with no text.
  return row >= 0 && row < GetShownCount() ? m_shown[static_cast<size_t>(row)] : nullptr;
}

CCellInfo& CLogViewListCtrl::GetCellInfo(CCellInfo& info, int row, int column, void* context) {
  (void)context;
  info.backColor = 0xFFFFFF;
  info.selTextColor = CLogListCtrl::kSelTextColor;
  info.selBackFocusColor = CLogListCtrl::kSelBackFocusColor;
  info.selBackNoFocusColor = CLogListCtrl::kSelBackNoFocusColor;
  info.format |= GetColumnTextAlign(column);
  const CLogLine* line = GetShown(row);
  if (line == nullptr) return info;
  switch (column) {
    case 0:
      info.text = TimeText(line->LocalTime);
      info.image = line->Icon;
      // The image list is the shared one lent in Setup, read back from the control.
      info.imageList = reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, LVSIL_SMALL));
      break;
    case 1: info.text = TimeText(line->EbayTime); break;
    case 2: info.text = line->ItemNumber; break;
    case 3: info.text = line->Message; break;
    case 4: {
      char text[40];
      // Thread number and the record's Second value, e.g. thread 3 and Second 42 give "3 - 42".
      std::snprintf(text, sizeof(text), "%d - %ld", line->Thread, static_cast<long>(line->Second));
      info.text = text;
      break;
    }
    default: break;
  }
  return info;
}

bool CLogViewListCtrl::OnChildNotify(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == NM_RCLICK) {
    // The popup has no TPM_RETURNCMD, so the chosen command comes back to this window as
    // WM_COMMAND and is handled in WindowProc.
    HMENU menu = ::LoadMenuA(GetResourceInstance(), MAKEINTRESOURCEA(IDR_LOG_VIEW_MENU));
    if (menu != nullptr) {
      POINT pt;
      ::GetCursorPos(&pt);
      ::TrackPopupMenu(::GetSubMenu(menu, 0), TPM_LEFTALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, m_hWnd,
                       nullptr);
      ::DestroyMenu(menu);
    }
    *result = 0;
    return true;
  }
  return CCellListCtrl::OnChildNotify(msg, wp, lp, result);
}

LRESULT CLogViewListCtrl::WindowProc(UINT msg, WPARAM wp, LPARAM lp) {
  // Menu commands arrive with lParam 0, which keeps control notifications with the same id out.
  if (msg == WM_COMMAND && lp == 0 && LOWORD(wp) == ID_LOG_COPY) {
    CopyListRowsToClipboard(m_hWnd, -1);
    return 0;
  }
  if (msg == WM_DESTROY) SaveListColumns(m_hWnd, kSection, kWidthsKey);
  return CCellListCtrl::WindowProc(msg, wp, lp);
}

CLogViewDlg::CLogViewDlg(const char* itemNumber, HWND parent) : CBaseDialog(IDD_LOG_VIEW, parent) {
  char number[32];
  // A null pointer gives an empty filter text, and snprintf cuts longer numbers to 31 characters.
  std::snprintf(number, sizeof(number), "%s", itemNumber != nullptr ? itemNumber : "");
  m_filter.text = number;
}

CLogViewDlg::CLogViewDlg(const CObjectList& auctions, HWND parent) : CBaseDialog(IDD_LOG_VIEW, parent) {
  for (int i = 0; i < auctions.GetSize(); ++i) {
    const auto* auction = static_cast<const CAuctionItem*>(auctions.GetAt(i));
    // Null entries are skipped; each other auction adds its number to the filter's list.
    if (auction != nullptr) m_filter.itemNumbers.emplace_back(auction->ItemNumber);
  }
}

int CLogViewDlg::ShowRefresh() const {
  return IsDlgButtonChecked(IDC_LOG_VIEW_SHOW_REFRESH) == BST_CHECKED ? 1 : 0;
}

bool CLogViewDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  m_list.SubclassWindow(GetDlgItem(IDC_LOG_VIEW_LIST));
  m_list.Setup();
  AddAnchor(IDC_LOG_VIEW_LIST, AnchorTopLeft, AnchorBottomRight);
  AddAnchor(IDCANCEL, AnchorTopRight);
  AddAnchor(IDC_LOG_VIEW_SHOW_REFRESH, AnchorTopLeft);
  LoadPlacement(kSection, "Size", 0, -1);
  CheckDlgButton(IDC_LOG_VIEW_SHOW_REFRESH,
                 GetProfileIntEx(kSection, "ShowRefresh", 1) != 0 ? BST_CHECKED : BST_UNCHECKED);
  // Unless SetLogPath gave a path, the event log's own file is read.
  if (m_logPath.empty()) m_logPath = GetEventLog().GetLogPath();
  LoadLog();
  return true;
}

void CLogViewDlg::LoadLog() {
  HCURSOR before = ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
  std::vector<std::string> paths;
  // With no path, no file is read and the list stays empty; the list still counts as read.
  if (!m_logPath.empty()) {
    // The .old file goes first and the current file second, and records keep that order.
    paths.push_back(m_logPath + ".old");
    // The log may hold lines still in its write buffer.
    GetEventLog().FlushFiles();
    paths.push_back(m_logPath);
  }
  m_list.LoadLog(paths, m_filter, ShowRefresh());
  ::SetCursor(before);
}

bool CLogViewDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  if (id == IDC_LOG_VIEW_SHOW_REFRESH && code == BN_CLICKED) {
    // Only the shown set is rebuilt; the files are not read again.
    m_list.ShowRecords(ShowRefresh());
    return true;
  }
  return CBaseDialog::OnCommand(id, code, ctrl);
}

void CLogViewDlg::OnDestroy() {
  // Saved so that the next viewer starts with the same checkbox state.
  WriteProfileIntEx(kSection, "ShowRefresh", ShowRefresh());
  CBaseDialog::OnDestroy();
}

INT_PTR RunLogViewerForAuctions(const CObjectList& auctions, HWND parent) {
  // The dialog lives on the stack, so the list and its records are gone once DoModal returns.
  CLogViewDlg viewer(auctions, parent);
  return viewer.DoModal();
}
