/*
 * Runs the diagnostic Trace dialog. A tab control switches between a list view refilled from
 * CollectTraceRows and an edit control that is the program's status output while the dialog
 * exists. One check list box rewrites the diagnostic flags on each selection change. The other
 * holds test markers, applied to the remembered auctions under the data lock when the set-flag
 * button is pressed. A combo box of server base addresses writes the chosen one into the web snipe
 * settings under the settings lock. Both check list boxes are owner drawn, so WM_MEASUREITEM and
 * WM_DRAWITEM are routed to CCheckListBox.
 */
#include "app/log/TraceDlg.h"

#include "auctions/AuctionKey.h"

#include "app/log/TraceRows.h"
#include "auctions/AuctionItem.h"
#include "base/DiagnosticFlags.h"
#include "base/SyncObjects.h"
#include "resources/trace_ids.h"
#include "settings/WebSnipeSettings.h"
#include "system/WindowText.h"

namespace {
// The hosts the test web snipe server answers on (the program's own tests
// route them to the local machine).
constexpr const char* kTestEntries[] = {"https://localhost/web", "https://tarnwick.test/web",
                                        "https://www.tarnwick.test/web"};

// The production base as it was when the program first showed the list:
// choosing a test host replaces the setting, and the production entry must
// stay on offer.
std::string& ProductionBase() {
  // A function-local static, so the value once captured lasts for the rest of the program.
  static std::string base;
  return base;
}
}  // namespace

CTraceDlg::CTraceDlg(HWND parent) : CBaseDialog(IDD_TRACE, parent) {}

std::vector<std::string> CTraceDlg::ServerEntries() {
  std::string& production = ProductionBase();
  // The first call with a non-empty setting captures it; later calls keep that value even after a
  // test host has replaced the setting.
  if (production.empty()) production = GetWebSnipeSettings().BaseAddress;
  std::vector<std::string> entries(std::begin(kTestEntries), std::end(kTestEntries));
  // An empty base address adds no entry, leaving only the test hosts.
  if (!production.empty()) entries.push_back(production);
  return entries;
}

bool CTraceDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  HWND list = GetDlgItem(IDC_TRACE_LIST);
  const struct {
    const char* caption;
    int width;
  } columns[] = {{"Type", 100}, {"Count", 40}, {"Msg", 300}};
  for (int i = 0; i < 3; ++i) {
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>(columns[i].caption);
    column.cx = columns[i].width;
    ::SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
  }
  ::SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  AddAnchor(IDC_TRACE_LIST, AnchorTopLeft, AnchorBottomRight);
  AddAnchor(IDC_TRACE_OUTPUT, AnchorTopLeft, AnchorBottomRight);
  AddAnchor(IDC_TRACE_TAB, AnchorTopLeft, AnchorTopRight);
  for (int id : {IDC_TRACE_FLAGS, IDC_TRACE_MARKERS, IDC_TRACE_SERVER, IDC_TRACE_REFRESH, IDC_TRACE_SET_FLAG,
                 IDC_TRACE_TEST})
    AddAnchor(id, AnchorBottomLeft);
  AddAnchor(IDOK, AnchorBottomRight);
  LoadPlacement("Views\\Trace", "TraceDialog", 0, -1);

  HWND tab = GetDlgItem(IDC_TRACE_TAB);
  const char* tabs[] = {"List", "Output"};
  for (int i = 0; i < 2; ++i) {
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char*>(tabs[i]);
    ::SendMessageA(tab, TCM_INSERTITEMA, i, reinterpret_cast<LPARAM>(&item));
  }
  // Starting on the list tab also fills the list.
  ShowTab(0);
  // Status text goes to this edit until OnDestroy unregisters it.
  SetStatusEditWindow(GetDlgItem(IDC_TRACE_OUTPUT));

  HWND combo = GetDlgItem(IDC_TRACE_SERVER);
  const std::string current = GetWebSnipeSettings().BaseAddress;
  for (const std::string& entry : ServerEntries()) {
    const LRESULT index = ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    // Only an entry equal to the current setting is selected; if none matches, the combo starts
    // with no selection.
    if (entry == current) ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }

  m_flags.Attach(m_hWnd, IDC_TRACE_FLAGS);
  // One item per diagnostic flag in enum order, checked by its current value; ApplyFlagChecks
  // relies on item index equal to flag index.
  for (int i = 0; i < kDiagnosticFlagCount; ++i) {
    const auto flag = static_cast<DiagnosticFlag>(i);
    m_flags.AddString(DiagnosticFlagName(flag), GetDiagnosticFlag(flag) != 0);
  }
  m_markers.Attach(m_hWnd, IDC_TRACE_MARKERS);
  // Item order must match kMarkerSetUk and kMarkerSetDumpFile.
  m_markers.AddString("Set UK");
  m_markers.AddString("Set DumpFile");
  return true;
}

void CTraceDlg::OnDestroy() {
  // Cleared only if the status window is still this dialog's edit, so a window registered since is
  // left alone.
  if (GetStatusEditWindow() == GetDlgItem(IDC_TRACE_OUTPUT)) SetStatusEditWindow(nullptr);
  CBaseDialog::OnDestroy();
}

int CTraceDlg::CurrentTab() const {
  return static_cast<int>(::SendMessageA(GetDlgItem(IDC_TRACE_TAB), TCM_GETCURSEL, 0, 0));
}

