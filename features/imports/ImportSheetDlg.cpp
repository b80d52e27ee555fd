/*
 * Builds the Import dialog around a property sheet of five import pages, opens it on the page
 * chosen by the caller's kind, and lays the dialog out to fit the sheet. The pages get a back link
 * to this dialog and the group id before they are added; the dialog then hides the sheet's own
 * buttons and uses its Import and Exit buttons instead. Import runs the active page's import and
 * closes; "Add scheduled tasks" fills a new task from the active page, lets the user schedule it,
 * stores it in the settings under the settings lock, and marks the definitions as changed.
 * RunImportSheet reports that change after the dialog closes.
 */
#include "features/imports/ImportSheetDlg.h"

#include "base/SyncObjects.h"
#include "core/ChangedFlags.h"
#include "features/imports/ScheduleTaskDlg.h"
#include "resources/resource.h"
#include "settings/AppSettings.h"
#include "settings/ImportTask.h"

namespace {
const char kViewsSection[] = "Views\\Import";
}  // namespace

CImportSheetDlg::CImportSheetDlg(int kind, int groupId, HWND parent)
    : CBaseDialog(IDD_IMPORT_SHEET, parent), m_kind(kind), m_groupId(groupId) {}

// Example: kind 4 opens "From search"; any kind other than 3 to 6, including 0, opens "From My
// eBay".
int CImportSheetDlg::FirstPageOfKind(int kind) {
  switch (kind) {
    case 3: return kImportPageSeller;
    case 4: return kImportPageSearch;
    case 5: return kImportPageScheduled;
    case 6: return kImportPageBlocked;
    default: return kImportPageMyEbay;
  }
}

CBaseImportPage* CImportSheetDlg::PageAt(int index) const {
  // The array order matches the ImportSheetPage values, so a page index from the enum selects the
  // same page here.
  CBaseImportPage* const pages[] = {
      const_cast<CDlgImportPageMyEbay*>(&m_myEbay), const_cast<CDlgImportPageSeller*>(&m_seller),
      const_cast<CDlgImportPageSearch*>(&m_search), const_cast<CDlgImportPageScheduled*>(&m_scheduled),
      const_cast<CDlgImportPageBlockSeller*>(&m_blocked)};
  return index >= 0 && index < 5 ? pages[index] : nullptr;
}

CBaseImportPage* CImportSheetDlg::ActivePage() const {
  if (!m_sheet.m_hWnd) return nullptr;
  // Null until the sheet window exists, and null when the active page is not an import page.
  return dynamic_cast<CBaseImportPage*>(m_sheet.GetActivePage());
}

bool CImportSheetDlg::OnInitDialog() {
  CBaseDialog::OnInitDialog();
  for (int i = 0; i < 5; ++i) {
    // Each page is linked to this dialog before it is added to the sheet.
    PageAt(i)->SetSheet(this, m_groupId);
    m_sheet.AddPage(PageAt(i));
  }
  m_sheet.AddFlags(PSH_NOAPPLYNOW);
  m_sheet.SetStartPage(FirstPageOfKind(m_kind));
  // If the sheet cannot be created, the dialog still opens, but without the layout, anchors or
  // button update below.
  if (!m_sheet.CreateAtPlaceholder(IDC_IMP_SHEET_PLACE, m_hWnd, WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                                   WS_EX_CONTROLPARENT))
    return true;
  // The sheet's own buttons are not used: the dialog has its Import and Exit.
  for (int id : {IDOK, IDCANCEL, 0x3021, IDHELP}) {
    if (HWND button = ::GetDlgItem(m_sheet.m_hWnd, id)) {
      ::ShowWindow(button, SW_HIDE);
      ::EnableWindow(button, FALSE);
    }
  }
  // Fitting runs before the anchors are added, so the anchors keep the fitted positions.
  FitToSheet();
  AddAnchor(m_sheet.m_hWnd, AnchorTopLeft, AnchorBottomRight);
  AddAnchor(IDC_IMP_ADD_SCHEDULED, AnchorTopRight);
  AddAnchor(IDOK, AnchorBottomRight);
  AddAnchor(IDCANCEL, AnchorBottomRight);
  LoadPlacement(kViewsSection, "Size", 0, -1);
  // The active page sets the Import and "Add scheduled tasks" buttons for its starting state.
  if (CBaseImportPage* page = ActivePage()) page->UpdateButtons();
  return true;
}

// Trims the sheet to its tab control (its own buttons are hidden) and lays
// the dialog around it: "Add scheduled tasks" above its right end, Import
// and Exit below it, the dialog just large enough for all of them.
void CImportSheetDlg::FitToSheet() {
  const int margin = 7;
  auto rectOf = [this](HWND window) {
    RECT rc = {};
    ::GetWindowRect(window, &rc);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  };
  auto place = [this](int id, int x, int y) {
    ::SetWindowPos(GetDlgItem(id), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  };
  const RECT scheduled = rectOf(GetDlgItem(IDC_IMP_ADD_SCHEDULED));
  // The sheet is moved to 2 pixels below the "Add scheduled tasks" button, and its rectangle is
  // read again after the move.
  RECT sheet = rectOf(m_sheet.m_hWnd);
  ::SetWindowPos(m_sheet.m_hWnd, nullptr, sheet.left, scheduled.bottom + 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  sheet = rectOf(m_sheet.m_hWnd);
  const RECT tab = rectOf(m_sheet.GetTabControl());
  sheet.right = tab.right + margin;
  sheet.bottom = tab.bottom + margin;
  // The sheet keeps a 7-pixel margin past its tab control on the right and bottom.
  m_sheet.ResizeKeepingLayout(sheet.right - sheet.left, sheet.bottom - sheet.top);
  const RECT button = rectOf(GetDlgItem(IDOK));
  const int buttonWidth = button.right - button.left, buttonHeight = button.bottom - button.top;
  place(IDC_IMP_ADD_SCHEDULED, tab.right - (scheduled.right - scheduled.left), scheduled.top);
  place(IDCANCEL, tab.right - buttonWidth, sheet.bottom);
  // Example: tab right 400, button width 75 puts Exit at x 325 and Import at 243, both along the
  // sheet's bottom edge.
  place(IDOK, tab.right - 2 * buttonWidth - margin, sheet.bottom);
  RECT frame = {0, 0, sheet.right + margin, sheet.bottom + buttonHeight + margin};
  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)));
  // The fitted size is the smallest: the template's larger one, taken as
  // the smallest when the dialog was made, would keep a strip beside the
  // sheet.
  const POINT fitted = {frame.right - frame.left, frame.bottom - frame.top};
  SetMinTrackSize(&fitted);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, fitted.x, fitted.y, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CImportSheetDlg::EnableImportButtons(BOOL enable) {
  // Pages may call this before the dialog window exists; it then does nothing.
  if (!m_hWnd) return;
  ::EnableWindow(GetDlgItem(IDOK), enable);
  ::EnableWindow(GetDlgItem(IDC_IMP_ADD_SCHEDULED), enable);
}

void CImportSheetDlg::OnOK() {
  // Enter on a disabled Import does nothing.
  if (!::IsWindowEnabled(GetDlgItem(IDOK))) return;
  // The dialog closes after the import even when no import page is active.
  if (CBaseImportPage* page = ActivePage()) page->DoImport();
  EndDialog(IDOK);
}

bool CImportSheetDlg::OnCommand(WORD id, WORD code, HWND ctrl) {
  if (id == IDC_IMP_ADD_SCHEDULED && code == BN_CLICKED) {
    AddScheduledTask();
    return true;
  }
  return CBaseDialog::OnCommand(id, code, ctrl);
}

int CImportSheetDlg::AddScheduledTask() {
  CBaseImportPage* page = ActivePage();
  if (!page) return 0;
  // The new task is deleted on every early return; once added to the settings it is not deleted
  // here.
  auto* task = new CImportTask;
  if (!page->FillDefinition(*task)) {
    delete task;
    return 0;
  }
  CScheduleTaskDlg dialog(task, m_hWnd);
  if (dialog.DoModal() == IDCANCEL) {
    delete task;
    return 0;
  }
  task->Sheduled = 1;
  // If the settings lock cannot be taken, the scheduled task is dropped.
  if (!AcquireLock(kLockSettings)) {
    delete task;
    return 0;
  }
  GetAppSettings().Scheduled.Add(task);
  ReleaseLock(kLockSettings);
  // The Scheduled page is activated before it is asked to show the new task.
  m_sheet.SetActivePage(kImportPageScheduled);
  m_scheduled.ShowTask(task);
  SetDefinitionsChanged();
  return 1;
}

INT_PTR RunImportSheet(int kind, int groupId, HWND parent) {
  CImportSheetDlg sheet(kind, groupId, parent);
  INT_PTR result = sheet.DoModal();
  // The change flag is read after DoModal returns, so imports are reported changed once per dialog
  // run.
  if (sheet.DefinitionsChanged()) SetImportsChanged(1, 1);
  return result;
}