void CTraceDlg::ShowTab(int tab) {
  ::SendMessageA(GetDlgItem(IDC_TRACE_TAB), TCM_SETCURSEL, tab, 0);
  ::ShowWindow(GetDlgItem(IDC_TRACE_LIST), tab == 0 ? SW_SHOW : SW_HIDE);
  ::ShowWindow(GetDlgItem(IDC_TRACE_OUTPUT), tab == 0 ? SW_HIDE : SW_SHOW);
  // Each switch to the list tab reloads the rows, so they show the state at that moment.
  if (tab == 0) RefillList();
}

void CTraceDlg::RefillList() {
  HWND list = GetDlgItem(IDC_TRACE_LIST);
  ::SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  int row = 0;
  for (const TraceRow& r : CollectTraceRows()) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    // Rows are appended in collection order; the subitem texts go to the index the insert
    // returned.
    item.iItem = row;
    item.pszText = const_cast<char*>(r.Type.c_str());
    const int index =
        static_cast<int>(::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    LVITEMA sub = {};
    sub.iSubItem = 1;
    sub.pszText = const_cast<char*>(r.Count.c_str());
    ::SendMessageA(list, LVM_SETITEMTEXTA, index, reinterpret_cast<LPARAM>(&sub));
    sub.iSubItem = 2;
    sub.pszText = const_cast<char*>(r.Msg.c_str());
    ::SendMessageA(list, LVM_SETITEMTEXTA, index, reinterpret_cast<LPARAM>(&sub));
    ++row;
  }
}

void CTraceDlg::SetAuctions(const CObjectList& auctions) {
  // Only the numbers are kept, and SetMarkers looks the auctions up again by number.
  m_numbers = AuctionNumbers(auctions);
}

bool CTraceDlg::SetMarkers() {
  const bool uk = m_markers.GetCheck(kMarkerSetUk);
  const bool dump = m_markers.GetCheck(kMarkerSetDumpFile);
  // If the data lock is not obtained, no auction is touched and false is returned.
  if (!AcquireLock(kLockData)) return false;
  CObjectList auctions(false);
  FindListedAuctions(m_numbers, kLookupWithDeleted, auctions, nullptr);
  for (CObject* object : auctions) {
    auto* auction = static_cast<CAuctionItem*>(object);
    if (uk) auction->SetPageVariant(1, 0);
    if (dump) auction->ModifyStatusFlags(kDumpFileStatusFlag, 0, 0);
  }
  ReleaseLock(kLockData);
  return true;
}

void CTraceDlg::ApplyFlagChecks() {
  // Stops at the smaller of the flag count and the item count; every flag is rewritten, changed or
  // not.
  for (int i = 0; i < kDiagnosticFlagCount && i < m_flags.GetCount(); ++i)
    SetDiagnosticFlag(static_cast<DiagnosticFlag>(i), m_flags.GetCheck(i) ? 1 : 0);
}

void CTraceDlg::ApplyServerChoice() {
  HWND combo = GetDlgItem(IDC_TRACE_SERVER);
  const LRESULT index = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives CB_ERR (-1) when nothing is selected.
  if (index < 0) return;
  char text[256] = "";
  // An entry of 256 characters or more would not fit with its terminator, so it is ignored rather
  // than cut.
  if (::SendMessageA(combo, CB_GETLBTEXTLEN, index, 0) >= static_cast<LRESULT>(sizeof(text))) return;
  ::SendMessageA(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text));
  // The settings are changed under their lock, as every option is.
  if (!AcquireLock(kLockSettings)) return;
  GetWebSnipeSettings().BaseAddress = text;
  ReleaseLock(kLockSettings);
}

bool CTraceDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  switch (id) {
    case IDC_TRACE_REFRESH:
      // On the output tab, Refresh empties the output text instead.
      if (CurrentTab() == 0)
        RefillList();
      else
        SetDlgItemText(IDC_TRACE_OUTPUT, "");
      return true;
    case IDC_TRACE_SET_FLAG: SetMarkers(); return true;
    case IDC_TRACE_TEST: return true;
    case IDC_TRACE_FLAGS:
      // Any selection change is taken as a possible check change, and all flags are applied again.
      if (code == LBN_SELCHANGE) ApplyFlagChecks();
      return true;
    case IDC_TRACE_SERVER:
      if (code == CBN_SELCHANGE) ApplyServerChoice();
      return true;
    default: return CBaseDialog::OnCommand(id, code, ctrl);
  }
}

bool CTraceDlg::OnNotify(UINT_PTR id, NMHDR* hdr, LRESULT* result) {
  if (id == IDC_TRACE_TAB && hdr->code == TCN_SELCHANGE) {
    // TCN_SELCHANGE arrives after the selection has changed, so CurrentTab already gives the new
    // tab.
    ShowTab(CurrentTab());
    *result = 0;
    return true;
  }
  return CBaseDialog::OnNotify(id, hdr, result);
}

bool CTraceDlg::OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result) {
  if (msg == WM_MEASUREITEM) {
    auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
    if (item->CtlID == IDC_TRACE_FLAGS || item->CtlID == IDC_TRACE_MARKERS) {
      CCheckListBox::MeasureItem(m_hWnd, item);
      *result = TRUE;
      return true;
    }
  }
  if (msg == WM_DRAWITEM) {
    auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
    CCheckListBox* box = item->CtlID == IDC_TRACE_FLAGS     ? &m_flags
                         : item->CtlID == IDC_TRACE_MARKERS ? &m_markers
                                                            : nullptr;
    // When DrawItem returns false, the message goes on to the base dialog.
    if (box != nullptr && box->DrawItem(item)) {
      *result = TRUE;
      return true;
    }
  }
  return CBaseDialog::OnMessage(msg, wp, lp, result);
}
